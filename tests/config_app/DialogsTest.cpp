// The settings program's dialogs without a display: the colour chooser's centred geometry and
// its OK and cancel results, the image picker's files, order, thumbnails and hit test, and the
// pickers' animations ending with the dialog; plus the switcher's path for the start-up shortcut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "PageFixture.h"
#include "config_app/ColorChooser.h"
#include "config_app/ImagePicker.h"
#include "config_app/StartupTarget.h"
#include "imaging/Fixtures.h"

using namespace taskreel::test;

namespace {

TEST(StartupTarget, TheSwitcherIsFoundBesideTheSettingsProgram) {
    struct Case {
        const wchar_t* szOwn;
        const wchar_t* szSwitcher;
    };
    const Case cases[] = {
        {L"\\opt\\taskreel\\TaskreelConfig.exe", L"\\opt\\taskreel\\Taskreel.exe"},
        {L"\\Config.exe\\TaskreelConfig.exe", L"\\.exe"},  // the first occurrence counts
        {L"\\opt\\taskreel\\taskreelconfig.exe", L".exe"},  // case-sensitive
        {L"\\opt\\Settings.exe", L".exe"},
    };
    for (const Case& c : cases) EXPECT_STREQ(switcherPathFrom(c.szOwn).c_str(), c.szSwitcher);
}

// Records the dialog's end and what the owner could read at that moment.
class Owner : public ChListener {
public:
    void onNotify(int nId) override {
        m_anIds.push_back(nId);
        if (m_pPicker != nullptr) m_asPicked.push_back(m_pPicker->selectedName());
    }
    std::vector<int> m_anIds;
    std::vector<std::wstring> m_asPicked;
    ChImagePicker* m_pPicker = nullptr;
};

class Dialogs : public testing::TestWithParam<PageSize> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ChImageCache::createFactory()); }
    static void TearDownTestSuite() { releaseImages(); }
    void SetUp() override {
        ASSERT_TRUE(setScreen(GetParam().nWidth, GetParam().nHeight, 0));
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();
        m_pBackground = std::make_unique<Canvas>(W(), S());
        m_pBackground->fill(0x00FF00);
        m_pScreen = std::make_unique<Canvas>(W(), S());
    }
    void TearDown() override {
        EXPECT_EQ(tickingCount(), 0) << "an animation kept the timer after the dialog ended";
        FakeClock::uninstall();
        s_fonts.destroy();
    }
    int W() const { return GetParam().nWidth; }
    int S() const { return GetParam().nHeight; }
    void render(ChScreen& screen) {
        RECT rc{};
        screen.render(m_pScreen->dc(), rc);
    }
    void tap(ChScreen& screen, int x, int y) {
        screen.onStylus(kStylusDown, x, y);
        screen.onStylus(kStylusUp, x, y);
    }
    std::unique_ptr<Canvas> m_pBackground;
    std::unique_ptr<Canvas> m_pScreen;
    Owner m_owner;
};

TEST_P(Dialogs, TheColourChooserIsCentredOverTheDimmedPage) {
    ChColorChooser chooser;
    ASSERT_TRUE(chooser.create());
    unsigned int dwColor = 0x80FFFFFFu;
    chooser.bind(&dwColor);
    chooser.open(m_pBackground->dc());
    render(chooser);
    const ChMetrics& m = s_geometry.m_metrics;
    const int nTitle = W() == 480 ? 74 : 37;
    const int nBottom = W() == 480 ? 32 : 16;
    EXPECT_EQ(chooser.m_nShift, (S() - chooser.contentHeight() - nBottom - nTitle) / 2);
    EXPECT_GT(chooser.m_nShift, 0);
    EXPECT_EQ(chooser.m_arcTracks[0].top, chooser.m_nShift + nTitle + m.m_nColorLabelGap + m.m_nColorLabelFontHeight + m.m_nColorTrackGap);
    EXPECT_EQ(chooser.m_rcPreview.bottom + m.m_nColorBottomSpace, chooser.m_nShift + nTitle + chooser.contentHeight());
    // The page shows through, dimmed, above and below the panel; the panel itself is not green.
    const uint32_t above = m_pScreen->at(W() / 2, chooser.m_nShift / 2);
    EXPECT_NE(above, 0x00FF00u) << "dimmed";
    EXPECT_GT(above >> 8 & 0xFF, above >> 16 & 0xFF) << "still the page's green, darker";
    EXPECT_NE(m_pScreen->at(W() / 2, chooser.m_rcPreview.top - 2) >> 8 & 0xFF, above >> 8 & 0xFF);
    // The cancel button at the right, OK left of it.
    EXPECT_EQ(chooser.m_rcCancel.right, W() - m.m_nDialogButtonRightMargin);
    EXPECT_EQ(chooser.m_rcOk.right, chooser.m_rcCancel.left - m.m_nDialogButtonGap);
    EXPECT_EQ(chooser.m_rcCancel.top, chooser.m_nShift + m.m_nDialogButtonTop);
}

