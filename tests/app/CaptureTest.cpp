// What the switcher shows of the screen it was called from: the picture of the application, the
// process label, the skins behind the wheel, and the shell's foreground notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "TestScreens.h"
#include "support/ScreenReadBack.h"
#include "support/TextCount.h"

namespace taskreel::test {
namespace {

const std::string kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

std::string settingsFor(const std::string& render) { return "[Debug]\nLog = On\n[Config]\nRender = " + render + "\n"; }

class CaptureTest : public OnEachScreen {
protected:
    CaptureTest() : m_device(deviceOptions()) {}
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // All of them: one that maps later would take the foreground from xlogo.
        ASSERT_TRUE(waitForDeviceApplications());
    }
    // xlogo in front (white, with a black logo in its middle) and drawn, then the switcher called
    // up and still: its activation is over and its screen no longer changes.
    std::unique_ptr<ChildProcess> showSwitcherOverXlogo(const SwitcherInstall& install) {
        HWND xlogo = FindWindowW(nullptr, L"xlogo");
        SetForegroundWindow(xlogo);
        EXPECT_FALSE(settledScreen([&] { return GetForegroundWindow() == xlogo; }).empty())
            << "the screen never settled with xlogo in front";
        auto program = install.start({});
        EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
        HWND switcher = FindWindowW(L"TaskreelClass", L"Taskreel");
        EXPECT_FALSE(settledScreen([&] { return GetForegroundWindow() == switcher; }).empty())
            << "the screen never settled with the switcher in front\n" << install.newestLog();
        return program;
    }
    DeviceSession m_device;
};

TEST_P(CaptureTest, TheApplicationsPictureCarriesTheProcessLabelWhenAsked) {
    // The centred box (x 48..432, rows 80..720 on 480x800) shows the captured screen at 0.8: its top is the
    // light task bar, unless the label's dark band lies over the top of the picture.
    SwitcherInstall plain(kSettings);
    auto first = showSwitcherOverXlogo(plain);
    {
        ScreenReadBack screen;
        ASSERT_TRUE(screen.read());
        EXPECT_TRUE(screen.at(x(400), y(86)).isLight());  // the task bar at the top of the captured screen
    }
    first->stop();

    SwitcherInstall labelled(kSettings + "[Config]\nShowProcInfo = On\n");
    auto second = showSwitcherOverXlogo(labelled);
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    EXPECT_TRUE(screen.at(x(400), y(86)).isNear(0x32, 0x32, 0x32));
}

TEST_P(CaptureTest, TheBackSkinShowsBehindTheWheel) {
    SwitcherInstall install(kSettings + "[Config]\nBackSkin = Back.png\nBackSkinOpacity = 0\n[Render]\nBackColor = #00FFFFFF\n");
    std::system(("convert -size 48x80 xc:'#0000FF' '" + install.folder() + "/Back.png'").c_str());
    auto program = showSwitcherOverXlogo(install);
    EXPECT_NE(install.newestLog().find("BackSkin image is drawn to DC\n"), std::string::npos) << install.newestLog();
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    // Opacity 0 and no tint: only the skin shows in the margins and gaps.
    EXPECT_TRUE(screen.at(x(20), y(400)).isNear(0, 0, 255, 8));
    EXPECT_TRUE(screen.at(x(240), y(740)).isNear(0, 0, 255, 8));
    // The application's own picture in the centred box is taken afresh without the back skin:
    // xlogo's white, right of its logo.
    EXPECT_TRUE(screen.at(x(400), y(300)).isLight());
}

TEST_P(CaptureTest, AMissingSkinIsLoggedAndTheSwitcherGoesOn) {
    SwitcherInstall install(kSettings + "[Config]\nScreenSkin = Nowhere.png\n");
    auto program = showSwitcherOverXlogo(install);
    std::string log = install.newestLog();
    EXPECT_NE(log.find("Can't create screen skin from file Nowhere.png, hResult: 0x"), std::string::npos) << log;
    EXPECT_TRUE(program->running());
}

TEST_P(CaptureTest, AForegroundChangeWhileHiddenAsksForAnUpdate) {
    SwitcherInstall install(kSettings + "[Config]\nNotifyUpdate = On\n");
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n"));
    EXPECT_NE(install.newestLog().find("WinMain: Notify registered, hResult: 0x00000000\n"), std::string::npos);
    SetForegroundWindow(FindWindowW(nullptr, L"xlogo"));
    EXPECT_TRUE(install.waitForLog("Notify, app1: xlogo, app2: ")) << install.newestLog();
    EXPECT_TRUE(install.waitForLog("ChWindowManager::updateForegroundWindow.GetForegroundWindow\n"));
}

// The screen once it has stopped changing while `window` is in front; empty when it did not.
std::vector<Pixel> settledScreenWith(HWND window) {
    return settledScreen([window] { return GetForegroundWindow() == window; });
}

TEST_P(CaptureTest, APictureTakenOnAForegroundChangeShowsTheApplicationItNames) {
    // OpenGL ES takes a picture of each new foreground application while hidden. The application
    // after xeyes in the wheel comes in front, then xeyes, then that application again; the
    // switcher, called up from it, shows xeyes' picture in the slot above, and that picture must
    // be xeyes, not the other application half covered.
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Calculator") && FindWindowW(nullptr, L"xeyes") && FindWindowW(nullptr, L"xclock"); },
                          std::chrono::seconds(10)));
    std::vector<HWND> tasks;
    for (const wchar_t* title : {L"xclock", L"xlogo", L"xeyes", L"Calculator"}) tasks.push_back(FindWindowW(nullptr, title));
    HWND xeyesWindow = tasks[2];
    std::sort(tasks.begin(), tasks.end(), [](HWND a, HWND b) { return HandleToULong(a) < HandleToULong(b); });
    size_t xeyesIndex = static_cast<size_t>(std::find(tasks.begin(), tasks.end(), xeyesWindow) - tasks.begin());
    HWND next = tasks[(xeyesIndex + 1) % tasks.size()];
    // A third application in front first, so that each change below is a change.
    HWND third = tasks[(xeyesIndex + 2) % tasks.size()];
    ASSERT_TRUE(bringToFront(third));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == third; }));

    SwitcherInstall install(settingsFor("OpenGL") + "NotifyUpdate = On\n[Render]\nOpacity = 100\n");
    std::system(("cp '" GLES_LIBRARY "' '" + install.folder() + "/'").c_str());
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n"));
    const std::string updated = "ChWindowManager::updateForegroundWindow.itr->second->updateTexture(hFgndWnd);\n";
    std::vector<Pixel> other, xeyes;
    for (HWND window : {next, xeyesWindow, next}) {
        size_t updates = countOf(install.newestLog(), updated);
        ASSERT_TRUE(bringToFront(window));
        ASSERT_TRUE(waitUntil([&] { return countOf(install.newestLog(), updated) > updates; }, std::chrono::seconds(10)))
            << install.newestLog();
        std::vector<Pixel> picture = settledScreenWith(window);
        ASSERT_FALSE(picture.empty()) << "the screen never settled with the application in front";
        (window == xeyesWindow ? xeyes : other) = std::move(picture);
    }
    ASSERT_EQ(install.runToEnd({}), 1);
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n"));
    std::vector<Pixel> shown = settledScreenWith(FindWindowW(L"TaskreelClass", L"Taskreel"));
    const int width = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_FALSE(shown.empty()) << "the screen never settled with the switcher in front";
    ASSERT_FALSE(std::all_of(shown.begin(), shown.end(), [](const Pixel& p) { return p.isBlack(); })) << "the switcher's screen is black";
    ASSERT_EQ(shown.size(), xeyes.size());
    ASSERT_EQ(shown.size(), other.size());
    // The slot above the centred task: its picture at 0.8 spans a tenth of the width in from each
    // side and ends 0.4 of the height below that slot's centre (x 48..432 and row 40 on 480x800,
    // whose rows 0..35 show the screenshot's rows 750..795).
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const int top = height / 2 - static_cast<int>(height * 0.8 + 40.0) - static_cast<int>(height * 0.4);
    const int bottom = top + static_cast<int>(height * 0.8), left = width / 10, inset = x(12);
    long toXeyes = 0, toOther = 0;
    for (int row = 0; row < bottom - 4; ++row) {
        for (int column = left + inset; column < width - left - inset; ++column) {
            size_t source = static_cast<size_t>((row - top) * 10 / 8) * width + static_cast<size_t>((column - left) * 10 / 8);
            const Pixel& p = shown[static_cast<size_t>(row) * width + column];
            toXeyes += std::abs(p.r - xeyes[source].r) + std::abs(p.g - xeyes[source].g) + std::abs(p.b - xeyes[source].b);
            toOther += std::abs(p.r - other[source].r) + std::abs(p.g - other[source].g) + std::abs(p.b - other[source].b);
        }
    }
    EXPECT_LT(toXeyes * 3, toOther) << "difference to xeyes " << toXeyes << ", to the other application " << toOther;
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptureTest, testScreens(), screenName);

}  // namespace
}  // namespace taskreel::test
