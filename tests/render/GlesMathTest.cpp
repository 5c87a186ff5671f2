// The OpenGL ES back end's arithmetic: the rows of a DIB, quad corners in normalised device
// coordinates, texture coordinates and the back-colour quad.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/GlesMath.h"

namespace {

// One width in pixels and the row stride expected for it, also counted in pixels. DIB rows are
// padded to four bytes, which is two 16-bit pixels, so a width of 3 takes 6 bytes, is stored in 8
// and has a stride of 4.
struct StrideCase {
    int width;
    int stride;
};

class DibRowStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(DibRowStride, IsTheWidthRoundedUpToEven) { EXPECT_EQ(gles::dibRowStride(GetParam().width), GetParam().stride); }

INSTANTIATE_TEST_SUITE_P(Widths, DibRowStride,
                         ::testing::Values(StrideCase{240, 240}, StrideCase{120, 120}, StrideCase{1, 2}, StrideCase{3, 4},
                                           StrideCase{121, 122}));

// A screen size, the quad's centre in pixels with y running down, its scale relative to the
// screen, and the edges expected in device coordinates with y running up.
struct QuadCase {
    int width, height, x, y;
    float scale;
    float left, right, bottom, top;
};

class QuadVertices : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadVertices, CornersInDeviceCoordinates) {
    const QuadCase& c = GetParam();
    float v[16] = {};
    gles::quadVertices(c.x, c.y, c.scale, c.width, c.height, v);
    // Four components (x, y, z, w) for each corner, counter-clockwise from the bottom left. The
    // texture coordinates and the indices rely on this corner order.
    const float expected[16] = {c.left, c.bottom, 0, 1, c.right, c.bottom, 0, 1, c.right, c.top, 0, 1, c.left, c.top, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(v[i], expected[i], 1e-5f) << "vertex " << i / 4 << " component " << i % 4;
}

// The centre maps to 2x/width - 1 and 1 - 2y/height, and the scale is the half extent on both
// axes. For x = 300 on a width of 240 the centre is 1.5, so the edges are 0.7 and 2.3: they are
// not clamped to the screen.
INSTANTIATE_TEST_SUITE_P(
    Placements, QuadVertices,
    ::testing::Values(QuadCase{240, 320, 120, 160, 0.8f, -0.8f, 0.8f, -0.8f, 0.8f},  // centred at the wheel scale
                      QuadCase{240, 320, 120, 0, 0.8f, -0.8f, 0.8f, 0.2f, 1.8f},      // at the top edge: centre y = 1
                      QuadCase{480, 800, 240, 400, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},   // full screen
                      QuadCase{240, 320, 60, 240, 0.5f, -1.0f, 0.0f, -1.0f, 0.0f},    // lower-left quarter
                      QuadCase{240, 320, 300, 160, 0.8f, 0.7f, 2.3f, -0.8f, 0.8f}));  // dragged off to the right

struct TexCoordCase {
    int width, height, textureWidth, textureHeight;
    bool half;
    float maxU, maxV;
};

class QuadTexCoords : public ::testing::TestWithParam<TexCoordCase> {};

TEST_P(QuadTexCoords, ScreenshotShareOfTheTexture) {
    const TexCoordCase& c = GetParam();
    float t[8] = {};
    gles::quadTexCoords(c.width, c.height, c.textureWidth, c.textureHeight, c.half, t);
    // V is 0 at the two bottom corners because a bottom-up DIB stores the picture's lowest row
    // first.
    const float expected[8] = {0, 0, c.maxU, 0, c.maxU, c.maxV, 0, c.maxV};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(t[i], expected[i]) << "corner " << i / 2;
}

// The texture is larger than the picture, so the far corner stops short of 1: 240/256 = 0.9375 and
// 320/512 = 0.625. With half set, the picture's sides are halved first: 120/128 and 160/256 give
// the same shares.
INSTANTIATE_TEST_SUITE_P(Screens, QuadTexCoords,
                         ::testing::Values(TexCoordCase{240, 320, 256, 512, false, 0.9375f, 0.625f},
                                           TexCoordCase{240, 320, 128, 256, true, 0.9375f, 0.625f},
                                           TexCoordCase{480, 800, 512, 1024, false, 0.9375f, 0.78125f},
                                           TexCoordCase{480, 640, 256, 512, true, 0.9375f, 0.625f}));

// The packed colour holds alpha in its top byte, then red, green and blue; the expected floats put
// alpha last.
struct BackCase {
    unsigned int backColor;
    bool quad;
    float red, green, blue, alpha;
};

class BackColour : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackColour, BytesOverTwoFiftyFive) {
    const BackCase& c = GetParam();
    EXPECT_EQ(gles::hasBackQuad(c.backColor), c.quad);
    float colour[4] = {};
    gles::backColour(c.backColor, colour);
    const float expected[4] = {c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], expected[i], 1e-6f) << "channel " << i;
}

// Alpha alone decides on the quad here: half-transparent black needs one, while red with alpha 0
// needs none, yet its channels are still converted.
INSTANTIATE_TEST_SUITE_P(Colours, BackColour,
                         ::testing::Values(BackCase{0x80FFFFFF, true, 1.0f, 1.0f, 1.0f, 128.0f / 255.0f},  // the default
                                           BackCase{0x80000000, true, 0.0f, 0.0f, 0.0f, 128.0f / 255.0f},
                                           BackCase{0xFF336699, true, 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f},
                                           BackCase{0x00FF0000, false, 1.0f, 0.0f, 0.0f, 0.0f}));  // alpha 0: no quad

TEST(BackQuad, CoversTheScreenWithTheWholeTexture) {
    float v[16] = {}, t[8] = {};
    gles::backQuad(v, t);
    const float vertices[16] = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
    const float coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(v[i], vertices[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], coords[i]) << i;
    // Both triangles share the diagonal from corner 0 to corner 2 and wind counter-clockwise.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gles::kQuadIndices[i], indices[i]) << i;
}

}  // namespace
