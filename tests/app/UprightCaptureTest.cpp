// The quarter turn of a landscape capture, pixel by pixel: each pixel is numbered by its place in
// the landscape image, so the upright picture tells where every pixel came from.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "app/UprightCapture.h"
#include "device/shell.h"

namespace {

struct TurnCase {
    int nOrientation;
    int nWidth, nHeight;  // of the upright picture; the landscape one is nHeight x nWidth
    // (column, row) of the upright picture and the landscape pixel it takes
    int i, j;
    int nFrom;
};

// A 3 x 4 upright picture from a 4 x 3 landscape one, numbered 0..11 row by row.
const TurnCase kCases[] = {
    {DMDO_90, 3, 4, 0, 0, 8},   // top left: the first of the last column block
    {DMDO_90, 3, 4, 2, 0, 0},   // top right: the landscape image's first pixel
    {DMDO_90, 3, 4, 0, 3, 11},  // bottom left: its last pixel
    {DMDO_90, 3, 4, 1, 2, 6},
    {DMDO_270, 3, 4, 0, 0, 3},  // turned the other way: top left from the end of the first block
    {DMDO_270, 3, 4, 2, 3, 8},
    {DMDO_270, 3, 4, 1, 1, 6},
    {DMDO_270, 3, 4, 0, 3, 0},
};

TEST(UprightCapture, EachPixelComesFromItsPlaceInTheTurnedScreen) {
    for (const TurnCase& c : kCases) {
        std::vector<WORD> landscape(static_cast<size_t>(c.nWidth * c.nHeight));
        std::iota(landscape.begin(), landscape.end(), WORD{0});
        std::vector<WORD> upright(landscape.size(), 0xFFFF);
        turnUpright(landscape.data(), upright.data(), c.nWidth, c.nHeight, c.nOrientation);
        EXPECT_EQ(upright[static_cast<size_t>(c.j * c.nWidth + c.i)], c.nFrom)
            << "orientation " << c.nOrientation << " at (" << c.i << ", " << c.j << ")";
    }
}

TEST(UprightCapture, EveryPixelIsTakenOnceAndNothingOutsideIsRead) {
    for (int nOrientation : {static_cast<int>(DMDO_90), static_cast<int>(DMDO_270)}) {
        const int nWidth = 120, nHeight = 160;  // fewer pixels than a WORD can number
        std::vector<WORD> landscape(static_cast<size_t>(nWidth * nHeight));
        std::iota(landscape.begin(), landscape.end(), WORD{0});
        std::vector<WORD> upright(landscape.size(), 0xFFFF);
        turnUpright(landscape.data(), upright.data(), nWidth, nHeight, nOrientation);
        std::vector<int> taken(landscape.size(), 0);
        for (WORD w : upright) {
            ASSERT_LT(w, landscape.size());
            ++taken[w];
        }
        for (int n : taken) ASSERT_EQ(n, 1) << "orientation " << nOrientation;
    }
}

}  // namespace
