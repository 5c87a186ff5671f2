// The restart soak's probe: restarts a running switcher pass after pass, the way the settings
// program's Apply does (the restart message posted to its window), and samples the process every
// K passes.
//
//   soak_probe --pid PID [--passes N] [--every K] [--heap FILE] [--max-trend-mb M] [--max-peak-mb P]
//
// PID is the switcher, shown on the device of DISPLAY. A pass counts as up when a new switcher
// window has become the foreground window (the shell's _MB_CURRENT_APP_WINDOW changed) and the
// screen, after changing, has settled: the new pass drew its wheel. --heap FILE reads the
// allocator's totals at each sample (gdb calls malloc_stats(); FILE is where the switcher's
// standard error goes).
//
// It prints a table of the samples and the drift (first, last, maximum), and exits 1 when a bound
// is exceeded (see checkBounds), 2 when a pass did not come up.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ProcessSample.h"
#include "ScreenReader.h"
#include "device/host.h"
#include "settings/Messages.h"

namespace {

using bench::changedShare;
using bench::ScreenReader;
using Clock = std::chrono::steady_clock;
using soak::ProcessSample;

struct Options {
    pid_t pid = 0;
    int passes = 1000;
    int every = 50;
    std::string heap;
    double maxTrendMb = 4;
    double maxPeakMb = 16;
};

struct Row {
    int pass;
    double secondsPerPass;
    ProcessSample sample;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class Device {
public:
    bool open() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        m_root = DefaultRootWindow(m_display);
        m_current = XInternAtom(m_display, "_MB_CURRENT_APP_WINDOW", False);
        XSelectInput(m_display, m_root, PropertyChangeMask);
        return true;
    }
    Display* display() const { return m_display; }

    Window foreground() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window window = None;
        if (XGetWindowProperty(m_display, m_root, m_current, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success && data && count == 1 && format == 32)
            window = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return window;
    }

    bool isSwitcher(Window window) {
        if (window == None) return false;
        XClassHint hint{};
        if (!XGetClassHint(m_display, window, &hint)) return false;
        bool switcher = hint.res_class && std::strcmp(hint.res_class, "TaskreelClass") == 0;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return switcher;
    }

    // Waits for the foreground to become a switcher window other than `old`; None on a time-out.
    Window waitForSwitcher(Window old, double timeoutSeconds) {
        Clock::time_point start = Clock::now();
        for (;;) {
            Window window = foreground();
            if (window != old && isSwitcher(window)) return window;
            if (!waitForPropertyChange(start, timeoutSeconds)) return None;
        }
    }

    // The restart message, posted as the settings program's Apply posts it.
    void postRestart(Window window) { PostMessageW(device::hwndOf(window), UM_RESTART, 0, 0); }

private:
    // Blocks until a property of the root changes; false when the time is up.
    bool waitForPropertyChange(Clock::time_point start, double timeoutSeconds) {
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == m_current) return true;
            }
            double left = timeoutSeconds - secondsSince(start);
            if (left <= 0) return false;
            pollfd descriptor = {ConnectionNumber(m_display), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(left * 1000) + 1);
        }
    }

    Display* m_display = nullptr;
    Window m_root = None;
    Atom m_current = None;
};

// The wheel drawn: the screen changed from what it showed when the new window came to the front
// (the zoom from the previous application), then stayed the same over a tenth of a second. The
// wait for the change, on the server's reports of drawing, gives up after a few seconds (a pass
// whose zoom ended before the first reading) or when the screen never settled; such passes are
// counted and reported.
bool waitForDrawnWheel(ScreenReader& screen) {
    std::vector<char> atForeground, now;
    if (!screen.grab(atForeground)) return false;
    auto differs = [&](const std::vector<char>& a, const std::vector<char>& b, double share) {
        return changedShare(a, b, screen.pixelCount(), screen.bytesPerPixel()) > share;
    };
    bool changed = false;
    Clock::time_point start = Clock::now();
    for (double left = 3; !changed && left > 0; left = 3 - secondsSince(start)) {
        if (screen.waitForDrawing(static_cast<int>(left * 1000) + 1, -1)) changed = screen.grab(now) && differs(atForeground, now, 0.01);
    }
    std::vector<char> previous = now;
    while (secondsSince(start) < 30) {  // a screen that never settles ends the wait too, as undrawn
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!screen.grab(now)) return false;
        if (!differs(previous, now, 0.001)) return changed;
        previous.swap(now);
    }
    return false;
}

