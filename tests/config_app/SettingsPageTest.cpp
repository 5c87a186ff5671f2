// The scrolling settings page without a display, on 240- and 480-pixel-wide screens: layout,
// wrapping, rendering the looping content, stylus routing, drag and fling with its thresholds,
// the animation ticks, section navigation targets, the shared timer's nesting, and keeping the
// focused field above the input panel. The page holds simple blocks and headers here.
#include <gtest/gtest.h>

#include <ostream>

#include "ToolkitFixtures.h"
#include "config_app/SettingsPage.h"

using namespace taskreel::test;

namespace {

// One set of screen measurements that the suite runs against. nBar is the height of the button
// bar, which covers the bottom rows of the screen, so the list shows through only the top nHeight
// - nBar rows.
struct ScreenSize {
    int nWidth, nHeight, nBar;
};
// Names the parameter in test output and in the registered test names.
void PrintTo(const ScreenSize& size, std::ostream* pStream) { *pStream << size.nWidth << "x" << size.nHeight; }

// Title, header 50000, two blocks, header 50100, a block, header 50200, two blocks: 840 pixels,
// taller than either screen, as the real page always is.
struct Layout {
    // The tops that follow from these heights are 0, 50, 80, 180, 280, 310, 510, 540 and 690. The
    // tests below use them as plain numbers, so changing a height or the order means reworking
    // those expectations and kTotal.
    int nHeight;
    int nSection;  // 0: a plain block
};
const Layout kLayout[] = {{50, 0}, {30, 50000}, {100, 0}, {100, 0}, {30, 50100}, {200, 0}, {30, 50200}, {150, 0}, {150, 0}};
constexpr int kTotal = 840;

// Fixture with a laid-out page and a fake clock. The clock has two independent times: drag()
// advances s_dwTicks, which times the strokes, and runAnimations() advances s_dSeconds, which
// drives the ticks. A drag therefore never moves an animation forward by itself.
class PageTest : public testing::TestWithParam<ScreenSize> {
protected:
    // Runs once for the suite, not per test, so both screen sizes share the same image factory
    // until releaseImages().
    static void SetUpTestSuite() { ASSERT_TRUE(ChImageCache::createFactory()); }
    static void TearDownTestSuite() { releaseImages(); }
    // The fonts are built from s_geometry's metrics, so the screen is set first. If an ASSERT
    // fails here, the test body is skipped but TearDown still runs.
    void SetUp() override {
        const ScreenSize& size = GetParam();
        ASSERT_TRUE(setScreen(size.nWidth, size.nHeight, size.nBar));
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();
        s_pInputPanel = &m_panel;
        // Puts the panel's top a quarter of the screen above the button bar: 320 - 36 - 80 = 204
        // on the small screen and 800 - 72 - 200 = 528 on the large one.
        m_panel.m_nTop = size.nHeight - size.nBar - size.nHeight / 4;
        for (size_t i = 0; i < std::size(kLayout); ++i) {
            BlockWidget* pBlock = kLayout[i].nSection != 0 ? new HeaderWidget(kLayout[i].nHeight, kLayout[i].nSection)
                                                           : new BlockWidget(kLayout[i].nHeight, blockColor(static_cast<int>(i)));
            // Keeps the index in m_apBlocks equal to the index in kLayout, which the layout,
            // routing and colour checks depend on.
            m_apBlocks.push_back(pBlock);
            m_page.addItem(pBlock);
        }
        m_pBar = new BlockWidget(size.nBar, RGB(255, 255, 255));
        m_page.setButtonBar(m_pBar);
        ASSERT_TRUE(m_page.create());
    }
    // Leaves the shared statics as the next test expects them. A test may end with a fling running
    // or a field still focused and blinking; the timer count must nevertheless be back to zero
    // after deactivate() and destroy(), and no widget may still hold the stylus.
    void TearDown() override {
        m_page.deactivate();
        m_page.destroy();
        EXPECT_EQ(tickingCount(), 0) << "an animation kept the timer";
        EXPECT_EQ(capturedWidget(), nullptr);
        s_pInputPanel = nullptr;
        FakeClock::uninstall();
        s_fonts.destroy();
    }
    int W() const { return GetParam().nWidth; }
    int S() const { return GetParam().nHeight; }
    int B() const { return GetParam().nBar; }
    // Runs the animation ticks of the page, 16 ms apart, until nothing animates (or a limit).
    int runAnimations(int nLimit = 10000) {
        int n = 0;
        while ((m_page.isFlinging() || m_page.isScrollingTo()) && n < nLimit) {
            FakeClock::s_dSeconds += 0.016;
            m_page.onTimer();
            ++n;
        }
        return n;
    }
    // A drag from y0 by the given steps, each (dy, ms), then a release.
    void drag(int y0, std::initializer_list<std::pair<int, int>> steps) {
        int y = y0;
        m_page.onStylus(kStylusDown, 10, y);
        for (auto [dy, ms] : steps) {
            FakeClock::s_dwTicks += static_cast<DWORD>(ms);
            y += dy;
            m_page.onStylus(kStylusMove, 10, y);
        }
        // The release comes at the last position with no time added, so the stroke's speed depends
        // on the moves alone.
        m_page.onStylus(kStylusUp, 10, y);
    }
    // The colour the page should show in a list row at this offset.
    uint32_t expectedRow(int nOffset, int y) const {
        // C++ remainders keep the sign of the dividend, hence the second addition and modulo. At
        // offset 100, row 10 gives -90, which becomes 750 and falls in item 8 (top 690), the end
        // of the previous loop.
        int d = ((y - nOffset) % kTotal + kTotal) % kTotal;
        size_t i = 0;
        while (i + 1 < m_apBlocks.size() && m_apBlocks[i + 1]->m_nTop <= d) ++i;
        return rgbOf(m_apBlocks[i]->m_color);
    }

