// The process-wide tables of window classes and of the windows this process made.
#include <algorithm>
#include <map>
#include <mutex>

#include "UserState.h"
#include "device/host.h"

namespace device::user {
namespace {

// Held for classes() alone, while windowTableLock() covers windows(). No function here takes both,
// so there is no lock order to keep between them.
std::mutex& classLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::wstring, WindowClass>& classes() {
    static std::map<std::wstring, WindowClass> table;
    return table;
}

std::map<unsigned long, WindowPtr>& windows() {
    static std::map<unsigned long, WindowPtr> table;
    return table;
}

}  // namespace

std::mutex& windowTableLock() {
    static std::mutex lock;
    return lock;
}

// emplace leaves an existing entry untouched, so a second class with the same name yields false
// and the first registration stays in force.
bool registerClass(const WindowClass& windowClass) {
    std::lock_guard<std::mutex> guard(classLock());
    return classes().emplace(windowClass.name, windowClass).second;
}

bool unregisterClass(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(classLock());
    return classes().erase(name) > 0;
}

// The class is copied out under the lock, so the caller's copy outlives a later unregisterClass.
// When the name is unknown, result keeps what it held.
bool findClass(const std::wstring& name, WindowClass& result) {
    std::lock_guard<std::mutex> guard(classLock());
    auto found = classes().find(name);
    if (found == classes().end()) return false;
    result = found->second;
    return true;
}

void addWindow(const WindowPtr& window) {
    std::lock_guard<std::mutex> guard(windowTableLock());
    windows()[window->xid] = window;
}

void removeWindow(unsigned long xid) {
    std::lock_guard<std::mutex> guard(windowTableLock());
    windows().erase(xid);
}

// The returned pointer shares ownership: a caller can go on using the record after removeWindow
// has taken it out of the table.
WindowPtr findWindow(HWND window) {
    std::lock_guard<std::mutex> guard(windowTableLock());
    auto found = windows().find(xidOf(window));
    return found == windows().end() ? nullptr : found->second;
}

// Returns a snapshot in ascending xid order. The lock is released on return, so the caller can
// walk the list while windows are added or removed.
std::vector<WindowPtr> windowsOf(const MessageQueue* queue) {
    std::lock_guard<std::mutex> guard(windowTableLock());
    std::vector<WindowPtr> result;
    for (auto& [xid, window] : windows()) {
        if (window->queue.get() == queue) result.push_back(window);
    }
    return result;
}

std::vector<WindowPtr> allWindows() {
    std::lock_guard<std::mutex> guard(windowTableLock());
    std::vector<WindowPtr> result;
    for (auto& [xid, window] : windows()) result.push_back(window);
    return result;
}

}  // namespace device::user
