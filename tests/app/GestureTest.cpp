// The switcher used with the stylus on a device: tap to switch, fling sideways to close, hold to
// quit, with frames paced at the display's refresh.
#include <gtest/gtest.h>

#include <string>

#include "Stylus.h"
#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "support/DeviceSession.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";
const wchar_t* const kApplications[] = {L"xclock", L"xlogo", L"xeyes", L"Calculator"};

int applicationWindows() {
    int count = 0;
    for (const wchar_t* title : kApplications) count += FindWindowW(nullptr, title) != nullptr;
    return count;
}

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        ASSERT_TRUE(waitUntil([] { return applicationWindows() == 4; }, std::chrono::seconds(10)));
        ASSERT_TRUE(m_stylus.ready());
    }
    // The switcher started shown, its first frames drawn.
    std::unique_ptr<ChildProcess> startShown(const SwitcherInstall& install) {
        auto program = install.start({});
        EXPECT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
        Sleep(800);  // past the zoom-out of the activation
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
    Sleep(2300);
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
    EXPECT_TRUE(waitUntil([&] {
        HWND front = GetForegroundWindow();
        wchar_t title[64] = L"";
        GetWindowTextW(front, title, 64);
        for (const wchar_t* name : kApplications)
            if (std::wstring(title) == name) return true;
        return false;
    }));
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
    Sleep(800);
    EXPECT_EQ(install.newestLog().find("ChWindowManager::render.window"), std::string::npos);
    EXPECT_EQ(applicationWindows(), 4);

    m_stylus.drag(240, 400, 420, 400);
    ASSERT_TRUE(install.waitForLog(" hide\n")) << install.newestLog();
    int visible = 0;
    for (const wchar_t* title : kApplications) visible += IsWindowVisible(FindWindowW(nullptr, title)) ? 1 : 0;
    EXPECT_EQ(visible, 3);            // one application hidden
    EXPECT_EQ(applicationWindows(), 4);  // and still running
}

TEST_F(GestureTest, AFlickTurnsTheWheelAndTheSnapLandsOnASlot) {
    SwitcherInstall install(std::string(kSettings) + "[Scroll]\nType = Snap\n");
    auto program = startShown(install);
    m_stylus.drag(240, 600, 240, 520, 4, 10000);  // up: the next task comes to the centre
    // Landed: the centred box covers rows 80..720, the gap below it is the tinted background, and
    // both the centred task and the one below show their grey placeholders.
    auto landed = [](const ScreenReadBack& screen) {
        return screen.at(240, 740).isLight() && screen.at(40, 400).isLight() && screen.at(420, 700).isNear(50, 50, 50) &&
               screen.at(420, 790).isNear(50, 50, 50);
    };
    // The wheel first leaves that picture (the slots themselves look alike), then lands again. A
    // motion too quick to be caught in between is no failure: the landing is what counts.
    (void)waitUntil([&] {
        ScreenReadBack screen;
        return screen.read() && !landed(screen);
    }, std::chrono::seconds(2));
    EXPECT_TRUE(waitUntil([&] {
        ScreenReadBack screen;
        return screen.read() && landed(screen);
    }, std::chrono::seconds(10)));
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    EXPECT_TRUE(screen.at(240, 740).isLight());
    EXPECT_TRUE(screen.at(40, 400).isLight());
    EXPECT_TRUE(screen.at(420, 700).isNear(50, 50, 50));
    EXPECT_TRUE(screen.at(420, 790).isNear(50, 50, 50));
    EXPECT_EQ(install.newestLog().find(" close\n"), std::string::npos);  // the stroke was no removal
    EXPECT_EQ(GetForegroundWindow(), FindWindowW(L"TaskreelClass", L"Taskreel"));
}

}  // namespace
}  // namespace taskreel::test
