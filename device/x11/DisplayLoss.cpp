// A display that went away. Without this, Xlib ends the process silently on the thread that
// happens to notice, while a thread waiting elsewhere (a message loop whose connection was
// dropped, a renderer whose EGL calls merely fail) may wait or spin forever. Every wait of the
// layer asks serverGone; whoever notices first ends the program with one clear line.
//
// The gles binding library links this file on its own (it is loaded into the programs at run
// time and carries its own copy), so it depends on nothing else of the bridge.
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "device/x11.h"

namespace device::x11 {

bool serverGone(int fd) {
    if (fd < 0) return false;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    char byte;
    ssize_t peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void displayLost(const char* displayName) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        // Another thread is already ending the program; it must not be raced to exit().
        for (;;) ::pause();
    }
    // program_invocation_short_name is the program's own name without reading /proc.
    std::string line = std::string(program_invocation_short_name) + ": the display connection to " +
                       (displayName && *displayName ? displayName : "the display") + " was lost\n";
    // write(), not stdio: another thread may hold the stdio locks, and nothing else is flushed.
    size_t done = 0;
    while (done < line.size()) {
        ssize_t written = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (written <= 0 && errno != EINTR) break;
        if (written > 0) done += static_cast<size_t>(written);
    }
    // _exit: static destructors and atexit handlers would talk to the dead display (Mesa's among
    // them) or wait for threads that never return.
    ::_exit(1);
}

namespace {

int onLostConnection(Display* display) { displayLost(display ? DisplayString(display) : nullptr); }

}  // namespace

void watchForLostDisplays() {
    // A write into the dead server's socket raises SIGPIPE, which would end the program silently
    // before Xlib sees EPIPE and calls the handler. Ignored (unless the program handles it), the
    // write fails and the loss is said like any other.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(onLostConnection);
}

}  // namespace device::x11