void printHeader() {
    std::printf("%6s %7s %8s %8s %8s %8s %9s %9s %9s %5s %5s %7s %8s %6s %9s\n", "pass", "s/pass", "rss MB", "anon MB",
                "file MB", "brk MB", "mmap anon", "heap use", "heap sys", "maps", "fds", "threads", "Xclients", "Xres",
                "pixmap kB");
}

// Megabytes, or "-" for what was not read.
std::string megabytes(long kb) {
    if (kb < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", kb / 1024.0);
    return text;
}

void printRow(const Row& row) {
    const ProcessSample& s = row.sample;
    std::printf("%6d %7.2f %8s %8s %8s %8s %9s %9s %9s %5ld %5ld %7ld %8ld %6ld %9ld\n", row.pass, row.secondsPerPass,
                megabytes(s.rssKb).c_str(), megabytes(s.anonKb).c_str(), megabytes(s.fileKb).c_str(),
                megabytes(s.brkKb).c_str(), megabytes(s.mmapAnonKb).c_str(), megabytes(s.heapInUseKb).c_str(),
                megabytes(s.heapSystemKb).c_str(), s.mappings, s.fds, s.threads, s.xClients, s.xResources, s.pixmapKb);
    std::fflush(stdout);
}

using Field = long ProcessSample::*;

struct Measure {
    const char* name;
    Field field;
    double scale;  // to the printed unit
    double slack;  // the growth allowed after the warm-up, in that unit (see checkBounds)
};

double meanOf(const std::vector<Row>& rows, size_t from, size_t to, Field field) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(rows[i].sample.*field);
    return to > from ? sum / static_cast<double>(to - from) : 0;
}

void printDrift(const std::vector<Row>& rows, const Measure& measure) {
    if (rows.front().sample.*measure.field < 0) return;  // not read in this run
    double first = static_cast<double>(rows.front().sample.*measure.field) * measure.scale;
    double last = static_cast<double>(rows.back().sample.*measure.field) * measure.scale;
    double peak = first;
    for (const Row& row : rows) peak = std::max(peak, static_cast<double>(row.sample.*measure.field) * measure.scale);
    std::printf("  %-12s first %9.1f  last %9.1f  max %9.1f  drift %+8.1f\n", measure.name, first, last, peak, last - first);
}

