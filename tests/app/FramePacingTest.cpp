// The switcher draws frames only while its picture changes: shown and still it draws none and
// sleeps, a stroke of the stylus wakes it, the wheel lands exactly on a slot before the frames
// stop again, and another application coming to the front hides it and ends the active phase at
// once (the loop wakes on the window manager's change, it does not poll for it).
#include <gtest/gtest.h>

#include <string>

#include "Stylus.h"
#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"

namespace taskreel::test {
namespace {

// Debug/Render logs every stage of every frame, and the frame loop's pauses and slow checks.
const char* const kSettings = "[Debug]\nLog = On\nRender = On\n[Config]\nRender = GDI\n[Scroll]\nType = Snap\n";
const std::string kPause = "ChMainFrame::frames pause, offset ";
const std::string kStillCheck = "ChMainFrame::checkForeground still\n";
const std::string kFrame = "ChWindowManager::render.begin\n";
// 480x800: the slots are 0.8 of the height plus 40 pixels apart, centred on the middle row.
constexpr int kPitch = 680;
constexpr int kMiddle = 400;

int countFrom(const std::string& log, const std::string& text, size_t from) {
    int count = 0;
    for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

// The offset of the last pause at or after `from`, and where its line ends; -1 when none.
size_t lastPause(const std::string& log, size_t from, int& offset) {
    size_t at = log.rfind(kPause);
    if (at == std::string::npos || at < from) return std::string::npos;
    offset = std::stoi(log.substr(at + kPause.size()));
    return log.find('\n', at);
}

class FramePacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // Every application managed: one that maps later would take the foreground.
        ASSERT_TRUE(waitForDeviceApplications());
        ASSERT_TRUE(m_stylus.ready());
    }
    // Waits for the frames to pause at or after `from`; where the pause line ends, or npos.
    size_t waitForPause(const SwitcherInstall& install, size_t from, int& offset) {
        size_t end = std::string::npos;
        waitUntil([&] { return (end = lastPause(install.newestLog(), from, offset)) != std::string::npos; },
                  std::chrono::seconds(10));
        return end;
    }
    DeviceSession m_device;
    Stylus m_stylus;
};

TEST_F(FramePacingTest, AStillWheelDrawsNoFramesAndAStrokeLandsItOnTheNextSlot) {
    SwitcherInstall install(kSettings);
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
    int offset = 0;
    size_t paused = waitForPause(install, 0, offset);
    ASSERT_NE(paused, std::string::npos) << install.newestLog();
    EXPECT_EQ((offset - kMiddle) % kPitch, 0) << offset;  // the activation's zoom ended on a slot

    // A short quick stroke upwards flicks the wheel one slot on; the frames resume, snap it
    // exactly onto that slot, and pause again. Until the stroke the paused loop slept: no frame
    // and no check of its own came between the pause and the resumption.
    size_t before = install.newestLog().size();
    m_stylus.drag(240, 500, 240, 440, 6, 15000);
    ASSERT_TRUE(install.waitForLog("ChMainFrame::frames resume\n")) << install.newestLog().substr(before);
    const std::string whilePaused = install.newestLog().substr(paused, install.newestLog().find("ChMainFrame::frames resume\n", paused) - paused);
    EXPECT_EQ(countFrom(whilePaused, kFrame, 0), 0) << whilePaused;
    EXPECT_EQ(countFrom(whilePaused, kStillCheck, 0), 0) << whilePaused;
    // The frames also pause during the stroke whenever the stylus rests for two frames (on a
    // loaded machine its moves come further apart): the landing is the pause on another slot.
    int landed = 0;
    size_t pausedAgain = std::string::npos;
    waitUntil([&] {
        pausedAgain = lastPause(install.newestLog(), before, landed);
        return pausedAgain != std::string::npos && (landed - kMiddle) % kPitch == 0 && landed != offset;
    }, std::chrono::seconds(10));
    ASSERT_NE(pausedAgain, std::string::npos) << install.newestLog().substr(before);
    EXPECT_GT(countFrom(install.newestLog(), kFrame, before), 1);
    EXPECT_EQ((landed - kMiddle) % kPitch, 0) << landed;
    EXPECT_NE(landed, offset);
    EXPECT_TRUE(program->running());
}

TEST_F(FramePacingTest, AnotherApplicationInFrontHidesTheStillSwitcher) {
    SwitcherInstall install(kSettings);
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
    int offset = 0;
    size_t paused = waitForPause(install, 0, offset);
    ASSERT_NE(paused, std::string::npos) << install.newestLog();
    HWND xlogo = FindWindowW(nullptr, L"xlogo");
    ASSERT_NE(xlogo, nullptr);
    ASSERT_TRUE(bringToFront(xlogo));
    EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog().substr(paused);
    EXPECT_TRUE(install.waitForLog("### Deactivated\n"));
    const std::string log = install.newestLog();
    EXPECT_EQ(countFrom(log, kFrame, paused), 0);
    // The loop left its active phase on the window manager's change itself, not on a later poll
    // of the foreground (which CloseOnDeactivate and HideWhileInactive would wait for).
    const size_t hidden = log.find("ChMainFrame::onIdle.hiding end\n", paused);
    const size_t deactivated = log.find("### Deactivated\n", paused);
    ASSERT_LT(hidden, deactivated) << log.substr(paused);
    EXPECT_EQ(countFrom(log.substr(paused, deactivated - paused), kStillCheck, 0), 0) << log.substr(paused);
    EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace taskreel::test
