// The per-thread X connections of x11.h and the one wait every area's X waits go through.
#include <errno.h>  // program_invocation_short_name
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/kernel.h"
#include "device/x11.h"

namespace device::x11 {

Connection::~Connection() {
    if (!display) return;
    forgetErrors(display);
    if (serverGone(fd)) {
        // Xlib treats any traffic on a dead connection as fatal, so a connection whose server went
        // away (a test that stopped its device) must not even say goodbye. The dead Display stays
        // reachable (a leak checker's root) for the rest of the process; never destroyed, so it
        // outlives the threads that end after the process began to exit.
        static std::mutex lock;
        static auto* abandoned = new std::vector<Display*>;
        std::lock_guard<std::mutex> guard(lock);
        abandoned->push_back(display);
    } else {
        XCloseDisplay(display);
    }
}

namespace {

std::string displayName() {
    const char* wanted = std::getenv("DISPLAY");
    return wanted ? wanted : "";
}

// Called when the server of a connection to `name` closed it. The device's display is lost for
// good when DISPLAY still names it and no server answers there any more: then the program ends.
// A new server under the same name (a test process's next device) or a DISPLAY that names another
// display means the caller may simply replace the connection.
void endIfLost(const std::string& name) {
    if (displayName() != name) return;
    if (Display* probe = XOpenDisplay(name.c_str())) {
        XCloseDisplay(probe);
        return;
    }
    displayLost(name.c_str());
}

// A program without a display can do nothing a person would see: it says so once, on standard
// error, in the words of its own name (the calls that needed the display then fail as usual).
void sayDisplayUnavailable(const std::string& name) {
    static std::once_flag said;
    std::call_once(said, [&name] {
        std::string line = std::string(program_invocation_short_name) +
                           (name.empty() ? ": no display: DISPLAY is not set\n" : ": cannot open the display " + name + "\n");
        std::fputs(line.c_str(), stderr);
    });
}

std::shared_ptr<Connection> open(const std::string& name) {
    // On a Wayland host the device has no X display, even where DISPLAY names Xwayland's: the
    // areas that asked take their no-display path (a window's icon, say, is then unknown).
    if (device::hostIsWayland()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        sayDisplayUnavailable(name);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>();
    connection->display = display;
    connection->screen = DefaultScreen(display);
    connection->root = RootWindow(display, connection->screen);
    connection->fd = ConnectionNumber(display);
    connection->name = name;
    trackErrors(display);
    return connection;
}

// A thread's connection to the display named by DISPLAY. A thread that outlives its device (a
// test process that starts a second device) gets a new connection when DISPLAY names another
// display, or the same name is served by a new server; the same name with no server behind it any
// more means the device's display was lost.
class ThreadConnection {
public:
    const std::shared_ptr<Connection>& get() {
        std::string name = displayName();
        if (m_connection && name == m_connection->name) {
            // Asking the socket costs a system call, and the layer calls this for nearly every
            // request: once per interval is enough, since every wait on the connection and every
            // read that meets the end of it notice a lost server at once anyway.
            auto now = std::chrono::steady_clock::now();
            if (now < m_nextCheck) return m_connection;
            m_nextCheck = now + kCheckInterval;
            if (!serverGone(m_connection->fd)) return m_connection;
            endIfLost(name);
        }
        if (!m_connection && m_failed && name == m_failedName) return m_connection;
        m_connection.reset();
        m_connection = open(name);
        m_nextCheck = std::chrono::steady_clock::now() + kCheckInterval;
        m_failed = !m_connection;
        m_failedName = name;
        return m_connection;
    }

private:
    static constexpr std::chrono::milliseconds kCheckInterval{20};

    std::shared_ptr<Connection> m_connection;
    std::chrono::steady_clock::time_point m_nextCheck;
    std::string m_failedName;
    bool m_failed = false;
};

thread_local ThreadConnection t_connection;
thread_local ThreadConnection t_watchConnection;

Connection* checked(const std::shared_ptr<Connection>& connection) {
    if (!connection) SetLastError(ERROR_NOT_SUPPORTED);
    return connection.get();
}

}  // namespace

Connection* connection() { return checked(t_connection.get()); }

std::shared_ptr<Connection> holdConnection() {
    std::shared_ptr<Connection> held = t_connection.get();
    checked(held);
    return held;
}

Connection* watchConnection() { return checked(t_watchConnection.get()); }

int wait(Connection& connection, pollfd* others, int otherCount, int timeoutMs) {
    // The layer's waits add one or two descriptors of their own (a queue's wake-up, a stop).
    constexpr int kMostOthers = 7;
    if (otherCount < 0 || otherCount > kMostOthers) return -1;
    pollfd entries[kMostOthers + 1];
    entries[0] = {connection.fd, POLLIN, 0};
    for (int i = 0; i < otherCount; ++i) entries[i + 1] = {others[i].fd, others[i].events, 0};
    int ready = ::poll(entries, static_cast<nfds_t>(otherCount + 1), timeoutMs);
    for (int i = 0; i < otherCount; ++i) others[i].revents = entries[i + 1].revents;
    if (ready > 0 && entries[0].revents != 0 && serverGone(connection.fd)) {
        endIfLost(connection.name);
        return -1;
    }
    return ready;
}

}  // namespace device::x11
