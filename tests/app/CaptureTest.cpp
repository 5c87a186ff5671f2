// What the switcher shows of the screen it was called from: the picture of the application, the
// process label, the skins behind the wheel, and the shell's foreground notification.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SwitcherInstall.h"
#include "app/MainFrame.h"
#include "support/DeviceSession.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

const std::string kSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xlogo") != nullptr; }, std::chrono::seconds(10)));
    }
    // xlogo in front (white, with a black logo in its middle), then the switcher called up.
    std::unique_ptr<ChildProcess> showSwitcherOverXlogo(const SwitcherInstall& install) {
        HWND xlogo = FindWindowW(nullptr, L"xlogo");
        SetForegroundWindow(xlogo);
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == xlogo; }));
        Sleep(300);
        auto program = install.start({});
        EXPECT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
        Sleep(1000);
        return program;
    }
    DeviceSession m_device;
};

TEST_F(CaptureTest, TheApplicationsPictureCarriesTheProcessLabelWhenAsked) {
    // The centred box (x 48..432, rows 80..720) shows the captured screen at 0.8: its top is the
    // light task bar, unless the label's dark band lies over the top of the picture.
    SwitcherInstall plain(kSettings);
    auto first = showSwitcherOverXlogo(plain);
    {
        ScreenReadBack screen;
        ASSERT_TRUE(screen.read());
        EXPECT_TRUE(screen.at(400, 86).isLight());  // the task bar at the top of the captured screen
    }
    first->stop();

    SwitcherInstall labelled(kSettings + "[Config]\nShowProcInfo = On\n");
    auto second = showSwitcherOverXlogo(labelled);
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    EXPECT_TRUE(screen.at(400, 86).isNear(0x32, 0x32, 0x32));
}

TEST_F(CaptureTest, TheBackSkinShowsBehindTheWheel) {
    SwitcherInstall install(kSettings + "[Config]\nBackSkin = Back.png\nBackSkinOpacity = 0\n[Render]\nBackColor = #00FFFFFF\n");
    std::system(("convert -size 48x80 xc:'#0000FF' '" + install.folder() + "/Back.png'").c_str());
    auto program = showSwitcherOverXlogo(install);
    EXPECT_NE(install.newestLog().find("BackSkin image is drawn to DC\n"), std::string::npos) << install.newestLog();
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    // Opacity 0 and no tint: only the skin shows in the margins and gaps.
    EXPECT_TRUE(screen.at(20, 400).isNear(0, 0, 255, 8));
    EXPECT_TRUE(screen.at(240, 740).isNear(0, 0, 255, 8));
}

TEST_F(CaptureTest, AMissingSkinIsLoggedAndTheSwitcherGoesOn) {
    SwitcherInstall install(kSettings + "[Config]\nScreenSkin = Nowhere.png\n");
    auto program = showSwitcherOverXlogo(install);
    std::string log = install.newestLog();
    EXPECT_NE(log.find("Can't create screen skin from file Nowhere.png, hResult: 0x"), std::string::npos) << log;
    EXPECT_TRUE(program->running());
}

TEST_F(CaptureTest, AForegroundChangeWhileHiddenAsksForAnUpdate) {
    SwitcherInstall install(kSettings + "[Config]\nNotifyUpdate = On\n");
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n"));
    EXPECT_NE(install.newestLog().find("WinMain: Notify registered, hResult: 0x00000000\n"), std::string::npos);
    SetForegroundWindow(FindWindowW(nullptr, L"xlogo"));
    EXPECT_TRUE(install.waitForLog("Notify, app1: xlogo, app2: ")) << install.newestLog();
    EXPECT_TRUE(install.waitForLog("ChWindowManager::updateForegroundWindow.GetForegroundWindow\n"));
}

}  // namespace
}  // namespace taskreel::test
