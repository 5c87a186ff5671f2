// The widget toolkit without a display: the size class of the geometry record, the dirty
// rectangle helpers, the animation timer's nesting, image loading through the cache, the image
// button's stylus rules, fonts, and the widget's clipped copy to the screen.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"

using namespace taskreel::test;

namespace {

TEST(ScreenGeometry, TheWidthAloneChoosesTheTable) {
    struct Case {
        int nWidth, nHeight;
        bool bStarts;
        int nSizeClass;
        int nTextLeftMargin;
    };
    const Case cases[] = {{240, 320, true, kSizeClass240, 10}, {480, 640, true, kSizeClass480, 20},
                          {480, 800, true, kSizeClass480, 20}, {320, 240, true, kSizeClassScaled, 13},
                          {720, 1440, true, kSizeClassScaled, 30}, {1080, 2160, true, kSizeClassScaled, 45},
                          {200, 320, false, kSizeClassUnknown, 0}};
    for (const Case& c : cases) {
        ChScreenGeometry geometry;
        geometry.m_nScreenWidth = c.nWidth;
        geometry.m_nScreenHeight = c.nHeight;
        EXPECT_EQ(geometry.chooseMetrics(), c.bStarts) << c.nWidth << "x" << c.nHeight;
        EXPECT_EQ(geometry.m_nSizeClass, c.nSizeClass) << c.nWidth << "x" << c.nHeight;
        EXPECT_EQ(geometry.m_metrics.m_nTextLeftMargin, c.nTextLeftMargin) << c.nWidth << "x" << c.nHeight;
    }
}

TEST(DirtyRect, UnionStartsFromAnEmptyRectangleAndGrows) {
    struct Case {
        RECT acc, r, expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},          // empty: becomes r
        {{0, 10, 0, 20}, {5, 6, 7, 8}, {5, 6, 7, 8}},        // left and right 0 is empty whatever its height
        {{10, 10, 20, 20}, {5, 15, 12, 30}, {5, 10, 20, 30}},  // grows to hold both
        {{0, 0, 240, 320}, {10, 10, 20, 20}, {0, 0, 240, 320}},  // a full rectangle starting at 0 is not empty
    };
    for (const Case& c : cases) {
        RECT acc = c.acc;
        unionRect(acc, c.r);
        EXPECT_TRUE(EqualRect(&acc, &c.expected)) << acc.left << "," << acc.top << "," << acc.right << "," << acc.bottom;
    }
}

TEST(DirtyRect, ClipToListAreaKeepsTheOffsetIntoTheSource) {
    ASSERT_TRUE(setScreen(240, 320, 36));
    struct Case {
        RECT r;
        bool bLeft;
        RECT expected;
        POINT offset;
    };
    const Case cases[] = {
        {{10, 10, 50, 50}, true, {10, 10, 50, 50}, {0, 0}},
        {{-5, -7, 50, 50}, true, {0, 0, 50, 50}, {5, 7}},
        {{200, 250, 260, 300}, true, {200, 250, 240, 284}, {0, 0}},  // right to the screen, bottom to the bar
        {{10, 290, 50, 310}, false, {10, 290, 50, 284}, {0, 0}},     // wholly behind the bar
        {{10, 284, 50, 300}, true, {10, 284, 50, 284}, {0, 0}},      // bottom equal to top still counts
    };
    for (const Case& c : cases) {
        RECT r = c.r;
        POINT offset{99, 99};
        EXPECT_EQ(clipToListArea(r, offset), c.bLeft) << c.r.left << "," << c.r.top;
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(offset.x, c.offset.x);
        EXPECT_EQ(offset.y, c.offset.y);
    }
}

TEST(AnimationTimer, OverlappingAnimationsShareOneTimerUntilTheLastEnds) {
    ASSERT_EQ(tickingCount(), 0);
    startTicking();  // a fling
    EXPECT_TRUE(isTicking());
    startTicking();  // a caret blink joins
    EXPECT_EQ(tickingCount(), 2);
    stopTicking();  // the fling ends
    EXPECT_TRUE(isTicking());
    stopTicking();  // the blink ends
    EXPECT_FALSE(isTicking());
    stopTicking();  // an unmatched stop never drives the count below zero
    EXPECT_EQ(tickingCount(), 0);
    startTicking();
    EXPECT_TRUE(isTicking());
    stopTicking();
    EXPECT_FALSE(isTicking());
}

