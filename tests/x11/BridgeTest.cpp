// The X11 bridge's error handling: one handler for the process that records each X error on the
// connection that caused it, so that a trap on one connection never sees another's errors, and no
// X error ever ends the process (not even one on a connection the bridge did not open).
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "device/x11.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

namespace x11 = device::x11;

// No window has this id: XIDs of clients are far below it.
constexpr Window kNoWindow = 0x1FFFFFF0;

class X11BridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }
    DeviceSession m_device{DeviceOptions{480, 800, false, false, ""}};
};

TEST_F(X11BridgeTest, AnErrorIsRecordedOnTheConnectionThatCausedIt) {
    x11::Connection* mine = x11::connection();
    ASSERT_NE(mine, nullptr);
    // Another thread's connection, held past that thread's end as a window DC holds it.
    std::shared_ptr<x11::Connection> other;
    std::thread([&] { other = x11::holdConnection(); }).join();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->display, mine->display);

    x11::ErrorTrap mineTrap(mine->display);
    x11::ErrorTrap otherTrap(other->display);
    XMapWindow(other->display, kNoWindow);
    EXPECT_TRUE(otherTrap.failed());
    EXPECT_FALSE(mineTrap.failed());

    // A trap counts the errors of requests made after it was set, not earlier ones.
    x11::ErrorTrap laterTrap(other->display);
    EXPECT_FALSE(laterTrap.failed());
    XMapWindow(mine->display, kNoWindow);
    EXPECT_TRUE(mineTrap.failed());
    EXPECT_FALSE(laterTrap.failed());
}

TEST_F(X11BridgeTest, AnErrorOnAConnectionTheBridgeDidNotOpenEndsNothing) {
    ASSERT_NE(x11::connection(), nullptr);  // the bridge's handler is installed
    Display* own = XOpenDisplay(m_device.display().c_str());
    ASSERT_NE(own, nullptr);
    x11::ErrorTrap trap(own);
    XMapWindow(own, kNoWindow);
    XSync(own, False);  // Xlib's default handler would have ended the process here
    EXPECT_TRUE(trap.failed());
    XCloseDisplay(own);
}

// The facts read for many windows at once are exactly what the one-window readers say, for
// framed applications, the shell's windows, frames, the root and a window that does not exist.
class X11WindowsAtOnceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }
    DeviceSession m_device;
};

TEST_F(X11WindowsAtOnceTest, EveryFactMatchesTheOneWindowReaders) {
    x11::Connection* connection = x11::connection();
    ASSERT_NE(connection, nullptr);
    Display* display = connection->display;
    auto titled = [&](const wchar_t* title) {
        for (Window w : x11::topLevelWindows(display))
            if (x11::windowTitle(display, w) == title) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return titled(L"xclock") && titled(L"xlogo") && titled(L"Calculator"); }, std::chrono::seconds(10)));

    std::vector<Window> windows = x11::topLevelWindows(display);
    Window root = DefaultRootWindow(display), up = 0, *list = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, root, &root, &up, &list, &count));
    windows.insert(windows.end(), list, list + count);  // frames and unmanaged windows too
    XFree(list);
    windows.push_back(root);
    windows.push_back(kNoWindow);

    std::vector<x11::ListedWindow> facts = x11::windowsAtOnce(display, windows);
    ASSERT_EQ(facts.size(), windows.size());
    int withTitle = 0, withPid = 0, withRect = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
        Window w = windows[i];
        const x11::ListedWindow& f = facts[i];
        SCOPED_TRACE(testing::Message() << "window 0x" << std::hex << w);
        ASSERT_EQ(f.exists, x11::exists(display, w));
        if (!f.exists) continue;
        EXPECT_EQ(f.viewable, x11::isViewable(display, w));
        EXPECT_EQ(f.overrideRedirect, x11::isOverrideRedirect(display, w));
        EXPECT_EQ(f.state, x11::wmState(display, w));
        EXPECT_EQ(f.title, x11::windowTitle(display, w));
        EXPECT_EQ(f.pingable, x11::supportsProtocol(display, w, "_NET_WM_PING"));
        RECT rect{};
        ASSERT_EQ(f.hasRect, x11::frameRect(display, w, rect));
        EXPECT_EQ(f.rect.left, rect.left);
        EXPECT_EQ(f.rect.top, rect.top);
        EXPECT_EQ(f.rect.right, rect.right);
        EXPECT_EQ(f.rect.bottom, rect.bottom);
        // Without _NET_WM_PID the X-Resource extension is asked separately.
        if (f.pid != 0) {
            EXPECT_EQ(f.pid, x11::windowProcess(display, w));
        }
        withTitle += !f.title.empty();
        withPid += f.pid != 0;
        withRect += f.hasRect;
    }
    EXPECT_FALSE(facts.back().exists);
    EXPECT_GE(withTitle, 3);
    EXPECT_GE(withRect, 3);
    EXPECT_GE(withPid, 1) << "no window carries _NET_WM_PID";
}

}  // namespace
}  // namespace taskreel::test
