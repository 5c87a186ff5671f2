// Stylus and keys through real X input (XTest): the window procedure sees WM_LBUTTONDOWN,
// WM_MOUSEMOVE and WM_LBUTTONUP with window coordinates packed as the handheld packs them, and
// WM_KEYDOWN with the handheld's virtual keys, plus WM_CHAR after TranslateMessage.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool) would clash with GoogleTest's names: it comes second.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "device/host.h"
#include "device/user.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/LayerHelpers.h"

using namespace taskreel::test;

namespace {

std::vector<MSG> g_input;
int g_markers = 0;  // posted markers seen: everything posted before one has been handled
constexpr UINT kMarker = WM_USER + 1;

LRESULT inputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kMarker: ++g_markers; return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CHAR: g_input.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}}); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The test's own X connection plays the user's finger and keyboard.
class Input {
public:
    Input() : m_display(XOpenDisplay(nullptr)) {}
    ~Input() {
        if (m_display) XCloseDisplay(m_display);
    }
    void move(int x, int y) { XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime), XFlush(m_display); }
    void button(bool down) { XTestFakeButtonEvent(m_display, 1, down, CurrentTime), XFlush(m_display); }
    void key(KeySym symbol) {
        KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    // Presses a key that makes no character and is no case of the tests, then dispatches
    // until its WM_KEYDOWN and a message posted after it have been handled: every input sent
    // earlier, and every WM_CHAR made from it, has arrived by then. The marker key is taken out.
    bool settle(HWND window) {
        key(XK_Up);
        bool arrived = pumpUntil([] {
            return std::any_of(g_input.begin(), g_input.end(),
                               [](const MSG& m) { return m.message == WM_KEYDOWN && m.wParam == kMarkerKey; });
        });
        int markers = g_markers;
        PostMessageW(window, kMarker, 0, 0);
        arrived = pumpUntil([&] { return g_markers > markers; }) && arrived;
        g_input.erase(std::remove_if(g_input.begin(), g_input.end(),
                                     [](const MSG& m) { return m.message == WM_KEYDOWN && m.wParam == kMarkerKey; }),
                      g_input.end());
        return arrived;
    }

private:
    static constexpr WPARAM kMarkerKey = 38;  // VK_UP
    Display* m_display;
};

class InputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new DeviceSession(DeviceOptions{480, 800, true, false, ""}); }
    static void TearDownTestSuite() { delete s_device; }
    void SetUp() override {
        ASSERT_TRUE(s_device->started()) << s_device->output();
        registerTestClass(L"InputTestClass", inputProc);
        m_window = CreateWindowExW(0, L"InputTestClass", L"Input", WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(bringToFront(m_window));
        // The marker key reaches the window once the window manager has given it the focus.
        Input input;
        ASSERT_TRUE(input.settle(m_window));
        g_input.clear();
    }
    static DeviceSession* s_device;
    HWND m_window = nullptr;
};
DeviceSession* InputTest::s_device = nullptr;

TEST_F(InputTest, StrokeArrivesAsStylusMessagesInWindowCoordinates) {
    Input input;
    ASSERT_TRUE(input.ok());
    RECT frame{};
    GetWindowRect(m_window, &frame);
    input.move(100, 200);
    input.button(true);
    input.move(130, 180);
    input.button(false);
    ASSERT_TRUE(pumpUntil([] { return !g_input.empty() && g_input.back().message == WM_LBUTTONUP; }));
    ASSERT_EQ(g_input.size(), 3u);
    struct Expected {
        UINT message;
        int x, y;
    };
    Expected expected[] = {{WM_LBUTTONDOWN, 100, 200}, {WM_MOUSEMOVE, 130, 180}, {WM_LBUTTONUP, 130, 180}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_input[i].message, expected[i].message) << i;
        EXPECT_EQ(LOWORD(g_input[i].lParam), expected[i].x - frame.left) << i;
        EXPECT_EQ(HIWORD(g_input[i].lParam), expected[i].y - frame.top) << i;
    }
}

TEST_F(InputTest, StrokeStaysWithItsWindowOutsideItsArea) {
    HWND popup = CreateWindowExW(0, L"InputTestClass", L"Small", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(SetCapture(popup), nullptr);
    EXPECT_EQ(GetCapture(), popup);
    Input input;
    input.move(150, 150);
    input.button(true);
    input.move(40, 60);
    input.button(false);
    ASSERT_TRUE(pumpUntil([] { return !g_input.empty() && g_input.back().message == WM_LBUTTONUP; }));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(g_input.size(), 3u);
    for (const MSG& message : g_input) EXPECT_EQ(message.hwnd, popup);
    EXPECT_EQ(GET_X_LPARAM(g_input[1].lParam), -60);
    EXPECT_EQ(GET_Y_LPARAM(g_input[1].lParam), -40);
    DestroyWindow(popup);
}

TEST_F(InputTest, MovesWithoutTheStylusDownAreNotReported) {
    Input input;
    input.move(50, 300);
    input.move(60, 310);
    input.button(true);
    input.button(false);
    ASSERT_TRUE(pumpUntil([] { return !g_input.empty() && g_input.back().message == WM_LBUTTONUP; }));
    for (const MSG& message : g_input) EXPECT_NE(message.message, WM_MOUSEMOVE);
}

TEST_F(InputTest, KeysGiveHandheldVirtualKeysAndCharacters) {
    Input input;
    struct Case {
        KeySym symbol;
        WPARAM key;
        wchar_t character;  // 0: the key makes no character
    };
    for (Case c : {Case{XK_Left, 37, 0}, Case{XK_Right, 39, 0}, Case{XK_Delete, 46, 0x7F}, Case{XK_a, 'A', L'a'},
                   Case{XK_7, '7', L'7'}, Case{XK_BackSpace, 8, 8}}) {
        g_input.clear();
        input.key(c.symbol);
        ASSERT_TRUE(input.settle(m_window)) << c.symbol;
        ASSERT_FALSE(g_input.empty()) << c.symbol;
        EXPECT_EQ(g_input[0].message, WM_KEYDOWN) << c.symbol;
        EXPECT_EQ(g_input[0].wParam, c.key) << c.symbol;
        bool hasChar = g_input.size() > 1 && g_input[1].message == WM_CHAR;
        EXPECT_EQ(hasChar, c.character != 0) << c.symbol;
        if (hasChar) {
            EXPECT_EQ(g_input[1].wParam, static_cast<WPARAM>(c.character)) << c.symbol;
        }
    }
}

}  // namespace
