// Screenshots for the OpenGL ES textures are taken straight in R5G6B5 and uploaded as they are.
// These tests hold that path to a plain reference worked out pixel by pixel: a screen-format
// (R5G6B5) fixture copied into the texel DIB, turned upright when the display is turned, and
// placed in a texture row for row, must come out with every value unchanged and in the place the
// whole-texture upload gave it (bottom row first, the rest of the texture untouched). Odd sizes
// exercise the DIB's padded rows.
#include <gtest/gtest.h>

#include <vector>

#include "app/UprightCapture.h"
#include "device/gdi.h"
#include "device/shell.h"
#include "render/GlesMath.h"
#include "render/MemoryDC.h"

namespace {

constexpr WORD kUntouched = 0xBEEF;

// A distinct R5G6B5 value for each pixel, with bits set in every channel, green's lowest too.
WORD fixtureValue(int x, int y) { return static_cast<WORD>((x * 0x0841 + y * 0x1003 + 0x0020) & 0xFFFF); }

// A device-dependent 16-bit bitmap (the display's R5G6B5) holding the fixture, selected in a DC.
struct Fixture {
    ChMemoryDC dc;
    Fixture(int nWidth, int nHeight) {
        std::vector<WORD> rows(static_cast<size_t>(nWidth * nHeight));  // top row first, 2-byte aligned
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x) rows[static_cast<size_t>(y * nWidth + x)] = fixtureValue(x, y);
        dc.createDC();
        HBITMAP hBitmap = CreateBitmap(nWidth, nHeight, 1, 16, rows.data());
        EXPECT_NE(hBitmap, nullptr);
        SelectObject(dc.dc(), hBitmap);
        m_hBitmap = hBitmap;
    }
    ~Fixture() {
        dc.reset();
        DeleteObject(m_hBitmap);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    HBITMAP m_hBitmap = nullptr;
};

// The pixel (x, y), counted from the top, of a bottom-up 16-bit DIB.
WORD dibPixel(const ChMemoryDC& dib, int nWidth, int nHeight, int x, int y) {
    const auto* pBits = static_cast<const WORD*>(dib.bits());
    return pBits[static_cast<size_t>((nHeight - 1 - y) * gles::dibRowStride(nWidth) + x)];
}

struct Size {
    int nWidth, nHeight;
};
const Size kSizes[] = {{1, 1}, {3, 2}, {5, 7}, {6, 3}, {7, 1}, {2, 9}};

TEST(TexelCapture, AScreenCopyLandsInTheTexelDibUnchangedAndIsPlacedLikeTheWholeTexture) {
    for (const Size& size : kSizes) {
        const int w = size.nWidth, h = size.nHeight;
        Fixture screen(w, h);
        ChMemoryDC texels;
        ASSERT_TRUE(texels.createTexelDibSelected(w, h)) << w << "x" << h;
        ASSERT_TRUE(BitBlt(texels.dc(), 0, 0, w, h, screen.dc.dc(), 0, 0, SRCCOPY));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(dibPixel(texels, w, h, x, y), fixtureValue(x, y)) << w << "x" << h << " at (" << x << ", " << y << ")";

        // The texture is wider and taller than the picture, as the power-of-two sizes make it.
        const int nTextureWidth = w + 3, nTextureHeight = h + 2;
        std::vector<WORD> texture(static_cast<size_t>(nTextureWidth * nTextureHeight), kUntouched);
        gles::placeTexels(static_cast<const WORD*>(texels.bits()), w, h, texture.data(), nTextureWidth);
        for (int row = 0; row < nTextureHeight; ++row) {
            for (int column = 0; column < nTextureWidth; ++column) {
                // The texture's first row is the picture's bottom row.
                WORD expected = row < h && column < w ? fixtureValue(column, h - 1 - row) : kUntouched;
                ASSERT_EQ(texture[static_cast<size_t>(row * nTextureWidth + column)], expected)
                    << w << "x" << h << " texel (" << column << ", " << row << ")";
            }
        }
    }
}

TEST(TexelCapture, ATurnedScreenComesUprightWithEveryValueUnchanged) {
    // Widths and heights whose rows need no padding, as the turn reads flat arrays (a real screen's
    // sides are even); the landscape screen is nHeight x nWidth.
    const Size kTurned[] = {{2, 6}, {4, 2}, {6, 10}};
    for (int nOrientation : {static_cast<int>(DMDO_90), static_cast<int>(DMDO_270)}) {
        for (const Size& size : kTurned) {
            const int w = size.nWidth, h = size.nHeight;
            Fixture landscape(h, w);
            ChMemoryDC rotated, upright;
            ASSERT_TRUE(rotated.createTexelDibSelected(h, w));
            ASSERT_TRUE(upright.createTexelDibSelected(w, h));
            ASSERT_TRUE(BitBlt(rotated.dc(), 0, 0, h, w, landscape.dc.dc(), 0, 0, SRCCOPY));
            turnUpright(static_cast<const WORD*>(rotated.bits()), static_cast<WORD*>(upright.bits()), w, h, nOrientation);
            // In top-down coordinates of both pictures: turned by 90 degrees, the upright picture's
            // top-left pixel is the landscape's top-right one, and each of its columns is a row of
            // the landscape read from right to left, the top row first; by 270 degrees, its
            // top-left is the landscape's bottom-left, and its columns are the rows read from left
            // to right, the bottom row first.
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    const bool b90 = nOrientation == static_cast<int>(DMDO_90);
                    const int nLandscapeX = b90 ? h - 1 - j : j;
                    const int nLandscapeY = b90 ? i : w - 1 - i;
                    ASSERT_EQ(dibPixel(upright, w, h, i, j), fixtureValue(nLandscapeX, nLandscapeY))
                        << "orientation " << nOrientation << ", " << w << "x" << h << " at (" << i << ", " << j << ")";
                }
            }
        }
    }
}

}  // namespace
