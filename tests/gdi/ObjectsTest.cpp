// Handles and objects: DIB section layout, GetObject, selection rules, stock objects, and what the
// calls that need a display answer when there is none.
#include <cstdlib>

#include "RasterFixture.h"
#include "device/kernel.h"
#include "device/raster.h"

using namespace raster_test;

namespace {

// Follows GDI handles from creation to deletion and checks the answers given at each step, in
// memory DCs that need no display. The helper fills in only the header fields an uncompressed DIB
// section needs and passes the height on with its sign, negative meaning top-down. The tests then
// draw through a DC and look at the raw memory, or select and delete objects in different orders
// to see which calls are refused. Each test makes its own objects, but the last one changes the
// process environment.
HBITMAP dibSection(int width, int height, WORD bits, void** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

// Paints only the top-left pixel through GDI, then looks for it at an offset worked out by hand.
// That ties together the row order, the padding and the pointer CreateDIBSection returned.
TEST(DibSection, LayoutOfTheBitsPointer) {
    struct Case {
        const char* name;
        int height;  // positive: bottom-up
        WORD bits;
        // A bottom-up image stores its last row first, so with two rows the top one starts one
        // stride in: 8 bytes at 16 bits, 12 at 24 bits.
        size_t topLeftOffset;  // byte offset of pixel (0, 0) in the bits
        uint32_t whiteValue;
    };
    // 3 pixels wide, 2 rows; rows are padded to 4 bytes.
    const Case cases[] = {
        {"16 bottom-up", 2, 16, 8, 0x7FFF},
        {"16 top-down", -2, 16, 0, 0x7FFF},
        {"24 bottom-up", 2, 24, 12, 0xFFFFFF},
        {"32 top-down", -2, 32, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        void* bits = nullptr;
        HBITMAP bitmap = dibSection(3, c.height, c.bits, &bits);
        ASSERT_NE(bitmap, nullptr) << c.name;
        ASSERT_NE(bits, nullptr) << c.name;
        DIBSECTION info{};
        ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info)) << c.name;
        EXPECT_EQ(info.dsBm.bmBits, bits);
        // Integer arithmetic rounds the row up to 4 bytes: at 16 bits, 3 * 16 / 8 = 6, then (6 +
        // 3) / 4 * 4 = 8.
        EXPECT_EQ(info.dsBm.bmWidthBytes, (3 * c.bits / 8 + 3) / 4 * 4) << c.name;
        EXPECT_EQ(info.dsBmih.biHeight, c.height) << c.name;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT topLeft{0, 0, 1, 1};
        FillRect(dc, &topLeft, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        uint32_t value = 0;
        std::memcpy(&value, static_cast<uint8_t*>(bits) + c.topLeftOffset, c.bits / 8);
        // The white value doubles as the mask, so bit 15 of a 16-bit pixel and the top byte of a
        // 32-bit one may hold anything.
        EXPECT_EQ(value & c.whiteValue, c.whiteValue) << c.name << ": colour bits only";
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST(DibSection, RejectsWhatItCannotHold) {
    // Starts as a non-null pointer so that the null check below proves the failing call cleared
    // it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(dibSection(3, 2, 8, &bits), nullptr) << "palettes are not supported";
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(dibSection(0, 2, 16, &bits), nullptr);
    // This asks for 40,000,000,000 bytes, which does not fit in 32 bits; a size that wrapped
    // around could pass for a small one.
    EXPECT_EQ(dibSection(100000, 100000, 32, &bits), nullptr) << "too large to allocate";
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 16, nullptr), nullptr);
}

TEST(Objects, SelectionAndDeletion) {
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    // A new DC already holds a stock bitmap. It is kept because selecting it again is the way to
    // release the test's own bitmap, which cannot be deleted before that.
    HGDIOBJ stock = SelectObject(first, bitmap);
    EXPECT_NE(stock, nullptr);
    EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "a bitmap lives in one DC at a time";
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";
    EXPECT_EQ(SelectObject(first, stock), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)) << "a stale handle fails";
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    // DeleteObject reports success for a stock object but has no effect, as the type query on the
    // next line shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects survive deletion";
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_FALSE(DeleteDC(first));
}

// Pens differ from bitmaps here: deleting a selected bitmap is refused, while a selected pen loses
// its handle at once and the DC keeps the object itself for drawing.
TEST(Objects, ADeletedSelectedPenLivesUntilDeselected) {
    TestBitmap dest(Format::X8R8G8B8, 3, 1);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dest.dc(), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u) << "the handle is gone at once";
    MoveToEx(dest.dc(), 0, 0, nullptr);
    EXPECT_TRUE(LineTo(dest.dc(), 2, 0)) << "the DC still draws with it";
    EXPECT_TRUE(pixelsEqual("deleted pen", dest, 3, {0xFF0000, 0xFF0000, 0}));
    SelectObject(dest.dc(), old);
    // The handle stays dead once the pen has left the DC, so it cannot be selected again.
    EXPECT_EQ(SelectObject(dest.dc(), pen), nullptr);
}

