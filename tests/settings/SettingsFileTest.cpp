// The settings file: the reader's hard cases, the normalised rewrite, names in any script.
#include "SettingsFixture.h"
#include "device/host.h"

namespace {

using SettingsFileTest = SettingsFileFixture;

// Parses `bytes` as the reader does, without decoding.
SectionMap parsed(SettingsFileFixture& fixture, const std::string& bytes, const std::string& path) {
    (void)fixture;
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    Settings settings(SettingsOwner::Taskreel);
    settings.setSettingsPath(device::devicePath(path).c_str());
    settings.readFile();
    return settings.sections();
}

TEST_F(SettingsFileTest, ReaderHandlesTheGrammarsHardCases) {
    struct Case {
        const char* name;
        std::string bytes;
        SectionMap expected;
    };
    const Case cases[] = {
        {"blanks around = and a last line without line end",
         "[Scroll]\nType=kinetic\nVibrate    =   40\nSnapSpeed = 20",
         {{L"Scroll", {{L"Type", L"kinetic"}, {L"Vibrate", L"40"}}}}},
        {"a header with blanks is another section", "[ Config ]\nA = 1\n[Config]\nB = 2\n",
         {{L" Config ", {{L"A", L"1"}}}, {L"Config", {{L"B", L"2"}}}}},
        {"a line without = runs into the next key", "[S]\nlonely\nkey = v\n", {{L"S", {{L"lonely\nkey", L"v"}}}}},
        {"an empty value takes the next line", "[S]\nempty =\nnext = x\n", {{L"S", {{L"empty", L"next = x"}}}}},
        {"= in a value is kept", "[S]\nk = a=b = c\n", {{L"S", {{L"k", L"a=b = c"}}}}},
        {"inner blanks kept, trailing blanks and tabs trimmed", "[S]\n  my key \t= my value \t \r\n",
         {{L"S", {{L"my key", L"my value"}}}}},
        {"repeated keys keep the last, repeated sections merge", "[S]\nk = 1\n[T]\nx = 0\n[S]\nk = 2\nj = 3\n",
         {{L"S", {{L"j", L"3"}, {L"k", L"2"}}}, {L"T", {{L"x", L"0"}}}}},
        {"CR line ends and text before the first header", "junk\r[S]\rk = v\rl = w\r", {{L"S", {{L"k", L"v"}, {L"l", L"w"}}}}},
        {"rest of a header line ignored", "[S] trailing\nk = v\n", {{L"S", {{L"k", L"v"}}}}},
        {"a header cut by the end of the file", "[S]\nk = v\n[Unclosed", {{L"S", {{L"k", L"v"}}}}},
        {"a window name with = is cut at the first =", "[Exclude windows]\nA=B = Exclude\n", {{L"Exclude windows", {{L"A", L"B = Exclude"}}}}},
        {"ANSI bytes", "[S]\ncaf\xE9 = \x80\n", {{L"S", {{L"caf\x00E9", L"\x20AC"}}}}},
        {"a NUL byte ends a key or value", std::string("[S]\nk = v\0w\nj\0i = x\n", 20), {{L"S", {{L"j", L"x"}, {L"k", L"v"}}}}},
    };
    std::string path = hostSettingsPath();
    for (const Case& c : cases) EXPECT_EQ(parsed(*this, c.bytes, path), c.expected) << c.name;
}

TEST_F(SettingsFileTest, OverlongTextIsCutAtTheBufferSize) {
    std::string longKey(1500, 'k');
    SectionMap sections = parsed(*this, "[S]\n" + longKey + " = v\n", hostSettingsPath());
    ASSERT_EQ(sections[L"S"].size(), 1u);
    EXPECT_EQ(sections[L"S"].begin()->first.length(), 999u);
}

TEST_F(SettingsFileTest, LoadRewritesTheFileInNormalisedForm) {
    loaded("junk\n[Debug]\nLog=yes\nUnknown = 1\n[Mystery]\nx = y\n[Windows name do not enum]\nMail = 1\n"
           "[Render]\nOpacity = 150\n[Scroll]\nType = kinetic\n");
    std::string text = readSettings();
    const char* expectedStart =
        "[Config]\nBackSkin = Off\nBackSkinOpacity = 50\nCloseOnDeactivate = Off\nHideWhileInactive = Off\nHighPriority = Off\n"
        "Multithread = On\nNotifyUpdate = Off\nRemoveClones = None\nRender = OpenGL\nScreenSkin = Off\nScreenSkinOpacity = 50\n"
        "ShowProcInfo = Off\nUpdateTime = 0\nVibroNum = 1\n\n[Control]\nRemoveSpeed = 700\nScrollSpeed = 1200\n\n"
        "[Debug]\nEnum = Off\nKineticTest = Off\nLog = Off\nProfile = Off\nRender = Off\n\n"
        "[Exclude windows]\nmail = Exclude\n\n[GDI]\nBPP = Default\n\n[RemoveAction]\nLeft = Remove\nRight = Remove\n\n"
        "[Render]\nAlpha = On\nBackColor = #80FFFFFF\nBackTexture = On\nBilinearFiltering = On\nOpacity = 100\nTextureHalf = Off\n\n"
        "[Scroll]\nFreeze = 0\nSnapSpeed = 10\nType = Kinetic\nVibrate = 0\nZoomTime = 300\n\n"
        "[StartUp]\nAutoStartUp = Off\nWaitApps = Off\nWaitAppsNum = 0\nWaitTimeout = 0\n\n";
    EXPECT_EQ(text, expectedStart);

    // Reading the normalised file back changes nothing.
    loaded(text.c_str());
    EXPECT_EQ(readSettings(), text);
}

// A skin line whose value is no name at all (here cut by a NUL byte) is no skin: written back as
// an empty value, it would take the next line for its value when read again.
TEST_F(SettingsFileTest, ASkinWithoutAFileNameIsNoneAndTheRewriteKeepsTheNextKey) {
    for (SettingsOwner eOwner : {SettingsOwner::Taskreel, SettingsOwner::TaskreelConfig}) {
        writeSettings(std::string("[Config]\nBackSkin =\0\0 On\nBackSkinOpacity = 30\n", 46));
        Settings first(eOwner);
        first.load();  // reads, and writes the file back in normalised form
        EXPECT_FALSE(first.m_bBackSkin);
        Settings again(eOwner);
        again.load();
        EXPECT_FALSE(again.m_bBackSkin);
        EXPECT_EQ(again.m_nBackSkinOpacity, 30);
        EXPECT_NE(readSettings().find("BackSkin = Off\nBackSkinOpacity = 30\n"), std::string::npos) << readSettings();
    }
}

TEST_F(SettingsFileTest, NoFileIsCreatedFromEachProgramsResetValues) {
    loaded(nullptr, SettingsOwner::Taskreel);
    std::string main = readSettings();
    EXPECT_NE(main.find("[On Remove]\nmanila.exe = No Action\nshell32.exe = Hide\n\n"), std::string::npos);
    EXPECT_NE(main.find("[Exclude windows]\ndesktop = Exclude\n\n"), std::string::npos);
    EXPECT_NE(main.find("Opacity = 90\n"), std::string::npos);
    loaded(nullptr, SettingsOwner::TaskreelConfig);
    std::string config = readSettings();
    EXPECT_EQ(config.find("[On Remove]"), std::string::npos);
    EXPECT_NE(config.find("Type = KineticSnap\n"), std::string::npos);
    EXPECT_NE(config.find("Multithread = Off\n"), std::string::npos);
}

// Window titles and process names come in any script: each one a user can pick survives the
// file, and the switcher, which lower-cases a window's title, matches it. (Through the single-byte
// code page every letter it lacks became "?", and different names merged into one.)
TEST_F(SettingsFileTest, NamesInAnyScriptSurviveTheFileAndTheSwitcherMatchesThem) {
    struct Case {
        const char* szName;
        std::wstring sTitle;
    };
    const Case cases[] = {
        {"Cyrillic, German and a dash", L"Gr\x00FC\x00DF" L"e \x2013 \x041F\x0440\x0438\x0432\x0435\x0442.txt - Mousepad"},
        {"Chinese", L"\x4E2D\x6587"},
        {"beyond the basic plane", L"notes \x1F600"},
        {"Windows-1252 letters", L"Caf\x00E9 \x20AC"},
        {"Windows-1252 letters that look like UTF-8 bytes", L"\x00C3\x00A9t\x00E9"},
        {"the longest name the reader keeps", std::wstring(999, L'\x0436')},
    };
    for (const Case& c : cases) {
        const ChCtring sStored = ChCtring(c.sTitle.c_str()).toLower();
        Settings s = loaded(nullptr);
        s.m_setExcludeWindows = {sStored, L"desktop"};
        s.toSections();
        ASSERT_TRUE(s.writeFile()) << c.szName;
        Settings back = loaded(readSettings().c_str());
        EXPECT_EQ(back.m_setExcludeWindows, (std::set<ChCtring>{sStored, L"desktop"})) << c.szName;
        EXPECT_FALSE(back.isWindowNameAllowed(ChCtring(c.sTitle.c_str()).toLower())) << c.szName << ": the window is not excluded";
    }
    EXPECT_TRUE(IniFile::fitsInFile(ChCtring(std::wstring(999, L'x').c_str())));
    EXPECT_FALSE(IniFile::fitsInFile(ChCtring(std::wstring(1000, L'x').c_str())));
}

// A file of ASCII text is the same bytes in UTF-8; one in the old single-byte form still reads the
// same, before and after its rewrite (which writes UTF-8).
TEST_F(SettingsFileTest, AnOldSingleByteFileReadsTheSameAfterItsRewrite) {
    Settings first = loaded("[Exclude windows]\ncaf\xE9 \x80 = Exclude\n");
    EXPECT_EQ(first.m_setExcludeWindows, (std::set<ChCtring>{L"caf\x00E9 \x20AC"}));
    EXPECT_NE(readSettings().find("caf\xC3\xA9 \xE2\x82\xAC = Exclude\n"), std::string::npos) << "rewritten as UTF-8";
    Settings again = loaded(readSettings().c_str());
    EXPECT_EQ(again.m_setExcludeWindows, first.m_setExcludeWindows);
}

}  // namespace
