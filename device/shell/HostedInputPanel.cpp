// A keyboard of the layer's own, embedded in an unmanaged window placed where the program asks.
#include "HostedInputPanel.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "device/shell.h"
#include "device/x11.h"

namespace x11 = device::x11;

const CLSID CLSID_MatchboxKeyboard = {0x6b2a1c10, 0x7d1e, 0x4c2a, {0x9a, 0x3d, 0x1e, 0x52, 0x4b, 0x6f, 0x70, 0x01}};

namespace {

// How long a starting keyboard may take to tell its window id.
constexpr int kStartTimeoutMs = 10000;
// XEmbed's message to a client that has been embedded.
constexpr long kXEmbedEmbeddedNotify = 0;

struct Hosted {
    pid_t pid = -1;
    Window keyboard = 0;
    Window host = 0;
    Display* display = nullptr;
    bool shown = false;
    RECT rect{};
};

std::mutex& hostedLock() {
    static std::mutex lock;
    return lock;
}

Hosted& hosted() {
    static Hosted state;
    return state;
}

// Starts "matchbox-keyboard --xid" and reads the window id it prints; 0 when it does not.
Window startKeyboard(pid_t& pid) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execlp("matchbox-keyboard", "matchbox-keyboard", "--xid", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return 0;
    }
    std::string line;
    pollfd entry{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&entry, 1, kStartTimeoutMs) > 0) {
        char buffer[64];
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    const Window keyboard = std::strtoul(line.c_str(), nullptr, 0);
    if (keyboard == 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    return keyboard;
}

// The unmanaged window that holds the keyboard.
Window createHost(Display* display, Window root) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    return XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel, &attributes);
}

bool embed(Hosted& state, x11::Connection& connection) {
    Display* display = connection.display;
    x11::ErrorTrap trap(display);
    state.host = createHost(display, connection.root);
    XReparentWindow(display, state.keyboard, state.host, 0, 0);
    long data[5] = {CurrentTime, kXEmbedEmbeddedNotify, 0, static_cast<long>(state.host), 0};
    x11::sendClientMessage(display, state.keyboard, x11::atom(display, "_XEMBED"), data, false);
    XMapWindow(display, state.keyboard);
    return !trap.failed();
}

}  // namespace

namespace device {

bool showHostedInputPanel(const RECT& rect) {
    x11::Connection* connection = x11::connection();
    if (!connection) return false;
    std::lock_guard<std::mutex> lock(hostedLock());
    Hosted& state = hosted();
    if (state.keyboard == 0) {
        state.keyboard = startKeyboard(state.pid);
        if (state.keyboard == 0) return false;
        state.display = connection->display;
        if (!embed(state, *connection)) return false;
    }
    Display* display = state.display;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    XMoveResizeWindow(display, state.host, rect.left, rect.top, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XMoveResizeWindow(display, state.keyboard, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XMapRaised(display, state.host);
    XSync(display, False);
    state.shown = true;
    state.rect = rect;
    return true;
}

void hideHostedInputPanel() {
    std::lock_guard<std::mutex> lock(hostedLock());
    Hosted& state = hosted();
    if (state.host == 0 || !state.shown) return;
    XUnmapWindow(state.display, state.host);
    XSync(state.display, False);
    state.shown = false;
}

void stopHostedInputPanel() {
    std::lock_guard<std::mutex> lock(hostedLock());
    Hosted& state = hosted();
    if (state.host != 0) {
        XDestroyWindow(state.display, state.host);
        XSync(state.display, False);
    }
    if (state.pid > 0) {
        ::kill(state.pid, SIGTERM);
        ::waitpid(state.pid, nullptr, 0);
    }
    state = Hosted{};
}

bool hostedInputPanelRect(RECT& rect) {
    std::lock_guard<std::mutex> lock(hostedLock());
    if (!hosted().shown) return false;
    rect = hosted().rect;
    return true;
}

}  // namespace device

int SipGetCurrentIM(CLSID* clsid) {
    if (clsid == nullptr) return FALSE;
    *clsid = CLSID_MatchboxKeyboard;
    return TRUE;
}

int SipSetCurrentIM(CLSID* clsid) {
    if (clsid == nullptr || std::memcmp(clsid, &CLSID_MatchboxKeyboard, sizeof(CLSID)) != 0) return FALSE;
    // Selecting the keyboard again puts the shell's panel back at its default rectangle, hidden.
    SIPINFO info{};
    info.cbSize = sizeof(info);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &info, 0)) return FALSE;
    return SipShowIM(info.fdwFlags & SIPF_ON);
}
