// Enumeration and lookup over a device with real X applications: which windows are listed and
// in which order, their classes and titles, the shell's windows under the handheld's class names,
// and the process behind a window with and without _NET_WM_PID.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "device/kernel.h"
#include "device/user.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"

using namespace taskreel::test;

namespace {

// The executable of a window's process as the programs read it: a device path.
std::wstring executableOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(0, FALSE, pid);
    if (!process) return L"<no process " + std::to_wstring(pid) + L">";
    wchar_t path[1000] = {};
    GetModuleFileNameW(reinterpret_cast<HMODULE>(process), path, 1000);
    CloseHandle(process);
    return path;
}

class EnumerationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new DeviceSession(); }
    static void TearDownTestSuite() { delete s_device; }
    void SetUp() override {
        ASSERT_TRUE(s_device->started()) << s_device->output();
        // The four applications of the session, managed by the window manager: their places and
        // the foreground are its to give.
        ASSERT_TRUE(waitForDeviceApplications());
    }
    static DeviceSession* s_device;
};
DeviceSession* EnumerationTest::s_device = nullptr;

TEST_F(EnumerationTest, ListsTheApplicationsAndTheTaskBarWithTheForegroundFirst) {
    auto windows = topLevelWindows();
    std::vector<std::wstring> classes;
    for (HWND window : windows) classes.push_back(classOf(window));
    for (const wchar_t* expected : {L"XClock", L"XLogo", L"XEyes", L"XCalc", L"HHTaskBar"}) {
        EXPECT_EQ(std::count(classes.begin(), classes.end(), expected), 1)
            << std::string(expected, expected + wcslen(expected));
    }
    // The input panel is hidden until asked for, and hidden windows of other clients are not listed.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), L"SipWndClass"), 0);
    // Topmost first: no application window comes before the foreground window.
    HWND foreground = GetForegroundWindow();
    auto position = std::find(windows.begin(), windows.end(), foreground);
    ASSERT_NE(position, windows.end());
    for (auto it = windows.begin(); it != position; ++it) {
        EXPECT_NE(classOf(*it).rfind(L"X", 0), 0u) << "application window above the foreground window";
    }
    // The callback's FALSE stops the enumeration.
    int calls = 0;
    EnumWindows([](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count) < 2 ? TRUE : FALSE; },
                reinterpret_cast<LPARAM>(&calls));
    EXPECT_EQ(calls, 2);
}

TEST_F(EnumerationTest, FindsTheShellWindowsByTheHandheldClassNames) {
    struct Case {
        const wchar_t* className;
        const wchar_t* title;
    };
    for (Case c : {Case{L"HHTaskBar", L"Panel 0"}, Case{L"Tray", L"Panel 0"}, Case{L"SipWndClass", L"Keyboard"},
                   Case{L"XCalc", L"Calculator"}, Case{L"XLogo", L"xlogo"}}) {
        HWND window = FindWindowW(c.className, nullptr);
        ASSERT_NE(window, nullptr) << std::string(c.className, c.className + wcslen(c.className));
        EXPECT_EQ(titleOf(window), c.title);
        EXPECT_EQ(FindWindowW(c.className, c.title), window);
    }
    EXPECT_EQ(FindWindowW(L"XCalc", L"not its title"), nullptr);
    EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
}

TEST_F(EnumerationTest, TaskBarAndApplicationFramesAsTheShellLaysThemOut) {
    RECT bar{}, app{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(L"HHTaskBar", nullptr), &bar));
    ASSERT_TRUE(GetWindowRect(FindWindowW(L"XLogo", nullptr), &app));
    EXPECT_EQ(bar.bottom - bar.top, 36);
    EXPECT_EQ(app.top, bar.bottom);
    EXPECT_EQ(app.right, 480);
    EXPECT_EQ(app.bottom, 800);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(FindWindowW(L"XLogo", nullptr), GWL_STYLE)) & WS_VISIBLE);
}

