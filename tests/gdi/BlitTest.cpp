// BitBlt, StretchBlt, AlphaBlend and FillRect on small bitmaps, each case with its expected pixels
// worked out by hand.
#include "RasterFixture.h"

using namespace raster_test;

namespace {

constexpr uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

TEST(BitBlt, CasesOnX8R8G8B8) {
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        RECT clip;  // empty: no clip
        std::vector<uint32_t> expected;  // 4x3 destination
    };
    // The source is 4x3: row 0 R G B W, row 1 G B W R, row 2 B W R G. The destination starts black.
    const Case cases[] = {
        {"1x1", 1, 1, 1, 1, 2, 0, {}, {K, K, K, K, K, B, K, K, K, K, K, K}},
        {"whole", 0, 0, 4, 3, 0, 0, {}, {R, G, B, W, G, B, W, R, B, W, R, G}},
        {"offset source", 0, 0, 2, 2, 2, 1, {}, {W, R, K, K, R, G, K, K, K, K, K, K}},
        {"beyond source edge", 2, 0, 2, 2, 3, 0, {}, {K, K, W, K, K, K, R, K, K, K, K, K}},
        {"beyond dest edge", 3, 2, 4, 3, 0, 0, {}, {K, K, K, K, K, K, K, K, K, K, K, R}},
        {"negative dest", -1, -1, 4, 3, 0, 0, {}, {B, W, R, K, W, R, G, K, K, K, K, K}},
        {"clipped", 0, 0, 4, 3, 0, 0, {1, 1, 3, 2}, {K, K, K, K, K, B, W, K, K, K, K, K}},
    };
    for (const Case& c : cases) {
        TestBitmap source(Format::X8R8G8B8, 4, 3), dest(Format::X8R8G8B8, 4, 3);
        const uint32_t pattern[] = {R, G, B, W, G, B, W, R, B, W, R, G};
        for (int i = 0; i < 12; ++i) source.set(i % 4, i / 4, pattern[i]);
        if (c.clip.right > c.clip.left) IntersectClipRect(dest.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        ASSERT_TRUE(BitBlt(dest.dc(), c.x, c.y, c.w, c.h, source.dc(), c.sx, c.sy, SRCCOPY)) << c.name;
        EXPECT_TRUE(pixelsEqual(c.name, dest, 4, c.expected));
    }
}

TEST(BitBlt, OddPitchAt16Bits) {
    // Three 16-bit pixels use 6 bytes of an 8-byte row: the padding must not shift later rows.
    TestBitmap source(Format::R5G6B5, 3, 3), dest(Format::R5G6B5, 3, 3, false);
    EXPECT_EQ(source.stride(), 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) source.set(x, y, static_cast<uint32_t>(0x1000 * y + x + 1));
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 3, 3, source.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(pixelsEqual("odd pitch", dest, 3, {0x0001, 0x0002, 0x0003, 0x1001, 0x1002, 0x1003, 0x2001, 0x2002, 0x2003}));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    TestBitmap bitmap(Format::X8R8G8B8, 4, 1);
    const uint32_t row[] = {R, G, B, W};
    for (int x = 0; x < 4; ++x) bitmap.set(x, 0, row[x]);
    ASSERT_TRUE(BitBlt(bitmap.dc(), 1, 0, 3, 1, bitmap.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(pixelsEqual("overlap right", bitmap, 4, {R, R, G, B}));
}

TEST(BitBlt, ConstantRasterOperations) {
    TestBitmap dest(Format::R5G6B5, 2, 1);
    dest.fill(0x1234);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dest.dc(), brush);
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, nullptr, 0, 0, PATCOPY));
    EXPECT_TRUE(BitBlt(dest.dc(), 1, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_TRUE(pixelsEqual("patcopy, whiteness", dest, 2, {0xF800, 0xFFFF}));
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 2, 1, nullptr, 0, 0, DSTINVERT));
    EXPECT_TRUE(pixelsEqual("dstinvert", dest, 2, {0x07FF, 0x0000}));
    SelectObject(dest.dc(), old);
    DeleteObject(brush);
}

