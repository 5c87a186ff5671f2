// The shell calls against Matchbox: full screen covers the task bar, the orientation of an
// unrotated device, the Startup folder, the Active Application notification and the input panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/LayerHelpers.h"
#include "support/ScreenReadBack.h"

using namespace taskreel::test;

namespace {

LRESULT plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The suite's tests share one device, so whatever a test leaves behind is what the next one finds.
// A test therefore has to end by destroying its window, turning the screen back to DMDO_0 or
// switching the keyboard off, whichever it touched.
class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new DeviceSession(); }
    static void TearDownTestSuite() { delete s_device; }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to make
        // shell calls against a device that did not start.
        ASSERT_TRUE(s_device->started()) << s_device->output();
        registerTestClass(L"ShellTestClass", plainProc);
    }
    HWND create(const wchar_t* title) {
        return CreateWindowExW(0, L"ShellTestClass", title, WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr, nullptr,
                               nullptr);
    }
    static DeviceSession* s_device;
};
DeviceSession* ShellTest::s_device = nullptr;

TEST_F(ShellTest, HidingTheTaskBarCoversTheWholeScreenAndShowingItGivesItBack) {
    HWND window = create(L"Full");
    ASSERT_NE(window, nullptr);
    struct Step {
        DWORD state;
        RECT expected;
    };
    // Both steps act on the same window, and hiding comes first: the second step then shows that
    // the window gives the bar its 36 rows back, shrinking from 800 to 764 high.
    for (Step step : {Step{SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON, {0, 0, 480, 800}},
                      Step{SHFS_SHOWTASKBAR, {0, 36, 480, 800}}}) {
        ASSERT_TRUE(SHFullScreen(window, step.state));
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.top, step.expected.top) << step.state;
        EXPECT_EQ(rect.bottom, step.expected.bottom) << step.state;
        EXPECT_EQ(rect.right, step.expected.right) << step.state;
    }
    DestroyWindow(window);
}

TEST_F(ShellTest, OrientationIsTheScreenSizeAgainstTheDevicesAndCanBeTurned) {
    DEVMODEW mode{};
    mode.dmSize = 192;
    mode.dmFields = DM_DISPLAYORIENTATION;
    // With CDS_TEST the call changes nothing and fills in the current mode. The struct was zeroed
    // and DMDO_0 is 0, so the width of 480 is what proves that it was filled.
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(mode.dmDisplayOrientation, DMDO_0);
    EXPECT_EQ(mode.dmPelsWidth, 480u);
    struct Step {
        DWORD orientation;
        int width, height;
    };
    // 90 and 270 degrees both give 800x480, so the size alone cannot tell them apart and the
    // orientation is read back as well. DMDO_0 has to stay last, because later tests count on the
    // 480x800 screen.
    for (Step step : {Step{DMDO_90, 800, 480}, Step{DMDO_270, 800, 480}, Step{DMDO_0, 480, 800}}) {
        mode.dmDisplayOrientation = step.orientation;
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), step.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), step.height);
        // A fresh struct, so that the orientation compared below comes from the device and not
        // from the request just made.
        DEVMODEW now{};
        now.dmFields = DM_DISPLAYORIENTATION;
        ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &now, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(now.dmDisplayOrientation, step.orientation);
    }
}

TEST_F(ShellTest, StartupFolderIsTheSessionsAsADevicePath) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, FALSE));
    EXPECT_EQ(device::hostPath(path), s_device->startupDir());
    EXPECT_EQ(path[0], L'\\');
    // A folder number other than CSIDL_STARTUP has to be refused, not answered with some path.
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x26, FALSE));
}

// Filled on the notification's thread and read on the test's. The lock guards the values; the
// thread id is atomic and can be read without it.
struct Notifications {
    std::mutex lock;
    std::vector<std::wstring> values;
    std::atomic<DWORD> thread{0};
};

// Where each registration records, by its user data.
Notifications* g_notifications[2] = {nullptr, nullptr};

