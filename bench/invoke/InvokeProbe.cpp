// Watches the device's screen from outside, the way a person sees it, for the invoke benchmark.
//
//   invoke_probe show [--threshold F] [--timeout-ms N] [--keep] [--busy] -- PROGRAM [ARGS...]
//       Reads the screen, starts PROGRAM, and reads the screen again (through MIT-SHM) each time the
//       server reports that something was drawn (DAMAGE on the root window) once at least F of the
//       screen was drawn on since the start, until at least F (default 0.2) of its pixels differ
//       from the first reading. Prints "shown_ms=T exit_ms=E": T from the start of PROGRAM to that
//       screen, E when PROGRAM ended by itself (-1 while it still ran). PROGRAM is stopped
//       afterwards unless --keep is given (a second start of the switcher ends by itself; a peer
//       switcher does not). Reading only after enough drawing keeps the probe from loading the
//       machine it measures: reading as fast as the server answers took one of the two cores and
//       much of the X server, and slowed most what involves several processes.
//       --busy reads as fast as the server answers, as before.
//   invoke_probe key [--threshold F] [--timeout-ms N] -- KEYSYM...
//       As show, for a switcher that is already running and answers a key (a peer's resident
//       daemon): holds the keys down through XTest in the order given (a modifier first) and
//       prints "shown_ms=T" from the press of the last one to the screen that differs in at least
//       F (default 0.2) of its pixels, then lets the keys go in the reverse order.
//   invoke_probe still [--tolerance F] [--timeout-ms N]
//       Waits until two readings 100 ms apart differ in less than F (default 0.01) of the pixels,
//       so that the next measurement starts from a settled screen. Prints "settled_ms=T".
//   invoke_probe cpu PID [--ms N]
//       Prints the share of one core that process PID used over N (default 2000) milliseconds.
//
// The exit status is 0 when the condition was met and 1 on a time-out or an error.
#include <poll.h>
#include <signal.h>
#include <X11/extensions/XTest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ScreenReader.h"