TEST(StretchBlt, NearestAndBilinear) {
    struct Case {
        const char* name;
        int mode;
        int sourceWidth;
        std::vector<uint32_t> source;
        int destWidth;
        std::vector<uint32_t> expected;
    };
    // Destination pixel centres map back to source x = (i + 0.5) * sw / dw; bilinear weighs the two
    // nearest source centres, and the edges repeat. Values are multiples of 4 so every weight of
    // a quarter is exact.
    const Case cases[] = {
        {"nearest x2", COLORONCOLOR, 2, {0x000000, 0x808080}, 4, {0x000000, 0x000000, 0x808080, 0x808080}},
        {"bilinear x2", BILINEAR, 2, {0x000000, 0x808080}, 4, {0x000000, 0x202020, 0x606060, 0x808080}},
        {"bilinear half", BILINEAR, 4, {0x000000, 0x808080, 0x404040, 0xC0C0C0}, 2, {0x404040, 0x808080}},
        // A centre that falls exactly on the edge between two source pixels takes the one before.
        {"nearest half", COLORONCOLOR, 4, {0x000000, 0x808080, 0x404040, 0xC0C0C0}, 2, {0x000000, 0x404040}},
        {"bilinear channels", BILINEAR, 2, {0xFC0000, 0x0000FC}, 4, {0xFC0000, 0xBD003F, 0x3F00BD, 0x0000FC}},
    };
    for (const Case& c : cases) {
        TestBitmap source(Format::X8R8G8B8, c.sourceWidth, 1), dest(Format::X8R8G8B8, c.destWidth, 1);
        for (int x = 0; x < c.sourceWidth; ++x) source.set(x, 0, c.source[static_cast<size_t>(x)]);
        SetStretchBltMode(dest.dc(), c.mode);
        ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, c.destWidth, 1, source.dc(), 0, 0, c.sourceWidth, 1, SRCCOPY));
        EXPECT_TRUE(pixelsEqual(c.name, dest, c.destWidth, c.expected));
    }
}

TEST(StretchBlt, SixteenBitFilteringEqualsWideFilteringNarrowed) {
    // Widening R5G6B5 is exact, so filtering 16-bit pixels must give exactly what filtering their
    // 32-bit widening gives once narrowed again. Odd sizes and a source rectangle inside the
    // bitmap exercise the edges; the test runs with the fast paths on and off.
    TestBitmap source(Format::R5G6B5, 13, 11), wideSource(Format::X8R8G8B8, 13, 11);
    uint32_t seed = 12345;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            seed = seed * 1103515245u + 12345u;
            source.set(x, y, seed >> 16);
        }
    ASSERT_TRUE(BitBlt(wideSource.dc(), 0, 0, 13, 11, source.dc(), 0, 0, SRCCOPY));
    for (const RECT& to : {RECT{0, 0, 9, 7}, RECT{1, 2, 17, 19}, RECT{0, 0, 4, 3}}) {
        const int w = to.right - to.left, h = to.bottom - to.top;
        TestBitmap direct(Format::R5G6B5, 20, 20), wide(Format::X8R8G8B8, 20, 20), narrowed(Format::R5G6B5, 20, 20);
        SetStretchBltMode(direct.dc(), BILINEAR);
        SetStretchBltMode(wide.dc(), BILINEAR);
        ASSERT_TRUE(StretchBlt(direct.dc(), to.left, to.top, w, h, source.dc(), 1, 1, 11, 9, SRCCOPY));
        ASSERT_TRUE(StretchBlt(wide.dc(), to.left, to.top, w, h, wideSource.dc(), 1, 1, 11, 9, SRCCOPY));
        ASSERT_TRUE(BitBlt(narrowed.dc(), 0, 0, 20, 20, wide.dc(), 0, 0, SRCCOPY));
        std::vector<uint32_t> expected;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) expected.push_back(narrowed.get(x, y));
        EXPECT_TRUE(pixelsEqual("filtered to " + std::to_string(w) + "x" + std::to_string(h), direct, 20, expected));
    }
}

