// The icons that running windows publish (_NET_WM_ICON), found by the executable of the window's
// process. A picker asks for one icon per entry; finding each one's windows used to cost a round
// trip and a /proc read per client window, entries x windows in all. The executables of the
// shell's client windows are therefore read once per client list (the list itself is one round
// trip) and kept until the list changes: a window's process never changes, and a new window, or a
// reused window id, changes the list.
#include <X11/Xatom.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Objects.h"
#include "device/host.h"
#include "device/x11.h"

namespace device::gdi {

namespace {

namespace x11 = device::x11;

// The executable of each client window of one display, in the order of the client list.
struct ClientExecutables {
    std::string displayName;
    std::vector<unsigned long> clients;
    std::vector<std::string> executables;
};

std::mutex s_indexMutex;
ClientExecutables s_index;

ClientExecutables readClientExecutables(Display* display, std::string displayName, const std::vector<unsigned long>& clients) {
    ClientExecutables index{std::move(displayName), clients, {}};
    // The pids that windows publish come in one round trip for the whole list; only windows
    // without one are asked about one by one (through the X-Resource extension).
    const std::vector<x11::ListedWindow> facts = x11::windowsAtOnce(display, std::vector<Window>(clients.begin(), clients.end()));
    std::map<DWORD, std::string> executableOfPid;
    for (size_t i = 0; i < clients.size(); ++i) {
        DWORD pid = i < facts.size() && facts[i].exists ? facts[i].pid : 0;
        if (pid == 0) pid = x11::windowProcess(display, clients[i]);
        std::string executable;
        if (pid != 0) {
            auto known = executableOfPid.find(pid);
            if (known == executableOfPid.end()) known = executableOfPid.emplace(pid, device::processExecutable(pid)).first;
            executable = known->second;
        }
        index.executables.push_back(std::move(executable));
    }
    return index;
}

// The client windows whose process runs `executable`, in the order of the client list.
std::vector<unsigned long> windowsRunning(Display* display, const std::string& executable) {
    const std::vector<unsigned long> clients =
        x11::readCardinals(display, DefaultRootWindow(display), x11::atom(display, "_NET_CLIENT_LIST"), XA_WINDOW)
            .value_or(std::vector<unsigned long>{});
    const std::string displayName = DisplayString(display);
    std::lock_guard lock(s_indexMutex);
    if (s_index.displayName != displayName || s_index.clients != clients) s_index = readClientExecutables(display, displayName, clients);
    std::vector<unsigned long> windows;
    for (size_t i = 0; i < s_index.clients.size(); ++i)
        if (s_index.executables[i] == executable) windows.push_back(s_index.clients[i]);
    return windows;
}

// The entry of a _NET_WM_ICON nearest the preferred size; false when it holds none.
bool nearestIcon(const std::vector<unsigned long>& icon, int preferredSize, std::vector<uint32_t>& pixels, int* width, int* height) {
    // Entries of width, height and width x height pixels follow each other; every size is
    // checked against what is left, since other clients' properties may hold garbage.
    size_t best = 0, bestWidth = 0, bestHeight = 0;
    long bestDistance = -1;
    for (size_t at = 0; at + 2 <= icon.size();) {
        const unsigned long w = icon[at], h = icon[at + 1];
        if (w == 0 || h == 0 || w > 1024 || h > 1024 || w * h > icon.size() - at - 2) break;
        const long distance = std::labs(static_cast<long>(w) - preferredSize);
        if (bestDistance < 0 || distance < bestDistance) best = at + 2, bestWidth = w, bestHeight = h, bestDistance = distance;
        at += 2 + w * h;
    }
    if (bestDistance < 0) return false;
    pixels.resize(bestWidth * bestHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(icon[best + i]);
    *width = static_cast<int>(bestWidth);
    *height = static_cast<int>(bestHeight);
    return true;
}

}  // namespace

bool publishedWindowIcon(const std::string& executable, int preferredSize, std::vector<uint32_t>& pixels, int* width,
                         int* height) {
    x11::Connection* connection = x11::connection();
    if (connection == nullptr) return false;
    Display* display = connection->display;
    for (unsigned long window : windowsRunning(display, executable)) {
        const std::vector<unsigned long> icon =
            x11::readCardinals(display, window, x11::atom(display, "_NET_WM_ICON"), XA_CARDINAL, 1 << 22).value_or(std::vector<unsigned long>{});
        if (nearestIcon(icon, preferredSize, pixels, width, height)) return true;
    }
    return false;
}

}  // namespace device::gdi
