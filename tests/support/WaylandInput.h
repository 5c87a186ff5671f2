// The stylus and keys of a Wayland device, for tests: commands to the device's input tool
// (taskreel_wayland_input serve, whose socket TASKREEL_INPUT names while a Wayland DeviceSession
// lives; the commands are listed in tools/wayland_input/Commands.h), and the toplevels it lists.
// Each answer comes after the compositor has handled the command's events. Header-only.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace taskreel::test {

struct WaylandToplevel {
    std::string appId;
    std::string title;
    std::vector<std::string> states;  // activated, maximized, minimized, fullscreen

    bool has(const std::string& state) const {
        for (const std::string& held : states) {
            if (held == state) return true;
        }
        return false;
    }
};

struct WaylandAnswer {
    bool ok = false;
    std::vector<std::string> lines;  // the data lines before "ok"
    std::string error;               // the reason after "error", or why no answer came
};

class WaylandInput {
public:
    // Without a socket, the one TASKREEL_INPUT names when a command is sent (so a test fixture may
    // hold one before its device starts).
    explicit WaylandInput(std::string socket = "") : m_socket(std::move(socket)) {}

    std::string socket() const {
        if (!m_socket.empty()) return m_socket;
        const char* named = std::getenv("TASKREEL_INPUT");
        return named ? named : "";
    }

    // One command on a connection of its own; an answer that does not come within `timeout`
    // counts as an error.
    WaylandAnswer send(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const {
        WaylandAnswer answer;
        int fd = connect();
        if (fd < 0) {
            answer.error = "no input tool at " + socket();
            return answer;
        }
        std::string text = command + "\n";
        if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
            answer.error = "the input tool closed the connection";
        } else {
            readAnswer(fd, timeout, answer);
        }
        ::close(fd);
        return answer;
    }

    bool tap(int x, int y) const { return send("tap " + std::to_string(x) + " " + std::to_string(y)).ok; }
    bool key(const std::string& name) const { return send("key " + name).ok; }

    // The toplevels in the order the compositor announced them; nothing when the tool does not
    // answer.
    std::vector<WaylandToplevel> toplevels() const {
        std::vector<WaylandToplevel> list;
        for (const std::string& line : send("toplevels").lines) {
            std::istringstream fields(line);
            WaylandToplevel toplevel;
            std::string states;
            std::getline(fields, toplevel.appId, '\t');
            std::getline(fields, toplevel.title, '\t');
            std::getline(fields, states);
            std::istringstream names(states);
            for (std::string state; std::getline(names, state, ',');) toplevel.states.push_back(state);
            list.push_back(toplevel);
        }
        return list;
    }

    std::optional<WaylandToplevel> toplevelWithAppId(const std::string& appId) const {
        for (const WaylandToplevel& toplevel : toplevels()) {
            if (toplevel.appId == appId) return toplevel;
        }
        return std::nullopt;
    }

private:
    int connect() const {
        const std::string path = socket();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
        return fd;
    }

    static void readAnswer(int fd, std::chrono::milliseconds timeout, WaylandAnswer& answer) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string buffer;
        for (;;) {
            for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                if (line == "ok") {
                    answer.ok = true;
                    return;
                }
                if (line.rfind("error ", 0) == 0) {
                    answer.error = line.substr(6);
                    return;
                }
                answer.lines.push_back(line);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{fd, POLLIN, 0};
            char chunk[4096];
            ssize_t n = 0;
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
                (n = ::read(fd, chunk, sizeof chunk)) <= 0) {
                answer.error = "no answer from the input tool";
                return;
            }
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    std::string m_socket;
};

}  // namespace taskreel::test