TEST(StretchBlt, AClippedStretchRedrawsItsBandExactlyAsTheWholeStretchDrawsIt) {
    // A picture redrawn only where its source changed is the same stretch clipped to a band: the
    // pixels inside the band must be those of the whole stretch, at the picture's edges too, and
    // nothing outside the band may change. Shrinking as the wheel's pictures do and enlarging,
    // bilinear and nearest, from a source rectangle at the bitmap's origin or inside it (the
    // pixels around it then exist and are not the rectangle's), to the destination's origin or
    // an offset.
    struct Case {
        const char* name;
        int sourceWidth, sourceHeight, destWidth, destHeight;
        bool bilinear;
        int sx, sy, dx, dy;
    };
    const Case cases[] = {
        {"shrunk to four fifths, bilinear", 60, 100, 48, 80, true, 0, 0, 0, 0},
        {"enlarged, bilinear", 13, 11, 29, 23, true, 0, 0, 0, 0},
        {"shrunk to four fifths, nearest", 60, 100, 48, 80, false, 0, 0, 0, 0},
        {"shrunk from inside the source to an offset, bilinear", 60, 100, 48, 80, true, 3, 5, 7, 4},
        {"enlarged from inside the source to an offset, bilinear", 13, 11, 29, 23, true, 2, 1, 3, 6},
    };
    const RECT bands[] = {{0, 0, 48, 3}, {0, 17, 48, 31}, {0, 77, 48, 80}, {5, 0, 9, 80}, {20, 40, 21, 41}};
    constexpr uint32_t kUntouched = 0x1234;
    for (const Case& c : cases) {
        const int sourceBitmapWidth = c.sx + c.sourceWidth + 2, sourceBitmapHeight = c.sy + c.sourceHeight + 2;
        const int destBitmapWidth = c.dx + c.destWidth, destBitmapHeight = c.dy + c.destHeight;
        TestBitmap source(Format::R5G6B5, sourceBitmapWidth, sourceBitmapHeight);
        uint32_t seed = 777;
        for (int y = 0; y < sourceBitmapHeight; ++y)
            for (int x = 0; x < sourceBitmapWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                source.set(x, y, seed >> 16);
            }
        auto stretch = [&](const TestBitmap& dest) {
            if (c.bilinear) SetStretchBltMode(dest.dc(), BILINEAR);
            return StretchBlt(dest.dc(), c.dx, c.dy, c.destWidth, c.destHeight, source.dc(), c.sx, c.sy, c.sourceWidth,
                              c.sourceHeight, SRCCOPY);
        };
        TestBitmap whole(Format::R5G6B5, destBitmapWidth, destBitmapHeight);
        whole.fill(kUntouched);
        ASSERT_TRUE(stretch(whole)) << c.name;
        for (const RECT& band : bands) {
            TestBitmap part(Format::R5G6B5, destBitmapWidth, destBitmapHeight);
            part.fill(kUntouched);
            IntersectClipRect(part.dc(), band.left, band.top, band.right, band.bottom);
            ASSERT_TRUE(stretch(part)) << c.name;
            std::vector<uint32_t> expected;
            for (int y = 0; y < destBitmapHeight; ++y)
                for (int x = 0; x < destBitmapWidth; ++x) {
                    const bool inside = x >= band.left && x < band.right && y >= band.top && y < band.bottom;
                    expected.push_back(inside ? whole.get(x, y) : kUntouched);
                }
            EXPECT_TRUE(pixelsEqual(std::string(c.name) + ", band from (" + std::to_string(band.left) + ", " +
                                        std::to_string(band.top) + ")",
                                    part, destBitmapWidth, expected));
        }
    }
}

