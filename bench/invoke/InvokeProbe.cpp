// Watches the device's screen from outside, the way a person sees it, for the invoke benchmark.
//
//   invoke_probe show [--threshold F] [--timeout-ms N] [--keep] [--busy] -- PROGRAM [ARGS...]
//       Reads the screen, starts PROGRAM, and reads the screen again (through MIT-SHM) each time the
//       server reports that something was drawn (DAMAGE on the root window), until at least F
//       (default 0.2) of its pixels differ from the first reading. Prints "shown_ms=T exit_ms=E": T
//       from the start of PROGRAM to that screen, E when PROGRAM ended by itself (-1 while it still
//       ran). PROGRAM is stopped afterwards unless --keep is given (a second start of the switcher
//       ends by itself; a peer switcher does not). Reading only after a drawing keeps the probe
//       from loading the machine it measures: reading as fast as the server answers took one of the
//       two cores and much of the X server, and slowed most what involves several processes.
//       --busy reads as fast as the server answers, as before.
//   invoke_probe still [--tolerance F] [--timeout-ms N]
//       Waits until two readings 100 ms apart differ in less than F (default 0.01) of the pixels,
//       so that the next measurement starts from a settled screen. Prints "settled_ms=T".
//   invoke_probe cpu PID [--ms N]
//       Prints the share of one core that process PID used over N (default 2000) milliseconds.
//
// The exit status is 0 when the condition was met and 1 on a time-out or an error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/ipc.h>
#include <sys/shm.h>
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

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One shared-memory image of the whole root window, read again on every call of grab().
class ScreenReader {
public:
    bool open() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display)) return false;
        int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_root, &attributes);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen),
                                  ZPixmap, nullptr, &m_shm, attributes.width, attributes.height);
        if (!m_image) return false;
        m_shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_image->height,
                             IPC_CREAT | 0600);
        if (m_shm.shmid < 0) return false;
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        bool attached = XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
        return attached;
    }

    // Asks the server to report drawing anywhere on the screen; false without DAMAGE.
    bool watchDrawing() {
        int eventBase = 0, errorBase = 0;
        if (!XDamageQueryExtension(m_display, &eventBase, &errorBase)) return false;
        m_damageEvent = eventBase + XDamageNotify;
        m_damage = XDamageCreate(m_display, m_root, XDamageReportNonEmpty);
        XSync(m_display, False);
        return m_damage != 0;
    }

    // Waits up to `ms` for a drawing (or for `otherFd` to become readable); true after a drawing,
    // whose region is cleared so that the next drawing is reported again.
    bool waitForDrawing(int ms, int otherFd) {
        bool drawn = takeDrawingEvents();
        if (!drawn) {
            pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {otherFd, POLLIN, 0}};
            if (::poll(fds, otherFd >= 0 ? 2 : 1, ms) > 0) drawn = takeDrawingEvents();
        }
        if (drawn) XDamageSubtract(m_display, m_damage, None, None);
        return drawn;
    }

    ~ScreenReader() {
        if (m_damage) XDamageDestroy(m_display, m_damage);
        if (m_image) {
            XShmDetach(m_display, &m_shm);
            XDestroyImage(m_image);
            shmdt(m_shm.shmaddr);
        }
        if (m_display) XCloseDisplay(m_display);
    }

    // Copies the screen's rows (without padding) into `pixels`.
    bool grab(std::vector<char>& pixels) {
        if (!XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes)) return false;
        size_t bytes = static_cast<size_t>(m_image->bytes_per_line) * m_image->height;
        pixels.assign(m_image->data, m_image->data + bytes);
        return true;
    }

    int pixelCount() const { return m_image->width * m_image->height; }
    int bytesPerPixel() const { return m_image->bits_per_pixel / 8; }

private:
    bool takeDrawingEvents() {
        bool drawn = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_damageEvent) drawn = true;
        }
        return drawn;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Damage m_damage = 0;
    int m_damageEvent = 0;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
};

template <typename Pixel>
size_t countChanged(const char* a, const char* b, size_t bytes) {
    size_t changed = 0;
    for (size_t i = 0; i + sizeof(Pixel) <= bytes; i += sizeof(Pixel)) {
        Pixel p, q;
        std::memcpy(&p, a + i, sizeof(Pixel));
        std::memcpy(&q, b + i, sizeof(Pixel));
        changed += p != q ? 1 : 0;
    }
    return changed;
}

// The share of pixels that differ. The probe's own reading time is part of every figure, so the
// common depths compare whole pixels at once rather than byte strings.
double changedShare(const std::vector<char>& a, const std::vector<char>& b, int pixels, int bytesPerPixel) {
    if (a.size() != b.size() || pixels <= 0) return 1.0;
    size_t changed = 0;
    if (bytesPerPixel == 2) {
        changed = countChanged<uint16_t>(a.data(), b.data(), a.size());
    } else if (bytesPerPixel == 4) {
        changed = countChanged<uint32_t>(a.data(), b.data(), a.size());
    } else {
        for (size_t i = 0; i + bytesPerPixel <= a.size(); i += bytesPerPixel)
            if (std::memcmp(&a[i], &b[i], bytesPerPixel) != 0) ++changed;
    }
    return static_cast<double>(changed) / pixels;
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
    if (command == "still") return still(argc, argv);
    if (command == "cpu") return cpu(argc, argv);
    std::fprintf(stderr, "usage: invoke_probe show|still|cpu ... (see the comment at the top of InvokeProbe.cpp)\n");
    return 2;
}
