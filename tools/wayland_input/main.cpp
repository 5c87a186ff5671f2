// taskreel_wayland_input: the stylus and keys of a Wayland device, and its list of toplevels.
//
//   taskreel_wayland_input serve SOCKET
//       stays resident on the compositor WAYLAND_DISPLAY names, with a virtual pointer and a
//       virtual keyboard, and answers commands (Commands.h) on the Unix socket SOCKET; the socket
//       exists once the pointer, the seat and the keyboard do
//   taskreel_wayland_input send SOCKET COMMAND...
//       sends one command, prints its answer; exit status 0 when the answer is "ok"
//   taskreel_wayland_input wait-toplevels SOCKET N TIMEOUT_S
//       returns once at least N toplevels exist (the server answers on the toplevel events
//       themselves); exit status 1 after TIMEOUT_S seconds without them
//
// Start here: Compositor.h is the Wayland side, Commands.h the commands, Server.h the loop.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Commands.h"
#include "Compositor.h"
#include "Server.h"
#include "Socket.h"

namespace {

using namespace taskreel::input;

constexpr int kSeatTimeoutMs = 10000;
// A command's answer comes after one round trip with the compositor; a compositor that does not
// answer within this time is taken as stuck.
constexpr int kAnswerTimeoutMs = 30000;

int usage() {
    std::fprintf(stderr,
                 "usage: taskreel_wayland_input serve SOCKET\n"
                 "       taskreel_wayland_input send SOCKET COMMAND...\n"
                 "       taskreel_wayland_input wait-toplevels SOCKET N TIMEOUT_S\n");
    return 2;
}

// Sends `command` and prints the answer; 0 on "ok", 1 otherwise.
int ask(const std::string& socketPath, const std::string& command, int timeoutMs) {
    int fd = connectTo(socketPath);
    if (fd < 0) {
        std::fprintf(stderr, "taskreel_wayland_input: no server at %s\n", socketPath.c_str());
        return 1;
    }
    std::string buffer, line;
    bool ok = false, answered = false;
    if (writeAll(fd, command + "\n")) {
        while (!answered && readLine(fd, buffer, line, timeoutMs)) {
            std::printf("%s\n", line.c_str());
            answered = isFinalLine(line);
            ok = line == "ok";
        }
    }
    ::close(fd);
    if (!answered) std::fprintf(stderr, "taskreel_wayland_input: no answer from %s\n", socketPath.c_str());
    return ok ? 0 : 1;
}

int serveAt(const std::string& socketPath) {
    Compositor compositor;
    std::string why;
    if (!compositor.open(kSeatTimeoutMs, why)) {
        std::fprintf(stderr, "taskreel_wayland_input: %s\n", why.c_str());
        return 1;
    }
    return serve(compositor, socketPath);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "serve") return serveAt(arguments[1]);
    if (arguments.size() >= 3 && arguments[0] == "send") {
        std::string command;
        for (size_t i = 2; i < arguments.size(); ++i) command += (i > 2 ? " " : "") + arguments[i];
        return ask(arguments[1], command, kAnswerTimeoutMs);
    }
    if (arguments.size() == 4 && arguments[0] == "wait-toplevels") {
        char* end = nullptr;
        long seconds = std::strtol(arguments[3].c_str(), &end, 10);
        if (*end != '\0' || seconds < 0 || seconds > 3600) return usage();
        return ask(arguments[1], "wait-toplevels " + arguments[2] + " " + std::to_string(seconds * 1000),
                   static_cast<int>(seconds * 1000) + kAnswerTimeoutMs);
    }
    return usage();
}