TEST(StretchBlt, AStretchMovesWithItsSourceRectangleAndItsDestination) {
    // The same rectangle of pixels, with the same neighbours around it, stretched from another
    // place in its bitmap or to another place in the destination gives the same pixels, moved.
    struct Case {
        const char* name;
        int sourceWidth, sourceHeight, destWidth, destHeight;
        bool bilinear;
    };
    const Case cases[] = {
        {"shrunk, bilinear", 60, 100, 48, 80, true},
        {"enlarged, bilinear", 13, 11, 29, 23, true},
        {"shrunk, nearest", 60, 100, 48, 80, false},
    };
    constexpr int kSx = 3, kSy = 5, kDx = 7, kDy = 4, kMargin = 2;
    for (const Case& c : cases) {
        // `moved` holds `source`'s pixels one column right and one row down.
        const int width = kSx + c.sourceWidth + kMargin, height = kSy + c.sourceHeight + kMargin;
        TestBitmap source(Format::R5G6B5, width, height), moved(Format::R5G6B5, width + 1, height + 1);
        uint32_t seed = 4242;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                source.set(x, y, seed >> 16);
                moved.set(x + 1, y + 1, seed >> 16);
            }
        auto stretch = [&](const TestBitmap& from, int sx, int sy, int dx, int dy) {
            auto dest = std::make_unique<TestBitmap>(Format::R5G6B5, kDx + c.destWidth, kDy + c.destHeight);
            dest->fill(0);
            if (c.bilinear) SetStretchBltMode(dest->dc(), BILINEAR);
            EXPECT_TRUE(StretchBlt(dest->dc(), dx, dy, c.destWidth, c.destHeight, from.dc(), sx, sy, c.sourceWidth,
                                   c.sourceHeight, SRCCOPY));
            return dest;
        };
        auto atOrigin = stretch(source, kSx, kSy, 0, 0);
        auto atOffset = stretch(source, kSx, kSy, kDx, kDy);
        auto fromMoved = stretch(moved, kSx + 1, kSy + 1, 0, 0);
        std::vector<uint32_t> expected;
        for (int y = 0; y < c.destHeight; ++y)
            for (int x = 0; x < c.destWidth; ++x) expected.push_back(atOrigin->get(x, y));
        std::vector<uint32_t> shifted, fromMovedPixels;
        for (int y = 0; y < c.destHeight; ++y)
            for (int x = 0; x < c.destWidth; ++x) {
                shifted.push_back(atOffset->get(kDx + x, kDy + y));
                fromMovedPixels.push_back(fromMoved->get(x, y));
            }
        EXPECT_EQ(shifted, expected) << c.name << ": drawn at an offset";
        EXPECT_EQ(fromMovedPixels, expected) << c.name << ": read from the moved bitmap";
    }
}

TEST(StretchBlt, BilinearIntoSixteenBits) {
    // 0x808080 and 0x000000 meet at 0x404040, stored as R5G6B5 by truncation: 01000 010000 01000.
    TestBitmap source(Format::X8R8G8B8, 2, 2), dest(Format::R5G6B5, 1, 1);
    source.fill(0x000000);
    source.set(1, 0, 0x808080);
    source.set(0, 1, 0x808080);
    SetStretchBltMode(dest.dc(), BILINEAR);
    ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(pixelsEqual("2x2 to 1x1", dest, 1, {0x4208}));
}

