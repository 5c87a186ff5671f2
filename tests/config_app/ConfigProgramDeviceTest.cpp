// TaskreelConfig as a user meets it on a device: installed beside a running Taskreel, started,
// tapped through XTest. Apply writes the settings file, creates the start-up shortcut and makes
// the switcher start a new pass with the new settings; Defaults then Close leaves the file as it
// was; a second Apply without a switcher only writes. A settings file that is not text does not
// stop the program, and without a task bar it refuses to start. The window and process pickers
// list the device's real windows and programs.
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <fstream>
#include <set>

#include "config_app/HeaderItems.h"
#include "config_app/ListItem.h"
#include "config_app/NamePicker.h"
// The fixture includes Xlib, whose macros would clash with the names above: it comes last.
#include "ProgramFixture.h"

using namespace taskreel::test;

namespace {

// On the handheld's screen and on one of today's, where the page is laid out from the grown 240
// table with its images drawn at that scale.
class ApplyOnScreen : public ConfigProgram, public testing::WithParamInterface<PageSize> {};

TEST_P(ApplyOnScreen, ApplyWritesTheFileAndTheShortcutAndRestartsTheSwitcher) {
    startDevice(GetParam().nWidth, GetParam().nHeight, true, false, GetParam().nDepth);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    auto switcher = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();
    ASSERT_TRUE(waitUntil([] { return switcherWindow() != nullptr; }));
    ASSERT_EQ(install.logCount(), 1);
    std::remove(startupShortcut().c_str());
    // The settings the user is about to apply: the shortcut turned on.
    install.writeSettings(std::string(kSwitcherSettings) + "[StartUp]\nAutoStartUp = On\n");

    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr) << readText(install.folder() + "/config-output.txt");
    Layout layout;
    Finger finger;
    ASSERT_TRUE(finger.ok());
    // CloseOnDeactivate (item 7) on, then Apply, once the page is on the screen where the taps go.
    const size_t kCloseOnDeactivate = 6;
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, kCloseOnDeactivate + 1); }, std::chrono::seconds(10)));
    tap(finger, layout.switchCentre(kCloseOnDeactivate));
    // The switch shows its new face before Apply is tapped.
    ASSERT_TRUE(waitUntil([&] { return !layout.screenShows(0, kCloseOnDeactivate + 1); }, std::chrono::seconds(10)));
    tap(finger, layout.barButton(kBarApply));
    ASSERT_TRUE(waitUntil([&] { return install.settingsText().find("CloseOnDeactivate = On\n") != std::string::npos; }))
        << install.settingsText();
    const std::string applied = install.settingsText();
    EXPECT_NE(applied.find("AutoStartUp = On\n"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return !readText(startupShortcut()).empty(); })) << "the shortcut was created";
    const std::string shortcut = readText(startupShortcut());
    EXPECT_NE(shortcut.find("\\Taskreel.exe\" -hidden -startup"), std::string::npos) << shortcut;
    EXPECT_EQ(shortcut.find("Config"), std::string::npos) << shortcut;
    // The switcher started a new pass with the new settings: the pass's log copies them.
    EXPECT_TRUE(install.waitForLog("CloseOnDeactivate = On")) << install.newestLog();
    EXPECT_TRUE(switcher->running());
    // The new pass comes up in front of the settings program; the user brings the settings
    // program back (the switcher, no longer in front, hides) before going on with its page.
    EXPECT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([] { return switcherWindow() != nullptr && GetForegroundWindow() == switcherWindow(); }));
    ASSERT_TRUE(bringToFront(configWindow()));
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    ASSERT_TRUE(waitUntil([] { return GetForegroundWindow() == configWindow(); }));

    // Defaults then Close: the page shows the default again, and the file stays as applied.
    tap(finger, layout.barButton(kBarDefaults));
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, kCloseOnDeactivate + 1); }, std::chrono::seconds(10)))
        << "Defaults did not turn the switch back";
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
    EXPECT_EQ(install.settingsText(), applied);

    // Without a switcher, Apply only writes.
    ASSERT_TRUE(PostMessageW(switcherWindow(), WM_CLOSE, 0, 0));
    EXPECT_EQ(switcher->waitForExit(10000), 0);
    // The closed program's page has left the screen, so that the page seen next is the new one's.
    ASSERT_TRUE(waitUntil([&] { return !layout.screenShows(0, kCloseOnDeactivate); }, std::chrono::seconds(10)));
    config = startConfig(install);
    // The items above the switch (which now shows the applied setting) as the page opens.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, kCloseOnDeactivate); }, std::chrono::seconds(10)));
    tap(finger, layout.switchCentre(kCloseOnDeactivate));
    // Turned off, the switch shows the default face again.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, kCloseOnDeactivate + 1); }, std::chrono::seconds(10)));
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return install.settingsText().find("CloseOnDeactivate = Off\n") != std::string::npos; }));
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
    // A switcher that Apply started would have been started before the program ended.
    EXPECT_TRUE(processesRunning(install.program()).empty()) << "Apply started a switcher";
    EXPECT_EQ(switcherWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, ApplyOnScreen, testing::Values(PageSize{480, 800}, PageSize{720, 1440, 24}),
                         [](const testing::TestParamInfo<PageSize>& size) {
                             return std::to_string(size.param.nWidth) + "x" + std::to_string(size.param.nHeight) + "x" +
                                    std::to_string(size.param.nDepth);
                         });

