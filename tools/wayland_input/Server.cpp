/*
 * Runs the input tool's server: one thread polls the compositor connection, the listening socket,
 * a signal descriptor and the clients. serve() sets up the descriptors and hands them to Loop,
 * which gathers bytes per client, cuts them into lines and passes these to runCommand. A
 * wait-toplevels line is kept with its client instead, and answered when the list is long enough
 * or its time is up. Clients that fail are only marked during a pass and removed at its end.
 */
#include "Server.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "Commands.h"
#include "Compositor.h"
#include "Socket.h"

namespace taskreel::input {
namespace {

using Clock = std::chrono::steady_clock;

struct PendingWait {
    size_t count = 0;
    Clock::time_point deadline;
};

// `input` holds bytes not yet handled, possibly half a line. While `wait` is set, further lines
// stay there, so answers keep the order of the commands.
struct Client {
    int fd = -1;
    std::string input;
    std::optional<PendingWait> wait;
    bool gone = false;
};

bool wholeNumber(const std::string& text, long& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

class Loop {
public:
    Loop(Compositor& compositor, int listenFd, int signalFd)
        : m_compositor(compositor), m_listenFd(listenFd), m_signalFd(signalFd) {}

    int run() {
        for (;;) {
            // poll may sleep for long, so requests still queued are sent first.
            m_compositor.flush();
            std::vector<pollfd> watched{{m_compositor.fd(), POLLIN, 0}, {m_listenFd, POLLIN, 0}, {m_signalFd, POLLIN, 0}};
            // A waiting client is watched for no events, so its unread lines do not wake the loop
            // again and again; poll reports hang-ups and errors all the same.
            for (const Client& client : m_clients) watched.push_back({client.fd, static_cast<short>(client.wait ? 0 : POLLIN), 0});
            if (::poll(watched.data(), watched.size(), timeoutMs()) < 0 && errno != EINTR) return 1;
            if (watched[2].revents & POLLIN) return 0;
            if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) && !m_compositor.dispatch()) {
                std::fprintf(stderr, "taskreel_wayland_input: the compositor went away\n");
                return 1;
            }
            if (watched[1].revents & POLLIN) accept();
            for (size_t i = 0; i < m_clients.size(); ++i) {
                if (watched[3 + i].revents & (POLLIN | POLLHUP | POLLERR)) read(m_clients[i]);
            }
            // Waits come before lines, so a client whose wait has just ended can have its buffered
            // lines handled in the same pass.
            answerWaits();
            for (Client& client : m_clients) handleLines(client);
            // Removal comes last, because the loops above walk m_clients and hold references into
            // it, which an earlier erase would invalidate.
            dropGone();
        }
    }

    ~Loop() {
        for (const Client& client : m_clients) ::close(client.fd);
    }

private:
    // Until the nearest wait's deadline, or for as long as it takes.
    int timeoutMs() const {
        std::optional<Clock::time_point> nearest;
        for (const Client& client : m_clients) {
            if (client.wait && (!nearest || client.wait->deadline < *nearest)) nearest = client.wait->deadline;
        }
        if (!nearest) return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*nearest - Clock::now()).count();
        // The cast above drops the fraction, so 1 is added to avoid waking just before the
        // deadline: 4.7 ms left give 5. A deadline well past gives 0, and the cap of 60000 costs a
        // long wait only an extra wake-up.
        return static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
    }

    void accept() {
        for (int fd; (fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) m_clients.push_back({fd});
    }

    void read(Client& client) {
        char chunk[4096];
        ssize_t n = ::read(client.fd, chunk, sizeof chunk);
        if (n <= 0) {
            // 0 means that the client closed its end. An interrupted read changes nothing, and the
            // next poll reports the data again.
            client.gone = n == 0 || errno != EINTR;
            return;
        }
        client.input.append(chunk, static_cast<size_t>(n));
    }

    void answer(Client& client, const std::string& text) {
        if (!writeAll(client.fd, text)) client.gone = true;
    }

    void handleLines(Client& client) {
        size_t end;
        // Only complete lines are run: a trailing "move 3" without its line break stays in `input`
        // until the rest arrives.
        while (!client.gone && !client.wait && (end = client.input.find('\n')) != std::string::npos) {
            std::vector<std::string> command = words(client.input.substr(0, end));
            client.input.erase(0, end + 1);
            if (!command.empty() && command[0] == "wait-toplevels") {
                startWait(client, command);
            } else {
                answer(client, runCommand(m_compositor, command));
            }
        }
        // A command's round trip may have taken in toplevel events that poll will not report
        // again, and a wait just started may already be met.
        answerWaits();
    }

    void startWait(Client& client, const std::vector<std::string>& command) {
        long count = 0, timeout = 0;
        if (command.size() != 3 || !wholeNumber(command[1], count) || !wholeNumber(command[2], timeout)) {
            answer(client, "error wait-toplevels takes a count and a time-out in milliseconds\n");
            return;
        }
        client.wait = PendingWait{static_cast<size_t>(count), Clock::now() + std::chrono::milliseconds(timeout)};
    }

    // Each toplevel event has been dispatched by now: a wait is answered as soon as the list is
    // long enough, or at its deadline.
    void answerWaits() {
        size_t have = m_compositor.toplevels().size();
        for (Client& client : m_clients) {
            if (!client.wait || client.gone) continue;
            // The count is tested before the deadline, so a time-out of 0 works as a plain check
            // and a count of 0 succeeds at once.
            if (have >= client.wait->count) {
                client.wait.reset();
                answer(client, "ok\n");
            } else if (Clock::now() >= client.wait->deadline) {
                client.wait.reset();
                answer(client, "error timed out with " + std::to_string(have) + " toplevels\n");
            }
        }
    }

    void dropGone() {
        for (const Client& client : m_clients) {
            if (client.gone) ::close(client.fd);
        }
        std::erase_if(m_clients, [](const Client& client) { return client.gone; });
    }

    Compositor& m_compositor;
    int m_listenFd;
    int m_signalFd;
    std::vector<Client> m_clients;
};

}  // namespace

int serve(Compositor& compositor, const std::string& socketPath) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
    // Once blocked, these signals no longer end the process but become readable on signalFd, so
    // run() can return and the socket's path is removed.
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    int signalFd = ::signalfd(-1, &ending, SFD_CLOEXEC);
    std::string why;
    int listenFd = listenAt(socketPath, why);
    if (listenFd < 0 || signalFd < 0) {
        std::fprintf(stderr, "taskreel_wayland_input: %s\n", why.c_str());
        return 1;
    }
    // Loop is a temporary: its destructor closes the clients' sockets at the end of this
    // statement, before the listening socket is closed.
    int status = Loop(compositor, listenFd, signalFd).run();
    ::close(listenFd);
    ::close(signalFd);
    ::unlink(socketPath.c_str());
    return status;
}

}  // namespace taskreel::input
