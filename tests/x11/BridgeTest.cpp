// The X11 bridge's error handling: one handler for the process that records each X error on the
// connection that caused it, so that a trap on one connection never sees another's errors, and no
// X error ever ends the process (not even one on a connection the bridge did not open).
#include <gtest/gtest.h>

#include <memory>
#include <string>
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


// The class and title read for many windows at once are what windowClass and windowTitle say, for
// every way a client may write (or miswrite) the properties they come from, and for the device's
// real windows.
class X11NamesAtOnceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }
    DeviceSession m_device;
};

struct PropertyValue {
    const char* name;
    const char* type;
    int format;
    std::vector<unsigned char> bytes;  // for format 32: the atoms named by `atoms` instead
    std::vector<const char*> atoms;
};

struct NamesCase {
    const char* what;
    std::vector<PropertyValue> properties;
    const wchar_t* className;
    const wchar_t* title;
};

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

void writeProperty(Display* display, Window window, const PropertyValue& value) {
    Atom type = x11::atom(display, value.type);
    Atom name = x11::atom(display, value.name);
    if (value.format == 32) {
        std::vector<long> items;
        for (const char* item : value.atoms) items.push_back(static_cast<long>(x11::atom(display, item)));
        XChangeProperty(display, window, name, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
    } else {
        XChangeProperty(display, window, name, type, value.format, PropModeReplace, value.bytes.data(),
                        static_cast<int>(value.bytes.size() / (value.format / 8)));
    }
}

TEST_F(X11NamesAtOnceTest, EveryNameMatchesTheOneWindowReaders) {
    x11::Connection* connection = x11::connection();
    ASSERT_NE(connection, nullptr);
    Display* display = connection->display;
    using std::string_literals::operator""s;
    const std::vector<NamesCase> cases = {
        {"own class and title", {{"_TASKREEL_CLASS", "UTF8_STRING", 8, bytesOf("TaskreelClass"), {}}, {"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("Taskreel"), {}}},
         L"TaskreelClass", L"Taskreel"},
        {"own class over the resource class", {{"_TASKREEL_CLASS", "STRING", 8, bytesOf("Mine"), {}}, {"WM_CLASS", "STRING", 8, bytesOf("res\0Theirs\0"s), {}}},
         L"Mine", L""},
        {"own class of no text type", {{"_TASKREEL_CLASS", "CARDINAL", 8, bytesOf("Mine"), {}}, {"WM_CLASS", "STRING", 8, bytesOf("res\0Theirs\0"s), {}}},
         L"Theirs", L""},
        {"empty own class", {{"_TASKREEL_CLASS", "UTF8_STRING", 8, {}, {}}, {"WM_CLASS", "STRING", 8, bytesOf("res\0Theirs\0"s), {}}}, L"", L""},
        {"dock", {{"_NET_WM_WINDOW_TYPE", "ATOM", 32, {}, {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DOCK"}}, {"WM_CLASS", "STRING", 8, bytesOf("panel\0Panel\0"s), {}}},
         L"HHTaskBar", L""},
        {"dock type written as cardinals", {{"_NET_WM_WINDOW_TYPE", "CARDINAL", 32, {}, {"_NET_WM_WINDOW_TYPE_DOCK"}}, {"WM_CLASS", "STRING", 8, bytesOf("panel\0Panel\0"s), {}}},
         L"Panel", L""},
        {"keyboard", {{"_NET_WM_WINDOW_TYPE", "ATOM", 32, {}, {"_NET_WM_WINDOW_TYPE_TOOLBAR"}}, {"WM_NAME", "STRING", 8, bytesOf("Keyboard"), {}}},
         L"SipWndClass", L"Keyboard"},
        {"another toolbar", {{"_NET_WM_WINDOW_TYPE", "ATOM", 32, {}, {"_NET_WM_WINDOW_TYPE_TOOLBAR"}}, {"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("Tools"), {}}, {"WM_CLASS", "STRING", 8, bytesOf("tools\0Tools\0"s), {}}},
         L"Tools", L"Tools"},
        {"class hint without a class", {{"WM_CLASS", "STRING", 8, bytesOf("onlyname"), {}}}, L"", L""},
        {"class hint with an empty class", {{"WM_CLASS", "STRING", 8, bytesOf("name\0"s), {}}}, L"", L""},
        {"class hint without its last NUL", {{"WM_CLASS", "STRING", 8, bytesOf("name\0Class"s), {}}}, L"Class", L""},
        {"class hint with more strings", {{"WM_CLASS", "STRING", 8, bytesOf("name\0Class\0more\0"s), {}}}, L"Class", L""},
        {"class hint of the wrong type", {{"WM_CLASS", "UTF8_STRING", 8, bytesOf("name\0Class\0"s), {}}}, L"", L""},
        {"Latin-1 title", {{"WM_NAME", "STRING", 8, {'c', 'a', 'f', 0xE9}, {}}}, L"", L"caf\u00E9"},
        {"EWMH title first", {{"WM_NAME", "STRING", 8, bytesOf("old"), {}}, {"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("new \xE2\x9C\x93"), {}}}, L"", L"new \u2713"},
        {"EWMH title of the wrong format", {{"WM_NAME", "STRING", 8, bytesOf("old"), {}}, {"_NET_WM_NAME", "UTF8_STRING", 16, bytesOf("newt"), {}}}, L"", L"old"},
        {"title with trailing NULs", {{"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("tail\0\0"s), {}}}, L"", L"tail"},
        {"nothing at all", {}, L"", L""},
    };
    std::vector<Window> windows;
    for (const NamesCase& c : cases) {
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        for (const PropertyValue& value : c.properties) writeProperty(display, window, value);
        windows.push_back(window);
    }
    XSync(display, False);
    std::vector<x11::WindowNames> names = x11::namesAtOnce(display, windows);
    ASSERT_EQ(names.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(names[i].className, cases[i].className);
        EXPECT_EQ(names[i].title, cases[i].title);
        EXPECT_EQ(names[i].className, x11::windowClass(display, windows[i]));
        EXPECT_EQ(names[i].title, x11::windowTitle(display, windows[i]));
    }
    for (Window window : windows) XDestroyWindow(display, window);
    XSync(display, False);

    // The device's own windows, the frames and unmanaged windows on the root, and a window that
    // does not exist.
    ASSERT_TRUE(waitUntil([&] { return x11::topLevelWindows(display).size() >= 3; }, std::chrono::seconds(10)));
    std::vector<Window> real = x11::topLevelWindows(display);
    Window root = DefaultRootWindow(display), up = 0, *list = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, root, &root, &up, &list, &count));
    real.insert(real.end(), list, list + count);
    XFree(list);
    real.push_back(kNoWindow);
    std::vector<x11::WindowNames> realNames = x11::namesAtOnce(display, real);
    ASSERT_EQ(realNames.size(), real.size());
    int withClass = 0;
    for (size_t i = 0; i < real.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "window 0x" << std::hex << real[i]);
        EXPECT_EQ(realNames[i].className, x11::windowClass(display, real[i]));
        EXPECT_EQ(realNames[i].title, x11::windowTitle(display, real[i]));
        withClass += !realNames[i].className.empty();
    }
    EXPECT_TRUE(realNames.back().className.empty() && realNames.back().title.empty());
    EXPECT_GE(withClass, 3);
}

}  // namespace
}  // namespace taskreel::test