TEST(StylusCapture, TheCapturedWidgetIsRememberedUntilReleased) {
    BlockWidget block(10, RGB(0, 0, 0));
    captureStylus(&block);
    EXPECT_EQ(capturedWidget(), &block);
    releaseStylus();
    EXPECT_EQ(capturedWidget(), nullptr);
}

class Images : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ChImageCache::createFactory()); }
    static void TearDownTestSuite() { releaseImages(); }
};

TEST_F(Images, EachIdIsDecodedOnceAndSharedThroughTheCache) {
    ASSERT_TRUE(setScreen(480, 800, 36));
    ChImage first, second;
    ASSERT_TRUE(loadImage(first, s_geometry.m_metrics.m_nSwitchOnImage));
    const size_t nCached = ChImageCache::size();
    ASSERT_TRUE(loadImage(second, s_geometry.m_metrics.m_nSwitchOnImage));
    EXPECT_EQ(first.m_pImage, second.m_pImage);
    EXPECT_EQ(ChImageCache::size(), nCached);
    EXPECT_EQ(first.m_nWidth, 79);
    EXPECT_EQ(first.m_nHeight, 27);
}

TEST_F(Images, AnIdWithoutResourceDrawsNothing) {
    ChImage image;
    EXPECT_FALSE(loadImage(image, 121));  // a number the resources skip
    EXPECT_EQ(image.m_nWidth, 0);
    EXPECT_EQ(image.m_nHeight, 0);
    Canvas canvas(20, 20);
    canvas.fill(0x123456);
    drawImage(image, canvas.dc(), 0, 0);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(canvas.pixels()[i] & 0xFFFFFF, 0x123456u);
}

TEST_F(Images, DrawImagePutsTheImageAtItsOwnSize) {
    ASSERT_TRUE(setScreen(240, 320, 20));
    ChImage image;
    ASSERT_TRUE(loadImage(image, s_geometry.m_metrics.m_nTitleBarImage));  // opaque, 240x37
    Canvas canvas(260, 60);
    canvas.fill(0x123456);
    drawImage(image, canvas.dc(), 10, 5);
    EXPECT_EQ(canvas.at(9, 20), 0x123456u);
    EXPECT_NE(canvas.at(10, 20), 0x123456u);
    EXPECT_NE(canvas.at(10 + 239, 5 + 36), 0x123456u);
    EXPECT_EQ(canvas.at(10 + 240, 20), 0x123456u);
    EXPECT_EQ(canvas.at(20, 5 + 37), 0x123456u);
}

// Records presses and notifications.
struct ButtonListener : ChListener {
    void onPress(int nId) override { presses.push_back(nId); }
    void onNotify(int nId) override { notifications.push_back(nId); }
    std::vector<int> presses, notifications;
};

