// Every pair of stored formats, for well-known colours and a few values whose low bits show
// whether a channel was widened by bit replication and narrowed by truncation.
#include "RasterFixture.h"

using namespace raster_test;

namespace {

struct Conversion {
    const char* name;
    Format source;
    uint32_t value;
    // Expected stored value in R5G6B5, X1R5G5B5, B8G8R8 and X8R8G8B8, worked out by hand.
    uint32_t expected[4];
};

const Conversion kConversions[] = {
    {"565 black", Format::R5G6B5, 0x0000, {0x0000, 0x0000, 0x000000, 0x000000}},
    {"565 white", Format::R5G6B5, 0xFFFF, {0xFFFF, 0x7FFF, 0xFFFFFF, 0xFFFFFF}},
    {"565 red", Format::R5G6B5, 0xF800, {0xF800, 0x7C00, 0xFF0000, 0xFF0000}},
    {"565 green", Format::R5G6B5, 0x07E0, {0x07E0, 0x03E0, 0x00FF00, 0x00FF00}},
    {"565 blue", Format::R5G6B5, 0x001F, {0x001F, 0x001F, 0x0000FF, 0x0000FF}},
    // r 10000 -> 0x84, g 100000 -> 0x82, b 10000 -> 0x84.
    {"565 mid grey", Format::R5G6B5, 0x8410, {0x8410, 0x4210, 0x848284, 0x848284}},
    // r 00101 -> 0x29, g 001010 -> 0x28, b 00101 -> 0x29.
    {"565 dark", Format::R5G6B5, 0x2945, {0x2945, 0x14A5, 0x292829, 0x292829}},
    {"555 white", Format::X1R5G5B5, 0x7FFF, {0xFFFF, 0x7FFF, 0xFFFFFF, 0xFFFFFF}},
    // Each 10000 -> 0x84; green 0x84 keeps its top six bits 100001 in R5G6B5.
    {"555 mid grey", Format::X1R5G5B5, 0x4210, {0x8430, 0x4210, 0x848484, 0x848484}},
    {"555 unused bit", Format::X1R5G5B5, 0x8000, {0x0000, 0x0000, 0x000000, 0x000000}},
    {"24 odd", Format::B8G8R8, 0xFEDCBA, {0xFEF7, 0x7F77, 0xFEDCBA, 0xFEDCBA}},
    {"32 odd", Format::X8R8G8B8, 0x123456, {0x11AA, 0x08CA, 0x123456, 0x123456}},
    {"32 unused byte", Format::X8R8G8B8, 0xAB00FF00, {0x07E0, 0x03E0, 0x00FF00, 0x00FF00}},
};

const Format kFormats[] = {Format::R5G6B5, Format::X1R5G5B5, Format::B8G8R8, Format::X8R8G8B8};

TEST(FormatConversion, EveryPairIsExact) {
    for (const Conversion& c : kConversions) {
        for (int d = 0; d < 4; ++d) {
            for (bool bottomUp : {true, false}) {
                TestBitmap source(c.source, 3, 2, bottomUp);
                TestBitmap dest(kFormats[d], 3, 2, !bottomUp);
                ASSERT_TRUE(source.valid() && dest.valid());
                source.fill(c.value);
                ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 3, 2, source.dc(), 0, 0, SRCCOPY));
                const uint32_t e = c.expected[d];
                EXPECT_TRUE(pixelsEqual(c.name, dest, 3, {e, e, e, e, e, e}));
            }
        }
    }
}

TEST(FormatConversion, DeviceBitmapIsR5G6B5) {
    // A 16-bit device-dependent bitmap keeps six bits of green: 0x84 survives a round trip
    // through it only as its top six bits, 100001, widened again to 0x86.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP ddb = CreateBitmap(2, 1, 1, 16, nullptr);
    ASSERT_NE(ddb, nullptr);
    HGDIOBJ old = SelectObject(dc, ddb);
    TestBitmap source(Format::X8R8G8B8, 2, 1), dest(Format::X8R8G8B8, 2, 1);
    source.set(0, 0, 0x848484);
    source.set(1, 0, 0xFF0000);
    BitBlt(dc, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY);
    BitBlt(dest.dc(), 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
    EXPECT_TRUE(pixelsEqual("ddb round trip", dest, 2, {0x848684, 0xFF0000}));
    BITMAP info{};
    ASSERT_EQ(GetObject(ddb, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 16);
    EXPECT_EQ(info.bmWidth, 2);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(ddb));
    DeleteDC(dc);
}

}  // namespace
