// The settings page's contents checked against the table of what it must hold: every item's
// kind, texts, ids and options in order; and every item's binding, by editing it through the
// stylus and the keys and comparing the settings as they would be written before and after:
// exactly the item's own key changes.
#include "PageFixture.h"

#include <map>

#include "config_app/ChoiceItem.h"
#include "config_app/ColorItem.h"
#include "config_app/HeaderItems.h"
#include "config_app/ImageFileItem.h"
#include "config_app/ListItem.h"
#include "config_app/NumberItem.h"
#include "config_app/SliderItem.h"
#include "config_app/SwitchItem.h"

using namespace taskreel::test;

namespace {

// Selects the item class that compare expects and the gesture that the editing test performs. A
// new kind needs a case in both switches.
enum Kind { Title, Header, Image, Slider, Switch, Choice, Number, Colour, ActionList, NameList };

// One expected item of the page. The position in kContents is part of the expectation, since rows
// and items are matched by index.
struct Row {
    Kind eKind;
    const wchar_t* szTitle;        // header label; empty for lists
    const wchar_t* szDescription;  // empty where the kind has none
    int nId;                       // section id, browse or swatch id, list base id; 0 for none
    // Also steers the editing test: an empty string skips the row, otherwise this is the single
    // key that may change. For lists the key ends in "x", the name that test adds.
    const wchar_t* szSetting;      // "Section/Key" of the settings file; empty for none
    // Compared for Choice rows only, in order and spelling; other kinds leave it empty.
    std::vector<std::wstring> asOptions;
};

// Shared by the Left and Right rows. The order is significant, because the position of a word is
// the index of its radio button. The first word is stored as Remove and is written to the file
// under that name, not as shown on screen.
const std::vector<std::wstring> kRemoveWords = {L"Standart", L"No action", L"Close", L"Hide"};

// The shown title and the key can differ, as with "Bits per pixel" and GDI/BPP, so both are
// spelled out. Section ids go up in steps of 100, which leaves room for the two arrow ids after
// each. Inserting a row shifts the later indexes, including the 34 that the last test uses for
// Left.
const Row kContents[] = {
    {Title, L"TaskreelConfig", L"", 0, L"", {}},
    {Header, L"Config", L"", 50000, L"", {}},
    {Image, L"BackSkin", L"Background image", 4097, L"Config/BackSkin", {}},
    {Slider, L"BackSkin alpha", L"Opacity of background image", 0, L"Config/BackSkinOpacity", {}},
    {Image, L"ScreenSkin", L"Screen background image", 4098, L"Config/ScreenSkin", {}},
    {Slider, L"ScreenSkin alpha", L"Opacity of screen background image", 0, L"Config/ScreenSkinOpacity", {}},
    {Switch, L"CloseOnDeactivate", L"Close Taskreel when inactive", 0, L"Config/CloseOnDeactivate", {}},
    {Switch, L"HideWhileInactive", L"Hide Taskreel window while inactive", 0, L"Config/HideWhileInactive", {}},
    {Switch, L"HighPriority", L"Taskreel thread has a high priority", 0, L"Config/HighPriority", {}},
    {Choice, L"Render", L"", 0, L"Config/Render", {L"GDI", L"Direct 3D", L"OpenGL", L"Realtime"}},
    {Switch, L"ShowProcInfo", L"Show window name and memory usage", 0, L"Config/ShowProcInfo", {}},
    {Number, L"UpdateTime", L"Screenshots update time (sec)", 0, L"Config/UpdateTime", {}},
    {Switch, L"NotifyUpdate", L"Update screenshots when applications switch", 0, L"Config/NotifyUpdate", {}},
    {Number, L"VibroNum", L"Vibro port number", 0, L"Config/VibroNum", {}},
    {Choice, L"RemoveClones by", L"", 0, L"Config/RemoveClones", {L"None", L"Window name", L"Process name", L"Window and Process name"}},
    {Header, L"Render", L"", 50100, L"", {}},
    {Switch, L"Alpha", L"Enable alpha transparency", 0, L"Render/Alpha", {}},
    {Switch, L"BilinearFiltering", L"Enable bilinear filtering", 0, L"Render/BilinearFiltering", {}},
    {Switch, L"TextureHalf", L"Use smaller textures", 0, L"Render/TextureHalf", {}},
    {Switch, L"BackTexture", L"Enable background texture", 0, L"Render/BackTexture", {}},
    {Slider, L"Opacity", L"Screenshots opacity", 0, L"Render/Opacity", {}},
    {Colour, L"BackColor", L"Back color and alpha", 1, L"Render/BackColor", {}},
    {Header, L"GDI", L"", 50200, L"", {}},
    {Choice, L"Bits per pixel", L"", 0, L"GDI/BPP", {L"16", L"24", L"32", L"Default"}},
    {Header, L"Scroll", L"", 50300, L"", {}},
    {Choice, L"Type", L"", 0, L"Scroll/Type", {L"Continuous", L"Kinetic", L"Snap", L"KineticSnap"}},
    {Number, L"ZoomTime", L"Zooming animation time (sec)", 0, L"Scroll/ZoomTime", {}},
    {Number, L"SnapSpeed", L"Animation speed in snap mode", 0, L"Scroll/SnapSpeed", {}},
    {Number, L"Freeze", L"Freeze animation when aligned to center (ms)", 0, L"Scroll/Freeze", {}},
    {Number, L"Vibrate", L"Vibrate when aligned to center (ms)", 0, L"Scroll/Vibrate", {}},
    {Header, L"Control", L"", 50400, L"", {}},
    {Number, L"RemoveSpeed", L"Screenshot remove animation speed (px/sec)", 0, L"Control/RemoveSpeed", {}},
    {Number, L"ScrollSpeed", L"Screenshot scroll animation speed (px/sec)", 0, L"Control/ScrollSpeed", {}},
    {Header, L"On Remove", L"", 50500, L"", {}},
    {Choice, L"Left", L"", 0, L"RemoveAction/Left", kRemoveWords},
    {Choice, L"Right", L"", 0, L"RemoveAction/Right", kRemoveWords},
    {Header, L"Remove Actions", L"", 50600, L"", {}},
    {ActionList, L"", L"", 30000, L"On Remove/x", {}},
    {Header, L"Exclude Windows", L"", 50700, L"", {}},
    {NameList, L"", L"", 10000, L"Exclude windows/x", {}},
    {Header, L"Exclude Processes", L"", 50800, L"", {}},
    {NameList, L"", L"", 20000, L"Exclude executables/x", {}},
    {Header, L"StartUp", L"", 50900, L"", {}},
    {Switch, L"AutoStartUp", L"Run Taskreel on windows start", 0, L"StartUp/AutoStartUp", {}},
    {Switch, L"WaitApps", L"Enable application waiting", 0, L"StartUp/WaitApps", {}},
    {Number, L"WaitAppsNum", L"Application waiting count", 0, L"StartUp/WaitAppsNum", {}},
    {Number, L"WaitTimeout", L"Wait after application start (sec)", 0, L"StartUp/WaitTimeout", {}},
    {Header, L"Wait Apps", L"", 51000, L"", {}},
    {NameList, L"", L"", 40000, L"WaitApps/x", {}},
    {Header, L"Debug", L"", 51100, L"", {}},
    {Switch, L"Log", L"Enable debug information", 0, L"Debug/Log", {}},
    {Switch, L"Profile", L"Enable profile information", 0, L"Debug/Profile", {}},
    {Switch, L"Enum", L"Extended debug information", 0, L"Debug/Enum", {}},
    {Switch, L"KineticTest", L"Extended debug information", 0, L"Debug/KineticTest", {}},
    {Switch, L"Render", L"Extended debug information", 0, L"Debug/Render", {}},
};

// Cuts each character to one byte, which is enough for the ASCII texts of this page. It serves
// failure messages only; the comparisons use the wide strings.
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Checks one item against its row; returns what differs, empty when it matches.
std::string compare(ChWidget* pItem, const Row& row) {
    // Returns the first difference, title before description, or an empty string when both match.
    // Kinds without a description pass an empty one, so their rows must leave that column empty.
    auto texts = [&](const std::wstring& sTitle, const std::wstring& sDescription) -> std::string {
        if (sTitle != row.szTitle) return "title " + narrow(sTitle);
        if (sDescription != row.szDescription) return "description " + narrow(sDescription);
        return "";
    };
    switch (row.eKind) {
    case Title: {
        auto* p = dynamic_cast<ChTitleItem*>(pItem);
        return p == nullptr ? "not a title bar" : texts(p->m_sTitle, L"");
    }
    case Header: {
        auto* p = dynamic_cast<ChSectionHeader*>(pItem);
        // The class alone is not enough: the item must also have its header flag set.
        if (p == nullptr || !p->m_bIsHeader) return "not a section header";
        // The arrows' ids follow from the section's: for Config, 50000 gives 50001 for the next
        // arrow and 50002 for the previous one.
        if (p->m_nSectionId != row.nId || p->m_next.m_nId != row.nId + 1 || p->m_prev.m_nId != row.nId + 2) return "ids";
        return texts(p->m_sLabel, L"");
    }
    case Image: {
        auto* p = dynamic_cast<ChImageFileItem*>(pItem);
        if (p == nullptr) return "not an image file item";
        return p->m_button.m_nId != row.nId ? "browse id" : texts(p->m_sTitle, p->m_sDescription);
    }
    case Slider: {
        auto* p = dynamic_cast<ChSliderItem*>(pItem);
        if (p == nullptr) return "not a slider";
        // All sliders in the table share the range 0 to 100 and the percent unit, so these are
        // fixed here and have no column in Row.
        if (p->m_nMinimum != 0 || p->m_nMaximum != 100 || p->m_sUnit != L"%") return "range or unit";
        return texts(p->m_sTitle, p->m_sDescription);
    }
    case Switch: {
        auto* p = dynamic_cast<ChSwitchItem*>(pItem);
        return p == nullptr ? "not a switch" : texts(p->m_sTitle, p->m_sDescription);
    }
    case Choice: {
        auto* p = dynamic_cast<ChChoiceItem*>(pItem);
        if (p == nullptr) return "not a choice";
        return p->m_asOptions != row.asOptions ? "options" : texts(p->m_sTitle, L"");
    }
    case Number: {
        auto* p = dynamic_cast<ChNumberItem*>(pItem);
        return p == nullptr ? "not a number" : texts(p->m_sTitle, p->m_sDescription);
    }
    case Colour: {
        auto* p = dynamic_cast<ChColorItem*>(pItem);
        if (p == nullptr) return "not a colour item";
        return p->m_swatch.m_nId != row.nId ? "swatch id" : texts(p->m_sTitle, p->m_sDescription);
    }
    case ActionList:
    case NameList: {
        auto* p = dynamic_cast<ChListItem*>(pItem);
        // An action list also passes the cast to ChListItem, so the second test tells the two
        // kinds apart in both directions: it rejects a plain list in an ActionList row and an
        // action list in a NameList row.
        if (p == nullptr || (row.eKind == ActionList) != (dynamic_cast<ChActionListItem*>(pItem) != nullptr)) return "list kind";
        return p->baseId() != row.nId ? "base id" : "";
    }
    }
    return "unknown kind";
}

// The settings as the file would hold them, as "Section/Key" -> value.
std::map<std::wstring, std::wstring> written(Settings& settings) {
    // Must come first: the loop below reads the sections, and this call brings them up to date
    // with the settings' members. The result is a separate map, so an earlier snapshot is
    // unaffected by later calls.
    settings.toSections();
    std::map<std::wstring, std::wstring> mKeys;
    for (const auto& [sSection, mSection] : settings.sections())
        for (const auto& [sKey, sValue] : mSection)
            mKeys[std::wstring(sSection.c_str()) + L"/" + sKey.c_str()] = sValue.c_str();
    return mKeys;
}

// Gives the added and altered keys in key order, followed by the removed ones. With A=1, B=2
// before and A=1, B=3, C=4 after, the result is B and C.
std::vector<std::wstring> changedKeys(const std::map<std::wstring, std::wstring>& before,
                                      const std::map<std::wstring, std::wstring>& after) {
    std::vector<std::wstring> asChanged;
    for (const auto& [sKey, sValue] : after) {
        auto it = before.find(sKey);
        // The end check has to stand first, since a key that is new has no old value to look at.
        if (it == before.end() || it->second != sValue) asChanged.push_back(sKey);
    }
    // The first loop walks only the new keys, so one that has vanished is found only from this
    // side.
    for (const auto& [sKey, sValue] : before)
        if (after.count(sKey) == 0) asChanged.push_back(sKey);
    return asChanged;
}

using PageContents = RealPageTest;

TEST_P(PageContents, HoldsTheFiftyFiveItemsInOrder) {
    // Ends the test on a different count, because the loop below asks the page for an item for
    // each of the 55 rows.
    ASSERT_EQ(m_pPage->items().size(), std::size(kContents));
    for (size_t i = 0; i < std::size(kContents); ++i)
        EXPECT_EQ(compare(item(i), kContents[i]), "") << "item " << i + 1;
    // The four lists that receive picked names are reachable by their base ids.
    for (int nBase : {10000, 20000, 30000, 40000}) {
        // Has to be an ASSERT, as the next line uses the pointer.
        ASSERT_NE(m_pPage->list(nBase), nullptr) << nBase;
        EXPECT_EQ(m_pPage->list(nBase)->baseId(), nBase);
    }
    // The bar is kept apart from items(), which is why the count above does not include it. A
    // missing bar also fails here, since casting a null pointer gives null.
    EXPECT_NE(dynamic_cast<ChButtonBar*>(m_pPage->buttonBar()), nullptr) << "the bar comes after item 55";
    EXPECT_EQ(s_geometry.m_nBottomBarHeight, W() == 480 ? 72 : 36) << "the bar's height is the bottom bar height";
}

// All edits go to the same page and settings without a reset, so later items are tested with the
// earlier changes in place.
TEST_P(PageContents, EditingAnItemChangesExactlyItsOwnKey) {
    for (size_t i = 0; i < std::size(kContents); ++i) {
        const Row& row = kContents[i];
        if (row.szSetting[0] == 0) continue;
        // Taken anew for each item, so that the edits made to earlier items don't count as
        // changes.
        const auto before = written(m_settings);
        show(i);
        ChWidget* pItem = item(i);
        // The static casts below rely on the row's kind matching the real item; the test above is
        // the one that checks this.
        switch (row.eKind) {
        case Switch: {
            const RECT& rc = static_cast<ChSwitchItem*>(pItem)->m_rcSwitch;
            tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            break;
        }
        case Choice: {
            auto* p = static_cast<ChChoiceItem*>(pItem);
            // Every choice on the page has four options, so the next one, wrapping from 3 to 0,
            // always differs from the current one and the tap is a real change.
            const RECT rc = p->radioRect((p->m_setting.get() + 1) % 4);
            tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            break;
        }
        case Slider: {
            auto* p = static_cast<ChSliderItem*>(pItem);
            // The drag starts at the middle of the knob's present position and goes left by a
            // twentieth of the page width: 24 pixels at 480, 12 at 240. The value must start above
            // the minimum of 0, or there is nothing to lower.
            const RECT rc = p->knobRect(p->m_setting.get());
            const int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
            stylus(kStylusDown, x, y);
            stylus(kStylusMove, x - W() / 20, y);
            stylus(kStylusUp, x - W() / 20, y);
            break;
        }
        case Number: {
            auto* p = static_cast<ChNumberItem*>(pItem);
            tap(p->m_nFieldX + p->m_field.width() / 2, p->m_nFieldY + p->m_field.height() / 2);
            type(L"7");
            break;
        }
        case Colour: {
            auto* p = static_cast<ChColorItem*>(pItem);
            tap(p->m_nFieldX + p->m_field.width() / 2, p->m_nFieldY + p->m_field.height() / 2);
            // A backspace alters the text by taking a character away, so the colour field must not
            // be empty at this point.
            type(L"\b");
            break;
        }
        case Image: {
            auto* p = static_cast<ChImageFileItem*>(pItem);
            tap(p->m_nFieldX + p->m_field.width() / 2, p->m_nFieldY + p->m_field.height() / 2);
            type(L"a");
            break;
        }
        case ActionList:
        case NameList: {
            auto* p = static_cast<ChListItem*>(pItem);
            ChAddRow& add = p->addRow();
            // The add row comes after the existing ones, so its index is the number of rows: with
            // three rows, 0 to 2, it is at rowTop(3), and in an empty list at rowTop(0).
            const int nTop = p->rowTop(p->rows().size());
            // Positions inside the add row are relative to its top, so nTop is added to each y
            // here; the single fields above are tapped without such an offset.
            tap(add.m_nFieldX + 5, nTop + add.m_nFieldY + add.m_field.height() / 2);
            // Typed as a capital, but the key expected in the table ends in "x": the name is put
            // in lower case on its way into the settings.
            type(L"X");
            tap(add.m_nAddX + add.m_add.width() / 2, nTop + add.m_nAddY + add.m_add.height() / 2);
            break;
        }
        default: break;
        }
        // Comes before the second snapshot, so the comparison covers whatever leaving the page
        // writes as well as what the gesture and the keys wrote.
        m_pPage->deactivate();
        const auto after = written(m_settings);
        // Comparing whole lists catches an edit that changed nothing as well as one that touched a
        // second key.
        EXPECT_EQ(changedKeys(before, after), std::vector<std::wstring>{row.szSetting}) << "item " << i + 1;
    }
    // These entries are the ones the loop added through the lists. at() throws when the key is
    // absent, so a missing entry fails the test too.
    EXPECT_EQ(m_settings.m_mOnRemove.at(L"x"), OnRemoveType::Close) << "a new remove action closes";
    EXPECT_FALSE(m_settings.m_mWaitApps.at(L"x")) << "a new wait entry is not seen yet";
}

TEST_P(PageContents, ChoosingStandartStoresRemoveWhichTheFileWritesAsRemove) {
    // Starts from another action so that picking the first option is a real change. The member is
    // set behind the page's back, hence the reload before the item is used.
    m_settings.m_eRemoveLeft = RemoveActionType::Hide;
    m_pPage->reloadAll();
    // Index 34, counted from zero, is the Left row of kContents.
    auto* pLeft = itemAs<ChChoiceItem>(34);
    ASSERT_NE(pLeft, nullptr);
    show(34);
    const RECT rc = pLeft->radioRect(0);
    // Taps two pixels inside the top left corner, so the button must respond near its edge and not
    // just at its centre.
    tap(rc.left + 2, rc.top + 2);
    EXPECT_EQ(m_settings.m_eRemoveLeft, RemoveActionType::Remove);
    // Checks the file's wording separately from the stored value: the screen says "Standart",
    // while the file must say "Remove".
    EXPECT_EQ(written(m_settings)[L"RemoveAction/Left"], L"Remove");
}

// Every test above runs once for each size, and W() follows it, so positions are taken from the
// items and not written as fixed numbers.
INSTANTIATE_TEST_SUITE_P(BothSizes, PageContents, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

}  // namespace
