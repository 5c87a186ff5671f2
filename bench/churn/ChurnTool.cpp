// The window-churn tool: on a device of its own (the shell and its four X applications), the
// switcher's pass runs shown in this process (its frame, back end, task list, update thread and
// shell notification, as Taskreel's pass sets them up) while a child process creates, renames,
// iconifies, withdraws, shows and destroys hundreds of application windows as fast as the X
// server takes them. A controller thread keeps calling the switcher up (each call refreshes the
// task list, captures the screen and draws the wheel; every new window that comes to the front
// sends it away again).
//
//   churn_tool [--windows N] [--live M] [--pause-us U] [--render GDI|Realtime|D3D|OpenGL] [--seed S]
//
// N windows in all (default 300), at most M alive at a time (default 40), U microseconds between
// two changes (default 2000: some 400 changes a second, so that the churn lasts long enough for
// the switcher to come up again and again in its midst; 0 is as fast as the server goes). When the churn is over
// and the shell has caught up, an application is brought to the front and the switcher called up
// once more; it must come to the front (it still answers), and its tasks must be exactly the
// device's application windows: no task of a window that is gone, no application without one.
// Exit status: 0 when both hold, 1 otherwise, 2 when the device or the switcher did not start.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/TexUpdateThread.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "settings/Messages.h"
#include "support/DeviceSession.h"
#include "support/WindowChurn.h"
#include "tasks/WindowManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using taskreel::test::WindowChurn;

struct Options {
    int windows = 300;
    int live = 40;
    unsigned seed = 19;
    int pauseMicroseconds = 2000;
    RenderType render = RenderType::OpenGL;
};

struct Controlled {
    std::string churnReport;  // the child's lines
    bool settled = false;
    int calls = 0;      // times the switcher was called up
    int arrivals = 0;   // times it was seen coming to the front
    bool answered = false;
};