    ChSettingsPage m_page;
    // The blocks from kLayout only; a field item added by a single test is not in here.
    std::vector<BlockWidget*> m_apBlocks;
    BlockWidget* m_pBar = nullptr;
    RecordingInputPanel m_panel;
};

TEST_P(PageTest, LayoutStacksTheItems) {
    int nTop = 0;
    for (size_t i = 0; i < m_apBlocks.size(); ++i) {
        EXPECT_EQ(m_apBlocks[i]->m_nTop, nTop) << i;
        nTop += kLayout[i].nHeight;
    }
    EXPECT_EQ(m_page.totalHeight(), kTotal);
    // A page without items can still be created and has height 0.
    ChSettingsPage empty;
    EXPECT_TRUE(empty.create());
    EXPECT_EQ(empty.totalHeight(), 0);
}

TEST_P(PageTest, ReloadAllRereadsEveryItemAndLaysOutAgain) {
    Canvas canvas(W(), S());
    RECT rcDirty{};
    // Uses up the full repaint that a new page starts with, so the full dirty rectangle at the end
    // can only come from reloadAll().
    m_page.render(canvas.dc(), rcDirty);
    m_apBlocks[2]->m_nReloadHeight = 160;  // was 100
    m_page.reloadAll();
    for (BlockWidget* pBlock : m_apBlocks) EXPECT_EQ(pBlock->m_nReloads, 1);
    EXPECT_EQ(m_page.totalHeight(), kTotal + 60);
    // The 60 extra pixels of item 2 push item 3 from 180 to 240.
    EXPECT_EQ(m_apBlocks[3]->m_nTop, 240);
    m_page.render(canvas.dc(), rcDirty);
    const RECT rcScreen{0, 0, W(), S()};
    EXPECT_TRUE(EqualRect(&rcDirty, &rcScreen)) << "a full repaint follows";
}

// No field is focused here, and the character still reaches each item once.
TEST_P(PageTest, EveryItemHearsTheCharacters) {
    m_page.onChar(L'q', 1);
    for (BlockWidget* pBlock : m_apBlocks) EXPECT_EQ(pBlock->m_sChars, L"q");
}

TEST_P(PageTest, OffsetsWrapIntoOneLoop) {
    // The offset is kept from 0 to 840 with both ends allowed: 840 stays as it is although it
    // shows the same picture as 0, while 841 becomes 1. Negative values wrap by as many loops as
    // needed, so -850 + 1680 gives 830.
    const std::pair<int, int> cases[] = {{-10, 830}, {0, 0}, {840, 840}, {841, 1}, {-850, 830}, {1700, 20}};
    for (auto [nSet, nExpected] : cases) {
        m_page.setOffset(nSet);
        EXPECT_EQ(m_page.offset(), nExpected) << nSet;
    }
}

TEST_P(PageTest, RenderShowsTheLoopingContentAndTheBarAtEveryOffset) {
    Canvas canvas(W(), S());
    // Covers the unscrolled page, offsets that bring the seam between two loops into view, and
    // kTotal, which must look the same as 0.
    for (int nOffset : {0, 100, S(), 420, 830, kTotal}) {
        m_page.setOffset(nOffset);
        // Wipes the previous picture, so a row that render() leaves out cannot pass with pixels
        // from the last offset.
        canvas.fill(0x808080 + 1);
        RECT rcDirty{};
        m_page.render(canvas.dc(), rcDirty);
        const RECT rcScreen{0, 0, W(), S()};
        EXPECT_TRUE(EqualRect(&rcDirty, &rcScreen)) << nOffset;
        for (int y = 0; y < S(); ++y) {
            const uint32_t expected = y >= S() - B() ? 0xFFFFFFu : expectedRow(nOffset, y);
            ASSERT_EQ(canvas.at(W() / 2, y), expected) << "offset " << nOffset << " row " << y;
        }
        // Nothing changed since: a partial render copies nothing.
        m_page.render(canvas.dc(), rcDirty);
        // The same rcDirty went in still holding the whole screen, so this also proves that
        // render() resets it rather than adding to it.
        EXPECT_TRUE(isDirtyRectEmpty(rcDirty)) << nOffset;
    }
}

TEST_P(PageTest, StylusEventsGoToTheItemUnderTheStylus) {
    struct Case {
        const char* szName;
        int nOffset;
        int nCaptured;  // -1 none, -2 the bar, else an item
        int nKind, y;
        int nReceiver;  // -1 nobody, -2 the bar
        int nExpectedY;
    };
    const int nBarTop = S() - B();
    // The receiver gets y relative to its own top. At offset 100, y 10 is content row 750, so item
    // 8 (top 690) sees 60. A captured widget gets the event wherever the stylus is, so its y may
    // be negative: item 5 (top 310) sees -290 for y 20.
    const Case cases[] = {
        {"header under the stylus", 0, -1, kStylusDown, 60, 1, 10},
        {"item of the loop above", 100, -1, kStylusDown, 10, 8, 60},
        {"the very top of the content is nobody's", 100, -1, kStylusDown, 100, -1, 0},
        {"the bar", 0, -1, kStylusDown, nBarTop + 5, -2, 5},
        {"captured item, far away", 0, 5, kStylusMove, 20, 5, 20 - 310},
        {"captured bar", 0, -2, kStylusUp, 40, -2, 40 - nBarTop},
    };
    for (const Case& c : cases) {
        for (BlockWidget* pBlock : m_apBlocks) pBlock->m_events.clear();
        m_pBar->m_events.clear();
        m_page.setOffset(c.nOffset);
        if (c.nCaptured >= 0) captureStylus(m_apBlocks[static_cast<size_t>(c.nCaptured)]);
        if (c.nCaptured == -2) captureStylus(m_pBar);
        m_page.onStylus(c.nKind, 17, c.y);
        // Ends the capture before the next case, which would otherwise be routed to this case's
        // widget instead of the one under the stylus.
        releaseStylus();
        for (size_t i = 0; i < m_apBlocks.size(); ++i) {
            if (static_cast<int>(i) == c.nReceiver)
                EXPECT_EQ(m_apBlocks[i]->m_events, std::vector<StylusEvent>({{c.nKind, 17, c.nExpectedY}})) << c.szName;
            else
                EXPECT_TRUE(m_apBlocks[i]->m_events.empty()) << c.szName << ": item " << i;
        }
        if (c.nReceiver == -2)
            EXPECT_EQ(m_pBar->m_events, std::vector<StylusEvent>({{c.nKind, 17, c.nExpectedY}})) << c.szName;
        else
            EXPECT_TRUE(m_pBar->m_events.empty()) << c.szName;
        m_page.onStylus(kStylusUp, 17, c.y);  // ends a drag the case may have started
    }
}

TEST_P(PageTest, DraggingDownPastTheTitleShowsTheLastItemsAbove) {
    m_page.setOffset(10);
    // Each step covers 30 pixels in 300 ms, far too slow to fling. The whole 60 pixels count,
    // taking the offset from 10 to 70, and row 0 then shows content row 770, inside the last item.
    drag(200, {{30, 300}, {30, 300}});
    EXPECT_EQ(m_page.offset(), 70);
    EXPECT_FALSE(m_page.isFlinging()) << "a slow drag stops dead";
    Canvas canvas(W(), S());
    RECT rcDirty{};
    m_page.render(canvas.dc(), rcDirty);
    EXPECT_EQ(canvas.at(5, 0), rgbOf(m_apBlocks.back()->m_color));
    drag(200, {{-50, 300}, {-50, 300}});
    // 70 - 100 is -30, which wraps to 810 during the drag.
    EXPECT_EQ(m_page.offset(), kTotal - 30);
}

TEST_P(PageTest, FlingThresholds) {
    struct Case {
        const char* szName;
        std::vector<std::pair<int, int>> steps;  // (dy, ms)
        bool bFlings;
        double dPower;  // the last stroke's pixels per millisecond, in 480-wide pixels
        double dSpeed;  // pixels per second of a fling
    };
    // The page flings when |1.5 power| > 1. On a 240-wide screen the same distance means twice
    // the power; a fling of power 1 runs at 1000 pixels a second at either width.
    const bool b240 = W() == 240;
    // Power counts 240-wide pixels double, while speed is in real pixels. So 34 pixels in 100 ms
    // give power 0.68 and 1.5 * 0.68 = 1.02, enough to fling, at 340 pixels a second; 33 pixels
    // give 0.99 and stop. Turning round starts a new stroke: after +60, the final -10 in 100 ms
    // counts alone, as -0.1 or -0.2. A stroke that took no time has power 0.
    const Case cases[] = {
        {"fast flick", {{50, 50}, {50, 50}}, true, b240 ? 2.0 : 1.0, 1000.0},
        {"fast flick upwards", {{-50, 50}, {-50, 50}}, true, b240 ? -2.0 : -1.0, -1000.0},
        {"just below", {{b240 ? 33 : 66, 100}}, false, 0.66, 0.0},
        {"just above", {{b240 ? 34 : 67, 100}}, true, b240 ? 0.68 : 0.67, b240 ? 340.0 : 670.0},
        {"reversed at the end", {{60, 40}, {-10, 100}}, false, b240 ? -0.2 : -0.1, 0.0},
        {"no measurable time", {{80, 0}, {80, 0}}, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        int y = S() / 3;
        m_page.onStylus(kStylusDown, 10, y);
        for (auto [dy, ms] : c.steps) {
            FakeClock::s_dwTicks += static_cast<DWORD>(ms);
            y += dy;
            m_page.onStylus(kStylusMove, 10, y);
        }
        m_page.onStylus(kStylusUp, 10, y);
        EXPECT_EQ(m_page.isFlinging(), c.bFlings) << c.szName;
        EXPECT_EQ(tickingCount(), c.bFlings ? 1 : 0) << c.szName;
        EXPECT_NEAR(m_page.power(), c.dPower, 1e-12) << c.szName;
        if (c.bFlings) {
            EXPECT_NEAR(m_page.speed(), c.dSpeed, 1e-9) << c.szName;
        }
        // Ends the fling and gives up its timer reference, so the count in the next case starts
        // from zero.
        m_page.deactivate();
    }
}

TEST_P(PageTest, AFlingDecaysAndStopsBelowTheScreensThreshold) {
    // 120 pixels in 60 ms, which is power 2 on the large screen and 4 on the small one, well above
    // the fling limit.
    drag(S() / 3, {{60, 30}, {60, 30}});
    ASSERT_TRUE(m_page.isFlinging());
    const double dThreshold = W() == 240 ? 25.0 : 50.0;
    const int nStart = m_page.offset();
    FakeClock::s_dSeconds += 0.016;
    m_page.onTimer();  // the first tick takes the time only
    EXPECT_EQ(m_page.offset(), nStart);
    // Holds the speed before each tick. After the loop it is the last speed that was still allowed
    // to run, so the two checks below pin the stop to the first tick that falls under the
    // threshold.
    double dLastSpeed = m_page.speed();
    int nTicks = 0;
    while (m_page.isFlinging() && nTicks < 10000) {
        dLastSpeed = m_page.speed();
        FakeClock::s_dSeconds += 0.016;
        m_page.onTimer();
        EXPECT_LE(std::abs(m_page.speed()), std::abs(dLastSpeed));
        ++nTicks;
    }
    EXPECT_FALSE(m_page.isFlinging());
    EXPECT_GE(dLastSpeed, dThreshold);
    EXPECT_LT(m_page.speed(), dThreshold);
    EXPECT_EQ(tickingCount(), 0);
}

TEST_P(PageTest, ALateTickEndsAFlingInsteadOfReversingIt) {
    drag(S() / 3, {{60, 30}, {60, 30}});
    ASSERT_TRUE(m_page.isFlinging());
    FakeClock::s_dSeconds += 0.016;
    m_page.onTimer();
    // Makes the tick later than the fling can last: 3 seconds for power 2, 5 seconds for power 4.
    // The speed must end at exactly zero and not go negative.
    FakeClock::s_dSeconds += std::abs(m_page.power()) + 1.0;
    m_page.onTimer();
    EXPECT_FALSE(m_page.isFlinging());
    EXPECT_EQ(m_page.speed(), 0.0);
}

// The stop must come with the down event itself, before any move, release or tick.
TEST_P(PageTest, ANewStylusDownStopsAFlingAtOnce) {
    drag(S() / 3, {{60, 30}, {60, 30}});
    ASSERT_TRUE(m_page.isFlinging());
    m_page.onStylus(kStylusDown, 10, S() / 3);
    EXPECT_FALSE(m_page.isFlinging());
    EXPECT_EQ(tickingCount(), 0);
    m_page.onStylus(kStylusUp, 10, S() / 3);
}

TEST_P(PageTest, SectionNavigationTargets) {
    struct Case {
        const char* szName;
        int nId;
        bool bScrolls;
        int nTarget;  // from offset 0
    };
    // Headers: item 1 (top 50, section 50000), item 4 (top 280, 50100), item 6 (top 510, 50200).
    const Case cases[] = {
        {"next of the first header", 50001, true, -280},
        {"next of the last header goes to the title bar", 50201, true, 0},
        {"previous of the first header goes to the last header", 50002, true, 1680 - 510 - kTotal},
        {"previous of the second header shows the title bar", 50102, true, 0},
        {"previous of the third header", 50202, true, kTotal - 280},
        {"below the range", 49999, false, 0},
        {"above the range", 60001, false, 0},
        {"no such section", 55001, false, 0},
    };
    for (const Case& c : cases) {
        m_page.setOffset(0);
        m_page.onNotify(c.nId);
        EXPECT_EQ(m_page.isScrollingTo(), c.bScrolls) << c.szName;
        if (!c.bScrolls) continue;
        EXPECT_EQ(m_page.scrollToTarget(), c.nTarget) << c.szName;
        EXPECT_EQ(tickingCount(), 1) << c.szName;
        const int nTicks = runAnimations();
        EXPECT_LT(nTicks, 80) << c.szName << ": finishes within about a second";
        // The target is wrapped once the animation ends: -280 comes to rest at 560, while 330
        // stays 330.
        EXPECT_EQ(m_page.offset(), (c.nTarget + kTotal) % kTotal == 0 && c.nTarget != 0 ? kTotal : (c.nTarget + kTotal) % kTotal)
            << c.szName;
        EXPECT_EQ(tickingCount(), 0) << c.szName;
    }
}

TEST_P(PageTest, TappingAnArrowAgainRetargetsTheRunningAnimation) {
    m_page.setOffset(0);
    m_page.onNotify(50001);
    FakeClock::s_dSeconds += 0.016;
    m_page.onTimer();
    FakeClock::s_dSeconds += 0.016;
    m_page.onTimer();
    // Asks for the header after section 50100 while the page is still on its way to 50100. The
    // running animation takes the new target and keeps its one timer reference, and the page ends
    // at 840 - 510 = 330.
    m_page.onNotify(50101);
    EXPECT_EQ(tickingCount(), 1);
    runAnimations();
    EXPECT_EQ(m_page.offset(), kTotal - 510);
    EXPECT_EQ(tickingCount(), 0);
}

// tickingCount() counts the users of the one timer and isTicking() tells whether it runs. Each
// animation must take one reference and give back one, or the timer stops too early or never.
TEST_P(PageTest, OverlappingAnimationsShareTheTimer) {
    auto* pFieldItem = new FieldWidget(60, kAlignRight, s_geometry.m_metrics.m_nNumberFieldImage);
    m_page.addItem(pFieldItem);
    // Creating the page again lays out the added item, which makes the loop 900 pixels high.
    m_page.create();
    pFieldItem->m_pField->focus();  // the caret blink
    EXPECT_EQ(tickingCount(), 1);
    drag(S() / 3, {{60, 30}, {60, 30}});  // the drag unfocuses the field, then flings
    EXPECT_FALSE(pFieldItem->m_pField->isFocused());
    EXPECT_TRUE(m_page.isFlinging());
    // Still one, but a different one: the blink's reference went with the focus and the fling took
    // its own.
    EXPECT_EQ(tickingCount(), 1);
    m_page.onNotify(50001);  // a scroll-to joins
    EXPECT_EQ(tickingCount(), 2);
    EXPECT_TRUE(isTicking());
    runAnimations();
    EXPECT_FALSE(m_page.isFlinging());
    EXPECT_FALSE(m_page.isScrollingTo());
    EXPECT_FALSE(pFieldItem->m_pField->isFocused());
    EXPECT_FALSE(isTicking());
    EXPECT_EQ(tickingCount(), 0);
}

// A fling and a scroll-to are both running, so deactivate() has two references to release. A tick
// that arrives half a second later must not move the page.
TEST_P(PageTest, DeactivatingStopsTheAnimationsAndThePageStaysPut) {
    drag(S() / 3, {{60, 30}, {60, 30}});
    m_page.onNotify(50001);
    m_page.deactivate();
    EXPECT_FALSE(m_page.isFlinging());
    EXPECT_FALSE(m_page.isScrollingTo());
    EXPECT_EQ(tickingCount(), 0);
    const int nOffset = m_page.offset();
    FakeClock::s_dSeconds += 0.5;
    m_page.onTimer();
    EXPECT_EQ(m_page.offset(), nOffset);
    EXPECT_FALSE(m_panel.m_bShown);
}

TEST_P(PageTest, AFocusedFieldNearTheBottomIsScrolledAboveTheInputPanel) {
    auto* pFieldItem = new FieldWidget(60, kAlignRight, s_geometry.m_metrics.m_nNumberFieldImage);
    m_page.addItem(pFieldItem);  // the last item: top 840
    m_page.create();
    const int H = m_page.totalHeight();
    // Put the field item just above the bar, below the panel's top.
    m_page.setOffset(S() - B() - 60 - 840 + H);
    const int nItemY = (pFieldItem->m_nTop + m_page.offset()) % H;
    ASSERT_GT(nItemY + 40, m_panel.m_nTop);
    m_page.onStylus(kStylusDown, pFieldItem->m_nFieldX + 10, nItemY + 30);
    m_page.onStylus(kStylusUp, pFieldItem->m_nFieldX + 10, nItemY + 30);
    ASSERT_TRUE(pFieldItem->m_pField->isFocused());
    EXPECT_TRUE(m_panel.m_bShown);
    // The tap only focuses the field and opens the panel; this call starts the scroll.
    m_page.ensureFocusedFieldVisible();
    ASSERT_TRUE(m_page.isScrollingTo());
    runAnimations();
    // The field's bottom on an endless strip; taking off whole loops gives the copy that is on the
    // screen.
    int nBottom = pFieldItem->m_nTop + m_page.offset() + pFieldItem->m_pField->m_rcLastDrawn.bottom;
    while (nBottom > S()) nBottom -= H;
    EXPECT_EQ(nBottom, m_panel.m_nTop - s_geometry.m_metrics.m_nInputPanelGap);
    EXPECT_TRUE(pFieldItem->m_pField->isFocused());
    // The field keeps blinking through the page's ticks: one reference, the blink's.
    EXPECT_EQ(tickingCount(), 1);
}

TEST_P(PageTest, CharactersGoToTheFocusedFieldAndOnlyItsChangeIsCopied) {
    auto* pFieldItem = new FieldWidget(60, kAlignRight, s_geometry.m_metrics.m_nNumberFieldImage);
    m_page.addItem(pFieldItem);
    m_page.create();
    // -840 + 100 is -740, which wraps to 160 in the 900-pixel loop and puts the item at y 100.
    m_page.setOffset(-pFieldItem->m_nTop + 100);  // the field item at y 100
    Canvas canvas(W(), S());
    RECT rcDirty{};
    // The first render copies the whole screen. Without it, the later one could not show that
    // typing makes only the field's rectangle dirty.
    m_page.render(canvas.dc(), rcDirty);
    m_page.onStylus(kStylusDown, pFieldItem->m_nFieldX + 10, 130);
    m_page.onStylus(kStylusUp, pFieldItem->m_nFieldX + 10, 130);
    m_page.onChar(L'4', 1);
    m_page.onChar(L'2', 1);
    EXPECT_EQ(pFieldItem->m_pField->text(), L"42");
    EXPECT_EQ(pFieldItem->m_nChanges, 2);
    m_page.render(canvas.dc(), rcDirty);
    const RECT rcField{pFieldItem->m_nFieldX, 100 + pFieldItem->m_nFieldY, pFieldItem->m_nFieldX + pFieldItem->m_pField->width(),
                       100 + pFieldItem->m_nFieldY + pFieldItem->m_pField->height()};
    EXPECT_TRUE(EqualRect(&rcDirty, &rcField)) << rcDirty.left << "," << rcDirty.top << "," << rcDirty.right << "," << rcDirty.bottom;
}

// The width alone names each variant, and GoogleTest needs unique names, so a second size of the
// same width needs another naming scheme. The tests take every width other than 240 as the
// 480-wide case.
INSTANTIATE_TEST_SUITE_P(Screens, PageTest, testing::Values(ScreenSize{240, 320, 36}, ScreenSize{480, 800, 72}),
                         [](const testing::TestParamInfo<ScreenSize>& param) { return std::to_string(param.param.nWidth); });

}  // namespace