TEST_P(Dialogs, TheColourChooserStoresOnOkOnly) {
    ChColorChooser chooser;
    ASSERT_TRUE(chooser.create());
    chooser.m_nId = 300;
    chooser.m_pOwner = &m_owner;
    unsigned int dwColor = 0x80FFFFFFu;
    chooser.bind(&dwColor);
    struct Case {
        const char* szName;
        int nRow;        // the component dragged: 0 red, 1 green, 2 blue, 3 alpha
        int nTo;         // dragged to this end: -1 left, +1 right
        bool bOk;
        unsigned int dwExpected;
    };
    const Case cases[] = {
        {"alpha to 0, OK", 3, -1, true, 0x00FFFFFFu},
        {"red to 0, cancel", 0, -1, false, 0x00FFFFFFu},
        {"red to 0, OK", 0, -1, true, 0x0000FFFFu},
        {"alpha to 255, OK", 3, +1, true, 0xFF00FFFFu},
    };
    for (const Case& c : cases) {
        chooser.open(m_pBackground->dc());
        render(chooser);
        EXPECT_EQ(chooser.workingColor(), dwColor) << c.szName << ": the chooser opens with the setting";
        const RECT rcKnob = chooser.knobRect(c.nRow, chooser.component(c.nRow));
        chooser.onStylus(kStylusDown, rcKnob.left + 2, rcKnob.top + 2);
        chooser.onStylus(kStylusMove, rcKnob.left + 2 + c.nTo * W(), rcKnob.top + 2);
        render(chooser);
        chooser.onStylus(kStylusUp, rcKnob.left + 2 + c.nTo * W(), rcKnob.top + 2);
        const RECT& rcButton = c.bOk ? chooser.m_rcOk : chooser.m_rcCancel;
        tap(chooser, rcButton.left + 3, rcButton.top + 3);
        EXPECT_EQ(dwColor, c.dwExpected) << c.szName;
    }
    EXPECT_EQ(m_owner.m_anIds, std::vector<int>(4, 300));
}

// Fault: the preview was computed only when a slider moved, so a chooser opened again showed
// the colour it last showed instead of the setting.
TEST_P(Dialogs, TheColourPreviewShowsTheSettingWhenOpened) {
    ChColorChooser chooser;
    ASSERT_TRUE(chooser.create());
    unsigned int dwColor = 0xFFFF0000u;
    chooser.bind(&dwColor);
    chooser.open(m_pBackground->dc());
    render(chooser);
    const RECT rc = chooser.m_rcPreview;
    EXPECT_EQ(m_pScreen->at(rc.left + 1, rc.top + 1), 0xFF0000u);
    dwColor = 0xFF0000FFu;  // changed elsewhere (typed into the colour field)
    chooser.open(m_pBackground->dc());
    render(chooser);
    EXPECT_EQ(m_pScreen->at(rc.left + 1, rc.top + 1), 0x0000FFu);
}

// A folder of image files written with the formats' own encoders, and files that are not images.
class ImageFolder {
public:
    ImageFolder() : m_sPath(fixtures::makeTempFolder()) {}
    ~ImageFolder() { std::filesystem::remove_all(m_sPath); }
    void add(const std::string& sName, const fixtures::Bytes& bytes) { fixtures::writeFile(m_sPath + "/" + sName, bytes); }
    // The folder as a device path, with its closing backslash.
    std::wstring devicePath() const {
        std::wstring s(m_sPath.begin(), m_sPath.end());
        for (wchar_t& ch : s)
            if (ch == L'/') ch = L'\\';
        return s + L"\\";
    }
    std::string m_sPath;
};