TEST(AlphaBlend, ConstantAlpha) {
    struct Case {
        const char* name;
        BYTE alpha;
        uint32_t source, dest, expected;
        Format destFormat;
    };
    // result = round(s * a / 255) + round(d * (255 - a) / 255) per channel.
    const Case cases[] = {
        {"opaque", 255, 0x102030, 0xFFFFFF, 0x102030, Format::X8R8G8B8},
        {"invisible", 0, 0x102030, 0x405060, 0x405060, Format::X8R8G8B8},
        {"half white over black", 128, 0xFFFFFF, 0x000000, 0x808080, Format::X8R8G8B8},
        {"half black over white", 128, 0x000000, 0xFFFFFF, 0x7F7F7F, Format::X8R8G8B8},
        {"half red over blue", 128, 0xFF0000, 0x0000FF, 0x80007F, Format::X8R8G8B8},
        // 0x808080 stored as R5G6B5: 10000 100000 10000.
        {"half white over black, 16 bits", 128, 0xFFFFFF, 0x000000, 0x8410, Format::R5G6B5},
    };
    for (const Case& c : cases) {
        TestBitmap source(Format::X8R8G8B8, 2, 1), dest(c.destFormat, 2, 1);
        source.fill(c.source);
        const uint32_t destValue = c.destFormat == Format::R5G6B5 ? 0 : c.dest;
        dest.fill(destValue);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.alpha, 0};
        ASSERT_TRUE(AlphaBlend(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, blend)) << c.name;
        EXPECT_TRUE(pixelsEqual(c.name, dest, 2, {c.expected, destValue}));
    }
}

TEST(AlphaBlend, SixteenBitsBothSidesAndScaled) {
    // White over black at 128 gives 0x80 per channel: R5G6B5 10000 100000 10000. The scaled case
    // stretches one white pixel over two, bilinearly, so both are the same blend.
    TestBitmap source(Format::R5G6B5, 1, 1), dest(Format::R5G6B5, 3, 1);
    source.fill(0xFFFF);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, blend));
    EXPECT_TRUE(pixelsEqual("unscaled", dest, 3, {0x8410, 0, 0}));
    SetStretchBltMode(dest.dc(), BILINEAR);
    ASSERT_TRUE(AlphaBlend(dest.dc(), 1, 0, 2, 1, source.dc(), 0, 0, 1, 1, blend));
    EXPECT_TRUE(pixelsEqual("scaled", dest, 3, {0x8410, 0x8410, 0x8410}));
}

TEST(AlphaBlend, ANearestStretchedTileBlendsEachPixelFromItsTilePixel) {
    // A dimming tint is a small tile stretched over the whole picture. Each target pixel takes the
    // tile pixel its centre falls in (no centre lies on a tile edge here), blended at 128 over
    // black; the pixels around the target rectangle stay black.
    TestBitmap tile(Format::R5G6B5, 2, 2), dest(Format::R5G6B5, 8, 6);
    tile.set(0, 0, 0xFFFF);  // white
    tile.set(1, 0, 0xF800);  // red
    tile.set(0, 1, 0x07E0);  // green
    tile.set(1, 1, 0x001F);  // blue
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dest.dc(), 1, 1, 6, 4, tile.dc(), 0, 0, 2, 2, blend));
    const uint32_t Wh = 0x8410, Rd = 0x8000, Gr = 0x0400, Bl = 0x0010;
    EXPECT_TRUE(pixelsEqual("tint", dest, 8,
                            {0, 0, 0, 0, 0, 0, 0, 0,  //
                             0, Wh, Wh, Wh, Rd, Rd, Rd, 0,  //
                             0, Wh, Wh, Wh, Rd, Rd, Rd, 0,  //
                             0, Gr, Gr, Gr, Bl, Bl, Bl, 0,  //
                             0, Gr, Gr, Gr, Bl, Bl, Bl, 0,  //
                             0, 0, 0, 0, 0, 0, 0, 0}));
}

// The 8-bit channels of a stored pixel; R5G6B5 widens by repeating each channel's top bits.
uint32_t channelsOf(Format format, uint32_t stored, int shift) {
    if (format != Format::R5G6B5) return (stored >> shift) & 0xFF;
    if (shift == 16) return ((stored >> 8) & 0xF8) | ((stored >> 13) & 0x07);
    if (shift == 8) return ((stored >> 3) & 0xFC) | ((stored >> 9) & 0x03);
    return ((stored << 3) & 0xF8) | ((stored >> 2) & 0x07);
}