// The size is in bytes, hence the division. A terminator counted in it is dropped, or the
// comparisons with whole values and with endings would fail. The user data is used as an index
// unchecked, so it must be 0 or 1, with that slot set before the registration.
void recordActiveApplication(HREGNOTIFY, DWORD userData, const BYTE* data, const UINT size) {
    std::wstring value(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    if (!value.empty() && value.back() == L'\0') value.pop_back();
    Notifications* notifications = g_notifications[userData];
    std::lock_guard<std::mutex> guard(notifications->lock);
    notifications->values.push_back(value);
    notifications->thread = GetCurrentThreadId();
}

// Returns a copy made under the lock, so the caller can go on using it while the callback appends.
// Empty when nothing has been announced yet.
std::wstring lastValue(Notifications& notifications) {
    std::lock_guard<std::mutex> guard(notifications.lock);
    return notifications.values.empty() ? std::wstring() : notifications.values.back();
}

TEST_F(ShellTest, ActiveApplicationNotificationNamesEachNewForegroundWindow) {
    Notifications seen;
    g_notifications[0] = &seen;
    HREGNOTIFY notify = nullptr;
    // Another value under the same key is refused, so the handle is still free for the real
    // registration that follows.
    EXPECT_EQ(RegistryNotifyCallback(HKEY_CURRENT_USER, L"System\\State\\Shell", L"Other value",
                                     recordActiveApplication, 0, nullptr, &notify),
              E_NOTIMPL);
    ASSERT_EQ(RegistryNotifyCallback(HKEY_CURRENT_USER, L"System\\State\\Shell", L"Active Application",
                                     recordActiveApplication, 0, nullptr, &notify),
              S_OK);
    // Every application is managed before the switches, so each switch is a change and no
    // application that maps late takes the foreground in between.
    ASSERT_TRUE(waitForDeviceApplications());
    // One switch at a time: the window manager takes activation requests in its own time, and a
    // window is announced once it has been drawn (one replaced in front before that is not).
    for (const wchar_t* className : {L"XClock", L"XEyes", L"XCalc"}) {
        HWND window = FindWindowW(className, nullptr);
        ASSERT_TRUE(bringToFront(window));
        ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; })) << device::toUtf8(className);
        // A value is the window's title, an escape character and its class. Only the ending is
        // compared here, so the title does not matter.
        std::wstring suffix = std::wstring(L"\x1b") + className;
        EXPECT_TRUE(waitUntil([&] {
            const std::wstring last = lastValue(seen);
            // The length is checked first because the subtraction would wrap around for a shorter
            // value. "Calculator\x1bXCalc" has 16 characters and its suffix 6, so the comparison
            // starts at 10.
            return last.size() >= suffix.size() && last.compare(last.size() - suffix.size(), suffix.size(), suffix) == 0;
        })) << device::toUtf8(className);
    }
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> guard(seen.lock);
        // The hex escape ends at the X only because that is no hex digit; a class name starting
        // with A to F would need a literal of its own.
        return seen.values.size() >= 2 && seen.values.back() == L"Calculator\x1bXCalc";
    })) << seen.values.size()
        << " values, last: " << (seen.values.empty() ? "" : device::toUtf8(seen.values.back()));
    {
        std::lock_guard<std::mutex> guard(seen.lock);
        // The loop checked only the class, and the last value is XCalc's by now, so the full xeyes
        // value is looked for among all that were recorded.
        EXPECT_NE(std::find(seen.values.begin(), seen.values.end(), L"xeyes\x1bXEyes"), seen.values.end());
    }
    // The callback runs on a thread other than the test's, which is why its targets need their
    // locks.
    EXPECT_NE(seen.thread.load(), GetCurrentThreadId());
    // After the close, nothing more: a second registration, still open, announces the next
    // switch, and by then the closed one would have announced it too.
    Notifications marker;
    g_notifications[1] = &marker;
    HREGNOTIFY markerNotify = nullptr;
    ASSERT_EQ(RegistryNotifyCallback(HKEY_CURRENT_USER, L"System\\State\\Shell", L"Active Application",
                                     recordActiveApplication, 1, nullptr, &markerNotify),
              S_OK);
    ASSERT_EQ(RegistryCloseNotification(notify), S_OK);
    // Counted after the close, so that a value which arrived just before it is not taken for one
    // too many.
    size_t count = seen.values.size();
    // XLogo was not among the windows switched to above, so bringing it to the front is a real
    // change that the marker must hear of.
    ASSERT_TRUE(bringToFront(FindWindowW(L"XLogo", nullptr)));
    EXPECT_TRUE(waitUntil([&] { return lastValue(marker) == L"xlogo\x1bXLogo"; }, std::chrono::seconds(10)))
        << device::toUtf8(lastValue(marker));
    ASSERT_EQ(RegistryCloseNotification(markerNotify), S_OK);
    EXPECT_EQ(seen.values.size(), count);
    // Both targets are locals of this test, so the registrations are closed and the pointers
    // cleared before they go.
    g_notifications[0] = g_notifications[1] = nullptr;
}