namespace {

using bench::changedShare;
using bench::ScreenReader;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t startProgram(char** argv) {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* quiet = std::fopen("/dev/null", "w");
        if (quiet) {
            dup2(fileno(quiet), 1);
            dup2(fileno(quiet), 2);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

struct Options {
    double share = -1;
    int timeoutMs = 5000;
    bool keep = false;
    bool busy = false;
    int commandIndex = -1;
};

Options parseOptions(int argc, char** argv, int first) {
    Options options;
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if ((word == "--threshold" || word == "--tolerance") && i + 1 < argc) options.share = std::atof(argv[++i]);
        else if (word == "--timeout-ms" && i + 1 < argc) options.timeoutMs = std::atoi(argv[++i]);
        else if (word == "--keep") options.keep = true;
        else if (word == "--busy") options.busy = true;
        else if (word == "--") {
            options.commandIndex = i + 1;
            break;
        }
    }
    return options;
}

int show(int argc, char** argv) {
    Options options = parseOptions(argc, argv, 2);
    if (options.share < 0) options.share = 0.2;
    if (options.commandIndex < 0 || options.commandIndex >= argc) {
        std::fprintf(stderr, "invoke_probe show: no program given\n");
        return 1;
    }
    ScreenReader reader;
    std::vector<char> before, now;
    if (!reader.open() || !reader.grab(before)) {
        std::fprintf(stderr, "invoke_probe: cannot read the screen of DISPLAY\n");
        return 1;
    }
    if (!options.busy && !reader.watchDrawing()) {
        std::fprintf(stderr, "invoke_probe: the X server has no DAMAGE extension; use --busy\n");
        return 1;
    }
    Clock::time_point start = Clock::now();
    pid_t child = startProgram(argv + options.commandIndex);
    // Readable once the child has ended, so that its end wakes the wait for a drawing.
    int childFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    double exitMs = -1, shownMs = -1;
    while (millisecondsSince(start) < options.timeoutMs) {
        int status = 0;
        if (exitMs < 0 && waitpid(child, &status, WNOHANG) == child) exitMs = millisecondsSince(start);
        if (!options.busy) {
            const int remaining = options.timeoutMs - static_cast<int>(millisecondsSince(start));
            // Until the child ended its descriptor wakes the wait; afterwards only drawing does.
            if (!reader.waitForDrawing(std::max(remaining, 0), exitMs < 0 ? childFd : -1)) continue;
            // Less drawn than the share cannot have changed the share: no reading yet, so that the
            // probe takes no time from the drawing it waits for.
            if (static_cast<double>(reader.drawnArea()) < options.share * reader.pixelCount()) continue;
        }
        if (!reader.grab(now)) break;
        if (changedShare(before, now, reader.pixelCount(), reader.bytesPerPixel()) >= options.share) {
            shownMs = millisecondsSince(start);
            break;
        }
    }
    if (exitMs < 0) {
        int status = 0;
        if (!options.keep) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
        } else if (waitpid(child, &status, WNOHANG) == child) {
            exitMs = millisecondsSince(start);
        }
    }
    if (childFd >= 0) close(childFd);
    std::printf("shown_ms=%.2f exit_ms=%.2f\n", shownMs, exitMs);
    return shownMs < 0 ? 1 : 0;
}

// Waits, as show does, until `share` of the screen differs from `before`; the milliseconds from
// `start`, or -1 on a time-out.
double waitForChange(ScreenReader& reader, const std::vector<char>& before, double share, Clock::time_point start, int timeoutMs) {
    std::vector<char> now;
    while (millisecondsSince(start) < timeoutMs) {
        const int remaining = timeoutMs - static_cast<int>(millisecondsSince(start));
        if (!reader.waitForDrawing(std::max(remaining, 0), -1)) continue;
        if (static_cast<double>(reader.drawnArea()) < share * reader.pixelCount()) continue;
        if (!reader.grab(now)) break;
        if (changedShare(before, now, reader.pixelCount(), reader.bytesPerPixel()) >= share) return millisecondsSince(start);
    }
    return -1;
}

int key(int argc, char** argv) {
    Options options = parseOptions(argc, argv, 2);
    if (options.share < 0) options.share = 0.2;
    if (options.commandIndex < 0 || options.commandIndex >= argc) {
        std::fprintf(stderr, "invoke_probe key: no key given\n");
        return 1;
    }
    std::vector<KeyCode> keys;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    for (int i = options.commandIndex; i < argc; ++i) {
        KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[i]));
        if (code == 0) {
            std::fprintf(stderr, "invoke_probe key: no key for %s\n", argv[i]);
            return 1;
        }
        keys.push_back(code);
    }
    ScreenReader reader;
    std::vector<char> before;
    if (!reader.open() || !reader.grab(before) || !reader.watchDrawing()) {
        std::fprintf(stderr, "invoke_probe: cannot watch the screen of DISPLAY\n");
        return 1;
    }
    for (size_t i = 0; i + 1 < keys.size(); ++i) XTestFakeKeyEvent(display, keys[i], True, CurrentTime);
    XSync(display, False);
    Clock::time_point start = Clock::now();
    XTestFakeKeyEvent(display, keys.back(), True, CurrentTime);
    XFlush(display);
    const double shownMs = waitForChange(reader, before, options.share, start, options.timeoutMs);
    for (size_t i = keys.size(); i-- > 0;) XTestFakeKeyEvent(display, keys[i], False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("shown_ms=%.2f\n", shownMs);
    return shownMs < 0 ? 1 : 0;
}

int still(int argc, char** argv) {
    Options options = parseOptions(argc, argv, 2);
    if (options.share < 0) options.share = 0.01;
    ScreenReader reader;
    std::vector<char> previous, now;
    if (!reader.open() || !reader.grab(previous)) return 1;
    Clock::time_point start = Clock::now();
    while (millisecondsSince(start) < options.timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!reader.grab(now)) return 1;
        if (changedShare(previous, now, reader.pixelCount(), reader.bytesPerPixel()) < options.share) {
            std::printf("settled_ms=%.2f\n", millisecondsSince(start));
            return 0;
        }
        previous.swap(now);
    }
    return 1;
}

// utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    size_t position = close + 2;
    while (position < text.size()) {
        size_t space = text.find(' ', position);
        fields.push_back(text.substr(position, space - position));
        if (space == std::string::npos) break;
        position = space + 1;
    }
    if (fields.size() < 13) return -1;
    return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());  // fields 14 and 15
}

int cpu(int argc, char** argv) {
    if (argc < 3) return 1;
    pid_t pid = std::atoi(argv[2]);
    int ms = 2000;
    if (argc >= 5 && std::string(argv[3]) == "--ms") ms = std::atoi(argv[4]);
    long before = cpuTicks(pid);
    Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    long after = cpuTicks(pid);
    double seconds = millisecondsSince(start) / 1000.0;
    if (before < 0 || after < 0) return 1;
    std::printf("cpu_percent=%.1f\n", 100.0 * (after - before) / sysconf(_SC_CLK_TCK) / seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "show") return show(argc, argv);
    if (command == "key") return key(argc, argv);
    if (command == "still") return still(argc, argv);
    if (command == "cpu") return cpu(argc, argv);
    std::fprintf(stderr, "usage: invoke_probe show|key|still|cpu ... (see the comment at the top of InvokeProbe.cpp)\n");
    return 2;
}
