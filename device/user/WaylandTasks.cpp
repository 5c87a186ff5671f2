// Other applications' windows on a Wayland compositor, as the bridge's foreign toplevels give
// them: a title, an application id and states, but no process, position or stacking. So a
// toplevel covers the output (phones show every application full screen), is visible unless
// minimised, comes in the order of activation, and belongs to the process whose executable its
// application id names, when one process of the compositor's has such an executable.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/wayland.h"

namespace device::user::wayland_host {

namespace {

uint32_t handleOf(HWND window) { return static_cast<uint32_t>(xidOf(window)); }

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The executable names an application id may stand for: the id itself ("foot"), and the last part
// of a reverse-domain id ("org.xfce.mousepad" -> "mousepad").
std::vector<std::string> executableNames(const std::string& appId) {
    std::vector<std::string> names{lower(appId)};
    if (auto dot = appId.rfind('.'); dot != std::string::npos && dot + 1 < appId.size()) names.push_back(lower(appId.substr(dot + 1)));
    return names;
}

// Whether the process runs on the same compositor as this one (its WAYLAND_DISPLAY is ours).
bool onThisCompositor(const std::string& pid) {
    std::ifstream environment("/proc/" + pid + "/environ", std::ios::binary);
    if (!environment) return false;
    const char* ours = std::getenv("WAYLAND_DISPLAY");
    const std::string wanted = std::string("WAYLAND_DISPLAY=") + (ours ? ours : "");
    std::string entry;
    while (std::getline(environment, entry, '\0'))
        if (entry == wanted) return true;
    return false;
}

// Whether the process runs, on this compositor, an executable of one of `names`.
bool runsOneOf(DWORD pid, const std::vector<std::string>& names) {
    if (pid == 0) return false;
    const std::string executable = processExecutable(pid);
    if (executable.empty()) return false;
    const std::string name = lower(executable.substr(executable.find_last_of('/') + 1));
    return std::find(names.begin(), names.end(), name) != names.end() && onThisCompositor(std::to_string(pid));
}

}  // namespace

bool isToplevel(HWND window) {
    return handleOf(window) >= wayland::kToplevelBase && wayland::toplevel(handleOf(window)).has_value();
}

BOOL showToplevel(HWND window, int command) {
    std::optional<wayland::Toplevel> toplevel = wayland::toplevel(handleOf(window));
    if (!toplevel) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const BOOL wasVisible = toplevel->minimized ? FALSE : TRUE;
    // Hiding another application's window minimises it: it stays its application's, to be shown
    // again.
    const bool hide = command == SW_HIDE || command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
    if (hide != toplevel->minimized) wayland::setMinimized(toplevel->handle, hide);
    return wasVisible;
}

BOOL activateToplevel(HWND window) {
    if (!wayland::activate(handleOf(window))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

std::wstring toplevelTitle(HWND window) {
    std::optional<wayland::Toplevel> toplevel = wayland::toplevel(handleOf(window));
    return toplevel ? toplevel->title : std::wstring();
}

DWORD toplevelProcess(HWND window) {
    std::optional<wayland::Toplevel> toplevel = wayland::toplevel(handleOf(window));
    if (!toplevel || toplevel->appId.empty()) return 0;
    const std::vector<std::string> names = executableNames(toplevel->appId);
    // The task list asks at every refresh, for every task: /proc is searched again only when the
    // process last found for the id has gone or runs something else now.
    static std::mutex lock;
    static std::map<std::string, DWORD> lastFound;
    {
        std::lock_guard guard(lock);
        auto known = lastFound.find(toplevel->appId);
        if (known != lastFound.end() && runsOneOf(known->second, names)) return known->second;
    }
    DWORD found = 0;
    if (DIR* processes = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(processes)) {
            if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
            const auto pid = static_cast<DWORD>(std::strtoul(entry->d_name, nullptr, 10));
            if (!runsOneOf(pid, names)) continue;
            found = pid;
            break;
        }
        ::closedir(processes);
    }
    std::lock_guard guard(lock);
    lastFound[toplevel->appId] = found;
    return found;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> windows;
    for (const WindowPtr& record : allWindows())
        if (onScreen(*record)) windows.push_back(hwndOf(record->xid));
    for (const wayland::Toplevel& toplevel : wayland::toplevels()) windows.push_back(hwndOf(toplevel.handle));
    return windows;
}

bool screenSize(int& width, int& height) { return wayland::connected() && wayland::outputSize(width, height); }

}  // namespace device::user::wayland_host