TEST_F(ConfigProgram, ASettingsFileThatIsNotTextStillOpensThePage) {
    startDevice(240, 320, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install("");
    {
        std::ofstream out(install.folder() + "/Taskreel.ini.txt", std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr) << readText(install.folder() + "/config-output.txt");
    EXPECT_NE(install.settingsText().find("[Config]\n"), std::string::npos) << "rewritten as settings";
    Layout layout;
    Finger finger;
    // The page is on the screen: the bar's black right end at the bottom.
    EXPECT_TRUE(waitUntil([&] {
        Canvas screen(240, 320);
        HDC hScreen = GetDC(nullptr);
        BitBlt(screen.dc(), 0, 0, 240, 320, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        return screen.at(238, 318) == 0u && screen.at(120, 5) != 0xFFFFFFu;
    }));
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
}

TEST_F(ConfigProgram, WithoutATaskBarItRefusesToStart) {
    startDevice(480, 800, false, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    installConfig(install);
    ChildProcess program(install.folder() + "/TaskreelConfig", {});
    EXPECT_EQ(program.waitForExit(10000), 255) << "exit code -1";
}

TEST_F(ConfigProgram, ThePickersListTheDevicesWindowsAndPrograms) {
    startDevice(480, 800, true, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xclock") != nullptr; }, std::chrono::seconds(10)));
    Layout layout;
    ChNamePicker windows(kPickWindows);
    ChNamePicker programs(kPickProcesses);
    ASSERT_TRUE(windows.create());
    ASSERT_TRUE(programs.create());
    const std::set<std::wstring> windowNames(windows.names().begin(), windows.names().end());
    const std::set<std::wstring> programNames(programs.names().begin(), programs.names().end());
    EXPECT_EQ(windowNames.size(), windows.names().size()) << "each name once";
    EXPECT_TRUE(std::is_sorted(windows.names().begin(), windows.names().end()));
    EXPECT_EQ(windowNames.count(L"xclock"), 1u);
    EXPECT_EQ(programNames.count(L"xclock.exe"), 1u);
    EXPECT_EQ(programNames.count(L"xlogo.exe"), 1u);
    EXPECT_EQ(windowNames.count(L"Panel 0"), 0u) << "the task bar is not a full-screen window";
}


class InputPanelPlacement : public ConfigProgram, public testing::WithParamInterface<PageSize> {};

TEST_P(InputPanelPlacement, ThePanelSitsAboveTheBarAndIsGoneAfterClose) {
    const int W = GetParam().nWidth, S = GetParam().nHeight;
    startDevice(W, S, true, false, GetParam().nDepth);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout;
    Finger finger;
    // Taps go to the page once it is on the screen, where the program has placed its window.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const int B = s_geometry.m_nBottomBarHeight;
    // The shell's input panel rectangle: 90 rows on the 240-pixel screen, 144 on wider ones.
    const int nPanel = W == 240 ? 90 : 144;
    const RECT rcPlaced{0, S - B - nPanel, W, S - B};
    auto grab = [&] {
        auto canvas = std::make_unique<Canvas>(W, S);
        HDC hScreen = GetDC(nullptr);
        BitBlt(canvas->dc(), 0, 0, W, S, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        return canvas;
    };
    auto sameRows = [](const Canvas& a, const Canvas& b, int nTop, int nBottom) {
        for (int y = nTop; y < nBottom; ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.at(x, y) != b.at(x, y)) return false;
        return true;
    };
    auto before = grab();
    // Focusing the BackSkin field opens the panel: the rows above the bar change, the bar does not.
    tap(finger, layout.fieldCentre(2));
    ASSERT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPlaced) == 1; }, std::chrono::seconds(10)))
        << "the panel is placed directly above the bar";
    ASSERT_TRUE(waitUntil([&] {
        auto now = grab();
        return !sameRows(*now, *before, rcPlaced.top, rcPlaced.bottom) && sameRows(*now, *before, S - B, S);
    }));
    SIPINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_EQ(info.fdwFlags & SIPF_ON, 0u) << "the shell's own panel stays hidden, off the bar";
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/config_panel_" + std::to_string(W) + "x" + std::to_string(S) + ".png",
                        *grab()));
    // A key of the panel types into the field.
    tap(finger, POINT{W / 30 + 2, rcPlaced.top + nPanel / 6});
    // Close: the program ends and takes its panel with it; the shell's panel is where it was.
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
    EXPECT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPlaced) == 0; }));
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_EQ(info.rcSipRect.top, S - nPanel);
    EXPECT_EQ(info.rcSipRect.bottom, S);
    EXPECT_EQ(info.fdwFlags & SIPF_ON, 0u);
}

