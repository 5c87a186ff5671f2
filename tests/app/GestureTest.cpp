// The switcher used with the stylus on a device: tap to switch, fling sideways to close, hold to
// quit, with frames paced at the display's refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Stylus.h"
#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";
const wchar_t* const kApplications[] = {L"xclock", L"xlogo", L"xeyes", L"Calculator"};

bool isApplication(HWND window) {
    for (const wchar_t* title : kApplications)
        if (window != nullptr && FindWindowW(nullptr, title) == window) return true;
    return false;
}

int applicationWindows() {
    int count = 0;
    for (const wchar_t* title : kApplications) count += FindWindowW(nullptr, title) != nullptr;
    return count;
}

// Whether `window`'s program answers a message (through the window manager's ping) within 10 s.
bool answers(HWND window) {
    wchar_t title[64] = L"";
    DWORD_PTR copied = 0;
    return SendMessageTimeoutW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title), SMTO_NORMAL, 10000, &copied) != 0;
}

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // All of them managed: one that maps later would take the foreground from the switcher.
        ASSERT_TRUE(waitForDeviceApplications());
        ASSERT_TRUE(m_stylus.ready());
    }
    // The switcher started shown and still: the zoom-out of the activation is over once the
    // screen stops changing with the switcher in front (a still wheel draws no new frames).
    std::unique_ptr<ChildProcess> startShown(const SwitcherInstall& install) {
        auto program = install.start({});
        EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
        HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
        EXPECT_FALSE(settledScreen([switcher] { return GetForegroundWindow() == switcher; }).empty())
            << "the switcher's screen never settled";
        return program;
    }
    DeviceSession m_device;
    Stylus m_stylus;
};

TEST_F(GestureTest, HoldingStillForTwoSecondsQuits) {
    SwitcherInstall install(kSettings);
    auto program = startShown(install);
    m_stylus.move(240, 400);
    m_stylus.down();
    // The switcher counts the hold from the moment it takes the press. It answers the ping of a
    // message sent to it only after it has read the press, which came first on its connection;
    // from then on the stylus stays down a little longer than the two seconds (this is the
    // gesture itself, not a wait for something to happen).
    ASSERT_TRUE(answers(FindWindowW(L"TaskreelClass", L"Taskreel")));
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(2300));
    m_stylus.up();
    EXPECT_EQ(program->waitForExit(10000), 0);
}

TEST_F(GestureTest, ATapSwitchesToTheTaskAndHidesTheSwitcher) {
    SwitcherInstall install(kSettings);
    auto program = startShown(install);
    HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
    ASSERT_EQ(GetForegroundWindow(), switcher);
    m_stylus.tap(240, 400);
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([] { return isApplication(GetForegroundWindow()); }));
    EXPECT_TRUE(program->running());
}

TEST_F(GestureTest, AFlingSidewaysClosesTheApplicationAfterTheStylusIsUp) {
    SwitcherInstall install(kSettings);
    auto program = startShown(install);
    // Past the 100-pixel dead zone and the remove line at three quarters of the width; the task
    // goes on flying off by itself once the stylus is lifted.
    m_stylus.drag(240, 400, 400, 400);
    EXPECT_TRUE(install.waitForLog(" close\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([] { return applicationWindows() == 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program->running());
}

TEST_F(GestureTest, RemovalByTheSidesSettings) {
    // Right hides, left does nothing at all: the task cannot even be dragged that way.
    SwitcherInstall install(std::string(kSettings) + "[RemoveAction]\nLeft = No Action\nRight = Hide\n");
    auto program = startShown(install);
    m_stylus.drag(240, 400, 60, 400);
    // The stroke to the right comes after the one to the left: once it has hidden its task, the
    // left stroke was handled long before, so the one removal in the log must be the hide.
    m_stylus.drag(240, 400, 420, 400);
    ASSERT_TRUE(install.waitForLog(" hide\n")) << install.newestLog();
    std::string log = install.newestLog();
    size_t removal = log.find("ChWindowManager::render.window");
    ASSERT_NE(removal, std::string::npos);
    EXPECT_EQ(log.find("ChWindowManager::render.window", removal + 1), std::string::npos) << log;
    EXPECT_EQ(log.find(" close\n"), std::string::npos) << log;
    // The line is written before the window is hidden.
    auto visible = [] {
        int count = 0;
        for (const wchar_t* title : kApplications) count += IsWindowVisible(FindWindowW(nullptr, title)) ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return visible() == 3; })) << visible() << " applications visible";  // one hidden
    EXPECT_EQ(applicationWindows(), 4);  // and still running
}

TEST_F(GestureTest, AFlickTurnsTheWheelOneSlotAndTheSnapLandsThere) {
    HWND xlogo = FindWindowW(nullptr, L"xlogo");
    ASSERT_TRUE(bringToFront(xlogo));  // the wheel opens with xlogo in the centre
    SwitcherInstall install(std::string(kSettings) + "[Scroll]\nType = Snap\n");
    auto program = startShown(install);
    m_stylus.drag(240, 600, 240, 520, 4, 10000);  // up: the next task comes to the centre
    // Landed: the centred box covers rows 80..720, the gap below it is the tinted background, and
    // both the centred task and the one below show their grey placeholders. The drag alone moved
    // the wheel off that picture, so once the screen is still and shows it, the snap has landed.
    HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
    auto landed = [](const std::vector<Pixel>& pixels) {
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 480 + x]; };
        return at(240, 740).isLight() && at(40, 400).isLight() && at(420, 700).isNear(50, 50, 50) &&
               at(420, 790).isNear(50, 50, 50);
    };
    std::vector<Pixel> still;
    ASSERT_TRUE(waitUntil([&] {
        still = settledScreen([switcher] { return GetForegroundWindow() == switcher; }, std::chrono::seconds(10));
        return still.size() == 480u * 800u && landed(still);
    }, std::chrono::seconds(30))) << "the wheel never came to rest on a slot";
    EXPECT_EQ(install.newestLog().find(" close\n"), std::string::npos);  // the stroke was no removal
    // The centre holds the next task now: a tap there switches to it, not back to xlogo.
    m_stylus.tap(240, 400);
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([&] {
        HWND front = GetForegroundWindow();
        return front != xlogo && isApplication(front);
    })) << "the tap did not switch to another application";
}

}  // namespace
}  // namespace taskreel::test
