// The top-level windows the enumeration lists, on a bare X server where the test plays the window
// manager: an unmanaged (override-redirect) window that is mapped is an application's popup and
// listed, unless it belongs to the window manager (the client of its check window), whose frames
// are such windows too and may outlive their clients.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

#include "device/x11.h"
#include "support/BareWindow.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

namespace x11 = device::x11;

class TopLevelWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        m_shell = XOpenDisplay(nullptr);
        m_application = XOpenDisplay(nullptr);
        ASSERT_NE(m_shell, nullptr);
        ASSERT_NE(m_application, nullptr);
    }
    void TearDown() override {
        if (m_shell) XCloseDisplay(m_shell);
        if (m_application) XCloseDisplay(m_application);
    }

    // The shell's check window named on the root, as a window manager announces itself.
    void announceWindowManager() {
        Window check = XCreateSimpleWindow(m_shell, DefaultRootWindow(m_shell), 0, 0, 1, 1, 0, 0, 0);
        XChangeProperty(m_shell, DefaultRootWindow(m_shell), XInternAtom(m_shell, "_NET_SUPPORTING_WM_CHECK", False),
                        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
        XSync(m_shell, False);
    }

    static bool listed(Window window) {
        std::vector<Window> windows = x11::topLevelWindows(x11::connection()->display);
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

    DeviceSession m_device{DeviceOptions{480, 800, false, false, ""}};
    Display* m_shell = nullptr;
    Display* m_application = nullptr;
};

TEST_F(TopLevelWindowsTest, AnUnmanagedWindowIsListedUnlessTheWindowManagerOwnsIt) {
    ASSERT_NE(x11::connection(), nullptr);
    Window frame = mapBareWindow(m_shell, 0, 0, 480, 800);
    Window popup = mapBareWindow(m_application, 0, 0, 480, 800);
    ASSERT_NE(frame, 0u);
    ASSERT_NE(popup, 0u);
    // Without a window manager nothing tells its windows apart: both are popups.
    EXPECT_TRUE(listed(frame));
    EXPECT_TRUE(listed(popup));

    announceWindowManager();
    EXPECT_FALSE(listed(frame)) << "an empty frame of the window manager is nobody's window";
    EXPECT_TRUE(listed(popup));
}

}  // namespace
}  // namespace taskreel::test
