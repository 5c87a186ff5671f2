// Applications that stopped (SIGSTOP) while their windows still say they answer pings: the
// switcher leaves their windows out of its wheel, and starting it or calling it up still ends
// within the suite's usual waits, however many such windows there are. The stopped ones are the
// device's toolkit applications and a test application with many windows of one process.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DeviceInput.h"
#include "InstalledCopy.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";
// Enough windows that a timeout per window would outlast every wait below many times over.
constexpr int kHungTestWindows = 24;

HWND switcherWindow() { return FindWindowW(L"TaskreelClass", L"Taskreel"); }

bool switcherShown() {
    HWND window = switcherWindow();
    return window && IsWindowVisible(window) && GetForegroundWindow() == window;
}

std::wstring titleOf(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

// The visible application windows whose title starts with one of `prefixes`.
std::vector<HWND> windowsTitled(const std::vector<std::wstring>& prefixes) {
    std::vector<HWND> found;
    for (HWND window : topLevelWindows()) {
        const std::wstring title = titleOf(window);
        for (const std::wstring& prefix : prefixes)
            if (title.rfind(prefix, 0) == 0 && IsWindowVisible(window)) found.push_back(window);
    }
    return found;
}

// Each of `windows` answers a title request in time.
bool allAnswer(const std::vector<HWND>& windows) {
    for (HWND window : windows) {
        wchar_t text[64] = L"";
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 1000, &copied)) return false;
    }
    return true;
}

std::string hex(HWND window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(HandleToULong(window)));
    return text;
}

class HungApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_copy.installed()) << m_copy.output();
        m_copy.writeSettings(kSettings);
        DeviceOptions options;
        options.moreOptions = "--toolkit-apps --switcher '" + m_copy.switcher() + "'";
        m_device = std::make_unique<DeviceSession>(options);
        ASSERT_TRUE(m_device->started()) << m_device->output();
        m_input = std::make_unique<DeviceInput>();
        ASSERT_TRUE(m_input->ready());
    }
    // Stopped processes are let go again, so that the device's stop ends them as usual.
    void TearDown() override {
        for (pid_t pid : m_stopped) ::kill(pid, SIGCONT);
    }

    // Stops the processes of `windows`; their windows keep saying they answer pings.
    void stopProcessesOf(const std::vector<HWND>& windows) {
        std::set<pid_t> pids;
        for (HWND window : windows) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            ASSERT_NE(pid, 0u) << hex(window);
            pids.insert(static_cast<pid_t>(pid));
        }
        for (pid_t pid : pids) {
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            m_stopped.push_back(pid);
        }
    }

    InstalledCopy m_copy;
    std::unique_ptr<DeviceSession> m_device;
    std::unique_ptr<DeviceInput> m_input;
    std::vector<pid_t> m_stopped;
};

TEST_F(HungApplicationsTest, ManyHungWindowsAreLeftOutAndTheSwitcherStillComesUp) {
    ChildProcess many(TASKREEL_TESTAPP, {"--title", "Stopped", "--count", std::to_string(kHungTestWindows)});
    const std::vector<std::wstring> hungTitles{L"Stopped ", L"galculator", L"Grüße"};
    std::vector<HWND> hung;
    ASSERT_TRUE(waitUntil([&] { return (hung = windowsTitled(hungTitles)).size() == kHungTestWindows + 2u; }, std::chrono::seconds(20)))
        << hung.size() << " of the windows to stop are up";
    ASSERT_TRUE(waitUntil([&] { return allAnswer(hung); }, std::chrono::seconds(20))) << "the applications answer before they stop";
    stopProcessesOf(hung);

    // The first start builds its list with every hung window in it, and so does the call-up.
    ChildProcess switcher(m_copy.switcher(), {"-hidden"});
    ASSERT_TRUE(m_copy.waitForLog("ChMainFrame::run.MessageLoop begin\n")) << m_copy.newestLog();
    ASSERT_TRUE(waitUntil([] { return switcherWindow() != nullptr; }));
    ASSERT_TRUE(SetForegroundWindow(FindWindowW(nullptr, L"xclock")));
    ASSERT_TRUE(m_input->pressKey("F12"));
    EXPECT_TRUE(waitUntil(switcherShown, std::chrono::seconds(20))) << m_copy.newestLog();
    EXPECT_TRUE(m_copy.waitForLog("### Activated\n")) << m_copy.newestLog();

    const std::string log = m_copy.newestLog();
    for (HWND window : hung) {
        EXPECT_NE(log.find("Window " + hex(window) + " WM_GETTEXT send timeout"), std::string::npos) << hex(window) << " was asked";
        EXPECT_EQ(log.find("WindowTask create: " + hex(window)), std::string::npos) << hex(window) << " is no task";
    }
    EXPECT_NE(log.find("WindowTask create: " + hex(FindWindowW(nullptr, L"xclock"))), std::string::npos) << "an answering one is";
}

}  // namespace
}  // namespace taskreel::test
