// Fonts and text: the face resolution, measuring consistent with drawing, line and word breaks,
// alignment, prefixes and the background mode.
#include <cwchar>

#include "RasterFixture.h"

using namespace raster_test;

namespace {

// Measures and draws text in a 200x80 bitmap and checks that the two agree. The font helper asks
// for Courier at a given height: positive for the whole cell, negative for the em. The Text
// fixture selects a 20-pixel font with white text and no background, so any pixel that is not
// black is ink, and inkBounds turns those pixels into a rectangle. The face found differs between
// machines, so expectations rest on extents, cell heights and bounds, not on glyph shapes.
HFONT courier(int height, LONG weight = 300) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = ANTIALIASED_QUALITY;
    std::wcscpy(font.lfFaceName, L"Courier");
    return CreateFontIndirectW(&font);
}

// The smallest rectangle holding every pixel that differs from the background.
RECT inkBounds(const TestBitmap& bitmap, int width, int height, uint32_t background) {
    // Starts inside out, with the far edges at 0, so a bitmap without ink returns right = 0.
    // Callers use that to tell that nothing was drawn.
    RECT ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((bitmap.get(x, y) & 0xFFFFFF) != background) {
                ink.left = std::min<LONG>(ink.left, x), ink.top = std::min<LONG>(ink.top, y);
                // The added 1 makes right and bottom exclusive, as in any RECT: a lone pixel at
                // (4, 6) gives {4, 6, 5, 7}.
                ink.right = std::max<LONG>(ink.right, x + 1), ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    return ink;
}

// GoogleTest builds a new fixture for each test, so every one starts with its own blank bitmap and
// DC settings.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bitmap.valid());
        m_font = courier(20);
        ASSERT_NE(m_font, nullptr);
        m_old = SelectObject(dc(), m_font);
        SetTextColor(dc(), RGB(255, 255, 255));
        SetBkMode(dc(), TRANSPARENT);
    }
    // Runs before m_bitmap is destroyed, so the DC still exists when the font is taken out of it
    // and deleted.
    void TearDown() override {
        SelectObject(dc(), m_old);
        DeleteObject(m_font);
    }
    HDC dc() const { return m_bitmap.dc(); }
    // Measures the characters exactly as given. Prefixes, tabs and line breaks are DrawTextW's
    // business, so callers pass the text as it should appear.
    SIZE extent(const wchar_t* text) const {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc(), text, static_cast<int>(std::wcslen(text)), &size));
        return size;
    }
    TestBitmap m_bitmap{Format::X8R8G8B8, 200, 80};
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST_F(Text, CourierIsMonospacedWithTheCellHeightAsked) {
    const SIZE narrow = extent(L"iiii"), wide = extent(L"WWWW");
    EXPECT_GT(narrow.cx, 0);
    EXPECT_EQ(narrow.cx, wide.cx);
    EXPECT_EQ(narrow.cy, 20);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc(), &metrics));
    EXPECT_EQ(metrics.tmHeight, 20);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, 20);
    // Whatever face "Courier" resolves to on this machine (Liberation Mono, Courier New, Nimbus
    // Mono, DejaVu Sans Mono), it advances 0.6 em, and its cell is 1.0 to 1.25 em high.
    double advance = static_cast<double>(narrow.cx) / 4;
    // A cell of 20 pixels that is 1.0 to 1.25 em high means an em of 16 to 20 pixels, and 0.6 of
    // that is an advance of 9.6 to 12.
    EXPECT_GE(advance, 0.6 * 20 / 1.25);
    EXPECT_LE(advance, 0.6 * 20 / 1.0);
}

