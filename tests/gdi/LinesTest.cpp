// Pens, LineTo and the binary raster operations, including the XOR caret drawn twice.
#include "RasterFixture.h"

using namespace raster_test;

namespace {

// Draws with narrow pens into tiny memory bitmaps and compares the stored pixels with buffers
// written out by hand. Work starts from a fresh TestBitmap, expected to be all zero (black), then
// a pen is selected, MoveToEx sets the start and LineTo draws. The old object goes back into the
// DC before the pen is deleted, so nothing stays selected when the bitmap goes away. Most checks
// go through pixelsEqual, which masks unused bits; the caret test reads raw values because those
// bits are its subject.
constexpr uint32_t K = 0x000000, W = 0xFFFFFF;

TEST(Lines, EndPointIsExcluded) {
    struct Case {
        const char* name;
        POINT from, to;
        std::vector<uint32_t> expected;  // 4x3
    };
    // Rows are listed top first. In "leftwards" the line runs from x=3 to x=0 and x=0 stays black,
    // so the pixel left out is the one at the target, not the rightmost one.
    const Case cases[] = {
        {"horizontal", {0, 1}, {3, 1}, {K, K, K, K, W, W, W, K, K, K, K, K}},
        {"leftwards", {3, 0}, {0, 0}, {K, W, W, W, K, K, K, K, K, K, K, K}},
        {"vertical", {2, 0}, {2, 3}, {K, K, W, K, K, K, W, K, K, K, W, K}},
        {"diagonal", {0, 0}, {3, 3}, {W, K, K, K, K, W, K, K, K, K, W, K}},
        {"single point is nothing", {1, 1}, {1, 1}, {K, K, K, K, K, K, K, K, K, K, K, K}},
        {"clipped by edges", {-9, 2}, {9, 2}, {K, K, K, K, K, K, K, K, W, W, W, W}},
    };
    for (const Case& c : cases) {
        TestBitmap dest(Format::X8R8G8B8, 4, 3);
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(dest.dc(), pen);
        MoveToEx(dest.dc(), c.from.x, c.from.y, nullptr);
        ASSERT_TRUE(LineTo(dest.dc(), c.to.x, c.to.y));
        POINT now{};
        // MoveToEx hands back the position it replaces, which is how the test reads where LineTo
        // stopped. The end point becomes the current position although it is not painted, and
        // clipping does not change it: the last case reports x=9 on a bitmap 4 pixels wide.
        MoveToEx(dest.dc(), 0, 0, &now);
        EXPECT_EQ(now.x, c.to.x);
        EXPECT_EQ(now.y, c.to.y);
        EXPECT_TRUE(pixelsEqual(c.name, dest, 4, c.expected));
        SelectObject(dest.dc(), old);
        DeleteObject(pen);
    }
}

TEST(Lines, DashedPenDrawsEighteenAndSkipsSix) {
    TestBitmap dest(Format::R5G6B5, 30, 1);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(160, 160, 160));
    HGDIOBJ old = SelectObject(dest.dc(), pen);
    MoveToEx(dest.dc(), 0, 0, nullptr);
    LineTo(dest.dc(), 30, 0);
    // Grey 160 in R5G6B5: 10100 101000 10100.
    std::vector<uint32_t> expected(30, 0xA514);
    // The gap covers x=18 to 23 and the next dash starts at 24. Gap pixels keep the bitmap's zero,
    // even though a DC starts in OPAQUE mode with a white background.
    for (int x = 18; x < 24; ++x) expected[static_cast<size_t>(x)] = 0;
    EXPECT_TRUE(pixelsEqual("dash", dest, 30, expected));
    SelectObject(dest.dc(), old);
    DeleteObject(pen);
}

