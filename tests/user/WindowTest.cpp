// Windows of this process: creation and the first message, class and title as other clients see
// them, visibility, the frame the window manager gives, closing through the default procedure,
// painting, and WM_WINDOWPOSCHANGED when the foreground changes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "device/kernel.h"
#include "device/user.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/LayerHelpers.h"

using namespace taskreel::test;
using namespace std::chrono_literals;

namespace {

struct Seen {
    int settingChanges = 0;
    int creates = 0;
    int destroys = 0;
    int paints = 0;
    int positionChanges = 0;
    UINT lastPositionFlags = 0;
};
Seen g_seen;

LRESULT testProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        ++g_seen.creates;
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // A window whose creation parameter says so refuses to be created.
        return create->lpCreateParams ? -1 : 0;
    }
    case WM_DESTROY: ++g_seen.destroys; break;
    case WM_PAINT: ++g_seen.paints; break;
    case WM_SETTINGCHANGE: ++g_seen.settingChanges; break;
    case WM_WINDOWPOSCHANGED:
        ++g_seen.positionChanges;
        g_seen.lastPositionFlags = reinterpret_cast<WINDOWPOS*>(lParam)->flags;
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new DeviceSession(DeviceOptions{480, 800, true, false, ""}); }
    static void TearDownTestSuite() { delete s_device; }
    void SetUp() override {
        ASSERT_TRUE(s_device->started()) << s_device->output();
        ASSERT_NE(registerTestClass(L"WindowTestClass", testProc), 0);
        g_seen = Seen{};
    }
    void TearDown() override { UnregisterClassW(L"WindowTestClass", nullptr); }

    HWND create(const wchar_t* title, DWORD style, LPVOID param = nullptr) {
        return CreateWindowExW(0, L"WindowTestClass", title, style, 0, 0, 480, 800, nullptr, nullptr, nullptr, param);
    }
    static DeviceSession* s_device;
};
DeviceSession* WindowTest::s_device = nullptr;

TEST_F(WindowTest, ClassRegistrationIsExclusiveAndRequiredForCreation) {
    EXPECT_EQ(registerTestClass(L"WindowTestClass", testProc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WindowTest, VisibleWindowIsManagedWithItsNamesAndTheWorkArea) {
    HWND window = create(L"Grüße ✓", WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_seen.creates, 1);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(classOf(window), L"WindowTestClass");
    EXPECT_EQ(titleOf(window), L"Grüße ✓");
    EXPECT_EQ(FindWindowW(L"WindowTestClass", L"Grüße ✓"), window);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE);
    // Matchbox gives an application window the screen below the 36-pixel panel; it has placed
    // the window once it has made it the foreground window.
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 36);
    EXPECT_EQ(rect.right, 480);
    EXPECT_EQ(rect.bottom, 800);
    EXPECT_EQ(GetForegroundWindow(), window);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    DestroyWindow(window);
}

TEST_F(WindowTest, OfTwoWindowsWithTheSameNamesTheOneInFrontIsFound) {
    HWND first = create(L"twin", WS_VISIBLE);
    HWND second = create(L"twin", WS_VISIBLE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (HWND front : {second, first, second}) {
        ASSERT_TRUE(bringToFront(front));
        ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == front; }));
        EXPECT_EQ(FindWindowW(L"WindowTestClass", L"twin"), front);
        EXPECT_EQ(FindWindowW(nullptr, L"twin"), front);
    }
    // With one of them gone the other is the only match.
    DestroyWindow(second);
    EXPECT_EQ(FindWindowW(L"WindowTestClass", L"twin"), first);
    DestroyWindow(first);
    EXPECT_EQ(FindWindowW(L"WindowTestClass", L"twin"), nullptr);
}

TEST_F(WindowTest, CreateRefusedByTheProcedureGivesNoWindow) {
    int marker = 1;
    EXPECT_EQ(create(L"refused", WS_VISIBLE, &marker), nullptr);
    EXPECT_EQ(g_seen.creates, 1);
    EXPECT_EQ(g_seen.destroys, 1);
    EXPECT_EQ(FindWindowW(L"WindowTestClass", L"refused"), nullptr);
}

