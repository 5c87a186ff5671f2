// The raster engine's cost for one full 480x800 16-bit frame: BitBlt, a 0.8-scale bilinear
// StretchBlt (and the plain, nearest-pixel one the GDI back end uses per task) and a
// constant-alpha AlphaBlend, each next to a plain memcpy of the same frame's
// bytes (the counter "x_memcpy" is the call's time over memcpy's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "device/gdi.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int kWidth = 480, kHeight = 800;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 2;

struct Frame {
    explicit Frame(int width = kWidth, int height = kHeight) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(width, height, 1, 16, nullptr);
        old = SelectObject(dc, bitmap);
        // Content with every channel changing, so no path can cheat on uniform pixels.
        for (int y = 0; y < height; y += 8) {
            HBRUSH brush = CreateSolidBrush(RGB(y % 256, (y * 3) % 256, (y * 7) % 256));
            RECT band{0, y, width, y + 8};
            FillRect(dc, &band, brush);
            DeleteObject(brush);
        }
    }
    ~Frame() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Seconds for one memcpy of a frame, measured once over many copies.
double memcpySeconds() {
    static const double seconds = [] {
        std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
        const int rounds = 2000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memcpy(to.data(), from.data(), kFrameBytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }();
    return seconds;
}

template <class Body>
void timed(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double perCall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = perCall / memcpySeconds();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    timed(state, [&] {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}

void FullScreenBitBlt(benchmark::State& state) {
    Frame source, dest;
    timed(state, [&] { BitBlt(dest.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, SRCCOPY); });
}

void StretchBltBilinear08(benchmark::State& state) {
    Frame source, dest;
    SetStretchBltMode(dest.dc, BILINEAR);
    const int w = kWidth * 8 / 10, h = kHeight * 8 / 10;
    timed(state, [&] { StretchBlt(dest.dc, 48, 80, w, h, source.dc, 0, 0, kWidth, kHeight, SRCCOPY); });
}

void StretchBltNearest08(benchmark::State& state) {
    Frame source, dest;
    const int w = kWidth * 8 / 10, h = kHeight * 8 / 10;
    timed(state, [&] { StretchBlt(dest.dc, 48, 80, w, h, source.dc, 0, 0, kWidth, kHeight, SRCCOPY); });
}

void AlphaBlendConstant(benchmark::State& state) {
    Frame source, dest;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    timed(state, [&] { AlphaBlend(dest.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, kWidth, kHeight, blend); });
}

BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullScreenBitBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(StretchBltBilinear08)->Unit(benchmark::kMicrosecond);
BENCHMARK(StretchBltNearest08)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlphaBlendConstant)->Unit(benchmark::kMicrosecond);

// With a display (DISPLAY set), the two transfers the programs make every capture and frame:
// reading the whole screen through GetDC(NULL), and showing a full frame in a window.
void ScreenCapture(benchmark::State& state) {
    HDC screen = GetDC(nullptr);
    Frame dest(GetDeviceCaps(nullptr, HORZRES), GetDeviceCaps(nullptr, VERTRES));
    timed(state, [&] { BitBlt(dest.dc, 0, 0, GetDeviceCaps(nullptr, HORZRES), GetDeviceCaps(nullptr, VERTRES), screen, 0, 0, SRCCOPY); });
    ReleaseDC(nullptr, screen);
}

void WindowPresent(benchmark::State& state, HWND window) {
    HDC dc = GetDC(window);
    Frame source;
    timed(state, [&] { BitBlt(dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, SRCCOPY); });
    ReleaseDC(window, dc);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Display* display = nullptr;
    Window window = 0;
    if (HDC screen = GetDC(nullptr)) {
        ReleaseDC(nullptr, screen);
        benchmark::RegisterBenchmark("ScreenCapture", ScreenCapture)->Unit(benchmark::kMicrosecond);
        display = XOpenDisplay(nullptr);
        if (display != nullptr) {
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
            XMapWindow(display, window);
            XSync(display, False);
            HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
            benchmark::RegisterBenchmark("WindowPresent", WindowPresent, handle)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (display != nullptr) {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    return 0;
}
