// The Direct3D Mobile back end's arithmetic without a device: a task's quad as created and as
// placed, its colour from the task's alpha, the back-colour quad, and the names of the formats in
// the device information.
#include <gtest/gtest.h>

#include <string>

#include "render/D3DMobileDeviceInfo.h"
#include "render/D3DMobileQuad.h"

namespace {

using d3dm_quad::Vertex;

// The functions under test only fill vertices in memory, so no device is needed. The largest u and
// v are the share of the texture that the screenshot covers: 240 of 256, or at half size 120 of
// 128. Halving changes neither the quad's size nor its position.
TEST(D3DMobileQuad, ACreatedQuadCoversTheScreenCentredOnTheOriginWithTheScreenshotsTextureExtent) {
    const struct {
        int width, height, textureWidth, textureHeight;
        bool half;
        float maxU, maxV;
    } cases[] = {
        {240, 320, 256, 512, false, 240.0f / 256.0f, 320.0f / 512.0f},
        {240, 320, 128, 256, true, 120.0f / 128.0f, 160.0f / 256.0f},
        {480, 800, 512, 1024, false, 480.0f / 512.0f, 800.0f / 1024.0f},
    };
    for (const auto& c : cases) {
        Vertex v[4];
        d3dm_quad::createdQuad(c.width, c.height, c.textureWidth, c.textureHeight, c.half, v);
        const float w = c.width / 2.0f, h = c.height / 2.0f;
        // The corners run round the rectangle from the smallest x and y, with u growing along x
        // and v along y.
        const float expected[4][4] = {{-w, -h, 0.0f, 0.0f}, {w, -h, c.maxU, 0.0f}, {w, h, c.maxU, c.maxV}, {-w, h, 0.0f, c.maxV}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.half ? " half" : "") + " vertex " + std::to_string(i));
            EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
            EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
            EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
            EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
            EXPECT_FLOAT_EQ(v[i].z, 0.5f);
            EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
            EXPECT_EQ(v[i].dwColor, 0xA0FFFFFFu);
        }
    }
}

// A task at (120, 160) on a 240x320 screen at the wheel's scale has its corners at (24, 32) and
// (216, 288); moving it keeps z, rhw and the texture coordinates.
TEST(D3DMobileQuad, PlacingRewritesPositionAndColourOnly) {
    Vertex v[4];
    d3dm_quad::createdQuad(240, 320, 256, 512, false, v);
    // The half extents are scaled about the task's centre: 120 * 0.8 = 96 gives x = 120 - 96 = 24
    // and 120 + 96 = 216, and 160 * 0.8 = 128 gives y = 32 and 288.
    d3dm_quad::placeQuad(120, 160, 0.8f, 0.5f, 240, 320, v);
    const float corners[4][2] = {{24, 32}, {216, 32}, {216, 288}, {24, 288}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, corners[i][0], 1e-4) << i;
        EXPECT_NEAR(v[i].y, corners[i][1], 1e-4) << i;
        EXPECT_EQ(v[i].dwColor, 0x7FFFFFFFu) << "trunc(0.5 * 255) = 127";
        EXPECT_FLOAT_EQ(v[i].z, 0.5f);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
    }
    // Vertex 2 is the one corner where both u and v are non-zero, so a reset of either would show
    // here.
    EXPECT_FLOAT_EQ(v[2].u, 240.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[2].v, 320.0f / 512.0f);
}

TEST(D3DMobileQuad, TheTaskColourIsWhiteWithTheTruncatedAlpha) {
    const struct {
        float alpha;
        unsigned int colour;
    } cases[] = {{1.0f, 0xFFFFFFFFu}, {0.0f, 0x00FFFFFFu}, {0.627f, 0x9FFFFFFFu}, {0.999f, 0xFEFFFFFFu}, {1.5f, 0xFFFFFFFFu}, {-0.5f, 0x00FFFFFFu}};
    // The alpha fills the top byte: 0.627 * 255 = 159.9 is cut to 159, 0x9F, and 0.999 * 255 =
    // 254.7 to 254, 0xFE. Values outside 0 to 1 are held to the nearer end, so 1.5 does not spill
    // over.
    for (const auto& c : cases) EXPECT_EQ(d3dm_quad::taskColour(c.alpha), c.colour) << c.alpha;
}

TEST(D3DMobileQuad, TheBackQuadCoversTheScreenInTheBackColour) {
    Vertex v[4];
    d3dm_quad::backQuad(480, 800, 0x80FFFFFFu, v);
    // Unlike a created task quad, this one already stands in screen coordinates from the corner
    // (0, 0), and it spans the whole texture range from 0 to 1.
    const float expected[4][4] = {{0, 0, 0, 0}, {480, 0, 1, 0}, {480, 800, 1, 1}, {0, 800, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].dwColor, 0x80FFFFFFu) << i;
    }
    // The indices refer to the corner order checked above, so the two must be changed together.
    EXPECT_EQ(d3dm_quad::kIndices[0], 0u);
    EXPECT_EQ(d3dm_quad::kIndices[2], 2u);
    EXPECT_EQ(d3dm_quad::kIndices[5], 3u);
}

TEST(D3DMobileFormatNames, EveryValueFrom0To32HasItsNameAndOthersAreUnknown) {
    // 33 and -1 lie just outside the named range on either side; they share their name with the
    // value 0.
    const struct {
        int format;
        const wchar_t* name;
    } cases[] = {{0, L"D3DMFMT_UNKNOWN"},   {1, L"D3DMFMT_R8G8B8"},   {4, L"D3DMFMT_R5G6B5"},          {13, L"D3DMFMT_A8"},
                 {16, L"D3DMFMT_DXT1"},      {21, L"D3DMFMT_D32"},     {27, L"D3DMFMT_INDEX16"},        {28, L"D3DMFMT_INDEX32"},
                 {30, L"D3DMFMT_D3DMVALUE_FLOAT"}, {31, L"D3DMFMT_D3DMVALUE_FIXED"}, {32, L"D3DMFMT_NUMFORMAT"},
                 {33, L"D3DMFMT_UNKNOWN"},   {-1, L"D3DMFMT_UNKNOWN"}, {0x7FFFFFFF, L"D3DMFMT_UNKNOWN"}};
    for (const auto& c : cases) EXPECT_EQ(std::wstring(d3dmFormatName(c.format)), c.name) << c.format;
}

}  // namespace
