// The text field without a display: editing as tables of key and character sequences, the
// nearest-boundary lookup and its ties, keeping the caret visible in both alignments, automatic
// scrolling while the stylus is held beyond an edge, blinking, focus moving between fields, and
// what drawing puts into the bitmap.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"

using namespace taskreel::test;

namespace {

class TextFieldTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ChImageCache::createFactory()); }
    static void TearDownTestSuite() { releaseImages(); }
    void SetUp() override {
        ASSERT_TRUE(setScreen(480, 800, 72));
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();
        s_pInputPanel = &m_panel;
    }
    void TearDown() override {
        ChTextField::unfocusCurrent();
        EXPECT_EQ(tickingCount(), 0) << "an animation kept the timer";
        s_pInputPanel = nullptr;
        FakeClock::uninstall();
        s_fonts.destroy();
    }
    // The number item's field: 220x42 in the 480 class, the field font.
    std::unique_ptr<ChTextField> makeField(int nAlignment) {
        return std::make_unique<ChTextField>(nAlignment, s_geometry.m_metrics.m_nNumberFieldImage, s_fonts.m_hField,
                                             s_geometry.m_metrics.m_nFieldFontHeight);
    }
    RecordingInputPanel m_panel;
};

struct Counter : ChTextChangedListener {
    void onTextChanged(ChTextField*) override { ++nChanges; }
    int nChanges = 0;
};

// One input: a character (with its repeat count) or a key.
struct Input {
    bool bKey;
    int nCode;
    int nRepeat;
};
Input chr(wchar_t ch, int nRepeat = 1) { return Input{false, ch, nRepeat}; }
Input key(int nKey) { return Input{true, nKey, 0}; }
constexpr int kLeft = 37, kRight = 39, kDelete = 46;
constexpr wchar_t kBackspace = 8;