TEST_F(EnumerationTest, ProcessOfAWindowWithAndWithoutItsPidProperty) {
    // xclock sets _NET_WM_PID; xlogo, xeyes and xcalc do not and are found through XRes.
    for (auto [className, program] :
         {std::pair{L"XClock", L"\\usr\\bin\\xclock.exe"}, std::pair{L"XLogo", L"\\usr\\bin\\xlogo.exe"},
          std::pair{L"XEyes", L"\\usr\\bin\\xeyes.exe"}, std::pair{L"XCalc", L"\\usr\\bin\\xcalc.exe"}}) {
        EXPECT_EQ(executableOf(FindWindowW(className, nullptr)), program);
    }
    // The task bar's window has no pid property either; its process is matchbox-panel's.
    EXPECT_EQ(executableOf(FindWindowW(L"HHTaskBar", nullptr)), L"\\usr\\bin\\matchbox-panel.exe");
}

TEST_F(EnumerationTest, VanishedWindowIsNoWindowAndNothingFails) {
    HWND gone = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ffffff0u));
    EXPECT_FALSE(IsWindow(gone));
    RECT rect{};
    EXPECT_FALSE(GetWindowRect(gone, &rect));
    EXPECT_EQ(GetWindowLongW(gone, GWL_STYLE), 0);
    DWORD pid = 1;
    GetWindowThreadProcessId(gone, &pid);
    EXPECT_EQ(pid, 0u);
    DWORD_PTR copied = 0;
    wchar_t text[16];
    EXPECT_EQ(SendMessageTimeoutW(gone, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 100, &copied), 0);
    EXPECT_FALSE(PostMessageW(gone, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(gone, SW_HIDE));
}

// What an enumeration's callback reads about each window, and the same calls made afterwards
// outside of any enumeration: the callbacks are answered from facts read for all windows at once.
struct WindowReading {
    BOOL exists = FALSE;
    LONG style = 0;
    BOOL hasRect = FALSE;
    RECT rect{};
    LRESULT answered = 0;
    std::wstring title;
    std::wstring executable;
    bool operator==(const WindowReading& o) const {
        return exists == o.exists && style == o.style && hasRect == o.hasRect && rect.left == o.rect.left &&
               rect.top == o.rect.top && rect.right == o.rect.right && rect.bottom == o.rect.bottom &&
               answered == o.answered && title == o.title && executable == o.executable;
    }
};

WindowReading readWindow(HWND window) {
    WindowReading r;
    r.exists = IsWindow(window);
    r.style = GetWindowLongW(window, GWL_STYLE);
    r.hasRect = GetWindowRect(window, &r.rect);
    wchar_t text[100] = L"";
    DWORD_PTR copied = 0;
    r.answered = SendMessageTimeoutW(window, WM_GETTEXT, 100, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 1000, &copied);
    r.title = text;
    r.executable = executableOf(window);
    return r;
}

TEST_F(EnumerationTest, ACallbackReadsWhatTheCallsSayOutsideAnEnumeration) {
    using Readings = std::vector<std::pair<HWND, WindowReading>>;
    auto outside = [](const Readings& list) {
        Readings result;
        for (const auto& entry : list) result.emplace_back(entry.first, readWindow(entry.first));
        return result;
    };
    // The window manager may still be placing the applications of a fresh device: an enumeration
    // counts once the readings outside, before and after it, agree with each other. A layer that
    // answered callbacks wrongly would never agree.
    Readings inside, before, after;
    bool agreed = waitUntil(
        [&] {
            inside.clear();
            EnumWindows(
                [](HWND window, LPARAM list) {
                    reinterpret_cast<Readings*>(list)->emplace_back(window, readWindow(window));
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&inside));
            after = outside(inside);
            bool still = before.size() == after.size() && std::equal(before.begin(), before.end(), after.begin(), [](const auto& x, const auto& y) {
                             return x.first == y.first && x.second == y.second;
                         });
            before = after;
            return still && std::equal(inside.begin(), inside.end(), after.begin(), [](const auto& x, const auto& y) { return x.second == y.second; });
        },
        std::chrono::seconds(10));
    ASSERT_GE(inside.size(), 5u);
    for (size_t i = 0; i < inside.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "window " << inside[i].first);
        EXPECT_TRUE(inside[i].second == after[i].second);
    }
    EXPECT_TRUE(agreed);
    int titled = 0;
    for (const auto& [window, reading] : inside) titled += !reading.title.empty() && reading.answered;
    EXPECT_GE(titled, 4);  // the four applications at least answered with their titles
}

}  // namespace