// The keys of a keyboard or a D-pad on the page, with the outcomes of the stylus: Down and Up
// scroll the page by one item as a drag would, Tab focuses the first text field as a tap on it
// does (the panel opens above the bar), Shift-Tab goes back round to the page's last field, far
// below, and the page scrolls to show it.
TEST_F(ConfigProgram, KeysScrollThePageAndMoveTheFocus) {
    startDevice(480, 800, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout;
    Finger finger;
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const int S = s_geometry.m_nScreenHeight, B = s_geometry.m_nBottomBarHeight;
    const RECT rcPanel{0, S - B - 144, s_geometry.m_nScreenWidth, S - B};
    const struct {
        const char* name;
        KeySym modifier;  // NoSymbol: none
        KeySym key;
        std::function<bool()> outcome;
    } steps[] = {
        {"Down: the second item at the top", NoSymbol, XK_Down, [&] { return layout.screenShows(1, 3); }},
        {"Down again: the third", NoSymbol, XK_Down, [&] { return layout.screenShows(2, 3); }},
        {"Up: the second again", NoSymbol, XK_Up, [&] { return layout.screenShows(1, 3); }},
        {"Up again: the title bar at the top", NoSymbol, XK_Up, [&] { return layout.screenShows(0, 3); }},
        {"Tab: the BackSkin field focused, the panel above the bar", NoSymbol, XK_Tab,
         [&] { return unmanagedWindowsAt(rcPanel) == 1; }},
        {"Shift-Tab: the last field, at the page's end, scrolled into view", XK_Shift_L, XK_Tab,
         [&] { return unmanagedWindowsAt(rcPanel) == 1 && !layout.screenShows(0, 1); }},
    };
    for (const auto& step : steps) {
        if (step.modifier != NoSymbol) {
            finger.keyWith(step.modifier, step.key);
        } else {
            finger.key(step.key);
        }
        EXPECT_TRUE(waitUntil(step.outcome, std::chrono::seconds(10))) << step.name;
    }
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
}

// Losing the foreground deactivates the page: the focused field gives up the panel.
TEST_F(ConfigProgram, LosingTheForegroundClosesThePanel) {
    startDevice(480, 800, true, true);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout;
    Finger finger;
    // Taps go to the page once it is on the screen, where the program has placed its window.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const int B = s_geometry.m_nBottomBarHeight;
    const RECT rcPlaced{0, 800 - B - 144, 480, 800 - B};
    tap(finger, layout.fieldCentre(2));
    ASSERT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPlaced) == 1; }, std::chrono::seconds(10)));
    HWND hClock = FindWindowW(nullptr, L"xclock");
    ASSERT_NE(hClock, nullptr);
    SetForegroundWindow(hClock);
    EXPECT_TRUE(waitUntil([&] { return unmanagedWindowsAt(rcPlaced) == 0; })) << "the panel went with the foreground";
    SetForegroundWindow(configWindow());
    ASSERT_TRUE(waitUntil([] { return GetForegroundWindow() == configWindow(); }));
    EXPECT_EQ(unmanagedWindowsAt(rcPlaced), 0) << "and stays closed until a field is tapped again";
    PostMessageW(configWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(config->waitForExit(10000), 0);
}

