// What the programs do to other applications' windows: bring one to the front, hide it (it is
// iconified and can be shown again), close it the way X clients expect. Real X clients and our
// own test application in another process, which can refuse or delay closing and stop answering.
#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "device/kernel.h"
#include "apps/TestAppMessages.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/LayerHelpers.h"
#include "support/ProcessTable.h"

using namespace taskreel::test;
using namespace std::chrono_literals;

namespace {

HWND waitForWindow(const wchar_t* className, const wchar_t* title) {
    HWND found = nullptr;
    waitUntil([&] { return (found = FindWindowW(className, title)) != nullptr; });
    return found;
}

// The test application's orders (tests/apps/testapp.cpp): it hides its window, or stops answering.

// The window listed directly after `window`: the enumeration lists from the top of the stack,
// and the window manager stacks each window it activates on top.
HWND listedBelow(HWND window) {
    auto listed = topLevelWindows();
    auto at = std::find(listed.begin(), listed.end(), window);
    return at != listed.end() && at + 1 != listed.end() ? *(at + 1) : nullptr;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ForeignWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new DeviceSession(); }
    static void TearDownTestSuite() { delete s_device; }
    // Every application of the device first: one that maps later takes the foreground itself.
    void SetUp() override {
        ASSERT_TRUE(s_device->started()) << s_device->output();
        ASSERT_TRUE(waitForDeviceApplications());
    }

    std::unique_ptr<ChildProcess> startTestApp(const std::string& title, std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--title", title, "--log", logPath()});
        return std::make_unique<ChildProcess>(TASKREEL_TESTAPP, options);
    }
    // The test application's log: a folder of each test's own, removed after it, so that no test
    // reads another's lines (a test program's pid is no name for that: tests share a process).
    std::string logPath() {
        if (m_logFolder.empty()) {
            char pattern[] = "/tmp/taskreel-testapp-XXXXXX";
            if (::mkdtemp(pattern) != nullptr) m_logFolder = pattern;
        }
        return m_logFolder + "/testapp.log";
    }
    void TearDown() override {
        if (!m_logFolder.empty()) std::system(("rm -rf '" + m_logFolder + "'").c_str());
    }
    std::string m_logFolder;
    static DeviceSession* s_device;
};
DeviceSession* ForeignWindowTest::s_device = nullptr;

TEST_F(ForeignWindowTest, ForegroundFollowsSetForegroundWindow) {
    for (const wchar_t* className : {L"XEyes", L"XLogo", L"XCalc"}) {
        HWND window = waitForWindow(className, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(bringToFront(window));
        EXPECT_EQ(GetForegroundWindow(), window);
    }
}

TEST_F(ForeignWindowTest, HiddenApplicationIsIconifiedAndCanBeShownAgain) {
    HWND clock = waitForWindow(L"XClock", nullptr);
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(bringToFront(clock));
    EXPECT_TRUE(ShowWindow(clock, SW_HIDE));
    EXPECT_TRUE(IsWindow(clock));
    EXPECT_FALSE(IsWindowVisible(clock));
    // The window manager names the next foreground window after it has taken the hidden one away.
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() != clock; }));
    auto listed = topLevelWindows();
    EXPECT_NE(std::find(listed.begin(), listed.end(), clock), listed.end()) << "an iconified window is still listed";
    EXPECT_FALSE(ShowWindow(clock, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(clock));
    EXPECT_TRUE(bringToFront(clock));
    EXPECT_EQ(GetForegroundWindow(), clock);
}

TEST_F(ForeignWindowTest, CloseEndsAnXClientThroughItsDeleteProtocol) {
    // An xlogo of the test's own: the device's stays for the other tests of the suite.
    ChildProcess own("/usr/bin/xlogo", {"-title", "xlogo to close"});
    HWND logo = waitForWindow(L"XLogo", L"xlogo to close");
    ASSERT_NE(logo, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(logo, &pid);
    ASSERT_NE(pid, 0u);
    SendMessageW(logo, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(logo); }));
    // The client ended by itself, the way it ends when its user closes it.
    EXPECT_TRUE(waitUntil([&] { return processEnded(pid); }));
}

TEST_F(ForeignWindowTest, OurApplicationInAnotherProcessReceivesPostsAndCloses) {
    auto app = startTestApp("Posted to");
    HWND window = waitForWindow(L"TestAppClass", L"Posted to");
    ASSERT_NE(window, nullptr);
    // UM_ACTIVATE-like: a private message with a window handle in wParam and a negative lParam.
    ASSERT_TRUE(PostMessageW(window, WM_USER + 32, 0x00c0ffee, -5));
    ASSERT_TRUE(waitUntil([&] { return readFile(logPath()).find("1056 12648430 -5") != std::string::npos; }))
        << readFile(logPath());
    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(app->waitForExit(5000), 0);
    EXPECT_FALSE(IsWindow(window));
    std::remove(logPath().c_str());
}