TEST_F(Images, ImageButtonReportsPressAndReleaseOnItsClosedBox) {
    ASSERT_TRUE(setScreen(480, 800, 36));
    struct Step {
        int nKind, x, y;
        int nResult;
    };
    struct Case {
        const char* szName;
        std::vector<Step> steps;
        size_t nPresses, nNotifications;
    };
    // The OK button is 38x38 in the 480 class: 38 is still inside, 39 is not.
    const Case cases[] = {
        {"tap", {{kStylusDown, 5, 5, 0}, {kStylusUp, 6, 6, 0}}, 1, 1},
        {"release on the right and bottom edge", {{kStylusDown, 5, 5, 0}, {kStylusUp, 38, 38, 0}}, 1, 1},
        {"dragged off and released outside", {{kStylusDown, 5, 5, 0}, {kStylusMove, 60, 5, 1}, {kStylusUp, 60, 5, 0}}, 1, 0},
        {"down outside", {{kStylusDown, 39, 5, 1}, {kStylusUp, 5, 5, 1}}, 0, 0},
        {"second down while pressed", {{kStylusDown, 5, 5, 0}, {kStylusDown, 6, 6, 1}, {kStylusUp, 6, 6, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        ButtonListener listener;
        ChImageButton button(7, s_geometry.m_metrics.m_nOkImage, s_geometry.m_metrics.m_nOkPressedImage, &listener);
        ASSERT_EQ(button.width(), 38);
        for (const Step& step : c.steps) EXPECT_EQ(button.onStylus(step.nKind, step.x, step.y), step.nResult) << c.szName;
        EXPECT_EQ(listener.presses.size(), c.nPresses) << c.szName;
        EXPECT_EQ(listener.notifications.size(), c.nNotifications) << c.szName;
        EXPECT_FALSE(button.m_bPressed) << c.szName;
    }
}

TEST_F(Images, HoldingChangedReportsEachChangeOnce) {
    ASSERT_TRUE(setScreen(480, 800, 36));
    ChImageButton button(7, s_geometry.m_metrics.m_nOkImage, s_geometry.m_metrics.m_nOkPressedImage, nullptr);
    EXPECT_FALSE(button.holdingChanged(true));
    EXPECT_FALSE(button.holdingChanged(false));
    button.onStylus(kStylusDown, 1, 1);
    EXPECT_TRUE(button.holdingChanged(true));
    EXPECT_FALSE(button.holdingChanged(true));
    EXPECT_FALSE(button.holdingChanged(false));
    button.onStylus(kStylusUp, 1, 1);
    EXPECT_FALSE(button.holdingChanged(true));
    EXPECT_TRUE(button.holdingChanged(false));
    EXPECT_FALSE(button.holdingChanged(false));
}

TEST_F(Images, ImageButtonDrawsOnlyWhenDirtyAndShowsItsPressedFace) {
    ASSERT_TRUE(setScreen(480, 800, 36));
    ChImageButton button(7, s_geometry.m_metrics.m_nOkImage, s_geometry.m_metrics.m_nOkPressedImage, nullptr);
    Canvas normal(40, 40), pressed(40, 40), again(40, 40);
    for (Canvas* canvas : {&normal, &pressed, &again}) canvas->fill(0xFFFFFF);
    button.draw(normal.dc(), 0, 0);
    EXPECT_FALSE(button.isDirty());
    button.draw(again.dc(), 0, 0);  // not dirty: nothing drawn
    button.onStylus(kStylusDown, 1, 1);
    EXPECT_TRUE(button.isDirty());
    button.draw(pressed.dc(), 0, 0);
    int nDiffer = 0, nDrawnAgain = 0;
    for (int i = 0; i < 40 * 40; ++i) {
        nDiffer += normal.pixels()[i] != pressed.pixels()[i];
        nDrawnAgain += (again.pixels()[i] & 0xFFFFFF) != 0xFFFFFF;
    }
    EXPECT_GT(nDiffer, 0);
    EXPECT_EQ(nDrawnAgain, 0);
}

TEST(Fonts, EveryFontIsMadeAtItsTableHeight) {
    for (int nWidth : {240, 480}) {
        ASSERT_TRUE(setScreen(nWidth, 320, 20));
        ChFonts fonts;
        ASSERT_TRUE(fonts.create(s_geometry.m_metrics));
        struct Case {
            HFONT hFont;
            int nHeight;
        };
        const ChMetrics& m = s_geometry.m_metrics;
        const Case cases[] = {{fonts.m_hTitle, m.m_nTitleFontHeight}, {fonts.m_hField, m.m_nFieldFontHeight},
                              {fonts.m_hItemDesc, m.m_nItemDescFontHeight}, {fonts.m_hActionOption, m.m_nActionOptionFontHeight}};
        for (const Case& c : cases) {
            LOGFONTW font{};
            ASSERT_EQ(GetObjectW(c.hFont, sizeof font, &font), static_cast<int>(sizeof font));
            EXPECT_EQ(font.lfHeight, c.nHeight);
            EXPECT_EQ(font.lfWeight, 300);
            EXPECT_EQ(std::wstring(font.lfFaceName), L"Courier");
        }
        fonts.destroy();
        EXPECT_EQ(fonts.m_hTitle, nullptr);
    }
}

TEST(Widget, BlitCopiesOnlyWhatIsOnTheScreen) {
    ASSERT_TRUE(setScreen(240, 320, 20));
    struct Case {
        int y;
        int nFirstRow, nLastRow;  // rows of the canvas that become red; nFirstRow > nLastRow: none
    };
    const Case cases[] = {{10, 10, 59}, {-20, 0, 29}, {300, 300, 319}, {-60, 1, 0}, {321, 1, 0}, {-50, 1, 0}};
    for (const Case& c : cases) {
        BlockWidget block(50, RGB(255, 0, 0));
        block.prepare();
        Canvas canvas(240, 330);
        canvas.fill(0xFFFFFF);
        block.blit(canvas.dc(), 0, c.y);
        for (int row = 0; row < 330; ++row) {
            const bool bRed = row >= c.nFirstRow && row <= c.nLastRow;
            ASSERT_EQ(canvas.at(120, row), bRed ? 0xFF0000u : 0xFFFFFFu) << "y " << c.y << " row " << row;
        }
    }
}

}  // namespace
