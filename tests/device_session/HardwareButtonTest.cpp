// The device's hardware button and the task bar's launcher: each starts the switcher as the shell
// would, which calls up the running switcher (or starts one), and the device's stop ends a
// switcher that the button started. The task bar's second launcher starts the settings program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DeviceInput.h"
#include "InstalledCopy.h"
#include "support/ProcessTable.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

HWND switcherWindow() { return FindWindowW(L"TaskreelClass", L"Taskreel"); }

// The wheel is up: the switcher's window is shown and in front.
bool switcherShown() {
    HWND window = switcherWindow();
    return window && IsWindowVisible(window) && GetForegroundWindow() == window;
}

int switcherWindows() {
    int count = 0;
    for (HWND window : topLevelWindows()) count += classOf(window) == L"TaskreelClass";
    return count;
}

// A device whose button runs the installed switcher.
class HardwareButtonTest : public ::testing::Test {
protected:
    void startDevice(const std::string& key, int width = 480, int height = 800, const std::string& more = "") {
        ASSERT_TRUE(m_copy.installed()) << m_copy.output();
        m_copy.writeSettings(kSettings);
        DeviceOptions options;
        options.width = width;
        options.height = height;
        options.moreOptions = "--switcher '" + m_copy.switcher() + "' --button " + key + more;
        m_device = std::make_unique<DeviceSession>(options);
        ASSERT_TRUE(m_device->started()) << m_device->output();
        EXPECT_NE(m_device->output().find("BUTTON=" + key + "\n"), std::string::npos) << "the device tells which key is its button";
        m_input = std::make_unique<DeviceInput>();
        ASSERT_TRUE(m_input->ready());
    }

    // The switcher started hidden, as the Startup folder starts it, and waiting for its user.
    std::unique_ptr<ChildProcess> startHidden() {
        auto program = std::make_unique<ChildProcess>(m_copy.switcher(), std::vector<std::string>{"-hidden"});
        EXPECT_TRUE(m_copy.waitForLog("ChMainFrame::run.MessageLoop begin\n")) << m_copy.newestLog();
        EXPECT_TRUE(waitUntil([] { return switcherWindow() != nullptr; }));
        EXPECT_FALSE(switcherShown());
        return program;
    }

    InstalledCopy m_copy;
    std::unique_ptr<DeviceSession> m_device;
    std::unique_ptr<DeviceInput> m_input;
};

// F12 is the device's button unless the device is told otherwise; the Menu key is the other key
// that a handheld's keyboard and a desktop's both have.
class ButtonKeyTest : public HardwareButtonTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ButtonKeyTest, ThePressCallsUpTheHiddenSwitcher) {
    startDevice(GetParam());
    auto program = startHidden();
    ASSERT_TRUE(m_input->pressKey(GetParam()));
    EXPECT_TRUE(waitUntil(switcherShown, std::chrono::seconds(20)));
    EXPECT_TRUE(m_copy.waitForLog("### Activated\n")) << m_copy.newestLog();
    EXPECT_TRUE(program->running());
    EXPECT_EQ(switcherWindows(), 1) << "the button's start only calls up the running switcher";
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest, ::testing::Values("F12", "Menu"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

TEST_F(HardwareButtonTest, ThePressStartsTheSwitcherAndTheDeviceStopEndsIt) {
    startDevice("F12");
    ASSERT_TRUE(m_input->pressKey("F12"));
    ASSERT_TRUE(waitUntil(switcherShown, std::chrono::seconds(20)));
    DWORD pid = 0;
    GetWindowThreadProcessId(switcherWindow(), &pid);
    ASSERT_NE(pid, 0u);
    // The shell started this switcher, not the test: only the device's stop can end it.
    EXPECT_TRUE(isDescendantOf(static_cast<pid_t>(pid), "matchbox-window-manager"));
    m_input.reset();
    m_device.reset();
    EXPECT_TRUE(waitUntil([&] { return processEnded(static_cast<pid_t>(pid)); }));
}

// The task bar is 36 pixels high on a 480-pixel-wide screen and 20 on a 240-pixel one; the
// launcher fits itself into either.
struct ScreenSize {
    int width, height;
};

class LauncherTest : public HardwareButtonTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(LauncherTest, ATapOnTheLauncherInTheTaskBarCallsUpTheSwitcher) {
    startDevice("F12", GetParam().width, GetParam().height);
    auto program = startHidden();
    ScreenRect launcher;
    ASSERT_TRUE(waitUntil([&] { return m_input->findWindow("Taskreel launcher", &launcher); }));
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(L"HHTaskBar", nullptr), &bar));
    EXPECT_GE(launcher.y, bar.top);
    EXPECT_LE(launcher.y + launcher.height, bar.bottom) << "the launcher sits in the task bar";
    m_input->tap(launcher.x + launcher.width / 2, launcher.y + launcher.height / 2);
    EXPECT_TRUE(waitUntil(switcherShown, std::chrono::seconds(20)));
    EXPECT_TRUE(m_copy.waitForLog("### Activated\n")) << m_copy.newestLog();
    EXPECT_EQ(switcherWindows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LauncherTest, ::testing::Values(ScreenSize{480, 800}, ScreenSize{240, 320}),
                         [](const ::testing::TestParamInfo<ScreenSize>& param) {
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

#ifdef TASKREEL_HAS_CONFIG_PROGRAM
HWND settingsWindow() { return FindWindowW(L"TaskreelConfigClass", L"TaskreelConfig"); }

// With --config the task bar has a second launcher, right of the switcher's, that starts the
// settings program; the device's stop ends the program it started.
class SettingsLauncherTest : public HardwareButtonTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(SettingsLauncherTest, ATapOnTheSecondLauncherStartsTheSettingsProgram) {
    startDevice("F12", GetParam().width, GetParam().height, " --config '" + m_copy.settingsProgram() + "'");
    if (HasFatalFailure()) return;
    ScreenRect switcherLauncher, settingsLauncher;
    ASSERT_TRUE(waitUntil([&] { return m_input->findWindow("Taskreel launcher", &switcherLauncher); }));
    ASSERT_TRUE(waitUntil([&] { return m_input->findWindow("TaskreelConfig launcher", &settingsLauncher); }));
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(L"HHTaskBar", nullptr), &bar));
    EXPECT_GE(settingsLauncher.y, bar.top);
    EXPECT_LE(settingsLauncher.y + settingsLauncher.height, bar.bottom) << "the launcher sits in the task bar";
    EXPECT_GE(settingsLauncher.x, switcherLauncher.x + switcherLauncher.width) << "right of the switcher's launcher";

    m_input->tap(settingsLauncher.x + settingsLauncher.width / 2, settingsLauncher.y + settingsLauncher.height / 2);
    ASSERT_TRUE(waitUntil([] { return settingsWindow() != nullptr && GetForegroundWindow() == settingsWindow(); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(switcherWindows(), 0) << "the tap started the settings program, not the switcher";
    DWORD pid = 0;
    GetWindowThreadProcessId(settingsWindow(), &pid);
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(isDescendantOf(static_cast<pid_t>(pid), "mb-applet-launcher"));
    m_input.reset();
    m_device.reset();
    EXPECT_TRUE(waitUntil([&] { return processEnded(static_cast<pid_t>(pid)); }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsLauncherTest, ::testing::Values(ScreenSize{480, 800}, ScreenSize{240, 320}),
                         [](const ::testing::TestParamInfo<ScreenSize>& param) {
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });
#endif

}  // namespace
}  // namespace taskreel::test