TEST_F(ForeignWindowTest, RaisingWithoutActivationKeepsTheForegroundWindow) {
    HWND logo = waitForWindow(L"XLogo", nullptr);
    HWND eyes = waitForWindow(L"XEyes", nullptr);
    HWND clock = waitForWindow(L"XClock", nullptr);
    ASSERT_TRUE(logo && eyes && clock);
    ASSERT_TRUE(bringToFront(eyes));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == eyes; }));
    EXPECT_TRUE(SetWindowPos(logo, HWND_TOP, 0, 0, 480, 800, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    EXPECT_EQ(GetForegroundWindow(), eyes);
    // The window manager handles requests in order: once it has brought xclock in front, it has
    // handled the raise too. Had it taken the raise as an activation, xlogo would have been in
    // front in between and would now lie directly under xclock; xeyes, in front before, lies there.
    ASSERT_TRUE(bringToFront(clock));
    EXPECT_EQ(listedBelow(clock), eyes);
    EXPECT_TRUE(SetWindowPos(logo, HWND_TOP, 0, 0, 480, 800, SWP_NOSIZE | SWP_NOMOVE));
    // The window manager activates it in its own time.
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == logo; }));
}

TEST_F(ForeignWindowTest, RefusedAndDelayedCloseLeaveTheWindowForAWhile) {
    auto refusing = startTestApp("Refusing", {"--refuse-close"});
    auto delaying = startTestApp("Delaying", {"--delay-close", "700"});
    HWND refusingWindow = waitForWindow(L"TestAppClass", L"Refusing");
    HWND delayingWindow = waitForWindow(L"TestAppClass", L"Delaying");
    ASSERT_TRUE(refusingWindow && delayingWindow);
    SendMessageW(refusingWindow, WM_CLOSE, 0, 0);
    SendMessageW(delayingWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return readFile(logPath()).find("close\nclose\n") != std::string::npos; }));
    EXPECT_TRUE(IsWindow(delayingWindow));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(delayingWindow); }));
    EXPECT_TRUE(IsWindow(refusingWindow));
    EXPECT_TRUE(refusing->running());
    std::remove(logPath().c_str());
}

TEST_F(ForeignWindowTest, ApplicationThatStopsAnsweringTimesOutButStaysAWindow) {
    auto app = startTestApp("Soon deaf");
    HWND window = waitForWindow(L"TestAppClass", L"Soon deaf");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(titleOf(window), L"Soon deaf");
    // Told to stop answering; it logs the order before it stops.
    ASSERT_TRUE(PostMessageW(window, testapp::kHang, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return readFile(logPath()).find(std::to_string(testapp::kHang) + " 0 0\n") != std::string::npos; }))
        << readFile(logPath());
    wchar_t text[100] = {};
    DWORD_PTR copied = 0;
    EXPECT_EQ(SendMessageTimeoutW(window, WM_GETTEXT, 100, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 300, &copied),
              0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    std::remove(logPath().c_str());
}

TEST_F(ForeignWindowTest, OddPlacementsKeepTheirRectangles) {
    struct Case {
        const char* placement;
        RECT expected;
    };
    for (Case c : {Case{"offbyone", {0, 0, 479, 800}}, Case{"top100", {0, 100, 480, 800}},
                   Case{"bottomtoohigh", {0, 0, 480, 699}}, Case{"negativetop", {0, -1, 480, 800}}}) {
        auto app = startTestApp(c.placement, {"--placement", c.placement});
        std::wstring title(c.placement, c.placement + std::strlen(c.placement));
        HWND window = waitForWindow(L"TestAppClass", title.c_str());
        ASSERT_NE(window, nullptr) << c.placement;
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.left, c.expected.left) << c.placement;
        EXPECT_EQ(rect.top, c.expected.top) << c.placement;
        EXPECT_EQ(rect.right, c.expected.right) << c.placement;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.placement;
        // Found as soon as it exists; mapped a moment later.
        EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) != FALSE; })) << c.placement;
    }
}

TEST_F(ForeignWindowTest, FullScreenAndNeverShownApplicationsAsTheSwitcherSeesThem) {
    auto full = startTestApp("Plein écran ✓", {"--fullscreen"});
    auto hidden = startTestApp("Hidden", {"--hidden"});
    HWND fullWindow = waitForWindow(L"TestAppClass", L"Plein écran ✓");
    HWND hiddenWindow = waitForWindow(L"TestAppClass", L"Hidden");
    ASSERT_TRUE(fullWindow && hiddenWindow);
    RECT rect{};
    EXPECT_TRUE(waitUntil([&] { return GetWindowRect(fullWindow, &rect) && rect.top == 0; }));
    EXPECT_EQ(rect.bottom, 800);
    EXPECT_EQ(rect.right, 480);
    EXPECT_EQ(titleOf(fullWindow), L"Plein écran ✓");
    // A window of this layer that was never shown is still its application's window.
    EXPECT_FALSE(IsWindowVisible(hiddenWindow));
    auto listed = topLevelWindows();
    EXPECT_NE(std::find(listed.begin(), listed.end(), hiddenWindow), listed.end());
    EXPECT_EQ(titleOf(hiddenWindow), L"Hidden");
}

TEST_F(ForeignWindowTest, ApplicationThatHidesItselfIsNoLongerVisible) {
    auto app = startTestApp("Hiding");
    HWND window = waitForWindow(L"TestAppClass", L"Hiding");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window) != FALSE; }));
    ASSERT_TRUE(PostMessageW(window, testapp::kHide, 0, 0));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(window); }));
    EXPECT_EQ(FindWindowW(L"TestAppClass", L"Hiding"), window);
    std::remove(logPath().c_str());
}

}  // namespace
