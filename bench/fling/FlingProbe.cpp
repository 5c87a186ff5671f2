// Watches the device's screen while a finger flings the switcher's wheel, for the fling benchmark.
//
//   fling_probe [--timeout-ms N] [--quiet-ms Q] -- PROGRAM [ARGS...]
//       Starts PROGRAM (a second start of the switcher, which zooms its wheel in), then plays two
//       gestures through XTest as a finger would: a quick upward flick across the middle three
//       tenths of the screen, and a slow drag of a tenth of its height held still before the lift,
//       which the wheel answers with a snap to the nearest slot. It notes when each frame reaches
//       the screen (DAMAGE on the root window: the server reports each present) and prints, for
//       each phase, the frames and the intervals between them:
//         PHASE frames=N median_ms=M p99_ms=P max_ms=X over_25ms=K intervals=I1,I2,...
//       A phase ends when nothing was drawn for Q ms (default 250), which is not counted as an
//       interval; reports that come less than 2 ms apart are one frame (one present may be drawn
//       in more than one request).
//
// The exit status is 0 when every phase drew at least two frames and 1 otherwise.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCoalesceMs = 2.0;
constexpr double kLongFrameMs = 1.5 * 1000.0 / 60.0;  // 25 ms: one and a half frames of 60 Hz

double msBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The server's reports of drawing on the root window, taken as frames.
class FrameWatch {
public:
    bool open() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) return false;
        if (!XDamageQueryExtension(m_display, &eventBase, &errorBase)) return false;
        m_damageEvent = eventBase + XDamageNotify;
        Window root = DefaultRootWindow(m_display);
        m_width = DisplayWidth(m_display, DefaultScreen(m_display));
        m_height = DisplayHeight(m_display, DefaultScreen(m_display));
        m_damage = XDamageCreate(m_display, root, XDamageReportNonEmpty);
        XSync(m_display, False);
        return m_damage != 0;
    }
    ~FrameWatch() {
        if (m_damage) XDamageDestroy(m_display, m_damage);
        if (m_display) XCloseDisplay(m_display);
    }

    // Takes the reports that arrived (without waiting) and notes each new frame.
    void take() {
        bool drawn = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_damageEvent) drawn = true;
        }
        if (!drawn) return;
        const Clock::time_point now = Clock::now();
        XDamageSubtract(m_display, m_damage, None, None);
        XFlush(m_display);
        if (m_frames.empty() || msBetween(m_frames.back(), now) >= kCoalesceMs) m_frames.push_back(now);
        m_lastDrawing = now;
    }

    // Takes reports for `ms`.
    void watchFor(double ms) {
        const Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            take();
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, std::max(1, static_cast<int>(msBetween(now, end))));
        }
        take();
    }

    // Takes reports until nothing was drawn for `quietMs` (after `since`), at most `timeoutMs`.
    void watchUntilQuiet(Clock::time_point since, double quietMs, double timeoutMs) {
        m_lastDrawing = std::max(m_lastDrawing, since);
        while (msBetween(since, Clock::now()) < timeoutMs && msBetween(m_lastDrawing, Clock::now()) < quietMs) watchFor(5);
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XFlush(m_display);
    }
    void press(bool down) {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        XFlush(m_display);
    }

    // The frames noted from now on.
    void startPhase() { m_frames.clear(); }
    const std::vector<Clock::time_point>& frames() const { return m_frames; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    Display* m_display = nullptr;
    Damage m_damage = 0;
    int m_damageEvent = 0;
    int m_width = 0, m_height = 0;
    std::vector<Clock::time_point> m_frames;
    Clock::time_point m_lastDrawing{};
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least `share` of all at or below it.
    size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

bool report(const char* phase, const std::vector<Clock::time_point>& frames) {
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i) intervals.push_back(msBetween(frames[i - 1], frames[i]));
    const long over = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > kLongFrameMs; });
    const double maxMs = intervals.empty() ? -1 : *std::max_element(intervals.begin(), intervals.end());
    std::printf("%s frames=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f over_25ms=%ld intervals=", phase, frames.size(),
                percentile(intervals, 0.5), percentile(intervals, 0.99), maxMs, over);
    for (size_t i = 0; i < intervals.size(); ++i) std::printf("%s%.2f", i ? "," : "", intervals[i]);
    std::printf("\n");
    return frames.size() >= 2;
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

// A finger's stroke from (x, y0) to (x, y1): a move every 8 ms over `ms`, lifted at the end
// after holding still for `holdMs`.
void stroke(FrameWatch& watch, int x, int y0, int y1, double ms, double holdMs) {
    watch.moveTo(x, y0);
    watch.press(true);
    const int steps = std::max(1, static_cast<int>(ms / 8));
    for (int i = 1; i <= steps; ++i) {
        watch.watchFor(8);
        watch.moveTo(x, y0 + (y1 - y0) * i / steps);
    }
    if (holdMs > 0) watch.watchFor(holdMs);
    watch.press(false);
}

}  // namespace

int main(int argc, char** argv) {
    double timeoutMs = 8000, quietMs = 250;
    int commandIndex = -1;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--timeout-ms" && i + 1 < argc) timeoutMs = std::atof(argv[++i]);
        else if (word == "--quiet-ms" && i + 1 < argc) quietMs = std::atof(argv[++i]);
        else if (word == "--") {
            commandIndex = i + 1;
            break;
        }
    }
    if (commandIndex < 0 || commandIndex >= argc) {
        std::fprintf(stderr, "usage: fling_probe [--timeout-ms N] [--quiet-ms Q] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    FrameWatch watch;
    if (!watch.open()) {
        std::fprintf(stderr, "fling_probe: cannot watch the screen of DISPLAY (DAMAGE and XTest needed)\n");
        return 1;
    }
    const int x = watch.width() / 2, h = watch.height();

    watch.startPhase();
    Clock::time_point start = Clock::now();
    pid_t child = startProgram(argv + commandIndex);
    watch.watchUntilQuiet(start, quietMs, timeoutMs);
    bool ok = report("zoom", watch.frames());

    watch.startPhase();
    start = Clock::now();
    stroke(watch, x, h * 65 / 100, h * 35 / 100, 64, 0);
    watch.watchUntilQuiet(start, quietMs, timeoutMs);
    ok = report("fling", watch.frames()) && ok;

    // The slow drag: its frames follow the finger; the snap starts at the lift.
    stroke(watch, x, h / 2, h / 2 - h / 10, 400, 120);
    watch.startPhase();
    start = Clock::now();
    watch.watchUntilQuiet(start, quietMs, timeoutMs);
    ok = report("snap", watch.frames()) && ok;

    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    return ok ? 0 : 1;
}
