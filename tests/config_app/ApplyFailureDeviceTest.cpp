// Apply that cannot do what it says tells the user so, on the device, in the program's own look: a
// settings file the user may not write leaves the file and the running switcher as they were and
// shows a message over the page; OK brings the page back with every edit kept, so that Apply
// works once the file may be written again. A start-up shortcut that cannot be made is reported
// the same way, after the settings were saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "config_app/ConfigWindow.h"
#include "config_app/HeaderItems.h"
#include "config_app/MessageScreen.h"
// The fixture includes Xlib, whose macros would clash with the names above: it comes last.
#include "ProgramFixture.h"

using namespace taskreel::test;

namespace {

// The first section's header, the next section's (Render) and its Alpha switch.
constexpr size_t kConfigHeader = 1, kRenderHeader = 15, kAlpha = 16;

// The message dialog as the program shows it on this screen over the page the screen showed
// (only the panel's rows are compared: the button bar in the dimmed band below it may show a
// pressed button), and the centre of its OK button.
class ExpectedMessage {
public:
    ExpectedMessage(const wchar_t* szMessage, const Canvas& page) : m_face(s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight) {
        const int W = s_geometry.m_nScreenWidth, S = s_geometry.m_nScreenHeight;
        EXPECT_TRUE(m_dialog.create());
        m_dialog.setMessage(szMessage);
        // Drawn at the screen's depth, as the program draws, then read like the screen.
        HDC hDC = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = createScreenBitmap(hDC, W, S);
        HGDIOBJ hOld = SelectObject(hDC, hBitmap);
        BitBlt(hDC, 0, 0, W, S, page.dc(), 0, 0, SRCCOPY);
        m_dialog.open(hDC);
        RECT rc{};
        m_dialog.render(hDC, rc);
        BitBlt(m_face.dc(), 0, 0, W, S, hDC, 0, 0, SRCCOPY);
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
    }
    ~ExpectedMessage() { m_dialog.destroy(); }
    // Whether the screen shows the panel, title, text and OK button, pixel for pixel.
    bool isShown() const {
        auto screen = grabScreen();
        const int nTop = m_dialog.m_nShift, nBottom = s_geometry.m_nScreenHeight - m_dialog.m_nShift;
        for (int y = nTop; y < nBottom; ++y)
            for (int x = 0; x < m_face.width(); ++x)
                if (screen->at(x, y) != m_face.at(x, y)) return false;
        return true;
    }
    POINT ok() const {
        const RECT& rc = m_dialog.m_rcOk;
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

private:
    ChMessageScreen m_dialog;
    Canvas m_face;
};

class ApplyFailure : public ConfigProgram, public testing::WithParamInterface<PageSize> {};

TEST_P(ApplyFailure, AFileThatCannotBeWrittenIsReportedAndTheEditsAreKept) {
    const int W = GetParam().nWidth, S = GetParam().nHeight;
    startDevice(W, S, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    auto switcher = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();
    ASSERT_EQ(install.logCount(), 1);
    // The file as the switcher rewrote it, now read-only.
    const std::string settingsPath = install.folder() + "/Taskreel.ini.txt";
    const std::string before = install.settingsText();
    ASSERT_EQ(::chmod(settingsPath.c_str(), 0444), 0);

    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr) << readText(install.folder() + "/config-output.txt");
    Layout layout;
    Finger finger;
    ASSERT_TRUE(finger.ok());
    // The Render section at the top of the screen, its Alpha switch turned off, then Apply.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const auto& items = layout.page().items();
    auto* pConfig = dynamic_cast<ChSectionHeader*>(items[kConfigHeader]);
    ASSERT_NE(pConfig, nullptr);
    tap(finger, POINT{pConfig->m_nNextX + 10, pConfig->m_nTop + pConfig->m_nButtonY + 10});
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(kRenderHeader, 2); }, std::chrono::seconds(10)));
    POINT alpha = layout.switchCentre(kAlpha);
    alpha.y -= items[kRenderHeader]->m_nTop;
    tap(finger, alpha);
    ASSERT_TRUE(waitUntil([&] { return !layout.screenShows(kRenderHeader, 2); }, std::chrono::seconds(10)));
    ExpectedMessage message(kNotSavedMessage, *grabScreen());
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return message.isShown(); }, std::chrono::seconds(10))) << "the message is on the screen";
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/config_not_saved_" + std::to_string(W) + "x" +
                            std::to_string(S) + ".png",
                        *grabScreen()));
    EXPECT_EQ(install.settingsText(), before) << "the file is as it was";

    // OK: the page again, with the switch as the user left it.
    tap(finger, message.ok());
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(kRenderHeader, 1); }, std::chrono::seconds(10)));
    EXPECT_FALSE(layout.screenShows(kRenderHeader, 2)) << "the switch still shows the edit";

    // With the file writable again, Apply saves the kept edit and restarts the switcher, whose
    // new pass is the second: the failed Apply restarted nothing.
    ASSERT_EQ(::chmod(settingsPath.c_str(), 0644), 0);
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return install.settingsText().find("Alpha = Off\n") != std::string::npos; }))
        << install.settingsText();
    EXPECT_TRUE(install.waitForLog("Alpha = Off")) << install.newestLog();
    EXPECT_EQ(install.logCount(), 2);
    EXPECT_TRUE(switcher->running());
    PostMessageW(configWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(config->waitForExit(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ApplyFailure, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

// The Startup folder is a file: no shortcut can be made in it. The settings are saved all the same.
TEST_F(ConfigProgram, AShortcutThatCannotBeMadeIsReportedAfterSaving) {
    startDevice(480, 800, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install("[StartUp]\nAutoStartUp = On\n");
    const std::string notAFolder = install.folder() + "/not-a-folder";
    std::ofstream(notAFolder) << "a file";
    const std::string startupDir = std::getenv("TASKREEL_STARTUP_DIR");
    ::setenv("TASKREEL_STARTUP_DIR", notAFolder.c_str(), 1);
    auto config = startConfig(install);
    ::setenv("TASKREEL_STARTUP_DIR", startupDir.c_str(), 1);
    ASSERT_NE(configWindow(), nullptr) << readText(install.folder() + "/config-output.txt");
    Layout layout;
    Finger finger;
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    ExpectedMessage message(kShortcutNotUpdatedMessage, *grabScreen());
    // What the program wrote at its start goes, so that the file shows what Apply wrote.
    install.writeSettings("[StartUp]\nAutoStartUp = On\n");
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return message.isShown(); }, std::chrono::seconds(10))) << "the message is on the screen";
    EXPECT_NE(install.settingsText().find("[Config]\n"), std::string::npos) << install.settingsText();
    EXPECT_EQ(readText(notAFolder), "a file");
    tap(finger, message.ok());
    EXPECT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10))) << "back on the page";
    PostMessageW(configWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(config->waitForExit(10000), 0);
}

}  // namespace
