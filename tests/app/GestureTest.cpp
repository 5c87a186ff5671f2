// The switcher used with the stylus on a device: tap to switch, fling sideways to close, hold to
// quit, with frames paced at the display's refresh; and the keys of a keyboard or a D-pad, which
// have the stylus's outcomes. Each case runs on the handheld's 480x800 screen of 16 bits and on a
// 720x1440 one of 24 bits, as today's handhelds have; the places touched are the same places of
// the screen at either size.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Stylus.h"
#include "SwitcherInstall.h"
#include "TestScreens.h"
#include "app/MainFrame.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/ScreenReadBack.h"

#include <X11/keysym.h>

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";
const wchar_t* const kApplications[] = {L"xclock", L"xlogo", L"xeyes", L"Calculator"};

int applicationWindows() {
    int count = 0;
    for (const wchar_t* title : kApplications) count += FindWindowW(nullptr, title) != nullptr;
    return count;
}

// Whether `window`'s program answers a message (through the window manager's ping) within 10 s.
bool answers(HWND window) {
    wchar_t title[64] = L"";
    DWORD_PTR copied = 0;
    return SendMessageTimeoutW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title), SMTO_NORMAL, 10000, &copied) != 0;
}

// A key of the device's keyboard pressed and released through XTest, as a user's key arrives.
void pressKey(KeySym symbol) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

class GestureTest : public OnEachScreen {
protected:
    GestureTest() : m_device(deviceOptions()) {}
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // All of them managed: one that maps later would take the foreground from the switcher.
        ASSERT_TRUE(waitForDeviceApplications());
        ASSERT_TRUE(m_stylus.ready());
    }
    // The switcher started shown and still: the zoom-out of the activation is over once the
    // screen stops changing with the switcher in front (a still wheel draws no new frames).
    std::unique_ptr<ChildProcess> startShown(const SwitcherInstall& install) {
        auto program = install.start({});
        EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
        HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
        EXPECT_FALSE(settledScreen([switcher] { return GetForegroundWindow() == switcher; }).empty())
            << "the switcher's screen never settled";
        return program;
    }
    // The wheel comes to rest with a task in the centre slot, after first leaving that picture.
    void expectLandedOnASlot();
    // The screen no longer shows `before` and the wheel rests on its slots.
    void expectTurnedToASlot(const std::vector<Pixel>& before);
    static bool applicationInFront() {
        wchar_t title[64] = L"";
        GetWindowTextW(GetForegroundWindow(), title, 64);
        for (const wchar_t* name : kApplications)
            if (std::wstring(title) == name) return true;
        return false;
    }
    DeviceSession m_device;
    Stylus m_stylus;
};

TEST_P(GestureTest, HoldingStillForTwoSecondsQuits) {
    SwitcherInstall install(kSettings);
    auto program = startShown(install);
    m_stylus.move(x(240), y(400));
    m_stylus.down();
    // The switcher counts the hold from the moment it takes the press. It answers the ping of a
    // message sent to it only after it has read the press, which came first on its connection;
    // from then on the stylus stays down a little longer than the two seconds (this is the
    // gesture itself, not a wait for something to happen).
    ASSERT_TRUE(answers(FindWindowW(L"TaskreelClass", L"Taskreel")));
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(2300));
    m_stylus.up();
    EXPECT_EQ(program->waitForExit(10000), 0);
}

TEST_P(GestureTest, ATapSwitchesToTheTaskAndHidesTheSwitcher) {
    SwitcherInstall install(kSettings);
    auto program = startShown(install);
    HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
    ASSERT_EQ(GetForegroundWindow(), switcher);
    m_stylus.tap(x(240), y(400));
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil(applicationInFront));
    EXPECT_TRUE(program->running());
}

TEST_P(GestureTest, AFlingSidewaysClosesTheApplicationAfterTheStylusIsUp) {
    SwitcherInstall install(kSettings);
    auto program = startShown(install);
    // Past the 100-pixel dead zone and the remove line at three quarters of the width; the task
    // goes on flying off by itself once the stylus is lifted.
    m_stylus.drag(x(240), y(400), x(400), y(400));
    EXPECT_TRUE(install.waitForLog(" close\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([] { return applicationWindows() == 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program->running());
}

TEST_P(GestureTest, RemovalByTheSidesSettings) {
    // Right hides, left does nothing at all: the task cannot even be dragged that way.
    SwitcherInstall install(std::string(kSettings) + "[RemoveAction]\nLeft = No Action\nRight = Hide\n");
    auto program = startShown(install);
    m_stylus.drag(x(240), y(400), x(60), y(400));
    // The stroke to the right comes after the one to the left: once it has hidden its task, the
    // left stroke was handled long before, so the one removal in the log must be the hide.
    m_stylus.drag(x(240), y(400), x(420), y(400));
    ASSERT_TRUE(install.waitForLog(" hide\n")) << install.newestLog();
    std::string log = install.newestLog();
    size_t removal = log.find("ChWindowManager::render.window");
    ASSERT_NE(removal, std::string::npos);
    EXPECT_EQ(log.find("ChWindowManager::render.window", removal + 1), std::string::npos) << log;
    EXPECT_EQ(log.find(" close\n"), std::string::npos) << log;
    // The line is written before the window is hidden.
    auto visible = [] {
        int count = 0;
        for (const wchar_t* title : kApplications) count += IsWindowVisible(FindWindowW(nullptr, title)) ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return visible() == 3; })) << visible() << " applications visible";  // one hidden
    EXPECT_EQ(applicationWindows(), 4);  // and still running
}