// Runs the same line twice, since only some modes undo themselves. For "xor", 0x1234 ^ 0xFFFF
// gives 0xEDCB and a second pass returns 0x1234. With an all-ones pen, "mask pen" and "not xor"
// leave the destination as it was.
TEST(Lines, MixesOnStoredValues) {
    struct Case {
        const char* name;
        int mode;
        uint32_t dest;
        std::vector<uint32_t> once, twice;
    };
    // The pen is white (R5G6B5 0xFFFF); the line covers the first two of three pixels.
    const Case cases[] = {
        {"xor", R2_XORPEN, 0x1234, {0xEDCB, 0xEDCB, 0x1234}, {0x1234, 0x1234, 0x1234}},
        {"not", R2_NOT, 0xF800, {0x07FF, 0x07FF, 0xF800}, {0xF800, 0xF800, 0xF800}},
        {"copy", R2_COPYPEN, 0x1234, {0xFFFF, 0xFFFF, 0x1234}, {0xFFFF, 0xFFFF, 0x1234}},
        {"black", R2_BLACK, 0x1234, {0x0000, 0x0000, 0x1234}, {0x0000, 0x0000, 0x1234}},
        {"nop", R2_NOP, 0x1234, {0x1234, 0x1234, 0x1234}, {0x1234, 0x1234, 0x1234}},
        {"mask pen", R2_MASKPEN, 0x1234, {0x1234, 0x1234, 0x1234}, {0x1234, 0x1234, 0x1234}},
        {"not xor", R2_NOTXORPEN, 0x1234, {0x1234, 0x1234, 0x1234}, {0x1234, 0x1234, 0x1234}},
    };
    for (const Case& c : cases) {
        TestBitmap dest(Format::R5G6B5, 3, 1);
        dest.fill(c.dest);
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(dest.dc(), pen);
        // SetROP2 returns the previous mode, so this also checks that a new DC starts with
        // R2_COPYPEN.
        EXPECT_EQ(SetROP2(dest.dc(), c.mode), R2_COPYPEN);
        MoveToEx(dest.dc(), 0, 0, nullptr);
        LineTo(dest.dc(), 2, 0);
        EXPECT_TRUE(pixelsEqual(std::string(c.name) + " once", dest, 3, c.once));
        // The first LineTo left the position at (2, 0), so without this move the second line would
        // have no length.
        MoveToEx(dest.dc(), 0, 0, nullptr);
        LineTo(dest.dc(), 2, 0);
        EXPECT_TRUE(pixelsEqual(std::string(c.name) + " twice", dest, 3, c.twice));
        SelectObject(dest.dc(), old);
        DeleteObject(pen);
    }
}

TEST(Lines, XorCaretLeavesUnusedBitsAlone) {
    // A caret drawn twice on an X1R5G5B5 DIB restores every stored bit, the unused one included.
    TestBitmap dest(Format::X1R5G5B5, 1, 4);
    dest.fill(0x8421);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dest.dc(), pen);
    SetROP2(dest.dc(), R2_XORPEN);
    // Row 0 is clipped away while the line still starts there, so the caret may only touch rows 1
    // to 3.
    IntersectClipRect(dest.dc(), 0, 1, 1, 4);
    MoveToEx(dest.dc(), 0, 0, nullptr);
    LineTo(dest.dc(), 0, 4);
    EXPECT_EQ(dest.get(0, 0), 0x8421u);
    // The pen contributes 0x7FFF, the fifteen colour bits: 0x8421 ^ 0x7FFF = 0xFBDE, with the top
    // bit still set.
    EXPECT_EQ(dest.get(0, 1), 0xFBDEu);
    MoveToEx(dest.dc(), 0, 0, nullptr);
    LineTo(dest.dc(), 0, 4);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(dest.get(0, y), 0x8421u) << "y=" << y;
    SelectObject(dest.dc(), old);
    DeleteObject(pen);
}

TEST(Lines, RectangleOutlinesAndFills) {
    TestBitmap dest(Format::X8R8G8B8, 4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(dest.dc(), brush);
    HGDIOBJ oldPen = SelectObject(dest.dc(), GetStockObject(WHITE_PEN));
    // Right and bottom are exclusive, so the shape covers columns 0 to 3 and rows 0 to 2. The pen
    // takes the border, the brush only gets (1, 1) and (2, 1), and row 3 stays black.
    ASSERT_TRUE(Rectangle(dest.dc(), 0, 0, 4, 3));
    constexpr uint32_t B = 0x0000FF;
    EXPECT_TRUE(pixelsEqual("rectangle", dest, 4, {W, W, W, W, W, B, B, W, W, W, W, W, K, K, K, K}));
    SelectObject(dest.dc(), oldBrush);
    SelectObject(dest.dc(), oldPen);
    DeleteObject(brush);
}

}  // namespace
