// Where the window sends what each dialog gives, on a device: BackColor's swatch opens the colour
// chooser, whose OK shows the new colour on the BackColor item and Apply writes it; the window
// picker adds to the exclude-windows list; the process picker adds to the list whose pick button
// opened it (exclude processes, remove actions); cancel in each changes nothing. One table, each
// route in a settings program of its own started from the same settings file.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "config_app/ColorChooser.h"
#include "config_app/ColorItem.h"
#include "config_app/HeaderItems.h"
#include "config_app/ImagePicker.h"
#include "config_app/ListItem.h"
#include "config_app/NamePicker.h"
// The fixture includes Xlib, whose macros would clash with the names above: it comes last.
#include "ProgramFixture.h"

using namespace taskreel::test;

namespace {

// Items of the page: the headers passed on the way, and what the routes open.
constexpr size_t kConfigHeader = 1, kRenderHeader = 15, kBackColor = 21;
constexpr size_t kRemoveActionsHeader = 36, kRemoveActions = 37, kExcludeWindowsHeader = 38, kExcludeWindows = 39;
constexpr size_t kExcludeProcessesHeader = 40, kExcludeProcesses = 41, kStartUpHeader = 42, kWaitAppsHeader = 47;
constexpr size_t kDebugHeader = 49;

const char* const kSettings = "[Debug]\nLog = Off\n";

enum class Opener { Swatch, PickButton };
enum class Ending { PickFirst, MoveAlphaThenOk, MoveAlphaThenCancel, Cancel };

struct Route {
    const char* szName;
    // The headers whose previous-section arrow is tapped in turn (from the page as it opens), the
    // last one bringing the section to the top of the screen.
    std::vector<size_t> anPath;
    size_t nSectionHeader;
    size_t nItem;
    Opener eOpener;
    Ending eEnding;
    // What the file holds after Apply ("" for nothing), and what it must not hold.
    std::string sExpected;
    std::vector<std::string> asAbsent;
};

void PrintTo(const Route& route, std::ostream* pStream) { *pStream << route.szName; }

const std::vector<size_t> kToRemoveActions = {kConfigHeader, kDebugHeader, kWaitAppsHeader, kStartUpHeader,
                                              kExcludeProcessesHeader, kExcludeWindowsHeader};
const std::vector<size_t> kToExcludeWindows = {kConfigHeader, kDebugHeader, kWaitAppsHeader, kStartUpHeader, kExcludeProcessesHeader};
const std::vector<size_t> kToExcludeProcesses = {kConfigHeader, kDebugHeader, kWaitAppsHeader, kStartUpHeader};

const Route kRoutes[] = {
    {"ColourOk", {}, kRenderHeader, kBackColor, Opener::Swatch, Ending::MoveAlphaThenOk, "BackColor = #00FFFFFF\n", {}},
    {"ColourCancel", {}, kRenderHeader, kBackColor, Opener::Swatch, Ending::MoveAlphaThenCancel, "BackColor = #80FFFFFF\n", {}},
    {"WindowPicked", kToExcludeWindows, kExcludeWindowsHeader, kExcludeWindows, Opener::PickButton, Ending::PickFirst,
     "[Exclude windows]\n", {"[Exclude executables]", "[On Remove]"}},
    {"WindowCancel", kToExcludeWindows, kExcludeWindowsHeader, kExcludeWindows, Opener::PickButton, Ending::Cancel, "",
     {"[Exclude windows]"}},
    {"ProcessPickedToExclude", kToExcludeProcesses, kExcludeProcessesHeader, kExcludeProcesses, Opener::PickButton,
     Ending::PickFirst, "[Exclude executables]\n", {"[Exclude windows]", "[On Remove]"}},
    {"ProcessPickedToRemoveActions", kToRemoveActions, kRemoveActionsHeader, kRemoveActions, Opener::PickButton,
     Ending::PickFirst, "[On Remove]\n", {"[Exclude executables]", "[Exclude windows]"}},
    {"ProcessCancel", kToExcludeProcesses, kExcludeProcessesHeader, kExcludeProcesses, Opener::PickButton, Ending::Cancel, "",
     {"[Exclude executables]"}},
};

class DialogRouting : public ConfigProgram, public testing::WithParamInterface<Route> {
protected:
    // Taps a header's previous-section arrow while it is at the top of the screen (or, for the
    // first header, where the page opens) and waits for the section it goes to.
    void previousSection(Layout& layout, Finger& finger, size_t nHeader, size_t nNext) {
        auto* pHeader = dynamic_cast<ChSectionHeader*>(layout.page().items()[nHeader]);
        ASSERT_NE(pHeader, nullptr);
        const int nTop = nHeader == kConfigHeader ? pHeader->m_nTop : 0;
        tap(finger, POINT{pHeader->m_nPrevX + 10, nTop + pHeader->m_nButtonY + 10});
        ASSERT_TRUE(waitUntil([&] { return layout.screenShows(nNext, 1); }, std::chrono::seconds(10))) << "section " << nNext;
    }
    // Where an item's opener is on the screen, with the section's header at the top.
    POINT opener(const Layout& layout, const Route& route) const {
        const auto& items = layout.page().items();
        const int nItemTop = items[route.nItem]->m_nTop - items[route.nSectionHeader]->m_nTop;
        if (route.eOpener == Opener::Swatch) {
            auto* pItem = dynamic_cast<ChColorItem*>(items[route.nItem]);
            return POINT{pItem->m_nSwatchX + pItem->m_swatch.width() / 2, nItemTop + pItem->m_nSwatchY + pItem->m_swatch.height() / 2};
        }
        auto* pList = dynamic_cast<ChListItem*>(items[route.nItem]);
        ChAddRow& add = pList->addRow();
        return POINT{add.m_nPickX + add.m_pick.width() / 2, nItemTop + pList->rowTop(pList->rows().size()) + add.m_nPickY + add.m_pick.height() / 2};
    }
};

TEST_P(DialogRouting, TheDialogsResultReachesItsItemAndApplyWritesIt) {
    const Route& route = GetParam();
    startDevice(480, 800, true, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xclock") != nullptr; }, std::chrono::seconds(10)));
    SwitcherInstall install(kSettings);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout(install.folder() + "/Taskreel.ini.txt");
    Finger finger;
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));

