// The memory DC: its steps, what it holds, and that everything goes in the one safe order (a
// bitmap still selected into its DC cannot be deleted, so a wrong order would leak the bitmap).
#include <gtest/gtest.h>

#include <utility>

#include "device/gdi.h"
#include "render/MemoryDC.h"

namespace {

// Fills a rectangle of the DC white.
void fillWhite(HDC hDC, RECT rect) { FillRect(hDC, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }

// The 16-bit value of one pixel of a DC, read through a DIB section copy.
WORD pixelAt(HDC hDC, int x, int y) {
    ChMemoryDC copy;
    if (!copy.createDibSelected(1, 1)) return 0xDEAD;
    BitBlt(copy.dc(), 0, 0, 1, 1, hDC, x, y, SRCCOPY);
    return *static_cast<const WORD*>(copy.bits());
}

bool bitmapExists(HBITMAP hBitmap) {
    BITMAP info = {};
    return GetObjectW(hBitmap, sizeof info, &info) == sizeof info;
}

TEST(MemoryDC, HoldsASelectedBitmapAndReleasesItInOrder) {
    struct Case {
        const char* name;
        bool dib;
        int bits;
    } cases[] = {{"16-bit bitmap", false, 16}, {"32-bit bitmap", false, 32}, {"16-bit DIB section", true, 16}};
    for (const Case& c : cases) {
        ChMemoryDC memory;
        ASSERT_TRUE(c.dib ? memory.createDibSelected(40, 30) : memory.create(40, 30, c.bits)) << c.name;
        EXPECT_TRUE(memory.selected()) << c.name;
        HBITMAP hBitmap = memory.bitmap();
        ASSERT_TRUE(bitmapExists(hBitmap)) << c.name;
        // Drawing into the DC reaches the bitmap.
        EXPECT_EQ(pixelAt(memory.dc(), 5, 7) & 0x7FFF, 0) << c.name;
        fillWhite(memory.dc(), RECT{5, 7, 6, 8});
        EXPECT_EQ(pixelAt(memory.dc(), 5, 7) & 0x7FFF, 0x7FFF) << c.name;
        EXPECT_EQ(memory.bits() != nullptr, c.dib) << c.name;

        memory.reset();
        EXPECT_FALSE(bitmapExists(hBitmap)) << c.name << ": the bitmap outlived its DC";
        EXPECT_EQ(memory.dc(), nullptr);
        EXPECT_EQ(memory.bitmap(), nullptr);
        EXPECT_FALSE(memory.selected());
        memory.reset();  // a second release does nothing
    }
}

TEST(MemoryDC, TheDibSectionIsStoredBottomUp) {
    ChMemoryDC memory;
    ASSERT_TRUE(memory.createDibSelected(8, 4));
    fillWhite(memory.dc(), RECT{0, 0, 1, 1});  // the picture's top-left pixel
    const auto* pBits = static_cast<const WORD*>(memory.bits());
    EXPECT_EQ(pBits[3 * 8] & 0x7FFF, 0x7FFF) << "the top row is the last row in memory";
    EXPECT_EQ(pBits[0], 0);
}

TEST(MemoryDC, AMoveHandsOverTheHandlesAndReleasesOnce) {
    ChMemoryDC first;
    ASSERT_TRUE(first.create(10, 10, 16));
    HBITMAP hBitmap = first.bitmap();
    HDC hDC = first.dc();
    ChMemoryDC second(std::move(first));
    EXPECT_EQ(first.dc(), nullptr);  // NOLINT: the moved-from object is empty by design
    EXPECT_EQ(second.dc(), hDC);
    ChMemoryDC third;
    ASSERT_TRUE(third.create(5, 5, 16));
    HBITMAP hReplaced = third.bitmap();
    third = std::move(second);
    EXPECT_FALSE(bitmapExists(hReplaced)) << "assigning over a memory DC releases what it held";
    EXPECT_EQ(third.bitmap(), hBitmap);
    EXPECT_TRUE(bitmapExists(hBitmap));
    third.reset();
    EXPECT_FALSE(bitmapExists(hBitmap));
}

TEST(MemoryDC, AFailedStepLeavesWhatWasMadeToTheRelease) {
    ChMemoryDC memory;
    ASSERT_TRUE(memory.createDC());
    EXPECT_FALSE(memory.createBitmap(-4, 10, 16));
    EXPECT_NE(memory.dc(), nullptr);
    memory.reset();
    EXPECT_EQ(memory.dc(), nullptr);
}

}  // namespace
