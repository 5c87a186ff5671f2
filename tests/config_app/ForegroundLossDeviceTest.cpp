// The settings program losing the foreground and getting it back: away, its focused field gives up
// the focus and the input panel; back, the window covers the task bar and a tap on the field
// opens the panel again.
#include <gtest/gtest.h>

// The fixture includes Xlib, whose macros would clash with other headers: it comes last.
#include "ProgramFixture.h"

using namespace taskreel::test;

namespace {

bool coversTheScreen(HWND hWnd) {
    RECT rc{};
    return GetWindowRect(hWnd, &rc) && rc.left == 0 && rc.top == 0 && rc.right == GetSystemMetrics(SM_CXSCREEN) &&
           rc.bottom == GetSystemMetrics(SM_CYSCREEN);
}

TEST_F(ConfigProgram, BackInFrontATapOnTheFieldOpensThePanelAgain) {
    startDevice(480, 800, true, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xclock") != nullptr; }, std::chrono::seconds(10)));
    SwitcherInstall install(kSwitcherSettings);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout;
    Finger finger;
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    ASSERT_TRUE(coversTheScreen(configWindow()));
    const int B = s_geometry.m_nBottomBarHeight;
    const RECT rcPanel{0, 800 - B - 144, 480, 800 - B};
    tap(finger, layout.fieldCentre(2));
    ASSERT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPanel) == 1; }, std::chrono::seconds(10))) << "the field opened the panel";

    // Away: the panel goes with the foreground.
    HWND hClock = FindWindowW(nullptr, L"xclock");
    ASSERT_NE(hClock, nullptr);
    SetForegroundWindow(hClock);
    ASSERT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPanel) == 0; })) << "the panel went with the foreground";

    // Back: full screen again, and the field, no longer focused, opens the panel when tapped.
    SetForegroundWindow(configWindow());
    ASSERT_TRUE(waitUntil([] { return GetForegroundWindow() == configWindow(); }));
    EXPECT_TRUE(waitUntil([] { return coversTheScreen(configWindow()); })) << "the task bar is hidden";
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 2); }, std::chrono::seconds(10)));
    EXPECT_EQ(unmanagedWindowsAt(rcPanel), 0);
    tap(finger, layout.fieldCentre(2));
    EXPECT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPanel) == 1; }, std::chrono::seconds(10))) << "the panel opened again";
    PostMessageW(configWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(config->waitForExit(10000), 0);
}

}  // namespace