    // The section comes to the top: by the arrows, or (Render) by the first header's next arrow.
    if (route.anPath.empty()) {
        auto* pConfig = dynamic_cast<ChSectionHeader*>(layout.page().items()[kConfigHeader]);
        tap(finger, POINT{pConfig->m_nNextX + 10, pConfig->m_nTop + pConfig->m_nButtonY + 10});
        ASSERT_TRUE(waitUntil([&] { return layout.screenShows(route.nSectionHeader, 1); }, std::chrono::seconds(10)));
    }
    for (size_t i = 0; i < route.anPath.size(); ++i) {
        const size_t nNext = i + 1 < route.anPath.size() ? route.anPath[i + 1] : route.nSectionHeader;
        previousSection(layout, finger, route.anPath[i], nNext);
        if (HasFatalFailure()) return;
    }
    const uint32_t pageTop = grabScreen()->at(240, 10);
    tap(finger, opener(layout, route));
    ASSERT_TRUE(waitUntil([&] { return grabScreen()->at(240, 10) != pageTop; })) << "the dialog opened";

    const ChMetrics& m = s_geometry.m_metrics;
    const POINT cancel{480 - m.m_nDialogButtonRightMargin - 10, m.m_nDialogButtonTop + 10};
    std::wstring sPicked;
    switch (route.eEnding) {
    case Ending::PickFirst: {
        ChNamePicker names(route.nItem == kExcludeWindows ? kPickWindows : kPickProcesses);
        ASSERT_TRUE(names.create());
        // The program listed the device as it started, before its own window was there.
        for (const std::wstring& sName : names.names())
            if (sName.rfind(L"TaskreelConfig", 0) != 0) {
                sPicked = sName;
                break;
            }
        ASSERT_FALSE(sPicked.empty());
        Canvas background(480, 800);
        names.open(background.dc());
        tap(finger, POINT{240, names.contentTop() + m.m_nPickerRowHeight / 2});
        break;
    }
    case Ending::MoveAlphaThenOk:
    case Ending::MoveAlphaThenCancel: {
        ChColorChooser chooser;
        ASSERT_TRUE(chooser.create());
        Canvas background(480, 800);
        chooser.open(background.dc());
        // The alpha knob (0x80) dragged to the left end of its track.
        const RECT knob = chooser.knobRect(3, 0x80);
        const int y = (knob.top + knob.bottom) / 2;
        finger.move((knob.left + knob.right) / 2, y);
        finger.button(true);
        for (int x = (knob.left + knob.right) / 2; x > 0; x -= 20) finger.move(x, y);
        finger.move(1, y);
        finger.button(false);
        const RECT& rcEnd = route.eEnding == Ending::MoveAlphaThenOk ? chooser.m_rcOk : chooser.m_rcCancel;
        tap(finger, POINT{(rcEnd.left + rcEnd.right) / 2, (rcEnd.top + rcEnd.bottom) / 2});
        break;
    }
    case Ending::Cancel: tap(finger, cancel); break;
    }
    ASSERT_TRUE(waitUntil([&] { return grabScreen()->at(240, 10) == pageTop; })) << "back on the page";

    // What was written by the program at its start goes, so that the file shows what Apply wrote.
    install.writeSettings(kSettings);
    tap(finger, layout.barButton(kBarApply));
    ASSERT_TRUE(waitUntil([&] { return install.settingsText().find("[Render]\n") != std::string::npos; })) << install.settingsText();
    const std::string text = install.settingsText();
    if (!route.sExpected.empty()) {
        EXPECT_NE(text.find(route.sExpected), std::string::npos) << text;
    }
    for (const std::string& sAbsent : route.asAbsent) EXPECT_EQ(text.find(sAbsent), std::string::npos) << sAbsent << " in\n" << text;
    if (!sPicked.empty()) {
        std::string picked;
        for (wchar_t ch : sPicked) picked += static_cast<char>(std::towlower(ch));
        EXPECT_NE(text.find("\n" + picked + " = ", text.find(route.sExpected)), std::string::npos) << picked << " in\n" << text;
    }
    // The page shows what the file now holds: the item the dialog changed included.
    Layout applied(install.folder() + "/Taskreel.ini.txt");
    EXPECT_TRUE(waitUntil([&] { return applied.screenShows(route.nSectionHeader, route.nItem - route.nSectionHeader + 1); },
                          std::chrono::seconds(10)));
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(Routes, DialogRouting, testing::ValuesIn(kRoutes),
                         [](const testing::TestParamInfo<Route>& routeInfo) { return std::string(routeInfo.param.szName); });

}  // namespace