TEST(Objects, BitmapOverTheCallersPixels) {
    // A 3x2 R5G6B5 surface with a 12-byte pitch, as a Direct3D Mobile image surface might lay it out.
    uint16_t pixels[12] = {};
    HBITMAP bitmap = device::createBitmapOnPixels(pixels, 3, 2, 8, 16);
    ASSERT_NE(bitmap, nullptr);
    // Six bytes would hold three 16-bit pixels exactly, but the rows of a DIB must be aligned to 4
    // bytes, so the tight pitch is refused.
    EXPECT_EQ(device::createBitmapOnPixels(pixels, 3, 2, 6, 16), nullptr) << "pitch not a multiple of 4";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // With a pitch of 8 bytes row 1 starts at pixels[4], so x=1 and x=2 land in elements 5 and 6.
    // Element 7 is padding and must stay zero.
    RECT box{1, 1, 3, 2};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    // Deleting the bitmap leaves the caller's array alone; the pixels are read after this point.
    EXPECT_TRUE(DeleteObject(bitmap));
    const uint16_t expected[8] = {0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], expected[i]) << "i=" << i;
}

TEST(Objects, CompatibleBitmapFollowsTheSelectedBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAP info{};
    // With only the stock bitmap selected, the DC yields a 16-bit bitmap; once a 32-bit one is
    // selected, the same call follows that depth.
    HBITMAP fromStock = CreateCompatibleBitmap(dc, 4, 4);
    GetObject(fromStock, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 16);
    HBITMAP wide = CreateBitmap(1, 1, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, wide);
    HBITMAP compatible = CreateCompatibleBitmap(dc, 4, 4);
    GetObject(compatible, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    SelectObject(dc, old);
    for (HBITMAP b : {fromStock, wide, compatible}) DeleteObject(b);
    DeleteDC(dc);
}

// Each first call reveals a new DC's default, and the second SetTextColor shows that the first one
// took effect. An unknown background mode answers 0, a null DC CLR_INVALID.
TEST(Objects, ModesReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetStretchBltMode(dc, BILINEAR), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(dc), BILINEAR);
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    DeleteDC(dc);
}

// The variable is removed for the whole process and not restored, so tests that run later in it
// have no display either.
TEST(NoDisplay, ScreenCallsFailCleanly) {
    // Run without a display: the settings program relies on these exact answers.
    unsetenv("DISPLAY");
    // Cleared first so that a non-zero code afterwards must come from GetDC.
    SetLastError(0);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
    // Memory DCs still work and describe their bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP bitmap = CreateBitmap(3, 5, 1, 16, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    // For a memory DC the resolution is the width of the selected bitmap, here 3, so no screen is
    // consulted.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