TEST_F(WindowTest, HideMinimizeAndShowChangeVisibilityButKeepTheWindow) {
    HWND window = create(L"toggled", WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    struct Step {
        int command;
        bool visible;
    };
    for (Step step :
         {Step{SW_HIDE, false}, Step{SW_SHOWNORMAL, true}, Step{SW_MINIMIZE, false}, Step{SW_RESTORE, true}}) {
        ShowWindow(window, step.command);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, step.visible) << "after ShowWindow " << step.command;
        EXPECT_EQ(FindWindowW(L"WindowTestClass", L"toggled"), window) << "after ShowWindow " << step.command;
    }
    DestroyWindow(window);
}

TEST_F(WindowTest, CloseThroughTheDefaultProcedureDestroysTheWindow) {
    HWND window = create(L"closing", WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_seen.destroys, 1);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, ExposedOrInvalidatedWindowGetsOnePaint) {
    HWND window = create(L"painted", WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([] { return g_seen.paints > 0; }));
    // A second paint, had the first not validated the window, would come before a timer.
    ASSERT_TRUE(pumpPending());
    EXPECT_EQ(g_seen.paints, 1);  // the default procedure validated it
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(g_seen.paints, 2);
    DestroyWindow(window);
}

TEST_F(WindowTest, ForegroundChangeIsReportedAsWindowPositionChange) {
    HWND first = create(L"first", WS_VISIBLE);
    HWND second = create(L"second", WS_VISIBLE);
    ASSERT_TRUE(waitForForeground(second));
    ASSERT_TRUE(pumpPending());  // the changes of the creation are counted before the count starts
    g_seen.positionChanges = 0;
    ASSERT_TRUE(bringToFront(first));
    EXPECT_TRUE(pumpUntil([] { return g_seen.positionChanges > 0; }));
    DestroyWindow(second);
    DestroyWindow(first);
}

// The switcher's own activation and hiding, as its main frame does them.
TEST_F(WindowTest, TopmostShowActivatesAndBottomHideHandsTheForegroundOn) {
    HWND other = create(L"other", WS_VISIBLE);
    HWND switcher = create(L"switcher", 0);
    ASSERT_TRUE(other && switcher);
    ASSERT_TRUE(waitForForeground(other));
    SetForegroundWindow(switcher);
    ASSERT_TRUE(SetWindowPos(switcher, HWND_TOPMOST, 0, 0, 480, 800, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(IsWindowVisible(switcher));
    EXPECT_TRUE(waitForForeground(switcher));
    for (int hide : {SW_HIDE, SW_MINIMIZE}) {
        ASSERT_TRUE(SetWindowPos(switcher, HWND_BOTTOM, 0, 0, 480, 800, SWP_NOMOVE | SWP_NOSIZE));
        ShowWindow(switcher, hide);
        EXPECT_FALSE(IsWindowVisible(switcher)) << hide;
        EXPECT_TRUE(waitForForeground(other)) << hide;
        // Brought back the way the switcher reactivates.
        SetForegroundWindow(switcher);
        ASSERT_TRUE(SetWindowPos(switcher, HWND_TOPMOST, 0, 0, 480, 800, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE));
        EXPECT_TRUE(waitForForeground(switcher)) << hide;
    }
    DestroyWindow(switcher);
    DestroyWindow(other);
}

TEST_F(WindowTest, PopupKeepsItsExactPlace) {
    HWND window = CreateWindowExW(0, L"WindowTestClass", L"popup", WS_POPUP | WS_VISIBLE, 0, 100, 480, 700, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(rect.bottom, 800);
    EXPECT_TRUE(IsWindowVisible(window));
    auto windows = topLevelWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), window), windows.end());
    DestroyWindow(window);
}

TEST_F(WindowTest, DisplayChangeIsAnnouncedAndTheMetricsFollow) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    HWND window = create(L"settings", WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // Xvfb can shrink its screen within the size it started with (RandR); that is a display change.
    // xrandr reports an error about the output that no longer fits, yet the screen does change.
    int ignored = std::system("xrandr --fb 480x700 >/dev/null 2>&1");
    (void)ignored;
    EXPECT_TRUE(pumpUntil([] { return g_seen.settingChanges > 0; }));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 700);
    // The suite's device goes on with its own size for the tests after this one.
    g_seen.settingChanges = 0;
    ignored = std::system("xrandr --fb 480x800 >/dev/null 2>&1");
    EXPECT_TRUE(pumpUntil([] { return g_seen.settingChanges > 0 && GetSystemMetrics(SM_CYSCREEN) == 800; }));
    DestroyWindow(window);
}

}  // namespace
