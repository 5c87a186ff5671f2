// The switcher's life on a device: one instance, passes and restart, hiding, quitting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"

namespace taskreel::test {
namespace {

const char* const kLogOn = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

HWND switcherWindow() { return FindWindowW(L"TaskreelClass", L"Taskreel"); }

bool waitForSwitcherWindow() {
    return waitUntil([] { return switcherWindow() != nullptr; }, std::chrono::seconds(10));
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // One that maps later would take the foreground from what a test put in front.
        ASSERT_TRUE(waitForDeviceApplications());
    }
    DeviceSession m_device;
};

TEST_F(LifecycleTest, ASecondStartHandsOverAndExitsWithOne) {
    SwitcherInstall install(kLogOn);
    auto first = install.start({"-HIDDEN"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();
    ASSERT_TRUE(waitForSwitcherWindow());

    EXPECT_EQ(install.runToEnd({}), 1);
    EXPECT_EQ(install.logCount(), 1);  // the second start read no settings and wrote no log
    EXPECT_TRUE(install.waitForLog("Reactivate begin\n")) << install.newestLog();
    EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating begin\n"));
    EXPECT_TRUE(first->running());
}

TEST_F(LifecycleTest, RestartRereadsTheSettingsAndShowsTheSwitcher) {
    SwitcherInstall install(kLogOn);
    auto first = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n"));
    ASSERT_TRUE(waitForSwitcherWindow());
    std::string settings = install.settingsText();
    ASSERT_NE(settings.find("Opacity = 80\n"), std::string::npos);

    install.writeSettings(std::string(kLogOn) + "[Render]\nOpacity = 150\n[Mystery]\nx = y\n");
    // The new pass writes a report log of its own even when it starts within the same second.
    ASSERT_TRUE(PostMessageW(switcherWindow(), UM_RESTART, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return install.logCount() == 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating begin\n"));
    std::string secondPass = install.newestLog();
    EXPECT_EQ(secondPass.find("Hidden launch."), std::string::npos);  // "-hidden" counts in the first pass only
    EXPECT_NE(secondPass.find("Opacity = 100\n"), std::string::npos);
    std::string rewritten = install.settingsText();
    EXPECT_NE(rewritten.find("Opacity = 100\n"), std::string::npos);
    EXPECT_EQ(rewritten.find("Mystery"), std::string::npos);
    EXPECT_TRUE(first->running());
}

TEST_F(LifecycleTest, CloseEndsTheProgramWithZeroAfterTheTeardown) {
    SwitcherInstall install(kLogOn);
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n"));
    ASSERT_TRUE(waitForSwitcherWindow());
    ASSERT_TRUE(PostMessageW(switcherWindow(), WM_CLOSE, 0, 0));
    EXPECT_EQ(program->waitForExit(10000), 0);
    std::string log = install.newestLog();
    EXPECT_NE(log.find("Destroing timer\n"), std::string::npos);
    EXPECT_NE(log.find("Timer destroyed\n"), std::string::npos);
    EXPECT_NE(log.find("ChMainFrame:run end\n"), std::string::npos);
    EXPECT_LT(log.find("ChMainFrame:run end\n"), log.find("*** Log ended ***\n"));
}

TEST_F(LifecycleTest, AnotherApplicationInFrontHidesTheSwitcherAndStopsTheMotor) {
    char pattern[] = "/tmp/leds-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string leds = pattern;
    std::system(("mkdir '" + leds + "/vibrator' && echo 1 > '" + leds + "/vibrator/brightness'").c_str());
    ::setenv("TASKREEL_LED_ROOT", leds.c_str(), 1);

    SwitcherInstall install(std::string(kLogOn) + "[Config]\nVibroNum = 0\n");
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
    HWND xclock = FindWindowW(nullptr, L"xclock");
    ASSERT_NE(xclock, nullptr);
    ASSERT_TRUE(bringToFront(xclock));
    EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(install.waitForLog("### Deactivated\n"));
    EXPECT_EQ(readText(leds + "/vibrator/brightness"), "0\n");
    ::unsetenv("TASKREEL_LED_ROOT");
    std::system(("rm -rf '" + leds + "'").c_str());
}

TEST_F(LifecycleTest, TheUpdateThreadAsksForPicturesOnlyWhileHidden) {
    SwitcherInstall install(std::string(kLogOn) + "[Config]\nUpdateTime = 1\nMultithread = On\n");
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("WinMain: Thread created\n"));
    const std::string request = "ChTexUpdateThread::run - updateForegroundWindow begin\n";
    auto requests = [&] {
        std::string log = install.newestLog();
        int count = 0;
        for (size_t at = log.find(request); at != std::string::npos; at = log.find(request, at + 1)) ++count;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return requests() >= 2; }, std::chrono::seconds(10)));
    program->stop();  // one switcher per device: the next one would hand over to this one

    // Shown, the switcher gets no requests. Its thread runs all the same: once the switcher is
    // hidden again after two and a half periods shown, the requests come.
    SwitcherInstall shown(std::string(kLogOn) + "[Config]\nUpdateTime = 1\nMultithread = On\n");
    auto active = shown.start({});
    ASSERT_TRUE(shown.waitForLog("ChMainFrame::onIdle.activating end\n"));
    ASSERT_NE(shown.newestLog().find("WinMain: Thread created\n"), std::string::npos);
    Sleep(2500);  // the behaviour under test is what does not happen over this time
    EXPECT_EQ(shown.newestLog().find(request), std::string::npos);
    ASSERT_TRUE(bringToFront(FindWindowW(nullptr, L"xclock")));
    ASSERT_TRUE(shown.waitForLog("### Deactivated"));
    EXPECT_TRUE(shown.waitForLog(request)) << "the thread stopped while the switcher was shown";
    std::string log = shown.newestLog();
    EXPECT_LT(log.find("### Deactivated"), log.find(request));
    active->stop();

    SwitcherInstall withoutThread(std::string(kLogOn) + "[Config]\nUpdateTime = 0\n");
    auto other = withoutThread.start({"-hidden"});
    ASSERT_TRUE(withoutThread.waitForLog("### Deactivated\n"));
    EXPECT_EQ(withoutThread.newestLog().find("WinMain: Thread created"), std::string::npos);
}

}  // namespace
}  // namespace taskreel::test
