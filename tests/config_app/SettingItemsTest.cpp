// The setting items and the button bar on the real page, without a display: stylus sequences
// and typed keys as tables, with the Settings values they must leave; and the faults found when
// the items were first built, each with the case that showed it.
#include "PageFixture.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "config_app/ChoiceItem.h"
#include "config_app/ColorItem.h"
#include "config_app/ListItem.h"
#include "config_app/NumberItem.h"
#include "config_app/PageContents.h"
#include "config_app/SliderItem.h"
#include "config_app/SwitchItem.h"

using namespace taskreel::test;

namespace {

// Indexes of items on the page (item number minus one).
constexpr size_t kBackSkinAlpha = 3;
constexpr size_t kCloseOnDeactivate = 6;
constexpr size_t kRenderChoice = 9;
constexpr size_t kUpdateTime = 11;
constexpr size_t kBackColor = 21;
constexpr size_t kZoomTime = 26;
constexpr size_t kRemoveActions = 37;
constexpr size_t kExcludeWindows = 39;

using SettingItems = RealPageTest;

TEST_P(SettingItems, ASwitchTogglesOnATapOnOrNearIt) {
    auto* pSwitch = itemAs<ChSwitchItem>(kCloseOnDeactivate);
    ASSERT_NE(pSwitch, nullptr);
    const RECT rc = pSwitch->m_rcSwitch;
    const int yMid = (rc.top + rc.bottom) / 2;
    struct Case {
        const char* szName;
        int x, y;
        bool bToggles;
    };
    const Case cases[] = {
        {"on the switch", (rc.left + rc.right) / 2, yMid, true},
        {"9 pixels left", rc.left - 9, yMid, true},
        {"11 pixels left", rc.left - 11, yMid, false},
        {"9 pixels below", rc.left + 3, rc.bottom - 1 + 9, true},
        {"on the title", 30, yMid, false},
    };
    for (const Case& c : cases) {
        m_settings.m_bCloseOnDeactivate = false;
        m_pPage->reloadAll();
        tapItem(kCloseOnDeactivate, c.x, c.y);
        EXPECT_EQ(m_settings.m_bCloseOnDeactivate, c.bToggles) << c.szName;
    }
}

TEST_P(SettingItems, DraggingASliderKnobSetsWholeValuesWithinItsRange) {
    auto* pSlider = itemAs<ChSliderItem>(kBackSkinAlpha);
    ASSERT_NE(pSlider, nullptr);
    // The knob's travel from the table: from the track's left edge moved out by the travel
    // start, to the track's right edge less the knob's width and the travel end.
    const bool b480 = W() == 480;
    const int L = W() + (b480 ? -2 : -1) - (b480 ? 220 : 110) - (b480 ? 20 : 10);
    const int R = W() - (b480 ? 27 : 18) - (b480 ? -2 : -1) - (b480 ? 20 : 10);
    ASSERT_EQ(pSlider->m_nTravelLeft, L);
    ASSERT_EQ(pSlider->m_nTravelRight, R);
    struct Case {
        const char* szName;
        int nKnobLeft;  // where the drag leaves the knob's left edge
        int nValue;
    };
    const Case cases[] = {
        {"past the right end", R + 200, 100},
        {"past the left end", L - 200, 0},
        {"at the right end", R, 100},
        {"the first pixel that means 80", L + ((R - L) * 80 + 99) / 100, 80},
        {"the last pixel that means 79", L + ((R - L) * 80 + 99) / 100 - 1, 79},
    };
    for (const Case& c : cases) {
        m_settings.m_nBackSkinOpacity = 50;
        m_pPage->reloadAll();
        show(kBackSkinAlpha);
        const RECT rcKnob = pSlider->knobRect(50);
        const int nGrabX = rcKnob.left + 3;
        const int y = rcKnob.top + 3;
        stylus(kStylusDown, nGrabX, y);
        EXPECT_EQ(capturedWidget(), pSlider) << c.szName;
        // Far off the item vertically: the capture keeps the drag with the knob.
        stylus(kStylusMove, c.nKnobLeft + 3, y + S() / 2);
        stylus(kStylusUp, c.nKnobLeft + 3, y + S() / 2);
        EXPECT_EQ(m_settings.m_nBackSkinOpacity, c.nValue) << c.szName;
        EXPECT_EQ(capturedWidget(), nullptr) << c.szName;
    }
}

TEST_P(SettingItems, AChoiceOptionIsSelectedOnlyNearItsRadioButton) {
    auto* pChoice = itemAs<ChChoiceItem>(kRenderChoice);
    ASSERT_NE(pChoice, nullptr);
    struct Case {
        const char* szName;
        int nOption;
        int dx, dy;  // from the radio's top-left corner
        RenderType eExpected;
    };
    const int nRadio = pChoice->radioRect(0).right - pChoice->radioRect(0).left;
    const Case cases[] = {
        {"the radio of GDI", 0, 2, 2, RenderType::GDI},
        {"19 pixels left of Realtime's radio", 3, -19, 2, RenderType::Realtime},
        {"21 pixels left of D3D's radio", 1, -21, 2, RenderType::OpenGL},
        {"the option's text", 0, -(W() / 2), 2, RenderType::OpenGL},
        {"19 pixels right of D3D's radio", 1, nRadio - 1 + 19, 2, RenderType::D3D},
    };
    for (const Case& c : cases) {
        m_settings.m_eRender = RenderType::OpenGL;
        m_pPage->reloadAll();
        const RECT rc = pChoice->radioRect(c.nOption);
        tapItem(kRenderChoice, rc.left + c.dx, rc.top + c.dy);
        EXPECT_EQ(m_settings.m_eRender, c.eExpected) << c.szName;
    }
}

TEST_P(SettingItems, TypingANumberStoresItsValue) {
    auto* pNumber = itemAs<ChNumberItem>(kUpdateTime);
    ASSERT_NE(pNumber, nullptr);
    struct Case {
        const wchar_t* szKeys;
        const wchar_t* szShown;
        int nValue;
    };
    const Case cases[] = {
        {L"12a", L"12", 12},                      // the letter is refused
        {L"", L"", 0},                            // a cleared field stores 0
        {L"0042", L"0042", 42},
        {L"99999999999", L"99999999999", INT_MAX},  // saturates instead of wrapping
        {L"2147483648", L"2147483648", INT_MAX},
        {L"2147483647", L"2147483647", INT_MAX},
    };
    for (const Case& c : cases) {
        show(kUpdateTime);
        ChTextField& field = pNumber->m_field;
        tap(pNumber->m_nFieldX + field.m_rcTextBox.right - 2, pNumber->m_nFieldY + field.height() / 2);
        ASSERT_TRUE(field.isFocused());
        type(std::wstring(20, L'\b') + c.szKeys);
        EXPECT_EQ(field.text(), c.szShown) << c.szShown;
        EXPECT_EQ(m_settings.m_nUpdateTime, c.nValue) << c.szShown;
        m_pPage->deactivate();
    }
    EXPECT_EQ(parseLeadingDecimal(L"-99999999999"), INT_MIN);
    EXPECT_EQ(parseLeadingDecimal(L"12abc"), 12);
    EXPECT_EQ(parseLeadingDecimal(L"abc"), 0);
}

TEST_P(SettingItems, TheColourFieldTakesEightHexDigitsAndFollowsTheSetting) {
    auto* pColor = itemAs<ChColorItem>(kBackColor);
    ASSERT_NE(pColor, nullptr);
    EXPECT_EQ(pColor->m_field.text(), L"80FFFFFF");
    show(kBackColor);
    ChTextField& field = pColor->m_field;
    tap(pColor->m_nFieldX + field.m_rcTextBox.right - 2, pColor->m_nFieldY + field.height() / 2);
    type(L"1");
    EXPECT_EQ(field.text(), L"80FFFFFF") << "a ninth digit is refused";
    type(L"\b\b\b\b\b\b\b\bff000080");
    EXPECT_EQ(m_settings.m_dwBackColor, 0xFF000080u);
    EXPECT_EQ(field.text(), L"ff000080") << "what the user typed stays as typed";
    Canvas canvas(W(), S());
    RECT rcDirty{};
    render(canvas, rcDirty);
    EXPECT_EQ(field.text(), L"ff000080");
    m_pPage->deactivate();
    // A colour set behind the field's back (the chooser, Defaults) shows as eight upper-case digits.
    m_settings.m_dwBackColor = 0xABCDEF01u;
    render(canvas, rcDirty);
    EXPECT_EQ(field.text(), L"ABCDEF01");
    EXPECT_EQ(pColor->m_swatch.m_dwDrawnColor, 0xABCDEF01u) << "the swatch shows the new colour";
    // The swatch reports its id to the window when released on it.
    show(kBackColor);
    tap(pColor->m_nSwatchX + 3, pColor->m_nSwatchY + 3);
    EXPECT_EQ(m_window.m_anNotified, std::vector<int>{kSwatchButtonId});
}

TEST(ColorSwatch, ThePreviewBlendsTheColourOverWhiteAndGreyCells) {
    struct Case {
        unsigned int dwColor;
        int x, y;
        unsigned int dwExpected;
    };
    // Swatch size 30: cells of 10 pixels; cell (0, 0) grey, (1, 0) white.
    const Case cases[] = {
        {0xFF123456u, 0, 0, 0x123456u},   // opaque: the colour itself
        {0x00123456u, 0, 0, 0x808080u},   // transparent: the grey cell
        {0x00123456u, 10, 0, 0xFFFFFFu},  // transparent: the white cell
        {0x80FF0000u, 10, 0, (0xFFu * 0x80 / 255 + 255 * 0x7F / 255) << 16 | (255 * 0x7F / 255) << 8 | 255 * 0x7F / 255},
        {0x80FF0000u, 29, 29, (0xFFu * 0x80 / 255 + 0x7F * 128 / 255) << 16 | (0x7F * 128 / 255) << 8 | 0x7F * 128 / 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChColorSwatch::previewPixel(c.dwColor, 30, c.x, c.y), c.dwExpected) << std::hex << c.dwColor << " " << c.x;
    EXPECT_EQ(parseHexColor(L"ff00zz80"), 0xFF000080u) << "a stray character counts as 0";
    EXPECT_EQ(parseHexColor(L""), 0u);
    EXPECT_EQ(formatHexColor(0xAb), L"000000AB");
}

TEST_P(SettingItems, AddingNamesToAList) {
    ChListItem* pList = m_pPage->list(kExcludeWindowsListId);
    ASSERT_NE(pList, nullptr);
    struct Case {
        const wchar_t* szTyped;
        bool bAdded;
        const wchar_t* szStored;
    };
    const Case cases[] = {
        {L"Notes.EXE \t ", true, L"notes.exe"},  // lower case, trailing blanks gone
        {L"NOTES.exe", false, L""},              // already listed
        {L"", false, L""},
        {L" \t ", false, L""},                   // only blanks: empty
        {L"  Leading", false, L""},              // the file's reader would trim the blanks away
        {L"a=b", false, L""},                    // the file would split key and value at "="
        {L"[section", false, L""},               // the file would read a section
        {L"two\nlines", false, L""},
        {L"Zeta", true, L"zeta"},
    };
    for (const Case& c : cases) {
        const size_t nRows = pList->rows().size();
        const size_t nNames = m_settings.m_setExcludeWindows.size();
        EXPECT_EQ(pList->addName(c.szTyped), c.bAdded) << pList->rows().size();
        EXPECT_EQ(pList->rows().size(), nRows + (c.bAdded ? 1 : 0));
        EXPECT_EQ(m_settings.m_setExcludeWindows.size(), nNames + (c.bAdded ? 1 : 0));
        if (c.bAdded) {
            EXPECT_EQ(std::wstring(pList->rows().back()->m_sName.c_str()), c.szStored) << "the new name shows last";
            EXPECT_EQ(m_settings.m_setExcludeWindows.count(c.szStored), 1u);
        }
    }
    // The file's reader keeps 999 characters of a name: a longer one would come back cut.
    EXPECT_TRUE(pList->addName(std::wstring(999, L'\x0436').c_str()));
    EXPECT_FALSE(pList->addName(std::wstring(1000, L'\x0436').c_str()));
    // Picked names arrive through the page.
    EXPECT_TRUE(m_pPage->addPickedName(kWaitAppsListId, L"Calc.exe"));
    EXPECT_EQ(m_settings.m_mWaitApps.count(L"calc.exe"), 1u);
    EXPECT_FALSE(m_pPage->addPickedName(12345, L"x"));
}

TEST_P(SettingItems, TheAddButtonAddsWhatTheAddRowHolds) {
    ChListItem* pList = m_pPage->list(kExcludeWindowsListId);
    show(kExcludeWindows);
    ChAddRow& add = pList->addRow();
    const int nTop = pList->rowTop(pList->rows().size());
    tap(add.m_nFieldX + 4, nTop + add.m_nFieldY + add.m_field.height() / 2);
    type(L"Calendar");
    tap(add.m_nAddX + 2, nTop + add.m_nAddY + 2);
    EXPECT_EQ(m_settings.m_setExcludeWindows.count(L"calendar"), 1u);
    EXPECT_EQ(add.m_field.text(), L"Calendar") << "the add row keeps its text";
    // The pick button goes to the window with the list's base id + 1.
    show(kExcludeWindows);
    tap(add.m_nPickX + 2, pList->rowTop(pList->rows().size()) + add.m_nPickY + 2);
    EXPECT_EQ(m_window.m_anNotified, std::vector<int>{kExcludeWindowsListId + 1});
}

TEST_P(SettingItems, ThePageDoesNotJumpWhenAListGrowsOrShrinks) {
    ChListItem* pList = m_pPage->list(kWaitAppsListId);
    const size_t nWaitApps = 48;
    for (size_t nShown : {nWaitApps - 1, nWaitApps, size_t{2}}) {
        show(nShown);
        ASSERT_TRUE(pList->addName(L"grow.exe"));
        EXPECT_EQ(m_pPage->offset(), m_pPage->totalHeight() - item(nShown)->m_nTop) << "item " << nShown << " stays on top";
        pList->onNotify(kWaitAppsListId + 2);  // deletes the row again
        EXPECT_EQ(m_pPage->offset(), m_pPage->totalHeight() - item(nShown)->m_nTop) << "item " << nShown << " stays on top";
    }
}

TEST_P(SettingItems, ALongNameIsShortenedAndItsDeleteButtonStaysVisible) {
    ChListItem* pList = m_pPage->list(kExcludeWindowsListId);
    const std::wstring sLong(80, L'w');
    ASSERT_TRUE(pList->addName(sLong.c_str()));
    const ChNameRow& row = *pList->rows().back();
    ASSERT_GT(row.m_sShown.size(), 3u);
    EXPECT_EQ(row.m_sShown.substr(row.m_sShown.size() - 3), L"...");
    EXPECT_EQ(row.m_sShown.substr(0, row.m_sShown.size() - 3), sLong.substr(0, row.m_sShown.size() - 3));
    EXPECT_LE(textWidthOf(s_fonts.m_hNameRow, row.m_sShown), row.m_nButtonX - s_geometry.m_metrics.m_nTextLeftMargin);
    EXPECT_LE(row.m_nButtonX + row.m_delete.width(), W());
}

// Fault: the delete button's release ran inside the row's own handler, and the list destroyed
// that row there while the stylus was still captured for it.
TEST_P(SettingItems, DeletingRowsThroughTheStylusRenumbersAndFreesTheStylus) {
    ChListItem* pList = m_pPage->list(kExcludeWindowsListId);
    ASSERT_TRUE(pList->addName(L"zeta"));
    const int nHeight = pList->m_nHeight;
    auto tapDelete = [&](size_t nRow) {
        show(kExcludeWindows);
        const ChNameRow& row = *pList->rows()[nRow];
        const int x = row.m_nButtonX + row.m_delete.width() / 2;
        const int y = pList->rowTop(nRow) + row.m_nButtonY + row.m_delete.height() / 2;
        stylus(kStylusDown, x, y);
        EXPECT_EQ(capturedWidget(), pList) << "the list holds the stylus for its row";
        stylus(kStylusUp, x, y);
        EXPECT_EQ(capturedWidget(), nullptr) << "the stylus is free after the delete";
    };
    tapDelete(0);
    EXPECT_EQ(m_settings.m_setExcludeWindows, (std::set<ChCtring>{L"phone", L"zeta"}));
    ASSERT_EQ(pList->rows().size(), 2u);
    EXPECT_EQ(pList->rows()[0]->m_delete.m_nId, kExcludeWindowsListId + 2) << "renumbered";
    EXPECT_EQ(pList->rows()[1]->m_delete.m_nId, kExcludeWindowsListId + 3);
    EXPECT_EQ(pList->m_nHeight, nHeight - s_geometry.m_metrics.m_nNameRowHeight);
    EXPECT_EQ(item(kExcludeWindows + 1)->m_nTop, pList->m_nTop + pList->m_nHeight) << "the page laid out again";
    tapDelete(0);
    EXPECT_EQ(m_settings.m_setExcludeWindows, (std::set<ChCtring>{L"zeta"})) << "the row actually tapped";
    // A press on a delete button, slid off and released elsewhere, deletes nothing.
    show(kExcludeWindows);
    const ChNameRow& row = *pList->rows()[0];
    stylus(kStylusDown, row.m_nButtonX + 2, row.m_nButtonY + 2);
    stylus(kStylusMove, 5, row.m_nButtonY + 2);
    stylus(kStylusUp, 5, row.m_nButtonY + 2);
    EXPECT_EQ(m_settings.m_setExcludeWindows.size(), 1u);
    EXPECT_EQ(capturedWidget(), nullptr);
}

// Fault: the remove-action list was as high as its rows counted in name-row heights, though an
// action row is taller, so its add row overlapped the next header.
TEST_P(SettingItems, TheRemoveActionListIsAsHighAsItsActionRows) {
    ChListItem* pList = m_pPage->list(kRemoveActionsListId);
    ASSERT_EQ(pList->rows().size(), 2u);
    const int nActionRow = W() == 480 ? 90 : 46;
    EXPECT_EQ(pList->rows()[0]->m_nHeight, nActionRow);
    EXPECT_EQ(pList->m_nHeight, 2 * nActionRow + pList->addRow().m_nHeight);
    EXPECT_EQ(item(kRemoveActions + 1)->m_nTop, pList->m_nTop + pList->m_nHeight);
    // The add row is where it is drawn: its add button answers there.
    show(kRemoveActions);
    ChAddRow& add = pList->addRow();
    tap(add.m_nFieldX + 4, 2 * nActionRow + add.m_nFieldY + 4);
    type(L"Mail.exe");
    tap(add.m_nAddX + 2, 2 * nActionRow + add.m_nAddY + 2);
    EXPECT_EQ(m_settings.m_mOnRemove.count(L"mail.exe"), 1u);
    // An action radio of the new row chooses its action.
    auto* pRow = dynamic_cast<ChActionRow*>(pList->rows().back().get());
    ASSERT_NE(pRow, nullptr);
    const RECT rc = pRow->radioRect(2);
    show(kRemoveActions);
    tap(rc.left + 1, pList->rowTop(2) + rc.top + 1);
    EXPECT_EQ(m_settings.m_mOnRemove.at(L"mail.exe"), OnRemoveType::Hide);
}

// Fault: the bar captured the stylus on any press, even beside its buttons, and released it
// only after a button's release, so a tap left of "Apply" froze the page.
TEST_P(SettingItems, ATapBesideTheBarButtonsLeavesThePageUsable) {
    ChButtonBar& theBar = bar();
    ASSERT_GT(theBar.m_arcButtons[0].left, 1);
    tapBar(1, B() / 2);
    EXPECT_EQ(capturedWidget(), nullptr);
    EXPECT_TRUE(m_window.m_anCommands.empty());
    auto* pSwitch = itemAs<ChSwitchItem>(kCloseOnDeactivate);
    tapItem(kCloseOnDeactivate, pSwitch->m_rcSwitch.left + 2, pSwitch->m_rcSwitch.top + 2);
    EXPECT_TRUE(m_settings.m_bCloseOnDeactivate) << "the page still answers";
}

TEST_P(SettingItems, TheBarButtonsRunTheirCommandsOnlyWhenReleasedOnThem) {
    ChButtonBar& theBar = bar();
    Canvas canvas(W(), S());
    RECT rcDirty{};
    render(canvas, rcDirty);
    const int nBarTop = S() - B();
    auto barPixels = [&] {
        std::vector<uint32_t> pixels;
        for (int y = nBarTop; y < S(); ++y)
            for (int x = 0; x < W(); ++x) pixels.push_back(canvas.at(x, y));
        return pixels;
    };
    const std::vector<uint32_t> normal = barPixels();
    for (int i = 0; i < 3; ++i) {
        const RECT& rc = theBar.m_arcButtons[static_cast<size_t>(i)];
        tapBar((rc.left + rc.right) / 2, B() / 2);
    }
    EXPECT_EQ(m_window.m_anCommands, (std::vector<int>{kBarApply, kBarDefaults, kBarClose}));
    // Apply pressed: its face changes; slid off and released elsewhere: nothing runs and the
    // bar looks as before.
    const RECT& rcApply = theBar.m_arcButtons[0];
    stylus(kStylusDown, rcApply.left + 5, nBarTop + 5);
    render(canvas, rcDirty);
    EXPECT_NE(barPixels(), normal) << "pressed";
    EXPECT_EQ(capturedWidget(), &theBar);
    stylus(kStylusMove, rcApply.left + 5, nBarTop - 100);
    stylus(kStylusUp, rcApply.left + 5, nBarTop - 100);
    render(canvas, rcDirty);
    EXPECT_EQ(barPixels(), normal) << "released";
    EXPECT_EQ(m_window.m_anCommands.size(), 3u);
    EXPECT_EQ(capturedWidget(), nullptr);
}

TEST_P(SettingItems, ThePanelButtonTogglesTheInputPanel) {
    ChButtonBar& theBar = bar();
    EXPECT_EQ(s_pInputPanel, &theBar) << "the bar is the program's input panel";
    const RECT rc = theBar.m_rcPanelButton;
    struct Case {
        int x, y;
        bool bShown;
    };
    // On the button, then 9 pixels beside it (still the button), then at the bar's bottom edge
    // under it (more than 10 pixels away).
    ASSERT_LT(theBar.m_arcButtons.back().right, rc.left + 5) << "nothing else is under the test's taps";
    const Case cases[] = {{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, true},
                          {rc.right - 1 + 9, rc.top, false},
                          {rc.left + 5, rc.bottom + 11, false}};
    for (const Case& c : cases) {
        tapBar(c.x, c.y);
        EXPECT_EQ(theBar.isInputPanelVisible(), c.bShown) << c.x;
        EXPECT_EQ(capturedWidget(), nullptr);
    }
    EXPECT_TRUE(m_window.m_anCommands.empty());
    EXPECT_EQ(theBar.inputPanelTop(), S() - B() - (theBar.m_rcOwn.bottom - theBar.m_rcOwn.top)) << "placed above the bar";
}

// Fault: setText moved only the caret, so a field whose text was set kept a stale selection
// anchor and the first typed character went to the start ("250" became "1250").
TEST_P(SettingItems, TypingAfterTheTextWasSetGoesWhereTheCaretIs) {
    m_settings.m_nZoomTime = 250;
    m_pPage->reloadAll();
    auto* pNumber = itemAs<ChNumberItem>(kZoomTime);
    show(kZoomTime);
    // On the field's frame, outside its text box: this focuses without placing the caret.
    tap(pNumber->m_nFieldX + 1, pNumber->m_nFieldY + 1);
    ASSERT_TRUE(pNumber->m_field.isFocused());
    type(L"1");
    EXPECT_EQ(pNumber->m_field.text(), L"2501");
    EXPECT_EQ(m_settings.m_nZoomTime, 2501);
}

TEST_P(SettingItems, DefaultsReloadEveryItem) {
    m_settings.m_bAlpha = false;
    m_settings.m_nOpacity = 10;
    m_settings.m_nZoomTime = 5;
    m_settings.m_eScrollType = ScrollType::Continuous;
    m_settings.m_dwBackColor = 0x11223344u;
    m_settings.m_sBackSkin = L"back.png";
    m_pPage->reloadAll();
    m_settings.loadDefaults();
    m_pPage->reloadAll();
    Canvas canvas(W(), S());
    RECT rcDirty{};
    render(canvas, rcDirty);
    EXPECT_EQ(itemAs<ChNumberItem>(kZoomTime)->m_field.text(), L"300");
    EXPECT_EQ(itemAs<ChColorItem>(kBackColor)->m_field.text(), L"80FFFFFF");
    EXPECT_EQ(itemAs<ChSliderItem>(20)->m_nCached, 90);
    EXPECT_EQ(itemAs<ChChoiceItem>(25)->m_nCached, static_cast<int>(ScrollType::KineticSnap));
    EXPECT_EQ(itemAs<ChSwitchItem>(16)->m_bCached, true);
    EXPECT_EQ(m_settings.m_setExcludeWindows.size(), 2u) << "the settings program's reset keeps the lists";
    EXPECT_EQ(m_pPage->list(kExcludeWindowsListId)->rows().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, SettingItems, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

// Fault: with empty lists (the normal case after the settings program's reset), heights and
// row lookups read a first row that does not exist.
class EmptyLists : public RealPageTest {
protected:
    void prepareSettings(Settings& settings) override {
        settings.loadDefaults();
        settings.m_mOnRemove.clear();
        settings.m_setExcludeWindows.clear();
        settings.m_setExcludeExecutables.clear();
        settings.m_mWaitApps.clear();
    }
};

TEST_P(EmptyLists, AreOnlyTheirAddRowAndStillWork) {
    for (int nBase : {kExcludeWindowsListId, kExcludeProcessesListId, kRemoveActionsListId, kWaitAppsListId}) {
        ChListItem* pList = m_pPage->list(nBase);
        ASSERT_NE(pList, nullptr);
        EXPECT_TRUE(pList->rows().empty());
        EXPECT_EQ(pList->m_nHeight, pList->addRow().m_nHeight) << nBase;
        EXPECT_EQ(pList->rowTop(0), 0);
    }
    Canvas canvas(W(), S());
    RECT rcDirty{};
    show(kRemoveActions);
    render(canvas, rcDirty);
    ChListItem* pList = m_pPage->list(kRemoveActionsListId);
    // A tap where a first row would be, then an add and a delete back to empty.
    tap(W() - 5, 2);
    ASSERT_TRUE(pList->addName(L"solo.exe"));
    const ChNameRow& row = *pList->rows()[0];
    show(kRemoveActions);
    tap(row.m_nButtonX + 2, row.m_nButtonY + 2);
    EXPECT_TRUE(pList->rows().empty());
    EXPECT_TRUE(m_settings.m_mOnRemove.empty());
    render(canvas, rcDirty);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, EmptyLists, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

// Fault: every row of a list held a bitmap of its own from the page's start, and each row's
// offset summed all rows above it, so thousands of names took hundreds of megabytes and a drag
// over the list cost the square of its length.
class LongLists : public RealPageTest {
protected:
    static constexpr int kNames = 3000;
    void prepareSettings(Settings& settings) override {
        RealPageTest::prepareSettings(settings);
        for (int i = 0; i < kNames; ++i) {
            wchar_t szName[32];
            std::swprintf(szName, 32, L"window %05d", i);
            settings.m_setExcludeWindows.insert(szName);
            std::swprintf(szName, 32, L"program%05d.exe", i);
            settings.m_mOnRemove[szName] = OnRemoveType::Close;
        }
    }
    static size_t rowsWithBitmaps(const ChListItem& list) {
        size_t n = 0;
        for (const auto& pRow : list.rows()) n += pRow->m_hDC != nullptr;
        return n;
    }
    // Rows of the screen, a screen above and a screen below, and the partly shown ones.
    size_t bitmapBound(const ChListItem& list) const { return static_cast<size_t>(3 * S() / list.rows()[0]->m_nHeight + 6); }
};

TEST_P(LongLists, RowTopsAreTheSumsOfTheRowsAbove) {
    for (int nBase : {kExcludeWindowsListId, kRemoveActionsListId}) {
        const ChListItem& list = *m_pPage->list(nBase);
        ASSERT_GE(list.rows().size(), static_cast<size_t>(kNames));
        int nSum = 0;
        size_t nWrong = 0;
        for (size_t i = 0; i <= list.rows().size(); ++i) {
            nWrong += list.rowTop(i) != nSum;
            if (i < list.rows().size()) nSum += list.rows()[i]->m_nHeight;
        }
        EXPECT_EQ(nWrong, 0u) << nBase;
        EXPECT_EQ(list.rowTop(list.rows().size() + 5), nSum) << "past the end: the add row's top";
        EXPECT_EQ(list.m_nHeight, nSum + const_cast<ChListItem&>(list).addRow().m_nHeight) << nBase;
    }
}

TEST_P(LongLists, OnlyRowsNearTheScreenHoldBitmapsAndTheyAnswerWhereTheyAreDrawn) {
    Canvas canvas(W(), S());
    for (auto [nBase, nItem] : {std::pair{kExcludeWindowsListId, kExcludeWindows}, std::pair{kRemoveActionsListId, kRemoveActions}}) {
        ChListItem& list = *m_pPage->list(nBase);
        EXPECT_LE(rowsWithBitmaps(list), bitmapBound(list)) << "after the page's start";
        // A drag from the list's top to its end and back, a screen at a time.
        const int nEnd = list.m_nHeight - S();
        std::vector<int> anPositions;
        for (int y = 0; y < nEnd; y += S()) anPositions.push_back(y);
        for (int y = nEnd; y > 0; y -= S()) anPositions.push_back(y);
        size_t nMost = 0;
        for (int y : anPositions) {
            m_pPage->setOffset(-(list.m_nTop + y));
            RECT rcDirty{};
            render(canvas, rcDirty);
            const size_t nRow = static_cast<size_t>(std::upper_bound(list.rows().begin(), list.rows().end(), y,
                                                                     [&](int v, const auto& pRow) { return v < pRow->m_nTop - list.m_nTop; }) -
                                                    list.rows().begin() - 1);
            ASSERT_NE(list.rows()[nRow]->m_hDC, nullptr) << "the row drawn at the screen's top, at " << y;
            nMost = std::max(nMost, rowsWithBitmaps(list));
        }
        EXPECT_GT(nMost, 0u);
        EXPECT_LE(nMost, bitmapBound(list)) << nBase;

        // A delete button deep in the list deletes its own row.
        const size_t nRow = list.rows().size() / 2;
        const ChCtring sName = list.rows()[nRow]->m_sName;
        m_pPage->setOffset(-(list.m_nTop + list.rowTop(nRow)));
        RECT rcDirty{};
        render(canvas, rcDirty);
        const ChNameRow& row = *list.rows()[nRow];
        tap(row.m_nButtonX + row.m_delete.width() / 2, row.m_nButtonY + row.m_delete.height() / 2);
        EXPECT_FALSE(list.names().contains(sName)) << nBase;
        EXPECT_EQ(list.rows().size(), static_cast<size_t>(kNames) + 1) << nBase;
        EXPECT_EQ(capturedWidget(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, LongLists, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

}  // namespace