fixtures::Bytes solidPng(int w, int h) { return fixtures::png(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFF2040C0u), false); }

class ImagePickerTest : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        m_folder.add("b.png", solidPng(40, 20));
        m_folder.add("a.jpg", fixtures::jpeg(10, 30, std::vector<uint32_t>(300, 0xFFFF0000u), 90));
        m_folder.add("notes.png", {'h', 'e', 'l', 'l', 'o'});
        fixtures::Bytes truncated = solidPng(40, 40);
        truncated.resize(truncated.size() / 2);
        m_folder.add("cut.png", truncated);
        m_folder.add("c.bmp", fixtures::bmp(8, 8, std::vector<uint32_t>(64, 0xFF00FF00u), 24, false));
        m_folder.add("readme.txt", {'x'});
        m_picker.setFolder(m_folder.devicePath());
        ASSERT_TRUE(m_picker.create());
        m_picker.m_nId = 601;
        m_picker.m_pOwner = &m_owner;
        m_owner.m_pPicker = &m_picker;
        m_picker.open(m_pBackground->dc());
        render(m_picker);
    }
    ImageFolder m_folder;
    ChImagePicker m_picker;
};

TEST_P(ImagePickerTest, ListsTheImagesInExtensionOrderAndLeavesOutWhatDoesNotDecode) {
    EXPECT_EQ(m_picker.fileNames(), (std::vector<std::wstring>{L"a.jpg", L"b.png", L"c.bmp"}));
    EXPECT_EQ(ChImagePicker::folderOf(L"\\opt\\taskreel\\TaskreelConfig.exe"), L"\\opt\\taskreel\\");
}

