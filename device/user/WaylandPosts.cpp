// Windows of the device's programs are known to each other on a Wayland host through the device's
// runtime folder, since the compositor shows one client nothing of another's surfaces: each window
// has a file there ("<handle>.window": its process, class and title), and each process with
// windows a datagram socket ("<pid>.socket") on which messages posted to its windows arrive. A
// thread of the process takes them and posts them to the window's queue. The folder is the user's
// own (0700), so only the user's processes can post.
//
// Handles of other applications' windows are each process's own on this host (the compositor gives
// a toplevel no name that two clients share). A message that carries one in wParam, as the
// switcher's second start does with the window that was in front, also carries the toplevel's
// application id and title, and the receiver puts its own handle of that toplevel in its place.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/wayland.h"

namespace device::user::wayland_host {

namespace {

struct PostedMessage {
    uint32_t window;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    uint32_t namesToplevel;  // wParam was a toplevel handle of the sender, named below
    char appId[128];  // when wParam is a toplevel handle of the sender: what it names
    char title[512];
};

struct Published {
    unsigned long pid = 0;
    std::wstring className;
    std::wstring title;
};

std::string windowsFolder() {
    std::string folder = deviceRuntimeFolder() + "/windows";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string windowFile(unsigned long handle) {
    char name[32];
    std::snprintf(name, sizeof name, "/%08lx.window", handle);
    return windowsFolder() + name;
}

std::string socketPath(unsigned long pid) { return windowsFolder() + "/" + std::to_string(pid) + ".socket"; }

bool processAlive(unsigned long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

bool readPublished(const std::string& path, Published& published) {
    std::ifstream file(path);
    std::string pid, className, title;
    if (!std::getline(file, pid) || !std::getline(file, className)) return false;
    std::getline(file, title);
    published.pid = std::strtoul(pid.c_str(), nullptr, 10);
    published.className = fromUtf8(className);
    published.title = fromUtf8(title);
    return published.pid != 0 && processAlive(published.pid);
}

bool readPublished(HWND window, Published& published) { return readPublished(windowFile(xidOf(window)), published); }

sockaddr_un addressOf(const std::string& path, bool& fits) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    fits = path.size() < sizeof address.sun_path;
    if (fits) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// The receiver's handle of the toplevel a message names.
uint64_t localToplevel(const PostedMessage& posted) {
    const std::string appId(posted.appId, strnlen(posted.appId, sizeof posted.appId));
    const std::wstring title = fromUtf8(std::string(posted.title, strnlen(posted.title, sizeof posted.title)));
    for (const wayland::Toplevel& toplevel : wayland::toplevels())  // the most recently activated first
        if (toplevel.appId == appId && toplevel.title == title) return toplevel.handle;
    return 0;
}

void receive(int socket) {
    for (;;) {
        PostedMessage posted{};
        const ssize_t size = ::recv(socket, &posted, sizeof posted, 0);
        if (size < 0 && errno == EINTR) continue;
        if (size < 0) return;
        if (size != static_cast<ssize_t>(sizeof posted)) continue;  // not one of ours
        WindowPtr target = findWindow(hwndOf(posted.window));
        if (target == nullptr) continue;
        uint64_t wParam = posted.wParam;
        if (posted.namesToplevel != 0) wParam = localToplevel(posted);
        target->queue->post(MSG{hwndOf(posted.window), posted.message, static_cast<WPARAM>(wParam),
                                static_cast<LPARAM>(posted.lParam), GetTickCount(), {0, 0}});
    }
}

// Opens the process's socket and starts its reader, once.
void listen() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = socketPath(static_cast<unsigned long>(::getpid()));
        bool fits = false;
        const sockaddr_un address = addressOf(path, fits);
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || !fits) {
            std::fprintf(stderr, "Taskreel: no socket for messages from other programs at %s\n", path.c_str());
            if (fd >= 0) ::close(fd);
            return;
        }
        ::unlink(path.c_str());  // a dead process's socket of the same id
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "Taskreel: no socket for messages from other programs at %s: %s\n", path.c_str(),
                         std::strerror(errno));
            ::close(fd);
            return;
        }
        std::thread(receive, fd).detach();
    });
}

bool matches(const std::wstring& actual, LPCWSTR wanted, bool ignoreCase) {
    if (wanted == nullptr) return true;
    return ignoreCase ? ::wcscasecmp(actual.c_str(), wanted) == 0 : actual == wanted;
}

}  // namespace

void publishWindow(const WindowRecord& record) {
    listen();
    std::wstring className, title;
    {
        std::lock_guard<std::mutex> guard(windowTableLock());
        className = record.className;
        title = record.text;
    }
    const std::string path = windowFile(record.xid);
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << ::getpid() << '\n' << toUtf8(className) << '\n' << toUtf8(title) << '\n';
        if (!file) return;
    }
    std::rename(temporary.c_str(), path.c_str());
}

void withdrawWindow(const WindowRecord& record) { ::unlink(windowFile(record.xid).c_str()); }

HWND findPublishedWindow(LPCWSTR className, LPCWSTR windowName) {
    const std::string folder = windowsFolder();
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return nullptr;
    HWND found = nullptr;
    while (dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.size() != 15 || name.compare(8, 7, ".window") != 0) continue;
        Published published;
        if (!readPublished(folder + "/" + name, published)) continue;
        if (matches(published.className, className, true) && matches(published.title, windowName, false)) {
            found = hwndOf(std::strtoul(name.substr(0, 8).c_str(), nullptr, 16));
            break;
        }
    }
    ::closedir(directory);
    return found;
}

bool isPublishedWindow(HWND window) {
    Published published;
    return ownWindowHandle(window) && readPublished(window, published);
}

std::wstring publishedClass(HWND window) {
    Published published;
    return readPublished(window, published) ? published.className : std::wstring();
}

DWORD publishedProcess(HWND window) {
    Published published;
    return readPublished(window, published) ? static_cast<DWORD>(published.pid) : 0;
}

bool postToProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Published published;
    if (!ownWindowHandle(window) || !readPublished(window, published)) return false;
    PostedMessage posted{};
    posted.window = static_cast<uint32_t>(xidOf(window));
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    if (wParam >= wayland::kToplevelBase) {
        if (std::optional<wayland::Toplevel> toplevel = wayland::toplevel(static_cast<uint32_t>(wParam))) {
            posted.namesToplevel = 1;
            std::snprintf(posted.appId, sizeof posted.appId, "%s", toplevel->appId.c_str());
            std::snprintf(posted.title, sizeof posted.title, "%s", toUtf8(toplevel->title).c_str());
        }
    }
    bool fits = false;
    const sockaddr_un address = addressOf(socketPath(published.pid), fits);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !fits) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    const bool sent = ::sendto(fd, &posted, sizeof posted, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                      static_cast<ssize_t>(sizeof posted);
    ::close(fd);
    return sent;
}

}  // namespace device::user::wayland_host
