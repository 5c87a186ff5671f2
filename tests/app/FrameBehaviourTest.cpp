// The main frame's rules a user meets on the device: the display kept upright while the switcher
// is shown and given back when it ends, hiding or minimising while inactive, quitting after a
// switch with CloseOnDeactivate, and a call-up while shown that changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Stylus.h"
#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "device/shell.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/TextCount.h"

// Xlib last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>

namespace taskreel::test {
namespace {

const std::string kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

HWND switcherWindow() { return FindWindowW(L"TaskreelClass", L"Taskreel"); }

// The ICCCM state the window manager gives a window: 1 shown, 3 iconified (minimised), 0 or none
// (-1) withdrawn (hidden). A window handle of the device is its X window.
constexpr long kIconic = 3;

long windowManagerState(HWND window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return -2;
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    long state = -1;
    if (XGetWindowProperty(display, static_cast<Window>(reinterpret_cast<uintptr_t>(window)), wmState, 0, 2, False, wmState, &type,
                           &format, &count, &left, &data) == Success && data && count >= 1 && format == 32)
        state = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    XCloseDisplay(display);
    return state;
}

int orientation() {
    DEVMODEW mode = {};
    mode.dmSize = 192;
    mode.dmFields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    return static_cast<int>(mode.dmDisplayOrientation);
}

bool turnDisplay(int nOrientation) {
    DEVMODEW mode = {};
    mode.dmSize = 192;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = static_cast<DWORD>(nOrientation);
    return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL &&
           waitUntil([&] { return orientation() == nOrientation; });
}

class FrameBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // Every application managed: one that maps later would take the foreground.
        ASSERT_TRUE(waitForDeviceApplications());
    }
    DeviceSession m_device;
};

TEST_F(FrameBehaviourTest, TheDisplayIsUprightWhileShownAndTurnedBackAtTheEnd) {
    ASSERT_TRUE(turnDisplay(DMDO_90));
    SwitcherInstall install(kSettings);
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([] { return orientation() == static_cast<int>(DMDO_0); })) << orientation();
    ASSERT_TRUE(PostMessageW(switcherWindow(), WM_CLOSE, 0, 0));
    EXPECT_EQ(program->waitForExit(10000), 0);
    EXPECT_TRUE(waitUntil([] { return orientation() == static_cast<int>(DMDO_90); })) << orientation();
    turnDisplay(DMDO_0);
}

// A second start refreshes the task list with its capture, and again after turning the display
// upright only when the display was turned (the turn changes every window's size).
TEST_F(FrameBehaviourTest, AReactivationAsksEveryWindowAgainOnlyAfterTurningTheDisplay) {
    for (bool turned : {false, true}) {
        if (turned) {
            ASSERT_TRUE(turnDisplay(DMDO_90));
        }
        SwitcherInstall install(kSettings);
        auto program = install.start({"-hidden"});
        ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();
        EXPECT_EQ(install.runToEnd({}), 1) << "the second start hands over";
        ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
        const std::string log = install.newestLog();
        const size_t begin = log.find("Reactivate begin\n");
        const size_t end = log.find("ChMainFrame::onIdle.activating end\n", begin);
        ASSERT_NE(begin, std::string::npos) << log;
        EXPECT_EQ(countOf(log.substr(begin, end - begin), "WindowManager::refresh start\n"), turned ? 2u : 1u)
            << (turned ? "turned" : "upright") << "\n" << log;
        EXPECT_TRUE(waitUntil([] { return orientation() == static_cast<int>(DMDO_0); })) << orientation();
        ASSERT_TRUE(PostMessageW(switcherWindow(), WM_CLOSE, 0, 0));
        EXPECT_EQ(program->waitForExit(10000), 0);
    }
    EXPECT_TRUE(waitUntil([] { return orientation() == static_cast<int>(DMDO_90); })) << "given back at the end";
    turnDisplay(DMDO_0);
}

TEST_F(FrameBehaviourTest, WhileInactiveTheSwitcherIsHiddenOrMinimisedAsConfigured) {
    for (bool hide : {true, false}) {
        SwitcherInstall install(kSettings + "HideWhileInactive = " + (hide ? "On" : "Off") + "\n");
        auto program = install.start({"-hidden"});
        ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();
        ASSERT_TRUE(waitUntil([] { return switcherWindow() != nullptr; }));
        HWND window = switcherWindow();
        if (hide) {
            EXPECT_TRUE(waitUntil([&] { return windowManagerState(window) <= 0; })) << windowManagerState(window);
        } else {
            EXPECT_TRUE(waitUntil([&] { return windowManagerState(window) == kIconic; })) << windowManagerState(window);
        }
        // A second start shows it in front, where it stays: the pass of a switcher started hidden
        // (whose window was shown at its creation) once took a stale map for the window's state
        // and stayed hidden behind the application.
        EXPECT_EQ(install.runToEnd({}), 1) << "the second start hands over";
        ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }));
        // The update request posted now is handled after the first frames' foreground checks.
        ASSERT_TRUE(PostMessageW(window, UM_UPDATE_FOREGROUND, 0, 0));
        ASSERT_TRUE(install.waitForLog("ChWindowManager::updateForegroundWindow.refresh(false)\n")) << install.newestLog();
        EXPECT_EQ(install.newestLog().find("ChMainFrame::onIdle.hiding begin\n"), std::string::npos)
            << (hide ? "hidden" : "minimised") << ":\n" << install.newestLog();
        program->stop();
        ASSERT_TRUE(waitUntil([] { return switcherWindow() == nullptr; }, std::chrono::seconds(10)));
    }
}

TEST_F(FrameBehaviourTest, ASwitchEndsTheProgramWithCloseOnDeactivate) {
    Stylus stylus;
    ASSERT_TRUE(stylus.ready());
    SwitcherInstall install(kSettings + "CloseOnDeactivate = On\n");
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
    ASSERT_TRUE(waitUntil([] { return GetForegroundWindow() == switcherWindow(); }));
    // Taps during the activation zoom are ignored: tap until the switch begins.
    ASSERT_TRUE(waitUntil([&] {
        stylus.tap(240, 400);
        return install.newestLog().find("ChMainFrame::onIdle.hiding end\n") != std::string::npos;
    }, std::chrono::seconds(10), std::chrono::milliseconds(200)));
    EXPECT_EQ(program->waitForExit(10000), 0);
    EXPECT_NE(GetForegroundWindow(), nullptr);
}

TEST_F(FrameBehaviourTest, ACallUpWhileShownChangesNothing) {
    SwitcherInstall install(kSettings);
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
    HWND switcher = switcherWindow();
    ASSERT_TRUE(PostMessageW(switcher, UM_ACTIVATE, reinterpret_cast<WPARAM>(FindWindowW(nullptr, L"xlogo")), 0));
    // The update request posted after it is handled after it: its log line marks the moment.
    ASSERT_TRUE(PostMessageW(switcher, UM_UPDATE_FOREGROUND, 0, 0));
    ASSERT_TRUE(install.waitForLog("ChWindowManager::updateForegroundWindow.refresh(false)\n")) << install.newestLog();
    std::string log = install.newestLog();
    EXPECT_EQ(log.find("Reactivate begin\n"), std::string::npos);
    EXPECT_EQ(log.find("ChMainFrame::onIdle.activating begin\n"), log.rfind("ChMainFrame::onIdle.activating begin\n"));
    EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace taskreel::test