// The bounds. The first tenth of the passes is the warm-up: caches fill, the allocator's arenas
// reach their working size. After it:
//  - the resident set may not trend upwards: the mean of the last quarter of the samples may
//    exceed the mean of the second quarter by at most --max-trend-mb (4 MB: a leak of 8 KB per
//    pass, the smallest that matters on a handheld over a day of restarts, grows it by 4 MB over
//    those 500 passes), and no sample may exceed the warm-up's last one by more than
//    --max-peak-mb (16 MB: one pass's pictures and back-end buffers at 480x800 are about that);
//  - descriptors, threads, X connections and X resources may not grow past the warm-up's highest
//    reading by more than a small slack (what one pass holds in passing); a leak of one per pass
//    exceeds it within a few samples.
bool checkBounds(const std::vector<Row>& rows, const Options& options, const std::vector<Measure>& counts) {
    size_t n = rows.size();
    size_t warm = std::max<size_t>(1, n / 10);
    if (n < 8) return true;
    bool ok = true;
    double trend = (meanOf(rows, 3 * n / 4, n, &ProcessSample::rssKb) - meanOf(rows, n / 4, n / 2, &ProcessSample::rssKb)) / 1024;
    double warmRss = static_cast<double>(rows[warm - 1].sample.rssKb) / 1024, peak = 0;
    for (size_t i = warm; i < n; ++i) peak = std::max(peak, static_cast<double>(rows[i].sample.rssKb) / 1024);
    std::printf("bounds: rss trend (last quarter - second quarter) %+.1f MB (at most %.1f); peak after warm-up %+.1f MB (at most %.1f)\n",
                trend, options.maxTrendMb, peak - warmRss, options.maxPeakMb);
    if (trend > options.maxTrendMb || peak - warmRss > options.maxPeakMb) ok = false;
    for (const Measure& measure : counts) {
        long warmMax = 0, later = 0;
        for (size_t i = 0; i < warm; ++i) warmMax = std::max(warmMax, rows[i].sample.*measure.field);
        for (size_t i = warm; i < n; ++i) later = std::max(later, rows[i].sample.*measure.field);
        bool held = static_cast<double>(later - warmMax) <= measure.slack;
        std::printf("bounds: %-9s warm-up max %ld, later max %ld (slack %.0f)%s\n", measure.name, warmMax, later, measure.slack,
                    held ? "" : "  EXCEEDED");
        ok = ok && held;
    }
    return ok;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string word = argv[i];
        const char* value = argv[i + 1];
        if (word == "--pid") options.pid = std::atoi(value);
        else if (word == "--passes") options.passes = std::atoi(value);
        else if (word == "--every") options.every = std::max(1, std::atoi(value));
        else if (word == "--heap") options.heap = value;
        else if (word == "--max-trend-mb") options.maxTrendMb = std::atof(value);
        else if (word == "--max-peak-mb") options.maxPeakMb = std::atof(value);
        else return false;
    }
    return options.pid > 0 && argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: soak_probe --pid PID [--passes N] [--every K] [--heap FILE] [--max-trend-mb M] [--max-peak-mb P]\n");
        return 2;
    }
    Device device;
    ScreenReader screen;
    if (!device.open() || !screen.open() || !screen.watchDrawing()) {
        std::fprintf(stderr, "soak_probe: cannot open DISPLAY, or read its screen (MIT-SHM, DAMAGE)\n");
        return 2;
    }
    Window window = device.waitForSwitcher(None, 60);
    if (window == None) {
        std::fprintf(stderr, "soak_probe: the switcher is not shown on DISPLAY\n");
        return 2;
    }
    waitForDrawnWheel(screen);  // a switcher shown for a while already has nothing left to draw

    std::vector<Row> rows;
    printHeader();
    rows.push_back({0, 0, soak::sampleProcess(device.display(), options.pid, options.heap)});
    printRow(rows.back());
    int undrawn = 0;
    Clock::time_point since = Clock::now();
    for (int pass = 1; pass <= options.passes; ++pass) {
        device.postRestart(window);
        window = device.waitForSwitcher(window, 60);
        if (window == None) {
            std::fprintf(stderr, "soak_probe: pass %d did not come up within 60 s\n", pass);
            return 2;
        }
        if (!waitForDrawnWheel(screen)) ++undrawn;
        if (pass % options.every != 0 && pass != options.passes) continue;
        double perPass = secondsSince(since) / (pass - rows.back().pass);
        rows.push_back({pass, perPass, soak::sampleProcess(device.display(), options.pid, options.heap)});
        printRow(rows.back());
        since = Clock::now();
    }
    std::printf("%d passes; %d of them came up without a change of the screen seen after the window came to the front\n",
                options.passes, undrawn);
    std::vector<Measure> counts = {{"mappings", &ProcessSample::mappings, 1, 8},
                                   {"fds", &ProcessSample::fds, 1, 2},
                                   {"threads", &ProcessSample::threads, 1, 1},
                                   {"Xclients", &ProcessSample::xClients, 1, 1},
                                   {"Xres", &ProcessSample::xResources, 1, 16}};
    std::printf("drift:\n");
    for (const Measure& measure : {Measure{"rss MB", &ProcessSample::rssKb, 1 / 1024.0, 0},
                                   Measure{"anon MB", &ProcessSample::anonKb, 1 / 1024.0, 0},
                                   Measure{"file MB", &ProcessSample::fileKb, 1 / 1024.0, 0},
                                   Measure{"brk MB", &ProcessSample::brkKb, 1 / 1024.0, 0},
                                   Measure{"mmap anon MB", &ProcessSample::mmapAnonKb, 1 / 1024.0, 0},
                                   Measure{"heap use MB", &ProcessSample::heapInUseKb, 1 / 1024.0, 0},
                                   Measure{"heap sys MB", &ProcessSample::heapSystemKb, 1 / 1024.0, 0}})
        printDrift(rows, measure);
    for (const Measure& measure : counts) printDrift(rows, measure);
    return checkBounds(rows, options, counts) ? 0 : 1;
}