TEST_P(GestureTest, AFlickTurnsTheWheelOneSlotAndTheSnapLandsThere) {
    HWND xlogo = FindWindowW(nullptr, L"xlogo");
    ASSERT_TRUE(bringToFront(xlogo));  // the wheel opens with xlogo in the centre
    SwitcherInstall install(std::string(kSettings) + "[Scroll]\nType = Snap\n");
    auto program = startShown(install);
    m_stylus.drag(x(240), y(600), x(240), y(520), 4, 10000);  // up: the next task comes to the centre
    expectLandedOnASlot();
    EXPECT_EQ(install.newestLog().find(" close\n"), std::string::npos);  // the stroke was no removal
    // The centre holds the next task now: a tap there switches to it, not back to xlogo.
    m_stylus.tap(x(240), y(400));
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() != xlogo && applicationInFront(); }))
        << "the tap did not switch to another application";
}

// Each key has the outcome of the stylus gesture it stands for.
TEST_P(GestureTest, KeysDoWhatTheStylusDoes) {
    enum class Outcome { Turned, SwitchedToATask, ClosedTheCentreTask, BackToThePreviousApplication };
    const struct {
        const char* name;
        KeySym key;
        Outcome outcome;
    } cases[] = {
        {"Down", XK_Down, Outcome::Turned},
        {"Up", XK_Up, Outcome::Turned},
        {"Page Down", XK_Next, Outcome::Turned},
        {"the D-pad's down", XK_KP_Down, Outcome::Turned},
        {"Return", XK_Return, Outcome::SwitchedToATask},
        {"the keypad's Enter", XK_KP_Enter, Outcome::SwitchedToATask},
        {"Escape", XK_Escape, Outcome::BackToThePreviousApplication},
        {"Delete", XK_Delete, Outcome::ClosedTheCentreTask},  // last: the device has one application less after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND previous = GetForegroundWindow();
        SwitcherInstall install(std::string(kSettings) + "[Scroll]\nType = Snap\n");
        auto program = startShown(install);
        HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
        const int before = applicationWindows();
        const std::vector<Pixel> shownBefore = settledScreen([&] { return GetForegroundWindow() == switcher; });
        pressKey(c.key);
        switch (c.outcome) {
        case Outcome::Turned:
            expectTurnedToASlot(shownBefore);
            EXPECT_EQ(GetForegroundWindow(), switcher);
            break;
        case Outcome::SwitchedToATask:
            EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
            EXPECT_TRUE(waitUntil(applicationInFront));
            break;
        case Outcome::ClosedTheCentreTask:
            EXPECT_TRUE(install.waitForLog(" close\n")) << install.newestLog();
            EXPECT_TRUE(waitUntil([&] { return applicationWindows() == before - 1; }, std::chrono::seconds(10)));
            break;
        case Outcome::BackToThePreviousApplication:
            EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
            EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == previous; }));
            break;
        }
        EXPECT_TRUE(program->running());
        // The next case starts from a switcher of its own.
        PostMessageW(switcher, WM_CLOSE, 0, 0);
        EXPECT_EQ(program->waitForExit(10000), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GestureTest, testScreens(), screenName);

void GestureTest::expectTurnedToASlot(const std::vector<Pixel>& before) {
    // Another task in the centre, and the wheel at rest on the slots: the gaps between the centred
    // box and its neighbours (rows 40..80 and 720..760 on 480x800) show the tinted background.
    const int width = GetParam().width;
    std::vector<Pixel> after;
    EXPECT_TRUE(waitUntil([&] {
        after = settledScreen([] { return true; }, std::chrono::seconds(2));
        if (after.empty()) return false;
        const Pixel& above = after[static_cast<size_t>(y(60)) * width + x(240)];
        const Pixel& below = after[static_cast<size_t>(y(740)) * width + x(240)];
        return !samePixels(after, before) && above.isLight() && below.isLight();
    }, std::chrono::seconds(10)));
}

void GestureTest::expectLandedOnASlot() {
    // Landed: the centred box covers the rows from 0.1 to 0.9 of the screen, the gap below it is
    // the tinted background, and both the centred task and the one below show their grey
    // placeholders. The drag alone moved the wheel off that picture, so once the screen is still
    // and shows it, the snap has landed.
    const int width = GetParam().width;
    auto landed = [width](const std::vector<Pixel>& pixels) {
        auto at = [&](int px, int py) { return pixels[static_cast<size_t>(py) * width + px]; };
        return at(x(240), y(740)).isLight() && at(x(40), y(400)).isLight() && at(x(420), y(700)).isNear(50, 50, 50) &&
               at(x(420), y(790)).isNear(50, 50, 50);
    };
    HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
    std::vector<Pixel> still;
    EXPECT_TRUE(waitUntil([&] {
        still = settledScreen([switcher] { return GetForegroundWindow() == switcher; }, std::chrono::seconds(10));
        return still.size() == static_cast<size_t>(width) * GetParam().height && landed(still);
    }, std::chrono::seconds(30))) << "the wheel never came to rest on a slot";
}

}  // namespace
}  // namespace taskreel::test
