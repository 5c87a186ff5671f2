// The cost of one task-list enumeration on a real device: EnumWindows plus, for each window, the
// queries the switcher's filter makes (IsWindow, the style, the frame, the title through
// SendMessageTimeoutW and the process id), for 10 and 100 application windows of another process.
#include <benchmark/benchmark.h>

#include <memory>

#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"

using namespace taskreel::test;

namespace {

struct Counts {
    int windows = 0;
    int visible = 0;
};

BOOL CALLBACK examine(HWND window, LPARAM lParam) {
    auto* counts = reinterpret_cast<Counts*>(lParam);
    ++counts->windows;
    if (!IsWindow(window)) return TRUE;
    if (!(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE)) return TRUE;
    ++counts->visible;
    RECT rect{};
    GetWindowRect(window, &rect);
    wchar_t title[100];
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 100, reinterpret_cast<LPARAM>(title), SMTO_NORMAL, 1000, &copied);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    benchmark::DoNotOptimize(pid);
    return TRUE;
}

BOOL CALLBACK count(HWND, LPARAM lParam) {
    ++reinterpret_cast<Counts*>(lParam)->windows;
    return TRUE;
}

// Runs `callback` over the windows of a device with `wanted` windows of another process.
void measure(benchmark::State& state, WNDENUMPROC callback) {
    static DeviceSession device(DeviceOptions{480, 800, true, false, ""});
    if (!device.started()) {
        state.SkipWithError("no device session");
        return;
    }
    int wanted = static_cast<int>(state.range(0));
    ChildProcess windows(TASKREEL_TESTAPP, {"--title", "Window", "--count", std::to_string(wanted)});
    // Wait until the window manager lists all of them.
    Counts counts;
    for (int tries = 0; tries < 500 && counts.visible < wanted; ++tries) {
        counts = Counts{};
        EnumWindows(examine, reinterpret_cast<LPARAM>(&counts));
    }
    if (counts.visible < wanted) {
        state.SkipWithError("the windows did not appear");
        return;
    }
    for (auto _ : state) {
        counts = Counts{};
        EnumWindows(callback, reinterpret_cast<LPARAM>(&counts));
    }
    state.counters["windows"] = counts.windows;
}

void enumerateOnly(benchmark::State& state) { measure(state, count); }
void enumerateWithQueries(benchmark::State& state) { measure(state, examine); }

BENCHMARK(enumerateOnly)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(enumerateWithQueries)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
