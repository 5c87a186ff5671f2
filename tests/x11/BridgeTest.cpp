// The X11 bridge's error handling: one handler for the process that records each X error on the
// connection that caused it, so that a trap on one connection never sees another's errors, and no
// X error ever ends the process (not even one on a connection the bridge did not open).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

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

}  // namespace
}  // namespace taskreel::test