// Compares DrawTextW's measurement with GetTextExtentPoint32W on the line that should come out
// widest. Each case states that line after processing: "a&b&&c" is measured as "ab&c", and an
// expanded tab after one letter becomes seven spaces, up to the eighth column.
TEST_F(Text, CalcRectMatchesExtentsAndLines) {
    struct Case {
        const char* name;
        const wchar_t* text;
        UINT flags;
        // Zero stands for the width of the widest line. For "ab cd ef" the box is then as wide as
        // "ab cd", which leaves "ef" for a second line.
        LONG boxWidth;
        const wchar_t* widestLine;
        int lines;
    };
    const Case cases[] = {
        {"single", L"Taskreel", 0, 1000, L"Taskreel", 1},
        {"line breaks", L"ab\ncdef\r\ng", 0, 1000, L"cdef", 3},
        {"single line ignores breaks", L"ab\ncd", DT_SINGLELINE, 1000, L"abcd", 1},
        {"word break", L"alpha beta gamma", DT_WORDBREAK, 0, L"gamma", 3},
        {"word break two per line", L"ab cd ef", DT_WORDBREAK, 0, L"ab cd", 2},
        {"long word stays whole", L"abcdefghij", DT_WORDBREAK, 10, L"abcdefghij", 1},
        {"prefix", L"a&b&&c", 0, 1000, L"ab&c", 1},
        {"no prefix", L"a&b&&c", DT_NOPREFIX, 1000, L"a&b&&c", 1},
        {"empty", L"", 0, 1000, L"", 0},
        {"tab as a space", L"a\tb", 0, 1000, L"a b", 1},
        {"expanded tab", L"a\tb", DT_EXPANDTABS, 1000, L"a       b", 1},
    };
    for (const Case& c : cases) {
        // "word break" boxes are as wide as the widest line asked for, so the wrap is forced.
        const LONG width = c.boxWidth != 0 ? c.boxWidth : extent(c.widestLine).cx;
        // The odd origin shows that measuring keeps left and top and only moves the other two
        // edges.
        RECT rect{5, 7, 5 + width, 7 + 100};
        const int height = DrawTextW(dc(), c.text, -1, &rect, c.flags | DT_CALCRECT);
        EXPECT_EQ(height, 20 * c.lines) << c.name;
        EXPECT_EQ(rect.left, 5) << c.name;
        // The box can shrink or grow: 1000 pixels come down to the text, while the 10-pixel box
        // widens to hold a word that cannot be broken.
        EXPECT_EQ(rect.right - rect.left, extent(c.widestLine).cx) << c.name;
        EXPECT_EQ(rect.bottom - rect.top, 20 * c.lines) << c.name;
    }
    EXPECT_EQ(inkBounds(m_bitmap, 200, 80, 0).right, 0) << "DT_CALCRECT must not draw";
}

TEST_F(Text, DrawingStaysInsideTheMeasuredRectangle) {
    RECT measured{10, 10, 190, 70};
    DrawTextW(dc(), L"Hello\nworld", -1, &measured, DT_CALCRECT);
    // A copy goes to the drawing call, so the measured rectangle stays available for the
    // comparison whatever that call writes back.
    RECT box = measured;
    ASSERT_GT(DrawTextW(dc(), L"Hello\nworld", -1, &box, 0), 0);
    const RECT ink = inkBounds(m_bitmap, 200, 80, 0);
    EXPECT_GE(ink.left, measured.left);
    EXPECT_GE(ink.top, measured.top);
    EXPECT_LE(ink.right, measured.right);
    EXPECT_LE(ink.bottom, measured.bottom);
    EXPECT_GT(ink.bottom - ink.top, 20) << "two lines of ink";
    // Antialiased glyphs have partly covered pixels.
    bool grey = false;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            // One channel is enough, because white text over black gives equal red, green and blue
            // at any coverage.
            const uint32_t blue = m_bitmap.get(x, y) & 0xFF;
            grey = grey || (blue > 0 && blue < 0xFF);
        }
    EXPECT_TRUE(grey);
}

TEST_F(Text, AlignmentPlacesTheLine) {
    const LONG width = extent(L"Mid").cx;
    struct Case {
        const char* name;
        UINT flags;
        LONG left, top;  // where the cell of the text starts in (0, 0, 200, 80)
    };
    const Case cases[] = {
        {"left top", DT_LEFT | DT_SINGLELINE, 0, 0},
        {"right", DT_RIGHT | DT_SINGLELINE, 200 - width, 0},
        {"centre", DT_CENTER | DT_SINGLELINE | DT_VCENTER, (200 - width) / 2, 30},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, 0, 60},
    };
    for (const Case& c : cases) {
        // Wipes the previous case's text, which would otherwise widen the ink bounds.
        m_bitmap.fill(0);
        RECT rect{0, 0, 200, 80};
        const int result = DrawTextW(dc(), L"Mid", 3, &rect, c.flags);
        // The result counts from the top of the rectangle to the bottom of the text, not just the
        // text's height. Centred vertically, the cell starts at (80 - 20) / 2 = 30 and the call
        // returns 50.
        EXPECT_EQ(result, c.top + 20) << c.name;
        const RECT ink = inkBounds(m_bitmap, 200, 80, 0);
        // Glyphs need not fill their cell, so the ink only has to lie within it.
        EXPECT_GE(ink.left, c.left) << c.name;
        EXPECT_LE(ink.right, c.left + width) << c.name;
        EXPECT_GE(ink.top, c.top) << c.name;
        EXPECT_LE(ink.bottom, c.top + 20) << c.name;
    }
}

