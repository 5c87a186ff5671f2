// The cost of one wheel frame and of one refresh, measured on a device of the benchmark's own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "support/child_process.h"
#include "support/device_session.h"
#include "tasks/WindowManager.h"

namespace {

using taskreel::test::ChildProcess;
using taskreel::test::DeviceSession;

// The switcher's state around a task list: settings, a frame with an off-screen target.
struct Switcher {
    explicit Switcher(RenderType eRender) {
        settings.loadDefaults();
        settings.m_eRender = eRender;
        settings.m_bLog = false;
        settings.m_nBitsPerPixel = 16;
        s_pSettings = &settings;
        s_pFrame = &frame;
        s_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        s_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
        frame.m_hOffDC = CreateCompatibleDC(nullptr);
        frame.m_hOffBitmap = CreateBitmap(s_nScreenWidth, s_nScreenHeight, 1, 16, nullptr);
        frame.m_hOldOffBitmap = static_cast<HBITMAP>(SelectObject(frame.m_hOffDC, frame.m_hOffBitmap));
        manager = new ChWindowManager();
    }
    ~Switcher() {
        manager->destroy();
        delete manager;
        SelectObject(frame.m_hOffDC, frame.m_hOldOffBitmap);
        DeleteObject(frame.m_hOffBitmap);
        DeleteDC(frame.m_hOffDC);
        s_pFrame = nullptr;
        s_pSettings = nullptr;
    }
    Settings settings{SettingsOwner::Taskreel};
    ChMainFrame frame;
    ChWindowManager* manager;
};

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
    Device() : m_session(taskreel::test::DeviceOptions{480, 800, true, false, ""}) {}
    DeviceSession m_session;
    std::vector<std::unique_ptr<ChildProcess>> m_apps;
    int m_windows = 0;
};

void frameWithEightTasks(benchmark::State& state, RenderType eRender) {
    Device::instance().ensureWindows(8);
    Switcher switcher(eRender);
    switcher.manager->refresh();
    if (switcher.manager->taskCount() != 8) state.SkipWithError("the device did not show eight windows");
    for (auto _ : state) {
        state.PauseTiming();
        Sleep(1);  // a frame time of exactly 0 draws nothing; the pause is no part of the frame
        state.ResumeTiming();
        switcher.manager->render();
    }
}

void BM_GdiFrame(benchmark::State& state) { frameWithEightTasks(state, RenderType::GDI); }
void BM_RealtimeFrame(benchmark::State& state) { frameWithEightTasks(state, RenderType::Realtime); }

void BM_Refresh(benchmark::State& state) {
    Device::instance().ensureWindows(static_cast<int>(state.range(0)));
    Switcher switcher(RenderType::GDI);
    switcher.manager->refresh();  // the tasks exist: each refresh after this only checks them
    for (auto _ : state) switcher.manager->refresh();
    state.counters["tasks"] = switcher.manager->taskCount();
}

}  // namespace

BENCHMARK(BM_GdiFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