// The screen as 32-bit pixels, row after row.
std::vector<Pixel> readScreen() {
    ScreenReadBack screen;
    std::vector<Pixel> pixels;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The read is part of the loop condition, so it is made again before each row, and a failing
    // one ends the loop. If the first fails the result is empty, which the callers waiting for a
    // still screen take as not ready.
    for (int y = 0; screen.read() && y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(screen.at(x, y));
    return pixels;
}

int differingPixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    // Pictures of different sizes count as wholly different: an empty one against a 480x800 screen
    // gives 384000. Two empty ones give 0, so callers must rule those out themselves.
    if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) ? 1 : 0;
    return count;
}

// What the screen showed when the notification named xeyes, read inside the callback as a
// screenshot on the notification is taken.
struct ScreenAtNotification {
    std::mutex lock;
    std::vector<Pixel> pixels;
    bool taken = false;
};

ScreenAtNotification* g_screenAtXeyes = nullptr;

void readScreenOnXeyes(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    std::wstring value(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    // rfind from position 0 matches only at the start, so this asks whether the value begins with
    // the xeyes title. A terminator at the end does no harm here. With no target set, the
    // notification is ignored.
    if (value.rfind(L"xeyes\x1b", 0) != 0 || !g_screenAtXeyes) return;
    // The screen is read before the lock is taken: the picture is as early as possible, and the
    // test polling for it is not held up meanwhile.
    std::vector<Pixel> pixels = readScreen();
    std::lock_guard<std::mutex> guard(g_screenAtXeyes->lock);
    g_screenAtXeyes->pixels = std::move(pixels);
    g_screenAtXeyes->taken = true;
}

TEST_F(ShellTest, ANewForegroundApplicationIsAnnouncedOnceItsWindowIsDrawn) {
    ASSERT_TRUE(waitForDeviceApplications());
    HWND calculator = FindWindowW(L"XCalc", nullptr);
    HWND xeyes = FindWindowW(L"XEyes", nullptr);
    ASSERT_TRUE(bringToFront(calculator));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == calculator; }));
    std::vector<Pixel> previous;
    // Still means two readings in a row without a difference. The first round cannot succeed,
    // because the previous picture is empty then.
    ASSERT_TRUE(waitUntil([&] {  // the calculator drawn and still
        std::vector<Pixel> now = readScreen();
        bool still = !now.empty() && differingPixels(now, previous) == 0;
        previous = std::move(now);
        return still;
    }, std::chrono::seconds(10), std::chrono::milliseconds(200)));

    ScreenAtNotification seen;
    g_screenAtXeyes = &seen;
    HREGNOTIFY notify = nullptr;
    // Registered only once the calculator is in front and before xeyes is raised, so the switch to
    // xeyes cannot be missed.
    ASSERT_EQ(RegistryNotifyCallback(HKEY_CURRENT_USER, L"System\\State\\Shell", L"Active Application", readScreenOnXeyes, 0,
                                     nullptr, &notify),
              S_OK);
    ASSERT_TRUE(bringToFront(xeyes));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> guard(seen.lock);
        return seen.taken;
    }, std::chrono::seconds(10)));
    std::vector<Pixel> settled;
    ASSERT_TRUE(waitUntil([&] {  // xeyes drawn and still: the pointer does not move
        std::vector<Pixel> now = readScreen();
        bool still = !now.empty() && differingPixels(now, settled) == 0;
        settled = std::move(now);
        return still;
    }, std::chrono::seconds(10), std::chrono::milliseconds(200)));
    ASSERT_EQ(RegistryCloseNotification(notify), S_OK);
    g_screenAtXeyes = nullptr;
    // Held to the end of the test, since the pixels are read below. Declared after the target, the
    // guard is released before the lock it holds is destroyed.
    std::lock_guard<std::mutex> guard(seen.lock);
    // Beyond a few pixels (the panel's clock may turn meanwhile) the screen at the notification
    // is the drawn xeyes, which is far from the calculator.
    EXPECT_GT(differingPixels(previous, settled), 20000) << "xeyes looks like the calculator";
    // A notification sent too early would have caught something close to the calculator, which is
    // over 20000 pixels away from xeyes. An empty picture fails here too, as it counts as 384000.
    EXPECT_LT(differingPixels(seen.pixels, settled), 2000) << "the screen at the notification was not yet xeyes";
}

