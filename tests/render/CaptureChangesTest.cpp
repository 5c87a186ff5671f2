// The GDI pictures' change tracking: which rows a picture redraws after a capture, and that
// redrawing only those rows gives the very pixels a whole redraw gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/gdi.h"
#include "render/CaptureChanges.h"
#include "render/GdiPicture.h"
#include "render/MemoryDC.h"

namespace {

// A target of kRows rows of kRowBytes bytes, stored bottom-up as a 16-bit DIB is.
constexpr int kRowBytes = 6;
constexpr int kRows = 9;

struct Target {
    std::vector<uint8_t> aBytes = std::vector<uint8_t>(kRowBytes * kRows, 0);
    // Row nRow from the top is memory row kRows - 1 - nRow.
    void mark(int nRow, uint8_t nValue) { aBytes[static_cast<size_t>((kRows - 1 - nRow) * kRowBytes + 2)] = nValue; }
    ChCaptureChanges::Change update(ChCaptureChanges& changes, unsigned nVersion) const {
        return changes.update(nVersion, aBytes.data() + (kRows - 1) * kRowBytes, kRowBytes, kRows, -kRowBytes);
    }
};

void expectBand(const ChCaptureChanges::Change& change, int nTop, int nBottom, const char* szWhat) {
    EXPECT_EQ(change.nTop, nTop) << szWhat;
    EXPECT_EQ(change.nBottom, nBottom) << szWhat;
}

TEST(CaptureChanges, APictureRedrawsOnlyTheRowsThatChangedSinceItWasMade) {
    ChCaptureChanges changes;
    Target target;
    ChCaptureChanges::Change first = target.update(changes, 0);
    expectBand(first, 0, kRows, "a picture never made from the target redraws everything");
    EXPECT_NE(first.nVersion, 0u);

    ChCaptureChanges::Change same = target.update(changes, first.nVersion);
    expectBand(same, 0, 0, "nothing changed");
    EXPECT_EQ(same.nVersion, first.nVersion);

    struct Case {
        const char* szWhat;
        std::vector<int> aRows;  // rows changed, from the top
        int nTop, nBottom;
    } cases[] = {
        {"the top row", {0}, 0, 1},
        {"the bottom row", {kRows - 1}, kRows - 1, kRows},
        {"two rows apart, and all between", {2, 5}, 2, 6},
        {"one row in the middle", {4}, 4, 5},
    };
    unsigned nVersion = same.nVersion;
    uint8_t nValue = 1;
    for (const Case& c : cases) {
        for (int nRow : c.aRows) target.mark(nRow, nValue++);
        ChCaptureChanges::Change change = target.update(changes, nVersion);
        expectBand(change, c.nTop, c.nBottom, c.szWhat);
        EXPECT_NE(change.nVersion, nVersion) << c.szWhat;
        nVersion = change.nVersion;
    }
    // A picture still made from an older content than the last one redraws everything.
    target.mark(3, 200);
    expectBand(target.update(changes, first.nVersion), 0, kRows, "an older picture");
}

TEST(CaptureChanges, TwoPicturesOfAlternatingContentsEachKeepTheirOwnCopyAndAThirdTakesTheOldest) {
    ChCaptureChanges changes;
    Target dimmed, plain, other;
    dimmed.mark(0, 7);
    other.mark(8, 9);
    unsigned nBack = dimmed.update(changes, 0).nVersion;
    unsigned nTask = plain.update(changes, 0).nVersion;
    for (int nRound = 0; nRound < 3; ++nRound) {
        expectBand(dimmed.update(changes, nBack), 0, 0, "the back picture");
        expectBand(plain.update(changes, nTask), 0, 0, "the task picture");
    }
    // A third content replaces the copy used longest ago (the back picture's); the back picture
    // then replaces the oldest one in turn (the task picture's), and the third keeps its own.
    unsigned nOther = other.update(changes, 0).nVersion;
    ChCaptureChanges::Change back = dimmed.update(changes, nBack);
    expectBand(back, 0, kRows, "the back picture lost its copy");
    expectBand(other.update(changes, nOther), 0, 0, "the third picture kept its copy");
    ChCaptureChanges::Change task = plain.update(changes, nTask);
    expectBand(task, 0, kRows, "the task picture lost its copy, and took the back picture's, the oldest then");
    expectBand(plain.update(changes, task.nVersion), 0, 0, "the task picture's new copy");
    expectBand(other.update(changes, nOther), 0, 0, "the third picture's copy");
    expectBand(dimmed.update(changes, back.nVersion), 0, kRows, "a version no copy holds any more");
}

TEST(CaptureChanges, RedrawingThePicturedRowsGivesTheWholeRedrawsPixels) {
    // The real proportions: a picture at 0.8 of the screen, bilinear; rows changed at the top,
    // the bottom, in the middle and a band.
    constexpr int kWidth = 30, kHeight = 50, kPictureWidth = 24, kPictureHeight = 40;
    struct Band {
        int nTop, nBottom;
    } bands[] = {{0, 1}, {kHeight - 1, kHeight}, {17, 18}, {10, 23}, {0, kHeight}};
    for (const Band& band : bands) {
        ChMemoryDC before, after, whole, partial;
        ASSERT_TRUE(before.createTexelDibSelected(kWidth, kHeight));
        ASSERT_TRUE(after.createTexelDibSelected(kWidth, kHeight));
        ASSERT_TRUE(whole.createTexelDibSelected(kPictureWidth, kPictureHeight));
        ASSERT_TRUE(partial.createTexelDibSelected(kPictureWidth, kPictureHeight));
        auto* pBefore = static_cast<uint16_t*>(before.bits());
        auto* pAfter = static_cast<uint16_t*>(after.bits());
        for (int i = 0; i < kWidth * kHeight; ++i) pBefore[i] = pAfter[i] = static_cast<uint16_t>(i * 2654435761u >> 9);
        // The rows of the band (from the top) change in the second screen.
        for (int nRow = band.nTop; nRow < band.nBottom; ++nRow)
            for (int x = 0; x < kWidth; ++x) pAfter[(kHeight - 1 - nRow) * kWidth + x] ^= 0x5A5A;
        for (HDC hPicture : {whole.dc(), partial.dc()}) SetStretchBltMode(hPicture, BILINEAR);
        StretchBlt(whole.dc(), 0, 0, kPictureWidth, kPictureHeight, after.dc(), 0, 0, kWidth, kHeight, SRCCOPY);
        StretchBlt(partial.dc(), 0, 0, kPictureWidth, kPictureHeight, before.dc(), 0, 0, kWidth, kHeight, SRCCOPY);
        PictureRows rows = picturedRows(band.nTop, band.nBottom, kPictureHeight, kHeight);
        IntersectClipRect(partial.dc(), 0, rows.nFirst, kPictureWidth, rows.nLast);
        StretchBlt(partial.dc(), 0, 0, kPictureWidth, kPictureHeight, after.dc(), 0, 0, kWidth, kHeight, SRCCOPY);
        const auto* pWhole = static_cast<const uint16_t*>(whole.bits());
        const auto* pPartial = static_cast<const uint16_t*>(partial.bits());
        for (int i = 0; i < kPictureWidth * kPictureHeight; ++i)
            ASSERT_EQ(pPartial[i], pWhole[i]) << "band [" << band.nTop << ", " << band.nBottom << "), picture row "
                                              << kPictureHeight - 1 - i / kPictureWidth << ", column " << i % kPictureWidth;
    }
}

}  // namespace
