// taskreel_testapp: an application of ours on the device layer whose window behaves as the
// command line says, for the cases the task list must survive that real X clients do not show.
//
//   --title TEXT          window title (UTF-8)
//   --class NAME          window class (default TestAppClass)
//   --fullscreen          covers the task bar (SHFullScreen)
//   --placement NAME      normal (managed), exact (0,0,W,H unmanaged), offbyone (one pixel short
//                         of the right edge), top100 (top at row 100), bottomtoohigh (bottom 101
//                         rows above the screen's), negativetop (top at -1)
//   --hidden              created without WS_VISIBLE
//   --refuse-close        ignores WM_CLOSE
//   --delay-close MS      closes MS milliseconds after WM_CLOSE
//   --count N             makes N windows titled "TEXT 1" .. "TEXT N" instead of one (for benchmarks)
//   --log FILE            appends "message wParam lParam" for each message from WM_USER on, and
//                         "close" for each WM_CLOSE
//
// The messages it obeys are in TestAppMessages.h.
//
// It ends when its last window is destroyed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/host.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"
#include "TestAppMessages.h"

namespace {

struct Options {
    std::wstring title = L"Test application";
    std::wstring className = L"TestAppClass";
    std::string placement = "normal";
    std::string log;
    bool fullscreen = false;
    bool hidden = false;
    bool refuseClose = false;
    int delayClose = -1;
    int count = 1;
};

Options g_options;
int g_windows = 0;  // the program ends with its last window

constexpr UINT_PTR kCloseTimer = 2;

[[noreturn]] void hang() {
    for (;;) ::pause();  // a hung application: alive, but deaf
}

void logLine(const char* format, unsigned a, unsigned long b, long c) {
    if (g_options.log.empty()) return;
    if (FILE* file = std::fopen(g_options.log.c_str(), "a")) {
        std::fprintf(file, format, a, b, c);
        std::fclose(file);
    }
}

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        logLine("close\n", 0, 0, 0);
        if (g_options.refuseClose) return 0;
        if (g_options.delayClose >= 0) {
            SetTimer(window, kCloseTimer, static_cast<UINT>(g_options.delayClose), nullptr);
            return 0;
        }
        break;
    case WM_TIMER:
        KillTimer(window, wParam);
        if (wParam == kCloseTimer) DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (--g_windows == 0) PostQuitMessage(0);
        return 0;
    default:
        if (message >= WM_USER) {
            logLine("%u %lu %ld\n", message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
            if (message == testapp::kHide) ShowWindow(window, SW_HIDE);
            if (message == testapp::kHang) hang();
            return 0;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One entry per option: its name, whether a value follows, and what it sets.
struct Flag {
    const char* name;
    bool takesValue;
    void (*apply)(const std::string& value);
};

const Flag kFlags[] = {
    {"--title", true, [](const std::string& v) { g_options.title = device::fromUtf8(v); }},
    {"--class", true, [](const std::string& v) { g_options.className = device::fromUtf8(v); }},
    {"--placement", true, [](const std::string& v) { g_options.placement = v; }},
    {"--log", true, [](const std::string& v) { g_options.log = v; }},
    {"--fullscreen", false, [](const std::string&) { g_options.fullscreen = true; }},
    {"--hidden", false, [](const std::string&) { g_options.hidden = true; }},
    {"--refuse-close", false, [](const std::string&) { g_options.refuseClose = true; }},
    {"--delay-close", true, [](const std::string& v) { g_options.delayClose = std::atoi(v.c_str()); }},
    {"--count", true, [](const std::string& v) { g_options.count = std::max(1, std::atoi(v.c_str())); }},
};

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const Flag* flag = nullptr;
        for (const Flag& candidate : kFlags) {
            if (std::strcmp(argv[i], candidate.name) == 0) flag = &candidate;
        }
        if (!flag || (flag->takesValue && i + 1 >= argc)) {
            std::fprintf(stderr, "testapp: bad option %s\n", argv[i]);
            return false;
        }
        flag->apply(flag->takesValue ? argv[++i] : "");
    }
    return true;
}

// The window's rectangle and style for a placement; odd placements are popups, which the
// window manager leaves exactly where they are.
bool placementOf(const std::string& name, RECT& rect, DWORD& style) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    style = WS_POPUP;
    if (name == "normal") {
        style = 0;
        rect = RECT{0, 0, w, h};
    } else if (name == "exact") {
        rect = RECT{0, 0, w, h};
    } else if (name == "offbyone") {
        rect = RECT{0, 0, w - 1, h};
    } else if (name == "top100") {
        rect = RECT{0, 100, w, h};
    } else if (name == "bottomtoohigh") {
        rect = RECT{0, 0, w, h - 101};
    } else if (name == "negativetop") {
        rect = RECT{0, -1, w, h};
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) return 2;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.lpszClassName = g_options.className.c_str();
    if (!RegisterClassW(&windowClass)) return 3;
    RECT rect{};
    DWORD style = 0;
    if (!placementOf(g_options.placement, rect, style)) return 2;
    if (!g_options.hidden) style |= WS_VISIBLE;
    HWND window = nullptr;
    for (int i = 1; i <= g_options.count; ++i) {
        std::wstring title = g_options.title;
        if (g_options.count > 1) title += L" " + std::to_wstring(i);
        window = CreateWindowExW(0, g_options.className.c_str(), title.c_str(), style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
        if (!window) return 4;
        ++g_windows;
    }
    if (g_options.fullscreen) SHFullScreen(window, SHFS_HIDETASKBAR);
    std::printf("window 0x%08lx\n", static_cast<unsigned long>(device::xidOf(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