TEST_F(ShellTest, InputPanelIsTheKeyboardSwitchedOnAndOff) {
    SIPINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_FALSE(info.fdwFlags & SIPF_ON);
    ASSERT_TRUE(SipShowIM(SIPF_ON));
    HWND keyboard = FindWindowW(L"SipWndClass", nullptr);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(IsWindowVisible(keyboard));
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_TRUE(info.fdwFlags & SIPF_ON);
    EXPECT_EQ(info.rcSipRect.bottom, 800);
    EXPECT_EQ(info.rcSipRect.bottom - info.rcSipRect.top, 144);
    EXPECT_EQ(info.rcVisibleDesktop.top, 36);
    // The desktop left visible lies between the task bar and the keyboard: from 36 to 800 - 144 =
    // 656, so 620 rows.
    EXPECT_EQ(info.rcVisibleDesktop.bottom, info.rcSipRect.top);
    ASSERT_TRUE(SipShowIM(SIPF_OFF));
    EXPECT_FALSE(IsWindowVisible(keyboard));
}

// Without a keyboard (a bare device), the panel is what the programs last said it is.
TEST(ShellWithoutKeyboardTest, InputPanelIsRememberedWhereNoKeyboardRuns) {
    DeviceSession device(DeviceOptions{480, 800, false, false, ""});
    ASSERT_TRUE(device.started()) << device.output();
    SIPINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_FALSE(info.fdwFlags & SIPF_ON);
    // Even with no keyboard running, the panel starts out with a place: 144 rows at the bottom of
    // the screen, switched off.
    EXPECT_EQ(info.rcSipRect.top, 800 - 144);
    EXPECT_EQ(info.rcSipRect.bottom, 800);
    // Deliberately not the default place: 144 rows again, but from 500 to 644, so reading back 500
    // shows that the rectangle was stored.
    info.rcSipRect = RECT{0, 500, 480, 644};
    info.fdwFlags = SIPF_ON;
    ASSERT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &info, 0));
    SIPINFO now{};
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &now, 0));
    EXPECT_TRUE(now.fdwFlags & SIPF_ON);
    EXPECT_EQ(now.rcSipRect.top, 500);
    // The visible desktop ends at the panel's top, even though the rows from 644 down are not
    // covered by it.
    EXPECT_EQ(now.rcVisibleDesktop.bottom, 500);
    // SipShowIM has to change the same remembered state that SHSipInfo reports.
    ASSERT_TRUE(SipShowIM(SIPF_OFF));
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &now, 0));
    EXPECT_FALSE(now.fdwFlags & SIPF_ON);
}

}  // namespace