// The process picker opened from the wait-apps list adds the tapped program to that list.
TEST_F(ConfigProgram, AProgramPickedForTheWaitAppsListGoesThere) {
    startDevice(480, 800, true, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xclock") != nullptr; }, std::chrono::seconds(10)));
    SwitcherInstall install("[Debug]\nLog = Off\n");
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout(install.folder() + "/Taskreel.ini.txt");
    Finger finger;
    // Taps go to the page once it is on the screen, where the program has placed its window.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const auto& items = layout.page().items();
    auto screen = [] {
        auto canvas = std::make_unique<Canvas>(480, 800);
        HDC hScreen = GetDC(nullptr);
        BitBlt(canvas->dc(), 0, 0, 480, 800, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        return canvas;
    };
    auto pixel = [&](int x, int y) { return screen()->at(x, y); };
    const size_t kWaitAppsHeader = 47, kDebugHeader = 49;
    // The previous-section arrow of the first header goes round to the last header (Debug).
    auto* pConfigHeader = dynamic_cast<ChSectionHeader*>(items[1]);
    ASSERT_NE(pConfigHeader, nullptr);
    tap(finger, POINT{pConfigHeader->m_nPrevX + 10, pConfigHeader->m_nTop + pConfigHeader->m_nButtonY + 10});
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(kDebugHeader, 6); }, std::chrono::seconds(10)));
    // The previous-section arrow of Debug then brings the Wait Apps header to the top, with its
    // list (only the add row, no names yet) and the Debug header below it.
    auto* pDebugHeader = dynamic_cast<ChSectionHeader*>(items[kDebugHeader]);
    auto* pList = dynamic_cast<ChListItem*>(items[kWaitAppsHeader + 1]);
    ASSERT_NE(pDebugHeader, nullptr);
    ASSERT_NE(pList, nullptr);
    tap(finger, POINT{pDebugHeader->m_nPrevX + 10, pDebugHeader->m_nButtonY + 10});
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(kWaitAppsHeader, 3); }, std::chrono::seconds(10)));
    const int nHeader = items[kWaitAppsHeader]->m_nHeight;
    ChAddRow& add = pList->addRow();
    const uint32_t pageTop = pixel(240, 10);
    tap(finger, POINT{add.m_nPickX + add.m_pick.width() / 2, nHeader + add.m_nPickY + add.m_pick.height() / 2});
    // The process picker covers the page; its first row is tapped.
    ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) != pageTop; }));
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/config_process_picker.png", *screen()));
    const int nTitle = 74;
    tap(finger, POINT{240, nTitle + s_geometry.m_metrics.m_nPickerRowHeight / 2});
    ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) == pageTop; })) << "back on the page";
    tap(finger, layout.barButton(kBarApply));
    ASSERT_TRUE(waitUntil([&] { return install.settingsText().find("[WaitApps]\n") != std::string::npos; }))
        << install.settingsText();
    const std::string text = install.settingsText();
    EXPECT_NE(text.find(".exe = Wait\n", text.find("[WaitApps]\n")), std::string::npos) << text;
    EXPECT_EQ(text.find("[Exclude executables]"), std::string::npos) << "not the exclude-processes list";
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
}

int orientation() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    return static_cast<int>(mode.dmDisplayOrientation);
}

int g_nScreenChanges = 0;

LRESULT CALLBACK countingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE) ++g_nScreenChanges;
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

