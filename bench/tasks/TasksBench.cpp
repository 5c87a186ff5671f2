// The cost of the switcher's work on a device of the benchmark's own: one frame of each back end
// (GDI, Realtime, OpenGL ES, Direct3D Mobile) with eight tasks, one screen capture into a task's
// picture (capture, conversion, upload; of an unchanged screen, of one changed all over and of one
// changed in a fifth of its height)
// beside its bound (the server's copy of the screen into shared memory and one copy of the same
// bytes: a screenshot should cost at most three times that), and a refresh of the task list over
// 10 and 50 windows. A frame's CPU time counts every thread of the process, so that the work of
// llvmpipe's rasterizer threads, which the main thread only waits for, is in it. The device is 480x800 unless
// TASKREEL_BENCH_SIZE says otherwise (for example 240x320).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "tasks/WindowManager.h"

namespace {

using taskreel::test::ChildProcess;
using taskreel::test::DeviceSession;

taskreel::test::DeviceOptions benchDevice() {
    taskreel::test::DeviceOptions options{480, 800, true, false, ""};
    if (const char* size = std::getenv("TASKREEL_BENCH_SIZE")) std::sscanf(size, "%dx%d", &options.width, &options.height);
    return options;
}

// One device for the whole run (the layer keeps a thread's X connection to the first display it
// saw), filled with full-screen windows of the test application as the benchmarks need them.
class Device {
public:
    static Device& instance() {
        static Device device;
        return device;
    }
    void ensureWindows(int count) {
        if (count <= m_windows) return;
        int more = count - m_windows;
        std::string title = "Bench" + std::to_string(m_apps.size());
        m_apps.push_back(std::make_unique<ChildProcess>(TASKREEL_TESTAPP, std::vector<std::string>{"--title", title, "--count", std::to_string(more)}));
        std::wstring last = std::wstring(title.begin(), title.end()) + L" " + std::to_wstring(more);
        taskreel::test::waitUntil([&] { return FindWindowW(nullptr, last.c_str()) != nullptr; }, std::chrono::seconds(30));
        m_windows = count;
    }

private:
    Device() : m_session(benchDevice()) {}
    DeviceSession m_session;
    std::vector<std::unique_ptr<ChildProcess>> m_apps;
    int m_windows = 0;
};

// The switcher of one pass, shown: its settings, frame, back end and task list.
class Switcher {
public:
    explicit Switcher(RenderType eRender) {
        m_settings.loadDefaults();
        m_settings.m_eRender = eRender;
        m_settings.m_bLog = false;
        s_pSettings = &m_settings;
        s_pFrame = &m_frame;
        m_ready = m_frame.create(GetModuleHandleW(nullptr)) && m_frame.createRenderer();
        if (!m_ready) return;
        (new ChWindowManager(m_frame))->refresh();
        m_frame.onIdle(true);
    }
    ~Switcher() {
        if (m_ready) {
            m_frame.destroy();
            delete s_pManager;
            s_pManager = nullptr;
        }
        s_pFrame = nullptr;
        s_pSettings = nullptr;
    }
    Switcher(const Switcher&) = delete;
    Switcher& operator=(const Switcher&) = delete;