TEST_F(Text, CharactersTheFaceLacksComeFromAnotherFont) {
    // Liberation Mono has no check mark; without a fallback it would draw the same missing-glyph
    // box as a character no font has (U+10FFFD). The two must differ, and sit on the same line.
    RECT first{0, 0, 100, 40}, second{100, 0, 200, 40};
    DrawTextW(dc(), L"\u2713", 1, &first, 0);
    // Holding this character in one element takes a 32-bit wchar_t, as on Linux; 16 bits would cut
    // it to another value.
    const wchar_t missing[] = {static_cast<wchar_t>(0x10FFFD), 0};
    DrawTextW(dc(), missing, 1, &second, 0);
    // Only the left 100 columns are searched, which keeps the second character out of the bounds.
    const RECT ink = inkBounds(m_bitmap, 100, 40, 0);
    EXPECT_GT(ink.right, ink.left);
    EXPECT_LE(ink.bottom, 20);
    int differences = 0;
    // Compares two 20x20 squares, one at each character's origin; the same missing-glyph box in
    // both would give no differences.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) differences += (m_bitmap.get(x, y) != m_bitmap.get(100 + x, y)) ? 1 : 0;
    EXPECT_GT(differences, 10);
}

TEST_F(Text, OpaqueModeFillsTheCell) {
    SetBkMode(dc(), OPAQUE);
    SetBkColor(dc(), RGB(0, 0, 255));
    RECT rect{0, 0, 200, 80};
    DrawTextW(dc(), L"ab", 2, &rect, 0);
    const RECT filled = inkBounds(m_bitmap, 200, 80, 0);
    EXPECT_EQ(filled.left, 0);
    EXPECT_EQ(filled.top, 0);
    // The fill is as wide as the text, not the 200-pixel rectangle. Blue differs from the black
    // bitmap, so inkBounds finds the whole cell here.
    EXPECT_EQ(filled.right, extent(L"ab").cx);
    EXPECT_EQ(filled.bottom, 20);
    EXPECT_EQ(m_bitmap.get(0, 19) & 0xFFFFFF, 0x0000FFu) << "bottom-left corner holds the background colour";
}

TEST_F(Text, ClippedToTheRectangleUnlessNoClip) {
    RECT rect{0, 0, 3, 80};
    DrawTextW(dc(), L"WWW", 3, &rect, 0);
    EXPECT_LE(inkBounds(m_bitmap, 200, 80, 0).right, 3);
    rect = RECT{0, 0, 3, 80};
    // The bitmap is not cleared in between. The first call was shown to stay within 3 columns, so
    // ink beyond them must come from this one.
    DrawTextW(dc(), L"WWW", 3, &rect, DT_NOCLIP);
    EXPECT_GT(inkBounds(m_bitmap, 200, 80, 0).right, 3);
}

TEST(Fonts, HeightsAndWeights) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT cell = courier(30), em = courier(-30), bold = courier(30, FW_BOLD);
    TEXTMETRICW metrics{};
    SelectObject(dc, cell);
    GetTextMetricsW(dc, &metrics);
    EXPECT_EQ(metrics.tmHeight, 30);
    SelectObject(dc, em);
    GetTextMetricsW(dc, &metrics);
    EXPECT_GT(metrics.tmHeight, 30) << "a negative height is the em size, smaller than the cell";
    LOGFONTW back{};
    // GetObject gives back the font as requested, so the name is still "Courier" and not the face
    // it resolved to.
    EXPECT_EQ(GetObject(bold, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wcscmp(back.lfFaceName, L"Courier"), 0);
    // Takes the last test font out of the DC before the fonts are deleted; selecting the second
    // had already released the first.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(cell);
    DeleteObject(em);
    DeleteObject(bold);
    DeleteDC(dc);
}

}  // namespace
