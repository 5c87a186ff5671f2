// The "Active Application" notification on a Wayland host: the bridge says when another toplevel
// is activated, and the callback receives "title ESC application id" on the bridge's thread. A
// compositor tells a client nothing of another's drawing, so the announcement comes at the
// activation itself rather than once the window has been drawn, as on X11.
#include <mutex>
#include <set>
#include <string>

#include "WaylandActiveApplication.h"
#include "device/host.h"
#include "device/wayland.h"

namespace device::shell {

namespace {

struct WaylandWatch {
    REGISTRYNOTIFYCALLBACK callback;
    DWORD userData;
};

std::mutex& lock() {
    static std::mutex watchLock;
    return watchLock;
}

std::set<WaylandWatch*>& watches() {
    static std::set<WaylandWatch*> all;
    return all;
}

void announce(uint32_t handle) {
    std::optional<wayland::Toplevel> toplevel = wayland::toplevel(handle);
    if (!toplevel) return;
    std::wstring value = toplevel->title + L'\x1b' + fromUtf8(toplevel->appId);
    const auto bytes = static_cast<UINT>((value.size() + 1) * sizeof(wchar_t));
    std::lock_guard guard(lock());
    for (WaylandWatch* watch : watches())
        watch->callback(static_cast<HREGNOTIFY>(watch), watch->userData, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
}

}  // namespace

HREGNOTIFY startWaylandWatch(REGISTRYNOTIFYCALLBACK callback, DWORD userData) {
    if (!wayland::connected()) return nullptr;
    auto* watch = new WaylandWatch{callback, userData};
    std::lock_guard guard(lock());
    if (watches().empty()) wayland::watchActivation(announce);
    watches().insert(watch);
    return static_cast<HREGNOTIFY>(watch);
}

bool stopWaylandWatch(HREGNOTIFY notify) {
    auto* watch = static_cast<WaylandWatch*>(notify);
    {
        std::lock_guard guard(lock());
        if (watches().erase(watch) == 0) return false;
        if (watches().empty()) wayland::watchActivation(nullptr);
    }
    delete watch;
    return true;
}

}  // namespace device::shell