    bool ready() const { return m_ready && s_pManager != nullptr; }
    ChMainFrame& frame() { return m_frame; }

private:
    Settings m_settings{SettingsOwner::Taskreel};
    ChMainFrame m_frame;
    bool m_ready = false;
};

void frameWithEightTasks(benchmark::State& state, RenderType eRender) {
    Device::instance().ensureWindows(8);
    Switcher switcher(eRender);
    if (!switcher.ready() || s_pManager->taskCount() != 8) {
        state.SkipWithError("the switcher did not start with eight tasks");
        return;
    }
    // As after an activation: the back window holds the screen's picture and the task in front its own.
    switcher.frame().captureScreen(s_pManager->task(0));
    for (auto _ : state) {
        state.PauseTiming();
        Sleep(1);  // a frame time of exactly 0 draws nothing; the pause is no part of the frame
        state.ResumeTiming();
        switcher.frame().render();
    }
}

// Paints a band of nPercent of the screen's height, across its middle, in the window in front.
void paintBand(HWND hFront, int nScreenWidth, int nScreenHeight, int nPercent, int nColour) {
    HDC hDC = GetDC(hFront);
    HBRUSH hBrush = CreateSolidBrush(RGB(nColour & 0xFF, (nColour * 7) & 0xFF, 0x40));
    int nBand = nScreenHeight * nPercent / 100;
    RECT changed = {0, (nScreenHeight - nBand) / 2, nScreenWidth, (nScreenHeight + nBand) / 2};
    FillRect(hDC, &changed, hBrush);
    DeleteObject(hBrush);
    ReleaseDC(hFront, hDC);
}

// One screenshot of the task in front. With nChangedPercent > 0 the screen is changed before each
// capture (the window in front painted in another colour, outside the timing): all over (100), so
// no part of the picture can be kept, as on a first invocation from an application, or a band of
// a fifth of its height (20), an application that changed a little since. With 0 the screen stays
// as it is, as for repeated invocations from the same screen.
void screenshotOfOneTask(benchmark::State& state, RenderType eRender, int nChangedPercent) {
    Device::instance().ensureWindows(8);
    Switcher switcher(eRender);
    if (!switcher.ready() || s_pManager->taskCount() == 0) {
        state.SkipWithError("the switcher did not start");
        return;
    }
    ChWindowTask* pTask = s_pManager->task(0);
    HWND hFront = GetForegroundWindow();
    int nScreenWidth = GetSystemMetrics(SM_CXSCREEN), nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    int nColour = 0;
    for (auto _ : state) {
        if (nChangedPercent > 0) {
            state.PauseTiming();
            paintBand(hFront, nScreenWidth, nScreenHeight, nChangedPercent, nColour);
            nColour += 37;
            state.ResumeTiming();
        }
        switcher.frame().captureScreen(pTask);
    }
}

void BM_GdiFrame(benchmark::State& state) { frameWithEightTasks(state, RenderType::GDI); }
void BM_RealtimeFrame(benchmark::State& state) { frameWithEightTasks(state, RenderType::Realtime); }
void BM_OpenGLFrame(benchmark::State& state) { frameWithEightTasks(state, RenderType::OpenGL); }
void BM_D3DFrame(benchmark::State& state) { frameWithEightTasks(state, RenderType::D3D); }
void BM_GdiScreenshot(benchmark::State& state) { screenshotOfOneTask(state, RenderType::GDI, 0); }
void BM_OpenGLScreenshot(benchmark::State& state) { screenshotOfOneTask(state, RenderType::OpenGL, 0); }
void BM_D3DScreenshot(benchmark::State& state) { screenshotOfOneTask(state, RenderType::D3D, 0); }
void BM_GdiScreenshotChanged(benchmark::State& state) { screenshotOfOneTask(state, RenderType::GDI, 100); }
void BM_OpenGLScreenshotChanged(benchmark::State& state) { screenshotOfOneTask(state, RenderType::OpenGL, 100); }
void BM_D3DScreenshotChanged(benchmark::State& state) { screenshotOfOneTask(state, RenderType::D3D, 100); }
void BM_GdiScreenshotFifthChanged(benchmark::State& state) { screenshotOfOneTask(state, RenderType::GDI, 20); }
void BM_OpenGLScreenshotFifthChanged(benchmark::State& state) { screenshotOfOneTask(state, RenderType::OpenGL, 20); }
void BM_D3DScreenshotFifthChanged(benchmark::State& state) { screenshotOfOneTask(state, RenderType::D3D, 20); }

void BM_Refresh(benchmark::State& state) {
    Device::instance().ensureWindows(static_cast<int>(state.range(0)));
    Switcher switcher(RenderType::GDI);
    if (!switcher.ready()) {
        state.SkipWithError("the switcher did not start");
        return;
    }
    for (auto _ : state) s_pManager->refresh();  // the tasks exist: each refresh only checks them
    state.counters["tasks"] = s_pManager->taskCount();
}

}  // namespace

// The bound beside the screenshots (ShmBound.cpp) measures on the same device.
void ensureBenchDevice() { Device::instance().ensureWindows(8); }

BENCHMARK(BM_GdiFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D3DFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiScreenshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLScreenshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D3DScreenshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiScreenshotChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLScreenshotChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D3DScreenshotChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiScreenshotFifthChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLScreenshotFifthChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D3DScreenshotFifthChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