// round(s * a / 255) + round(d * (255 - a) / 255) per channel, stored in the destination's format
// (R5G6B5 by truncation).
uint32_t blendedPixel(Format sourceFormat, uint32_t source, Format destFormat, uint32_t dest, uint32_t alpha) {
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t s = channelsOf(sourceFormat, source, shift), d = channelsOf(destFormat, dest, shift);
        const uint32_t c = (s * alpha + 127) / 255 + (d * (255 - alpha) + 127) / 255;
        result |= c << shift;
    }
    if (destFormat != Format::R5G6B5) return result;
    return ((result >> 8) & 0xF800) | ((result >> 5) & 0x07E0) | ((result >> 3) & 0x001F);
}

TEST(AlphaBlend, ATileOfOneColourStretchedOverATargetBlendsLikeEachOfItsPixels) {
    // A dimming tint is a tile of one colour stretched over a whole picture, nearest or bilinear:
    // every pixel of the destination rectangle inside the clip is that colour blended over what
    // was there, and nothing outside changes. Each case runs with several opacities.
    struct Case {
        const char* name;
        Format tileFormat, destFormat;
        uint32_t tile, dest;
        bool bilinear;
    };
    const Case cases[] = {
        {"16-bit tile, 16-bit target", Format::R5G6B5, Format::R5G6B5, 0x39E7, 0xF81F, false},
        {"16-bit tile, 16-bit target, bilinear", Format::R5G6B5, Format::R5G6B5, 0xFFFF, 0x0841, true},
        {"32-bit tile, 16-bit target", Format::X8R8G8B8, Format::R5G6B5, 0x204060, 0x7BEF, false},
        {"32-bit tile, 32-bit target", Format::X8R8G8B8, Format::X8R8G8B8, 0x123456, 0xFEDCBA, false},
        {"16-bit tile, 32-bit target, bilinear", Format::R5G6B5, Format::X8R8G8B8, 0x001F, 0x808080, true},
    };
    constexpr int kWidth = 12, kHeight = 9;
    for (const Case& c : cases) {
        for (BYTE alpha : {BYTE{0}, BYTE{1}, BYTE{77}, BYTE{128}, BYTE{254}, BYTE{255}}) {
            TestBitmap tile(c.tileFormat, 50, 50), dest(c.destFormat, kWidth, kHeight);
            tile.fill(c.tile);
            dest.fill(c.dest);
            if (c.bilinear) SetStretchBltMode(dest.dc(), BILINEAR);
            IntersectClipRect(dest.dc(), 2, 1, 11, 8);
            BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
            ASSERT_TRUE(AlphaBlend(dest.dc(), 1, 1, 10, 6, tile.dc(), 0, 0, 50, 50, blend)) << c.name;
            const uint32_t blended = blendedPixel(c.tileFormat, c.tile, c.destFormat, c.dest, alpha);
            std::vector<uint32_t> expected;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) expected.push_back(x >= 2 && x < 11 && y >= 1 && y < 7 ? blended : c.dest);
            EXPECT_TRUE(pixelsEqual(std::string(c.name) + " at " + std::to_string(alpha), dest, kWidth, expected));
        }
    }
}

