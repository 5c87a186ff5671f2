// The start-up shortcut and the start-up wait, on a device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "device/host.h"
#include "device/user.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }
    std::string shortcut() const { return m_device.startupDir() + "/Taskreel.lnk"; }
    DeviceSession m_device{DeviceOptions{480, 800, true, false, ""}};
};

TEST_F(StartupTest, TheShortcutFollowsTheSetting) {
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nAutoStartUp = On\n");
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("Startup file written.\n")) << install.newestLog();
    std::string path = device::toUtf8(device::devicePath(install.program()));
    std::string text = "#\"" + path + "\" -hidden -startup";
    EXPECT_EQ(readText(shortcut()), std::to_string(text.size()) + text);
    program->stop();

    // Off, started by hand: the shortcut goes and the program stays.
    install.writeSettings("[Debug]\nLog = On\n[Config]\nRender = GDI\n");
    program = install.start({});
    ASSERT_TRUE(install.waitForLog("DeleteFile "));
    EXPECT_NE(install.newestLog().find(", OK, GetLastError: "), std::string::npos);
    EXPECT_NE(::access(shortcut().c_str(), F_OK), 0);
    EXPECT_TRUE(install.waitForLog("### Activated\n"));
    program->stop();
}

TEST_F(StartupTest, StartedFromStartupWithTheSettingOffTheProgramEnds) {
    std::system(("echo 12#something > '" + shortcut() + "'").c_str());
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nAutoStartUp = Off\n");
    EXPECT_EQ(install.runToEnd({"-hidden", "-StartUp"}), 255);  // -1
    EXPECT_NE(install.newestLog().find("Program is started from startup and startup is disabled. Exiting.\n"), std::string::npos);
    EXPECT_NE(::access(shortcut().c_str(), F_OK), 0);
    EXPECT_EQ(install.newestLog().find("Creating timer thread"), std::string::npos);
}

TEST_F(StartupTest, ARestartAfterTheSettingWasTurnedOffEndsAStartupRun) {
    // Started from the Startup folder with the setting on; the settings program turns it off and
    // asks for a restart: the new pass, still started with "-startup", ends the program with -1.
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nAutoStartUp = On\n");
    auto program = install.start({"-hidden", "-startup"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();
    ASSERT_EQ(::access(shortcut().c_str(), F_OK), 0);
    install.writeSettings("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nAutoStartUp = Off\n");
    HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
    ASSERT_NE(switcher, nullptr);
    ASSERT_TRUE(PostMessageW(switcher, UM_RESTART, 0, 0));
    EXPECT_EQ(program->waitForExit(20000), 255) << install.newestLog();  // -1
    EXPECT_NE(::access(shortcut().c_str(), F_OK), 0);
}

TEST_F(StartupTest, AnExistingShortcutIsLeftAsItIs) {
    std::system(("printf 'other content' > '" + shortcut() + "'").c_str());
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nAutoStartUp = On\n");
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n"));
    EXPECT_EQ(readText(shortcut()), "other content");
}

TEST_F(StartupTest, TheWaitRepeatsUntilItsCountIsUsedUp) {
    // xclock never runs on this device, so each of the two rounds sleeps its two seconds. The
    // time is taken from when the test sees the wait begin, so the program's own start does not
    // count; a test that saw that line late still sees more than one round's worth of wait.
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nWaitApps = On\nWaitAppsNum = 2\nWaitTimeout = 2\n[WaitApps]\nxclock.exe = Wait\n");
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("Application created\n"));
    auto waitSeen = std::chrono::steady_clock::now();
    ASSERT_TRUE(install.waitForLog("ChMainFrame:run begin\n", 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - waitSeen, std::chrono::seconds(3));
}

TEST_F(StartupTest, TheWaitEndsOnceEveryListedApplicationIsSeen) {
    auto clock = std::make_unique<ChildProcess>("xclock", std::vector<std::string>{});
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xclock") != nullptr; }, std::chrono::seconds(10)));
    // No round limit: only the applications end this wait.
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nWaitApps = On\nWaitAppsNum = 0\nWaitTimeout = 1\n[WaitApps]\nXClock.exe = Wait\n");
    auto program = install.start({"-hidden"});
    EXPECT_TRUE(install.waitForLog("ChMainFrame:run begin\n", 10000)) << install.newestLog();
}

// However long the start-up wait is set to be, a second start, the restart message and a close
// each end it at once.
TEST_F(StartupTest, AnEndlessWaitEndsOnASecondStartARestartAndAClose) {
    SwitcherInstall install("[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nWaitTimeout = 2147483647\n");
    auto switcher = [] { return FindWindowW(L"TaskreelClass", L"Taskreel"); };
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("Application created\n")) << install.newestLog();
    ASSERT_TRUE(waitUntil([&] { return switcher() != nullptr; }));
    EXPECT_EQ(install.runToEnd({}), 1) << "the second start hands over";
    EXPECT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();

    // Each restart's pass waits again, and the next restart ends that wait.
    for (int nPass = 2; nPass <= 3; ++nPass) {
        ASSERT_TRUE(PostMessageW(switcher(), UM_RESTART, 0, 0));
        ASSERT_TRUE(waitUntil([&] { return install.logCount() == nPass; }, std::chrono::seconds(10))) << "pass " << nPass;
        ASSERT_TRUE(install.waitForLog("Application created\n")) << install.newestLog();
        ASSERT_TRUE(waitUntil([&] { return switcher() != nullptr; }));
    }
    ASSERT_TRUE(PostMessageW(switcher(), WM_CLOSE, 0, 0));
    EXPECT_EQ(program->waitForExit(10000), 0) << install.newestLog();
}

}  // namespace
}  // namespace taskreel::test