// Fault: the tapped entry was row × 2 (+1 in the right column) without a check, so with an odd
// number of images, or below the last row, it indexed past the list.
TEST_P(ImagePickerTest, OnlyACellWithAnImageCanBePicked) {
    const ChMetrics& m = s_geometry.m_metrics;
    const int nCell = m.m_nImagePickerCell;
    const int nLeft = m.m_nImagePickerColumnInset + nCell / 2;
    const int nRight = W() - m.m_nImagePickerColumnInset - nCell / 2;
    const int nRow0 = m_picker.contentTop() + nCell / 2;
    const int nRow1 = nRow0 + nCell + m.m_nImagePickerRowGap;
    struct Case {
        const char* szName;
        int x, y;
        int nEntry;
    };
    const Case cases[] = {
        {"left, first row", nLeft, nRow0, 0},
        {"right, first row", nRight, nRow0, 1},
        {"left, second row", nLeft, nRow1, 2},
        {"right of an odd last row", nRight, nRow1, -1},
        {"below the last row", nLeft, nRow1 + 2 * nCell, -1},
        {"between the columns", W() / 2, nRow0, -1},
        {"above the list", nLeft, m_picker.contentTop() - 2, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(m_picker.entryAt(c.x, c.y), c.nEntry) << c.szName;
    // A tap on the empty cell picks nothing: the dialog goes on.
    tap(m_picker, nRight, nRow1);
    EXPECT_TRUE(m_owner.m_anIds.empty());
    tap(m_picker, nRight, nRow0);
    EXPECT_EQ(m_owner.m_asPicked, std::vector<std::wstring>{L"b.png"});
    EXPECT_EQ(m_picker.selectedName(), L"") << "the selection is cleared after the owner read it";
    // Cancel: the owner hears the id with nothing selected.
    tap(m_picker, m_picker.m_rcCancel.left + 3, m_picker.m_rcCancel.top + 3);
    EXPECT_EQ(m_owner.m_asPicked, (std::vector<std::wstring>{L"b.png", L""}));
    EXPECT_EQ(m_owner.m_anIds, (std::vector<int>{601, 601}));
}

TEST_P(ImagePickerTest, AStrokeOfTenPixelsIsAScrollNotAPick) {
    const int x = s_geometry.m_metrics.m_nImagePickerColumnInset + 5;
    const int y = m_picker.contentTop() + 5;
    m_picker.onStylus(kStylusDown, x, y);
    FakeClock::s_dwTicks += 500;
    m_picker.onStylus(kStylusMove, x, y + 10);
    m_picker.onStylus(kStylusUp, x, y + 10);
    EXPECT_TRUE(m_owner.m_anIds.empty());
    // Pulled down past the top and released slowly: it springs back to the top.
    EXPECT_EQ(m_picker.scroll(), 10);
    EXPECT_TRUE(m_picker.isBouncing());
    for (int i = 0; i < 200 && m_picker.isBouncing(); ++i) {
        FakeClock::s_dSeconds += 0.016;
        m_picker.onTimer();
    }
    EXPECT_EQ(m_picker.scroll(), 0);
    EXPECT_EQ(tickingCount(), 0);
}

// Fault: a pick or a cancel handed control back while a fling or a bounce still held the window
// timer, and a bounce could be started twice, so the timer and the repaints ran on forever.
TEST_P(ImagePickerTest, EndingThePickerEndsItsAnimations) {
    const int x = s_geometry.m_metrics.m_nImagePickerColumnInset + 5;
    const int y = m_picker.contentTop() + 5;
    // Two pulls past the top, the second while the first one's bounce runs: one timer reference.
    for (int i = 0; i < 2; ++i) {
        m_picker.onStylus(kStylusDown, x, y);
        FakeClock::s_dwTicks += 400;
        m_picker.onStylus(kStylusMove, x, y + 40);
        m_picker.onStylus(kStylusUp, x, y + 40);
        ASSERT_TRUE(m_picker.isBouncing());
        EXPECT_EQ(tickingCount(), 1);
    }
    tap(m_picker, m_picker.m_rcCancel.left + 3, m_picker.m_rcCancel.top + 3);
    EXPECT_FALSE(m_picker.isBouncing());
    EXPECT_EQ(tickingCount(), 0) << "cancel during a bounce";
    // A fast flick flings; a tap on an image stops the fling and picks it.
    m_picker.open(m_pBackground->dc());
    m_picker.onStylus(kStylusDown, x, y + 100);
    FakeClock::s_dwTicks += 10;
    m_picker.onStylus(kStylusMove, x, y + 40);
    m_picker.onStylus(kStylusUp, x, y + 40);
    ASSERT_TRUE(m_picker.isFlinging());
    FakeClock::s_dSeconds += 0.016;
    m_picker.onTimer();
    // The tap goes to the part of the first cell that is still in the list area.
    const int nScroll = m_picker.scroll();
    const int yTap = std::max(m_picker.contentTop() + nScroll + 5, m_picker.contentTop() + 1);
    ASSERT_LT(yTap, m_picker.contentTop() + nScroll + s_geometry.m_metrics.m_nImagePickerCell) << "the first cell is in view";
    tap(m_picker, x, yTap);
    EXPECT_EQ(m_owner.m_asPicked.back(), L"a.jpg");
    EXPECT_FALSE(m_picker.isFlinging());
    EXPECT_FALSE(m_picker.isBouncing());
    EXPECT_EQ(tickingCount(), 0) << "a pick during a fling";
}

TEST_P(ImagePickerTest, ThumbnailsKeepTheImagesProportions) {
    // a.jpg is 10 x 30: as high as the cell allows, a third as wide; b.png 40 x 20 the other way.
    const ChMetrics& m = s_geometry.m_metrics;
    const int nSide = m.m_nImagePickerCell - 2 * m.m_nImagePickerThumbMargin;
    render(m_picker);
    const int nCellTop = m_picker.contentTop();
    const int nLeftCell = m.m_nImagePickerColumnInset;
    const int nCentreX = nLeftCell + m.m_nImagePickerCell / 2;
    const int nCentreY = nCellTop + m.m_nImagePickerCell / 2;
    EXPECT_EQ(m_pScreen->at(nCentreX, nCentreY) >> 16 & 0xFF, 0xFFu) << "the red image in the first cell";
    EXPECT_EQ(m_pScreen->at(nCentreX + nSide / 6 + 3, nCentreY), 0xFFFFFFu) << "white beside a narrow thumbnail";
    EXPECT_NE(m_pScreen->at(nCentreX, nCellTop + m.m_nImagePickerThumbMargin + 2), 0xFFFFFFu) << "it reaches the top";
}

INSTANTIATE_TEST_SUITE_P(BothSizes, Dialogs, testing::Values(PageSize{240, 320}, PageSize{480, 800}));
INSTANTIATE_TEST_SUITE_P(BothSizes, ImagePickerTest, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

}  // namespace