TEST(StretchBlt, AOneColourPartOfABitmapEnlargedBilinearlyBlendsWithItsNeighboursAtTheEdges) {
    // The one-colour square (2,2)-(6,6) of a bitmap otherwise black, enlarged four times: bilinear
    // sampling reads the black just outside the square at its edges (the bitmap pads only at its
    // own edges), while the middle is the square's colour.
    TestBitmap source(Format::X8R8G8B8, 8, 8), dest(Format::X8R8G8B8, 16, 16);
    source.fill(0x000000);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) source.set(x, y, 0xFFFFFF);
    SetStretchBltMode(dest.dc(), BILINEAR);
    ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 16, 16, source.dc(), 2, 2, 4, 4, SRCCOPY));
    EXPECT_EQ(dest.get(8, 8) & 0xFFFFFF, 0xFFFFFFu);
    for (POINT edge : {POINT{0, 8}, POINT{15, 8}, POINT{8, 0}, POINT{8, 15}, POINT{0, 0}})
        EXPECT_LT(dest.get(edge.x, edge.y) & 0xFF, 0xFFu) << edge.x << "," << edge.y;
}

TEST(AlphaBlend, PerPixelAlphaIsPremultiplied) {
    TestBitmap source(Format::X8R8G8B8, 2, 1), dest(Format::X8R8G8B8, 2, 1);
    source.set(0, 0, 0x80800000);  // half-transparent red, premultiplied
    source.set(1, 0, 0x00000000);  // fully transparent
    dest.fill(0x0000FF);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dest.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 2, 1, blend));
    EXPECT_TRUE(pixelsEqual("premultiplied", dest, 2, {0x80007F, 0x0000FF}));
}

TEST(FillRect, ClippedAndConverted) {
    struct Case {
        const char* name;
        RECT rect;
        HRGN (*clip)();
        std::vector<uint32_t> expected;  // 3x2, R5G6B5
    };
    // RGB(50, 50, 50) in R5G6B5: 00110 001100 00110.
    constexpr uint32_t D = 0x3186, Z = 0;
    const Case cases[] = {
        {"1x1", {1, 0, 2, 1}, [] { return HRGN{}; }, {Z, D, Z, Z, Z, Z}},
        {"whole", {0, 0, 3, 2}, [] { return HRGN{}; }, {D, D, D, D, D, D}},
        {"beyond edges", {-5, 1, 9, 9}, [] { return HRGN{}; }, {Z, Z, Z, D, D, D}},
        {"inverted is empty", {2, 2, 0, 0}, [] { return HRGN{}; }, {Z, Z, Z, Z, Z, Z}},
        {"region clip", {0, 0, 3, 2}, [] { return CreateRectRgn(2, 0, 3, 2); }, {Z, Z, D, Z, Z, D}},
    };
    for (const Case& c : cases) {
        TestBitmap dest(Format::R5G6B5, 3, 2);
        HRGN region = c.clip();
        if (region != nullptr) {
            EXPECT_EQ(SelectClipRgn(dest.dc(), region), SIMPLEREGION);
            DeleteObject(region);
        }
        HBRUSH brush = CreateSolidBrush(RGB(50, 50, 50));
        EXPECT_TRUE(FillRect(dest.dc(), &c.rect, brush));
        DeleteObject(brush);
        EXPECT_TRUE(pixelsEqual(c.name, dest, 3, c.expected));
    }
}

TEST(Clip, IntersectionsAndRemoval) {
    TestBitmap dest(Format::X8R8G8B8, 4, 1);
    EXPECT_EQ(IntersectClipRect(dest.dc(), 1, 0, 4, 1), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(dest.dc(), 0, 0, 3, 1), SIMPLEREGION);
    RECT box{};
    EXPECT_EQ(GetClipBox(dest.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 3);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 4, 1};
    FillRect(dest.dc(), &all, white);
    EXPECT_TRUE(pixelsEqual("intersected", dest, 4, {K, W, W, K}));
    EXPECT_EQ(IntersectClipRect(dest.dc(), 3, 0, 4, 1), NULLREGION);
    EXPECT_EQ(SelectClipRgn(dest.dc(), nullptr), SIMPLEREGION);
    FillRect(dest.dc(), &all, white);
    EXPECT_TRUE(pixelsEqual("clip removed", dest, 4, {W, W, W, W}));
}

}  // namespace
