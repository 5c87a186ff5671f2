// Window enumeration, lookup by class and title, a window's class and its process.
#include <X11/Xatom.h>

#include <algorithm>

#include "ListedWindows.h"
#include "UserState.h"
#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/x11.h"

using namespace device::user;
using device::hwndOf;
using device::xidOf;
namespace x11 = device::x11;
namespace wayland_host = device::user::wayland_host;

namespace {

// Every window FindWindowW may mean, topmost first: the enumerated windows, then the hidden
// ones the enumeration leaves out (a withdrawn window, the input panel before it is shown).
std::vector<Window> lookupCandidates(Display* display) {
    std::vector<Window> result = x11::topLevelWindows(display);
    std::vector<Window> stack = x11::childWindows(display, DefaultRootWindow(display));
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (std::find(result.begin(), result.end(), *it) == result.end()) result.push_back(*it);
    }
    return result;
}

bool classMatches(const std::wstring& actual, const wchar_t* wanted) {
    if (actual == wanted) return true;
    // The handheld's task bar answers to both of its names.
    return actual == L"HHTaskBar" && std::wstring(wanted) == L"Tray";
}

bool namesMatch(const x11::WindowNames& names, LPCWSTR className, LPCWSTR windowName) {
    return (!className || classMatches(names.className, className)) && (!windowName || names.title == windowName);
}

// The windows the manager lists and the root's children (a withdrawn window, one no manager took),
// unordered: every window FindWindowW may mean in the common case, found in two round trips.
std::vector<Window> quickCandidates(Display* display) {
    Window root = DefaultRootWindow(display);
    std::vector<Window> result = x11::childWindows(display, root);
    if (auto clients = x11::readCardinals(display, root, x11::atom(display, "_NET_CLIENT_LIST"), XA_WINDOW)) {
        for (unsigned long client : *clients)
            if (std::find(result.begin(), result.end(), client) == result.end()) result.push_back(client);
    }
    return result;
}

// The one quick candidate with these names; 0 when none or several have them, which only the
// full lookup, with its topmost-first order, can settle.
Window onlyQuickMatch(Display* display, LPCWSTR className, LPCWSTR windowName) {
    std::vector<Window> candidates = quickCandidates(display);
    std::vector<x11::WindowNames> names = x11::namesAtOnce(display, candidates);
    Window found = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!namesMatch(names[i], className, windowName)) continue;
        if (found) return 0;
        found = candidates[i];
    }
    return found;
}

}  // namespace

namespace device::user {

namespace {

thread_local Window t_listedWindow = 0;
thread_local const x11::ListedWindow* t_pListedFacts = nullptr;
thread_local x11::PingRound* t_pPings = nullptr;

}  // namespace

const x11::ListedWindow* listedFacts(HWND window) {
    return t_pListedFacts && t_listedWindow == xidOf(window) ? t_pListedFacts : nullptr;
}

x11::PingRound* listedPings() { return t_pPings; }

void forgetListedFacts() {
    t_pListedFacts = nullptr;
    t_pPings = nullptr;
}

PingScope::PingScope(x11::PingRound& round) : m_pSaved(t_pPings) { t_pPings = &round; }

PingScope::~PingScope() { t_pPings = m_pSaved; }

ListedScope::ListedScope(Window window, const x11::ListedWindow& facts) : m_savedWindow(t_listedWindow), m_pSavedFacts(t_pListedFacts) {
    t_listedWindow = window;
    t_pListedFacts = &facts;
}

ListedScope::~ListedScope() {
    t_listedWindow = m_savedWindow;
    t_pListedFacts = m_pSavedFacts;
}

}  // namespace device::user

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (device::hostIsWayland()) {
        // The list is taken first: the callback may close or create windows.
        for (HWND window : wayland_host::topLevelWindows())
            if (!callback(window, lParam)) break;
        return TRUE;
    }
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    // The list is taken first: the callback may close or create windows.
    std::vector<Window> windows = x11::topLevelWindows(connection->display);
    // What callbacks usually ask about each window is read for all of them in one round trip.
    std::vector<x11::ListedWindow> facts = x11::windowsAtOnce(connection->display, windows);
    std::vector<Window> pingable;
    for (size_t i = 0; i < windows.size(); ++i)
        if (facts[i].exists && facts[i].pingable) pingable.push_back(windows[i]);
    x11::PingRound pings(std::move(pingable));
    PingScope pingScope(pings);
    for (size_t i = 0; i < windows.size(); ++i) {
        ListedScope scope(windows[i], facts[i]);
        if (!callback(hwndOf(windows[i]), lParam)) break;
    }
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    if (device::hostIsWayland()) {
        // The device's programs' windows (a second start looks for its running instance), then
        // other applications' by title.
        if (HWND published = wayland_host::findPublishedWindow(className, windowName)) return published;
        if (className == nullptr && windowName != nullptr) {
            for (HWND window : wayland_host::topLevelWindows())
                if (wayland_host::isToplevel(window) && wayland_host::toplevelTitle(window) == windowName) return window;
        }
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    x11::Connection* connection = x11::connection();
    if (!connection) return nullptr;
    Display* display = connection->display;
    // A second start of a program looks for its running instance with this call, and waits for
    // it: when a single window has the names, the quick candidates find it in three round trips.
    if (Window only = onlyQuickMatch(display, className, windowName)) return hwndOf(only);
    // Otherwise the names of every candidate, topmost first, are read in one round trip, not one
    // read per window passed.
    std::vector<Window> candidates = lookupCandidates(display);
    std::vector<x11::WindowNames> names = x11::namesAtOnce(display, candidates);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (namesMatch(names[i], className, windowName)) return hwndOf(candidates[i]);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    if (!className || maxCount <= 0) return 0;
    std::wstring name;
    if (WindowPtr record = findWindow(window)) {
        name = record->className;
    } else if (device::hostIsWayland()) {
        name = wayland_host::publishedClass(window);  // another application's window has no class
        if (name.empty() && !wayland_host::isToplevel(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else if (x11::Connection* connection = x11::connection()) {
        if (!x11::exists(connection->display, xidOf(window))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        name = x11::windowClass(connection->display, xidOf(window));
    }
    size_t n = std::min<size_t>(name.size(), static_cast<size_t>(maxCount - 1));
    name.copy(className, n);
    className[n] = 0;
    return static_cast<int>(n);
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    if (WindowPtr record = findWindow(window)) {
        if (processId) *processId = GetCurrentProcessId();
        return record->threadId;
    }
    DWORD pid = 0;
    const x11::ListedWindow* listed = device::hostIsWayland() ? nullptr : listedFacts(window);
    if (device::hostIsWayland()) {
        pid = wayland_host::isToplevel(window) ? wayland_host::toplevelProcess(window) : wayland_host::publishedProcess(window);
    } else if (listed && (listed->pid != 0 || !listed->exists)) {
        pid = listed->pid;
    } else if (x11::Connection* connection = x11::connection()) {
        pid = x11::windowProcess(connection->display, xidOf(window));  // the X-Resource extension may know
    }
    if (processId) *processId = pid;
    if (pid == 0) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return pid;
}
