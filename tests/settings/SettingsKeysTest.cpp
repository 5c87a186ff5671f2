// The key table: encodings, fallbacks, clamps, list sections and both reset variants.
#include <functional>

#include "SettingsFixture.h"

namespace {

using SettingsKeysTest = SettingsFileFixture;

// One row of the decoding table: the text of a whole file and a check on the record loaded from
// it. Keys the text leaves out take their missing-key values, so a check may cover those as well,
// as the Multithread row does with m_bLog.
struct KeyCase {
    const char* file;  // the settings file's text
    // A predicate lets one table test fields of different types. The price is that a failure
    // prints the file text but not the value that was decoded.
    std::function<bool(const Settings&)> holds;
};

// A value that is present but not understood need not decode like a missing key. A missing Log is
// on, yet "yes" and "1" turn it off. Numbers are read from their leading digits and then clamped:
// "12abc" gives 12, "fast" counts as 0 and is raised to the ScrollSpeed minimum of 10, and 150 is
// cut to an Opacity of 100. A number too large for an int stops at 2147483647.
TEST_F(SettingsKeysTest, ValuesDecodeAsTheKeyTableSays) {
    // A colour needs "#" and eight digits, otherwise the fallback 0x80FFFFFF applies; "#GG000000"
    // has the right shape but decodes to 0. Choices ignore case yet must match whole, so "kinetic
    // snap" falls back to Snap and "016" to Default. List names are stored in lower case, which
    // makes A.exe and a.EXE one entry, and an On Remove line with an unknown action is dropped.
    // The old section name for excluded windows counts only when the new section is absent.
    const KeyCase cases[] = {
        {"[Debug]\nLog = ON\n", [](const Settings& s) { return s.m_bLog; }},
        {"[Debug]\nLog = yes\n", [](const Settings& s) { return !s.m_bLog; }},
        {"[Debug]\nLog = 1\n", [](const Settings& s) { return !s.m_bLog; }},
        {"[Config]\nMultithread = Off\n", [](const Settings& s) { return !s.m_bMultithread && s.m_bLog; }},
        {"[Control]\nScrollSpeed = 5\n", [](const Settings& s) { return s.m_nScrollSpeed == 10; }},
        {"[Control]\nScrollSpeed = fast\n", [](const Settings& s) { return s.m_nScrollSpeed == 10; }},
        {"[Control]\nRemoveSpeed = -800\n", [](const Settings& s) { return s.m_nRemoveSpeed == 10; }},
        {"[Render]\nOpacity = 150\n", [](const Settings& s) { return s.m_nOpacity == 100; }},
        {"[Render]\nOpacity = -3\n", [](const Settings& s) { return s.m_nOpacity == 0; }},
        {"[Config]\nUpdateTime = 12abc\n", [](const Settings& s) { return s.m_nUpdateTime == 12; }},
        {"[Config]\nVibroNum = -2\n", [](const Settings& s) { return s.m_nVibroNum == 0; }},
        {"[Scroll]\nVibrate = 99999999999999\n", [](const Settings& s) { return s.m_nVibrate == 2147483647; }},
        {"[Render]\nBackColor = #ff000080\n", [](const Settings& s) { return s.m_dwBackColor == 0xFF000080u; }},
        {"[Render]\nBackColor = #FF0000\n", [](const Settings& s) { return s.m_dwBackColor == 0x80FFFFFFu; }},
        {"[Render]\nBackColor = 80FFFFFF\n", [](const Settings& s) { return s.m_dwBackColor == 0x80FFFFFFu; }},
        {"[Render]\nBackColor = #GG000000\n", [](const Settings& s) { return s.m_dwBackColor == 0u; }},
        {"[Scroll]\nType = KINETICSNAP\n", [](const Settings& s) { return s.m_eScrollType == ScrollType::KineticSnap; }},
        {"[Scroll]\nType = kinetic snap\n", [](const Settings& s) { return s.m_eScrollType == ScrollType::Snap; }},
        {"[Config]\nRender = direct3d\n", [](const Settings& s) { return s.m_eRender == RenderType::OpenGL; }},
        {"[Config]\nRender = realtime\n", [](const Settings& s) { return s.m_eRender == RenderType::Realtime; }},
        {"[Config]\nRemoveClones = SAMEPROCESSNAME\n", [](const Settings& s) { return s.m_eRemoveClones == RemoveClonesType::SameProcessName; }},
        {"[RemoveAction]\nLeft = no action\nRight = HIDE\n",
         [](const Settings& s) { return s.m_eRemoveLeft == RemoveActionType::NoAction && s.m_eRemoveRight == RemoveActionType::Hide; }},
        {"[GDI]\nBPP = 24\n", [](const Settings& s) { return s.m_eBpp == BppType::Bpp24 && s.m_nBitsPerPixel == 24; }},
        {"[GDI]\nBPP = 016\n", [](const Settings& s) { return s.m_eBpp == BppType::Default && s.m_nBitsPerPixel > 0; }},
        {"[GDI]\nBPP = default\n", [](const Settings& s) { return s.m_eBpp == BppType::Default; }},
        {"[Config]\nBackSkin = OFF\n", [](const Settings& s) { return !s.m_bBackSkin && s.m_sBackSkin.isEmpty(); }},
        {"[Config]\nBackSkin = My Back.PNG\n", [](const Settings& s) { return s.m_bBackSkin && s.m_sBackSkin == ChCtring(L"My Back.PNG"); }},
        {"[On Remove]\nApp.EXE = Close\nOther.exe = remove\n",
         [](const Settings& s) { return s.m_mOnRemove.size() == 1 && s.m_mOnRemove.at(L"app.exe") == OnRemoveType::Close; }},
        {"[On Remove]\nA.exe = Hide\na.EXE = no action\n",
         [](const Settings& s) { return s.m_mOnRemove.size() == 1 && s.m_mOnRemove.at(L"a.exe") == OnRemoveType::NoAction; }},
        {"[Windows name do not enum]\nOld = x\n", [](const Settings& s) { return s.m_setExcludeWindows == std::set<ChCtring>{L"old"}; }},
        {"[Windows name do not enum]\nOld = x\n\n[Exclude windows]\nNew = Exclude\n",
         [](const Settings& s) { return s.m_setExcludeWindows == std::set<ChCtring>{L"new"}; }},
        {"[Exe path do not enum]\nTool.EXE = x\n", [](const Settings& s) { return s.m_setExcludeExecutables == std::set<ChCtring>{L"tool.exe"}; }},
        {"[WaitApps]\nPhone.exe = Wait\n", [](const Settings& s) { return s.m_mWaitApps.size() == 1 && !s.m_mWaitApps.at(L"phone.exe"); }},
    };
    // loaded() replaces the file for each row, so no row sees the text of the one before it.
    for (const KeyCase& c : cases) EXPECT_TRUE(c.holds(loaded(c.file))) << "file:\n" << c.file;
}

TEST_F(SettingsKeysTest, AnEmptyFileGivesTheMissingKeyValues) {
    // The file exists but holds no keys, so each field takes its own missing-key value instead of
    // the reset values. The two sets differ: Opacity is 80 here and 90 with no file, and Log is on
    // here and off there.
    Settings s = loaded("");
    EXPECT_TRUE(s.m_bLog);
    EXPECT_TRUE(s.m_bMultithread);
    EXPECT_EQ(s.m_nOpacity, 80);
    EXPECT_EQ(s.m_eScrollType, ScrollType::Snap);
    EXPECT_EQ(s.m_eRender, RenderType::OpenGL);
    EXPECT_EQ(s.m_nScrollSpeed, 1200);
    EXPECT_EQ(s.m_nRemoveSpeed, 700);
    EXPECT_EQ(s.m_nVibroNum, 1);
    EXPECT_EQ(s.m_nBackSkinOpacity, 50);
    EXPECT_EQ(s.m_dwBackColor, 0x80FFFFFFu);
    EXPECT_TRUE(s.m_mOnRemove.empty());
    EXPECT_TRUE(s.m_setExcludeWindows.empty());
}

TEST_F(SettingsKeysTest, EachProgramResetsItsOwnWay) {
    Settings main = loaded(nullptr, SettingsOwner::Taskreel);
    EXPECT_FALSE(main.m_bLog);
    EXPECT_EQ(main.m_nOpacity, 90);
    EXPECT_TRUE(main.m_bMultithread);
    EXPECT_EQ(main.m_eScrollType, ScrollType::Snap);
    // The reset list holds this name in lower case, so the lookup has to ignore the case of its
    // argument.
    EXPECT_EQ(main.onRemoveAction(L"Manila.exe"), OnRemoveType::NoAction);
    EXPECT_EQ(main.onRemoveAction(L"shell32.exe"), OnRemoveType::Hide);
    // A program that is not in the list gets Close.
    EXPECT_EQ(main.onRemoveAction(L"xclock.exe"), OnRemoveType::Close);
    EXPECT_FALSE(main.isWindowNameAllowed(L"desktop"));
    // The default "desktop" entry excludes a window title only; executables have a separate list.
    EXPECT_TRUE(main.isExecutableAllowed(L"desktop"));

    Settings config = loaded(nullptr, SettingsOwner::TaskreelConfig);
    EXPECT_FALSE(config.m_bLog);
    EXPECT_EQ(config.m_nOpacity, 90);
    EXPECT_FALSE(config.m_bMultithread);
    EXPECT_EQ(config.m_eScrollType, ScrollType::KineticSnap);
    EXPECT_TRUE(config.m_mOnRemove.empty());

    // "Defaults" in the settings program keeps the lists the user has.
    Settings edited = loaded("[Exclude windows]\nmail = Exclude\n\n[Render]\nOpacity = 10\n", SettingsOwner::TaskreelConfig);
    // Called on a record that is already loaded, unlike the null cases above, so there are user
    // entries to keep while Opacity goes from 10 back to 90.
    edited.loadDefaults();
    EXPECT_EQ(edited.m_nOpacity, 90);
    EXPECT_EQ(edited.m_setExcludeWindows, std::set<ChCtring>{L"mail"});
}

TEST_F(SettingsKeysTest, WaitAppsAreMarkedByExactName) {
    Settings s = loaded("[WaitApps]\nphone.exe = Wait\nmail.exe = Wait\n");
    // Names read from the file start out unmarked.
    EXPECT_FALSE(s.allWaitAppsSeen());
    s.markWaitApp(L"phone.exe");
    s.markWaitApp(L"MAIL.exe");  // not lower-cased here: the caller passes lower-case names
    s.markWaitApp(L"other.exe");
    // Neither the upper-case spelling nor the unlisted name has marked mail.exe, so one listed
    // program is still awaited.
    EXPECT_FALSE(s.allWaitAppsSeen());
    s.markWaitApp(L"mail.exe");
    EXPECT_TRUE(s.allWaitAppsSeen());
    // This takes back the marks but keeps the names. If it emptied the list, the next check would
    // be true, as it is for the empty list below.
    s.clearWaitApps();
    EXPECT_FALSE(s.allWaitAppsSeen());
    // With no programs listed there is nothing to wait for, so the answer is true from the start.
    EXPECT_TRUE(loaded("").allWaitAppsSeen());
}

TEST_F(SettingsKeysTest, ToSectionsWritesEachKeyOnceAndOnlyListsWithEntries) {
    Settings s = loaded(nullptr);
    s.toSections();
    EXPECT_EQ(s.sections().size(), 10u);  // eight key sections and the two default lists
    s.m_setExcludeExecutables.insert(L"a.exe");
    s.m_mWaitApps[L"b.exe"] = false;
    // A second call must give the current state, not add to the first result: the ten sections
    // plus one for each list that has just gained an entry make twelve.
    s.toSections();
    EXPECT_EQ(s.sections().size(), 12u);
    EXPECT_EQ(s.value(L"On Remove", L"shell32.exe"), ChCtring(L"Hide"));
    // The mark is false here, yet the entry is written as Wait; the mark itself does not show in
    // the text.
    EXPECT_EQ(s.value(L"WaitApps", L"b.exe"), ChCtring(L"Wait"));
    // Written as "#" and eight upper-case digits, a form the reader accepts.
    EXPECT_EQ(s.value(L"Render", L"BackColor"), ChCtring(L"#80FFFFFF"));
}

TEST_F(SettingsKeysTest, SkinNamesAreWrittenByEachProgramsRule) {
    Settings main = loaded("[Config]\nBackSkin = back.png\n");
    main.m_bBackSkin = false;  // the image could not be loaded in this pass
    main.toSections();
    // Here the flag decides: once it is cleared, Off is written even though the file had named an
    // image.
    EXPECT_EQ(main.value(L"Config", L"BackSkin"), ChCtring(L"Off"));

    Settings config = loaded("[Config]\nBackSkin = back.png\n", SettingsOwner::TaskreelConfig);
    config.m_bBackSkin = false;
    // Only the name is set and the flag is left alone, to show that in this program the name by
    // itself decides what is written.
    config.m_sScreenSkin = L"screen.png";
    config.toSections();
    EXPECT_EQ(config.value(L"Config", L"BackSkin"), ChCtring(L"back.png"));
    EXPECT_EQ(config.value(L"Config", L"ScreenSkin"), ChCtring(L"screen.png"));
}

}  // namespace