TEST_F(ConfigProgram, TurningTheDisplayWhileItIsInFrontTurnsItBack) {
    startDevice(480, 800, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install(kSwitcherSettings);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    // A hidden window of the test's own sees the screen change. Turn and turn back may reach it
    // as one change when they come close together; a change seen with the display upright again
    // means it was turned and turned back, as nothing else turns it.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = countingProc;
    windowClass.lpszClassName = L"ScreenChangeCounter";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND hCounter = CreateWindowExW(0, L"ScreenChangeCounter", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hCounter, nullptr);
    g_nScreenChanges = 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_90;
    // The settings program may turn the display back before the call has looked at the result,
    // which the call then reports as a size it could not set.
    const LONG nResult = ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
    EXPECT_TRUE(nResult == DISP_CHANGE_SUCCESSFUL || nResult == DISP_CHANGE_BADMODE) << nResult;
    EXPECT_TRUE(pumpUntil([] { return g_nScreenChanges >= 1 && orientation() == static_cast<int>(DMDO_0); },
                          std::chrono::seconds(10)))
        << "changes " << g_nScreenChanges << ", orientation " << orientation();
    DestroyWindow(hCounter);
    PostMessageW(configWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(config->waitForExit(10000), 0);
}

// The image picker offers the images beside the program; a picked one becomes the skin's file
// name. Cancel changes nothing (a user may open the picker only to look); clearing the field is
// how a skin is turned off.
TEST_F(ConfigProgram, TheImagePickerSetsTheSkinFileNameAndCancelKeepsIt) {
    startDevice(480, 800, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install("[Debug]\nLog = Off\n");
    std::system(("cp '" TASKREEL_SAMPLE_IMAGE "' '" + install.folder() + "/sky.png'").c_str());
    std::ofstream(install.folder() + "/broken.png") << "not an image";
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout;
    Finger finger;
    auto* pBackSkin = dynamic_cast<ChImageFileItem*>(layout.page().items()[2]);
    ASSERT_NE(pBackSkin, nullptr);
    const POINT browse{pBackSkin->m_nButtonX + pBackSkin->m_button.width() / 2,
                       pBackSkin->m_nTop + pBackSkin->m_nButtonY + pBackSkin->m_button.height() / 2};
    auto pixel = [](int x, int y) {
        Canvas screen(480, 800);
        HDC hScreen = GetDC(nullptr);
        BitBlt(screen.dc(), 0, 0, 480, 800, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        return screen.at(x, y);
    };
    // The page drawn first: its top is what the test recognises it by.
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const uint32_t pageTop = pixel(240, 10);
    const ChMetrics& m = s_geometry.m_metrics;
    const POINT firstCell{m.m_nImagePickerColumnInset + m.m_nImagePickerCell / 2, 74 + m.m_nImagePickerCell / 2};
    tap(finger, browse);
    ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) != pageTop; })) << "the picker opened";
    // Only sky.png decodes: the second cell is empty and picks nothing.
    tap(finger, POINT{480 - firstCell.x, firstCell.y});
    tap(finger, firstCell);
    ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) == pageTop; })) << "back on the page";
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return install.settingsText().find("BackSkin = sky.png\n") != std::string::npos; }))
        << install.settingsText();
    tap(finger, browse);
    ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) != pageTop; }));
    tap(finger, POINT{480 - m.m_nDialogButtonRightMargin - 10, m.m_nDialogButtonTop + 10});
    ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) == pageTop; }));
    // The field still shows the name, and the next Apply keeps it.
    const POINT field = layout.fieldCentre(2);
    std::ofstream(install.folder() + "/Taskreel.ini.txt") << "[Debug]\nLog = Off\n";
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return install.settingsText().find("BackSkin = sky.png\n") != std::string::npos; }))
        << install.settingsText();
    // Emptying the field turns the skin off: a tap at its right end, then a back space for every
    // letter of the name (and a few more, which change nothing).
    tap(finger, POINT{pBackSkin->m_nFieldX + pBackSkin->m_field.width() - 3, field.y});
    for (int i = 0; i < 10; ++i) finger.key(XK_BackSpace);
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return install.settingsText().find("BackSkin = Off\n") != std::string::npos; }))
        << install.settingsText();
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InputPanelPlacement,
                         testing::Values(PageSize{240, 320}, PageSize{480, 800}, PageSize{720, 1440, 24}),
                         [](const testing::TestParamInfo<PageSize>& size) {
                             return std::to_string(size.param.nWidth) + "x" + std::to_string(size.param.nHeight) + "x" +
                                    std::to_string(size.param.nDepth);
                         });

}  // namespace