TEST_F(TextFieldTest, EditingSequences) {
    struct Case {
        const char* szName;
        std::wstring sText;
        int nAnchor, nEnd, nCaret;
        int nFilter, nMaxLength;
        std::vector<Input> inputs;
        std::wstring sExpected;
        int nExpAnchor, nExpEnd, nExpCaret;
        int nChanges;
    };
    const Case cases[] = {
        {"typing", L"", 0, 0, 0, kFilterAny, -1, {chr('1'), chr('2')}, L"12", 2, 2, 2, 2},
        {"repeat count", L"ab", 1, 1, 1, kFilterAny, -1, {chr('x', 3)}, L"axxxb", 4, 4, 4, 1},
        {"repeat 0 inserts nothing", L"ab", 1, 1, 1, kFilterAny, -1, {chr('x', 0)}, L"ab", 1, 1, 1, 1},
        {"decimal filter", L"", 0, 0, 0, kFilterDecimal, -1, {chr('1'), chr('a'), chr('2')}, L"12", 2, 2, 2, 2},
        {"hex filter", L"", 0, 0, 0, kFilterHex, -1, {chr('f'), chr('G'), chr('A'), chr('9')}, L"fA9", 3, 3, 3, 3},
        {"tab, return and control characters", L"ab", 2, 2, 2, kFilterAny, -1, {chr(9), chr(13), chr(27), chr(127)}, L"ab", 2, 2, 2, 0},
        {"limit reached", L"12345678", 8, 8, 8, kFilterHex, 8, {chr('9')}, L"12345678", 8, 8, 8, 0},
        {"limit counts the selection (dragged right to left)", L"12345678", 7, 4, 4, kFilterHex, 8, {chr('a')}, L"1234a8", 5, 5, 5, 1},
        {"limit counts the repeat", L"ab", 2, 2, 2, kFilterAny, 4, {chr('c', 3)}, L"ab", 2, 2, 2, 0},
        {"backspace", L"abc", 2, 2, 2, kFilterAny, -1, {chr(kBackspace)}, L"ac", 1, 1, 1, 1},
        {"backspace at 0 notifies all the same", L"abc", 0, 0, 0, kFilterAny, -1, {chr(kBackspace)}, L"abc", 0, 0, 0, 1},
        {"backspace deletes the selection", L"abcdef", 4, 1, 1, kFilterAny, -1, {chr(kBackspace)}, L"aef", 1, 1, 1, 1},
        {"delete", L"abc", 1, 1, 1, kFilterAny, -1, {key(kDelete)}, L"ac", 1, 1, 1, 1},
        {"delete at the end", L"abc", 3, 3, 3, kFilterAny, -1, {key(kDelete)}, L"abc", 3, 3, 3, 1},
        {"delete the selection", L"abcdef", 1, 4, 4, kFilterAny, -1, {key(kDelete)}, L"aef", 1, 1, 1, 1},
        {"left and right", L"abc", 2, 2, 2, kFilterAny, -1, {key(kLeft), key(kLeft), key(kRight)}, L"abc", 1, 1, 1, 0},
        {"left stops at 0", L"abc", 0, 0, 0, kFilterAny, -1, {key(kLeft)}, L"abc", 0, 0, 0, 0},
        {"right stops at the end", L"abc", 3, 3, 3, kFilterAny, -1, {key(kRight)}, L"abc", 3, 3, 3, 0},
        {"left with a selection goes to the anchor", L"abcdef", 4, 1, 1, kFilterAny, -1, {key(kLeft)}, L"abcdef", 4, 1, 4, 0},
        {"right with a selection goes to the end", L"abcdef", 1, 4, 1, kFilterAny, -1, {key(kRight)}, L"abcdef", 1, 4, 4, 0},
        {"typing replaces the selection", L"abcdef", 4, 1, 1, kFilterAny, -1, {chr('X'), chr('Y')}, L"aXYef", 3, 3, 3, 2},
        {"other keys are ignored", L"abc", 1, 1, 1, kFilterAny, -1, {key(38), key(40), key(36)}, L"abc", 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        auto field = makeField(kAlignLeft);
        Counter counter;
        field->m_pChangedListener = &counter;
        field->m_nFilter = c.nFilter;
        field->m_nMaxLength = c.nMaxLength;
        field->setText(c.sText);
        field->m_nAnchor = c.nAnchor;
        field->m_nEnd = c.nEnd;
        field->m_nCaret = c.nCaret;
        for (const Input& input : c.inputs) {
            if (input.bKey)
                field->onKeyDown(input.nCode);
            else
                field->onChar(static_cast<wchar_t>(input.nCode), input.nRepeat);
        }
        EXPECT_EQ(field->text(), c.sExpected) << c.szName;
        EXPECT_EQ(field->m_nAnchor, c.nExpAnchor) << c.szName;
        EXPECT_EQ(field->m_nEnd, c.nExpEnd) << c.szName;
        EXPECT_EQ(field->m_nCaret, c.nExpCaret) << c.szName;
        EXPECT_EQ(counter.nChanges, c.nChanges) << c.szName;
    }
}

TEST_F(TextFieldTest, MeasuringGivesGrowingPrefixWidths) {
    auto field = makeField(kAlignLeft);
    field->setText(L"1234");
    EXPECT_EQ(field->widthOf(0), 0);
    for (int i = 1; i <= 4; ++i) EXPECT_GT(field->widthOf(i), field->widthOf(i - 1)) << i;
    EXPECT_EQ(field->textWidth(), field->widthOf(4));
}

TEST_F(TextFieldTest, IndexAtFindsTheNearestBoundaryWithTiesGoingRight) {
    auto field = makeField(kAlignLeft);
    field->setText(L"a1W.");
    for (int i = 1; i <= 4; ++i) {
        const int nHalf = (field->widthOf(i) - field->widthOf(i - 1)) / 2;
        EXPECT_EQ(field->indexAt(field->widthOf(i) - nHalf), i) << "tie before boundary " << i;
        EXPECT_EQ(field->indexAt(field->widthOf(i) - nHalf - 1), i - 1) << "just left of the tie " << i;
        EXPECT_EQ(field->indexAt(field->widthOf(i)), i) << "on boundary " << i;
    }
    EXPECT_EQ(field->indexAt(-10), 0);
    EXPECT_EQ(field->indexAt(0), 0);
    EXPECT_EQ(field->indexAt(field->textWidth() + 50), 4);
}

TEST_F(TextFieldTest, CaretVisibilityForBothAlignments) {
    const std::wstring sLong(40, L'8');
    struct Case {
        const char* szName;
        int nAlignment;
        std::wstring sText;
        int nCaret;  // -1: where setText leaves it (the end)
    };
    const Case cases[] = {{"right, empty", kAlignRight, L"", -1},  {"right, short", kAlignRight, L"123", -1},
                          {"right, long", kAlignRight, sLong, -1}, {"left, empty", kAlignLeft, L"", -1},
                          {"left, short", kAlignLeft, L"123", -1},  {"left, long", kAlignLeft, sLong, -1},
                          {"left, long, caret back at 0", kAlignLeft, sLong, 0}};
    for (const Case& c : cases) {
        auto field = makeField(c.nAlignment);
        field->setText(c.sText);
        if (c.nCaret >= 0) {
            while (field->m_nCaret > c.nCaret) field->onKeyDown(kLeft);
        }
        const RECT& box = field->m_rcTextBox;
        const int nCaretX = field->m_nScroll + field->widthOf(field->m_nCaret);
        EXPECT_GE(nCaretX, box.left) << c.szName;
        EXPECT_LE(nCaretX, box.right) << c.szName;
        const bool bFits = field->textWidth() < box.right - box.left;
        if (c.nAlignment == kAlignRight) {
            // Right alignment: the text's end is one pixel inside the right edge, whatever its length.
            EXPECT_EQ(field->m_nScroll + field->textWidth(), box.right - 1) << c.szName;
        } else if (bFits || c.nCaret == 0) {
            EXPECT_EQ(field->m_nScroll, box.left + 1) << c.szName;
        } else {
            EXPECT_EQ(field->m_nScroll + field->textWidth(), box.right - 1) << c.szName;
        }
    }
}

TEST_F(TextFieldTest, TypingIntoAnEmptyRightAlignedFieldStaysFlushRight) {
    auto field = makeField(kAlignRight);
    for (wchar_t ch : std::wstring(L"12345678901234567890")) {
        field->onChar(ch, 1);
        EXPECT_EQ(field->m_nScroll + field->textWidth(), field->m_rcTextBox.right - 1) << field->text().size();
        EXPECT_EQ(field->m_nCaret, static_cast<int>(field->text().size()));
    }
}

TEST_F(TextFieldTest, HoldingLeftOfTheBoxScrollsOneCharacterPerTenthOfASecond) {
    auto field = makeField(kAlignLeft);
    field->setText(std::wstring(30, L'7'));
    const RECT box = field->m_rcTextBox;
    ASSERT_LT(field->m_nScroll, box.left) << "the start must be hidden";
    ASSERT_EQ(field->onStylus(kStylusDown, box.left + 20, 20), 0);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(tickingCount(), 1);  // the caret blink
    ASSERT_EQ(field->onStylus(kStylusMove, box.left - 5, 20), 0);
    EXPECT_TRUE(field->m_bScrollingLeft);
    EXPECT_EQ(tickingCount(), 2);  // blink and auto-scroll
    field->onTimer();              // the first tick only takes the time
    int nSteps = 0;
    while (field->m_nScroll < box.left && nSteps < 100) {
        const int nCaret = field->m_nCaret;
        FakeClock::s_dSeconds += 0.06;
        field->onTimer();
        EXPECT_EQ(field->m_nCaret, nCaret) << "moved after only 0.06 s";
        FakeClock::s_dSeconds += 0.06;
        field->onTimer();
        EXPECT_EQ(field->m_nCaret, nCaret - 1) << "one character per step";
        EXPECT_EQ(field->m_nEnd, field->m_nCaret);
        ++nSteps;
    }
    EXPECT_GE(field->m_nScroll, box.left) << "the start of the text is visible";
    const int nCaret = field->m_nCaret;
    FakeClock::s_dSeconds += 0.2;
    field->onTimer();
    EXPECT_EQ(field->m_nCaret, nCaret) << "no scrolling past the start";
    EXPECT_GT(nSteps, 0);
    EXPECT_NE(field->m_nAnchor, field->m_nEnd) << "the drag selected text";
    ASSERT_EQ(field->onStylus(kStylusUp, box.left - 5, 20), 0);
    EXPECT_FALSE(field->m_bScrollingLeft);
    EXPECT_EQ(tickingCount(), 1);  // only the blink is left
}

TEST_F(TextFieldTest, TheCaretBlinksEveryHalfSecond) {
    auto field = makeField(kAlignLeft);
    field->onStylus(kStylusDown, 20, 20);
    field->onStylus(kStylusUp, 20, 20);
    struct Step {
        double dAdvance;
        bool bVisible;
    };
    const Step steps[] = {{0.3, true}, {0.3, false}, {0.4, false}, {0.2, true}, {0.51, false}};
    for (const Step& step : steps) {
        FakeClock::s_dSeconds += step.dAdvance;
        field->onTimer();
        EXPECT_EQ(field->m_bCaretVisible, step.bVisible) << step.dAdvance;
        EXPECT_TRUE(field->isDirty());
    }
}

TEST_F(TextFieldTest, TappingASecondFieldMovesTheFocus) {
    auto first = makeField(kAlignRight);
    auto second = makeField(kAlignRight);
    EXPECT_EQ(first->onStylus(kStylusDown, 100, 20), 0);
    EXPECT_EQ(first->onStylus(kStylusUp, 100, 20), 0);
    EXPECT_EQ(m_panel.m_abCalls, std::vector<bool>({true}));
    EXPECT_EQ(second->onStylus(kStylusDown, 100, 20), 0);
    EXPECT_EQ(second->onStylus(kStylusUp, 100, 20), 0);
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
    EXPECT_EQ(ChTextField::focused(), second.get());
    EXPECT_EQ(m_panel.m_abCalls, std::vector<bool>({true, false, true}));
    EXPECT_TRUE(m_panel.m_bShown);
    EXPECT_EQ(tickingCount(), 1);
}

TEST_F(TextFieldTest, StylusDownOnTheLastFramePixelStillFocuses) {
    struct Case {
        int x, y;
        int nResult;
        bool bFocused;
        bool bHolding;  // inside the text box: a drag starts
    };
    auto probe = makeField(kAlignRight);
    const int W = probe->width(), H = probe->height();
    const Case cases[] = {{W, H, 0, true, false},     {W + 1, 5, 1, false, false}, {5, H + 1, 1, false, false},
                          {-1, 5, 1, false, false},   {0, 0, 0, true, false},      {W / 2, H / 2, 0, true, true}};
    for (const Case& c : cases) {
        auto field = makeField(kAlignRight);
        EXPECT_EQ(field->onStylus(kStylusDown, c.x, c.y), c.nResult) << c.x << "," << c.y;
        EXPECT_EQ(field->isFocused(), c.bFocused) << c.x << "," << c.y;
        EXPECT_EQ(field->m_bHolding, c.bHolding) << c.x << "," << c.y;
        field->onStylus(kStylusUp, c.x, c.y);
        ChTextField::unfocusCurrent();
    }
}

TEST_F(TextFieldTest, DrawingShowsTheSelectionAndTheXorCaret) {
    auto field = makeField(kAlignLeft);
    field->setText(L"abc");
    Canvas canvas(240, 60);
    canvas.fill(0xFFFFFF);
    const RECT& box = field->m_rcTextBox;
    const uint32_t kSelection = 0xA8D070;  // red 168, green 208, blue 112
    auto countSelection = [&] {
        int n = 0;
        for (int y = 10 + box.top; y < 10 + box.bottom; ++y)
            for (int x = 10 + box.left; x < 10 + box.right; ++x) n += canvas.at(x, y) == kSelection;
        return n;
    };
    field->drawAt(canvas.dc(), 10, 10);
    EXPECT_EQ(countSelection(), 0);
    EXPECT_FALSE(field->isDirty());
    EXPECT_EQ(field->m_rcLastDrawn.right, 10 + field->width());
    field->m_nAnchor = 0;
    field->m_nEnd = 3;
    field->drawAt(canvas.dc(), 10, 10);
    EXPECT_GT(countSelection(), 0);

    // The caret of a focused field after the text, on the white box: XOR white makes it dark.
    field->m_nAnchor = field->m_nEnd = 3;
    field->focus();
    field->drawAt(canvas.dc(), 10, 10);
    const int cx = 10 + field->m_nScroll + field->widthOf(3);
    const int cy = 10 + (box.top + box.bottom) / 2;
    EXPECT_EQ(canvas.at(cx, cy), 0x000000u);
    EXPECT_EQ(canvas.at(cx + 3, cy), 0xFFFFFFu);
    field->m_bCaretVisible = false;
    field->drawAt(canvas.dc(), 10, 10);
    EXPECT_EQ(canvas.at(cx, cy), 0xFFFFFFu);
}

}  // namespace