// The child: churns, shows what is left, waits for the shell, reports, and keeps its windows
// until the parent closes its end of `hold`.
[[noreturn]] void churnWindows(const Options& options, int report, int hold) {
    taskreel::test::ignoreXErrors();
    WindowChurn churn(options.live, options.windows, options.seed);
    if (!churn.opened()) _exit(3);
    Clock::time_point start = Clock::now();
    int steps = 0;
    while (!churn.done()) {
        churn.step();
        ++steps;
        if (options.pauseMicroseconds > 0) usleep(static_cast<useconds_t>(options.pauseMicroseconds));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    churn.showAll();
    bool settled = taskreel::test::waitUntil([&] { return churn.settle(); }, std::chrono::seconds(60));
    const WindowChurn::Counts& c = churn.counts();
    std::string text = "churn: " + std::to_string(steps) + " changes in " + std::to_string(seconds).substr(0, 5) +
                       " s: " + std::to_string(c.created) + " created, " + std::to_string(c.renamed) + " renamed, " +
                       std::to_string(c.iconified) + " iconified, " + std::to_string(c.withdrawn) + " withdrawn, " +
                       std::to_string(c.shown) + " shown, " + std::to_string(c.destroyed) + " destroyed; " +
                       std::to_string(churn.windows().size()) + " left\n" +
                       (settled ? "settled\n" : "the shell did not catch up: " + churn.describe() + "\nunsettled\n");
    if (write(report, text.data(), text.size()) < 0) _exit(4);
    char byte;
    while (read(hold, &byte, 1) > 0) {
    }
    _exit(0);
}

// Reads what the child has written so far; true once it said whether the shell caught up.
bool readReport(int report, Controlled& controlled) {
    char buffer[512];
    ssize_t got = read(report, buffer, sizeof buffer);
    if (got > 0) controlled.churnReport.append(buffer, static_cast<size_t>(got));
    controlled.settled = controlled.churnReport.find("\nsettled\n") != std::string::npos;
    return got <= 0 || controlled.churnReport.find("settled\n") != std::string::npos;
}

// The controller thread: calls the switcher up all through the churn, then once more on the
// settled device, and ends its pass with the restart message.
void control(HWND switcher, int report, Controlled& controlled) {
    bool wasInFront = true;
    for (;;) {
        PostMessageW(switcher, UM_ACTIVATE, reinterpret_cast<WPARAM>(GetForegroundWindow()), 0);
        PostMessageW(switcher, UM_UPDATE_FOREGROUND, 0, 0);
        ++controlled.calls;
        bool inFront = GetForegroundWindow() == switcher;
        if (inFront && !wasInFront) ++controlled.arrivals;
        wasInFront = inFront;
        pollfd descriptor = {report, POLLIN, 0};
        if (poll(&descriptor, 1, 20) > 0 && readReport(report, controlled)) break;
    }
    HWND application = FindWindowW(nullptr, L"xclock");
    SetForegroundWindow(application);
    taskreel::test::waitUntil([&] { return GetForegroundWindow() != switcher; }, std::chrono::seconds(20));
    PostMessageW(switcher, UM_ACTIVATE, reinterpret_cast<WPARAM>(application), 0);
    controlled.answered = taskreel::test::waitUntil([&] { return GetForegroundWindow() == switcher; }, std::chrono::seconds(20));
    PostMessageW(switcher, UM_RESTART, 0, 0);
}

// The switcher's pass as Taskreel's runPass sets it up, with the update thread and the shell
// notification on so that refreshes also come from other threads.
bool startSwitcher(Settings& settings, ChMainFrame& frame, RenderType render) {
    settings.loadDefaults();
    settings.m_eRender = render;
    settings.m_bLog = false;
    settings.m_bMultithread = true;
    settings.m_nUpdateTime = 1;
    settings.m_bNotifyUpdate = true;
    s_pSettings = &settings;
    s_pFrame = &frame;
    if (!frame.create(GetModuleHandleW(nullptr)) || !frame.createRenderer()) return false;
    (new ChWindowManager(frame))->refresh();
    frame.captureScreen(nullptr);
    (new ChTexUpdateThread())->start();
    frame.registerNotify();
    return true;
}

void stopSwitcher(ChMainFrame& frame) {
    frame.destroy();
    delete s_pManager;
    s_pManager = nullptr;
    s_pFrame = nullptr;
    s_pSettings = nullptr;
}

std::set<unsigned long> taskWindows() {
    std::set<unsigned long> windows;
    for (const auto& [window, task] : s_pManager->m_mWindows) windows.insert(HandleToULong(window));
    return windows;
}

std::string listed(const std::set<unsigned long>& windows) {
    std::string text;
    char hex[24];
    for (unsigned long window : windows) {
        std::snprintf(hex, sizeof hex, " 0x%lx", window);
        text += hex;
    }
    return text.empty() ? " none" : text;
}

// What a stale task's window is, so that a failure says where the task came from.
std::string describeWindow(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return "gone";
    XClassHint hint{};
    std::string owner = "class ";
    if (XGetClassHint(display, window, &hint)) {
        owner += hint.res_class ? hint.res_class : "";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    } else {
        owner += "none";
    }
    std::vector<unsigned long> check = taskreel::test::windowListProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    unsigned long clientBits = ~static_cast<unsigned long>(0x1FFFFF);  // Xvfb's resource mask
    bool shells = !check.empty() && (check[0] & clientBits) == (window & clientBits);
    return owner + (attributes.override_redirect ? ", override-redirect" : "") +
           (attributes.map_state == IsViewable ? ", viewable" : ", not viewable") + (shells ? ", the window manager's" : "");
}

// Compares the tasks with the device's application windows (the switcher's own left out).
bool compare(HWND switcher) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    std::set<unsigned long> applications = taskreel::test::deviceApplicationWindows(display);
    applications.erase(HandleToULong(switcher));
    std::set<unsigned long> tasks = taskWindows(), stale, missing;
    for (unsigned long window : tasks)
        if (!applications.count(window)) stale.insert(window);
    for (unsigned long window : applications)
        if (!tasks.count(window)) missing.insert(window);
    std::printf("tasks %zu, application windows %zu; stale tasks:%s; applications without a task:%s\n", tasks.size(),
                applications.size(), listed(stale).c_str(), listed(missing).c_str());
    for (unsigned long window : stale) std::printf("  stale 0x%lx: %s\n", window, describeWindow(display, window).c_str());
    XCloseDisplay(display);
    return stale.empty() && missing.empty();
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string word = argv[i], value = argv[i + 1];
        if (word == "--windows") options.windows = std::atoi(value.c_str());
        else if (word == "--live") options.live = std::max(1, std::atoi(value.c_str()));
        else if (word == "--pause-us") options.pauseMicroseconds = std::atoi(value.c_str());
        else if (word == "--seed") options.seed = static_cast<unsigned>(std::atoi(value.c_str()));
        else if (word == "--render" && value == "GDI") options.render = RenderType::GDI;
        else if (word == "--render" && value == "Realtime") options.render = RenderType::Realtime;
        else if (word == "--render" && value == "D3D") options.render = RenderType::D3D;
        else if (word == "--render" && value == "OpenGL") options.render = RenderType::OpenGL;
        else return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: churn_tool [--windows N] [--live M] [--pause-us U] [--render GDI|Realtime|D3D|OpenGL] [--seed S]\n");
        return 2;
    }
    taskreel::test::DeviceSession device(taskreel::test::DeviceOptions{480, 800, true, true, ""});
    if (!device.started()) {
        std::fprintf(stderr, "churn_tool: the device did not start:\n%s", device.output().c_str());
        return 2;
    }
    int report[2], hold[2];
    if (pipe(report) != 0 || pipe(hold) != 0) return 2;
    // The child starts before this process opens any connection, so it shares none of its state.
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(hold[1]);
        churnWindows(options, report[1], hold[0]);
    }
    close(report[1]);
    close(hold[0]);

    Settings settings{SettingsOwner::Taskreel};
    ChMainFrame frame;
    int status = 2;
    if (startSwitcher(settings, frame, options.render)) {
        Controlled controlled;
        HWND switcher = frame.window();
        std::thread controller(control, switcher, report[0], std::ref(controlled));
        frame.run();
        controller.join();
        std::printf("%sswitcher: called up %d times during the churn, came to the front %d times; after it: %s\n",
                    controlled.churnReport.c_str(), controlled.calls, controlled.arrivals,
                    controlled.answered ? "came to the front when called" : "DID NOT come to the front");
        bool same = controlled.settled && compare(switcher);
        status = same && controlled.answered ? 0 : 1;
        std::printf("%s\n", status == 0 ? "churn: tasks equal the application windows" : "churn: FAILED");
        stopSwitcher(frame);
    } else {
        std::fprintf(stderr, "churn_tool: the switcher did not start\n");
    }
    close(hold[1]);
    waitpid(child, nullptr, 0);
    return status;
}
