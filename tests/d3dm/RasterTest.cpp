// The device's pixels for quads and triangles, against values worked out by hand. Each case
// draws a small scene into a back buffer and lists pixels with the R5G6B5 value they must hold;
// a failure names the case, the pixel, and the expected and obtained values. The suite runs as
// shipped and again with TASKREEL_D3DM_DISABLE_FAST_PATHS=1, so both drawing paths answer to the
// same numbers.
#include <cmath>
#include <functional>
#include <vector>

#include "D3dmFixture.h"

namespace {

using taskreel::test::D3dmDevice;
using taskreel::test::hex16;
using taskreel::test::near565;
using taskreel::test::rgb565;
using taskreel::test::vertexAt;

// Runs small scenes on small devices and checks chosen pixels against R5G6B5 constants. A table of
// cases joins each scene's size and drawing function with its expected pixels; the parameterized
// test takes a row by index, clears a fresh device to black, draws and compares. Small helpers set
// the texture stage and blend states that several rows share. The last test works on shapes
// instead of rows: it adds colour and counts pixels to show that two triangles meet along an edge
// without overlap or gap.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF, kBlack = 0x0000;

struct Expect {
    int x, y;
    uint16_t value;
};

// The drawing function runs on a device already cleared to opaque black, so kBlack in expected
// stands for a pixel left alone unless the scene clears again. Pixels not listed are not checked.
// Rows that leave out tolerance demand an exact match.
struct RasterCase {
    const char* name;
    int width, height;
    std::function<void(D3dmDevice&)> draw;
    std::vector<Expect> expected;
    int tolerance = 0;  // units of each channel's own width
};

// An R5G6B5 texel carries no alpha, so a quad's transparency counts only when the stage takes its
// alpha from the diffuse colour.
void useDiffuseAlpha(D3dmDevice& d) { d->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE); }
// The result is source * a + target * (1 - a), with a taken from the texture stage's alpha.
void blendSourceAlpha(D3dmDevice& d) {
    d->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
    d->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
}
// A 2x1 texture, black then white, stretched over four pixels of one row.
void blackWhiteRow(D3dmDevice& d, DWORD filter) {
    d->SetTexture(0, d.texture(2, 1, [](int x, int) { return x == 0 ? kBlack : kWhite; }));
    // Clamping matters for the linear filter: the first pixel samples a quarter texel left of
    // texel 0's centre, and with wrapping a quarter of white would mix in from the other end.
    d->SetTextureStageState(0, D3DMTSS_ADDRESSU, D3DMTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DMTSS_ADDRESSV, D3DMTADDRESS_CLAMP);
    // Two texels over four pixels are an enlargement, so the magnification filter is the one that
    // counts.
    d->SetTextureStageState(0, D3DMTSS_MAGFILTER, filter);
    d.quad(0, 0, 4, 1, 0xFFFFFFFF);
}

// Built on the first call and kept, so the table is ready whenever it is asked for, and the
// references handed out stay valid for the whole run.
const std::vector<RasterCase>& cases() {
    static const std::vector<RasterCase> all = {
        {"one pixel quad, no texture, red diffuse", 5, 5, [](D3dmDevice& d) { d.quad(2, 2, 3, 3, 0xFFFF0000); },
         {{2, 2, kRed}, {1, 2, kBlack}, {3, 2, kBlack}, {2, 1, kBlack}, {2, 3, kBlack}}},
        {"quad edges on pixel centres: left and top in, right and bottom out", 6, 6,
         [](D3dmDevice& d) { d.quad(1.5f, 1.5f, 3.5f, 3.5f, 0xFF00FF00); },
         {{1, 1, kGreen}, {2, 2, kGreen}, {3, 3, kBlack}, {3, 1, kBlack}, {1, 3, kBlack}, {0, 0, kBlack}}},
        {"clipped by the back buffer", 4, 4, [](D3dmDevice& d) { d.quad(-3, -3, 2, 2, 0xFF0000FF); },
         {{0, 0, kBlue}, {1, 1, kBlue}, {2, 2, kBlack}, {3, 0, kBlack}}},
        {"clipped by the viewport", 6, 6,
         [](D3dmDevice& d) {
             // The viewport starts at (1, 1) and is 3 wide and 2 high, so it holds columns 1 to 3
             // and rows 1 and 2; (3, 2) is its last pixel, while (4, 2) and (1, 3) lie just
             // outside.
             D3DMVIEWPORT viewport{1, 1, 3, 2, 0.0f, 1.0f};
             d->SetViewport(&viewport);
             d.quad(-10, -10, 20, 20, 0xFFFFFFFF);
         },
         {{0, 0, kBlack}, {1, 1, kWhite}, {3, 2, kWhite}, {4, 2, kBlack}, {1, 3, kBlack}}},
        {"off-screen quad draws nothing", 4, 4, [](D3dmDevice& d) { d.quad(10, 10, 20, 20, 0xFFFFFFFF); },
         {{0, 0, kBlack}, {3, 3, kBlack}}},
        {"NaN, far-away and wildly textured corners draw nothing", 4, 4,
         [](D3dmDevice& d) {
             // White on a black target, so any pixel these quads did draw would show.
             d->SetTexture(0, d.texture(2, 2, [](int, int) { return kWhite; }));
             // A call with unusable corners must still return D3DM_OK; the quad is dropped, not
             // refused.
             EXPECT_EQ(d.quad(0, 0, NAN, 4, 0xFFFFFFFF), D3DM_OK);
             // These corners enclose the whole target, so black pixels prove that the quad was
             // dropped rather than clipped. At 3e7, past 2^24, a float no longer holds every whole
             // number.
             EXPECT_EQ(d.quad(-3e7f, -3e7f, 3e7f, 3e7f, 0xFFFFFFFF), D3DM_OK);
             // The corners are ordinary here; the huge u alone must be enough to drop the quad.
             EXPECT_EQ(d.quad(0, 0, 4, 4, 0xFFFFFFFF, 0, 0, 1e30f, 1), D3DM_OK);
         },
         {{0, 0, kBlack}, {2, 2, kBlack}, {3, 3, kBlack}}},
        {"well-known colours of a 2x2 texture, one to one", 4, 4,
         [](D3dmDevice& d) {
             // Row by row: red and green on top, blue and white below. The 2x2 quad puts one pixel
             // centre on each texel centre, so nothing is mixed.
             const uint16_t texels[4] = {kRed, kGreen, kBlue, kWhite};
             d->SetTexture(0, d.texture(2, 2, [&](int x, int y) { return texels[y * 2 + x]; }));
             d.quad(1, 1, 3, 3, 0xFFFFFFFF);
         },
         {{1, 1, kRed}, {2, 1, kGreen}, {1, 2, kBlue}, {2, 2, kWhite}, {0, 0, kBlack}, {3, 3, kBlack}}},
        {"texture scaled twice, point sampling", 8, 8,
         [](D3dmDevice& d) {
             // Columns hold red 0, 80, 160, 240 and rows the same steps of green. Pixel (5, 2) has
             // its centre at texel (2.75, 1.25), which is texel (2, 1), hence red 160 and green
             // 80.
             d->SetTexture(0, d.texture(4, 4, [](int x, int y) { return rgb565(x * 80, y * 80, 0); }));
             d.quad(0, 0, 8, 8, 0xFFFFFFFF);
         },
         {{0, 0, rgb565(0, 0, 0)}, {1, 1, rgb565(0, 0, 0)}, {2, 0, rgb565(80, 0, 0)}, {7, 7, rgb565(240, 240, 0)},
          {5, 2, rgb565(160, 80, 0)}}},
        {"texture modulated by the diffuse colour", 2, 1,
         [](D3dmDevice& d) {
             d->SetTexture(0, d.texture(2, 1, [](int x, int) { return x == 0 ? kWhite : kRed; }));
             d.quad(0, 0, 2, 1, 0xFF808080);
         },
         // 255 * 128 / 255 = 128 on every channel; red's green and blue stay 0.
         {{0, 0, rgb565(128, 128, 128)}, {1, 0, rgb565(128, 0, 0)}}},
        {"SELECTARG1 of DIFFUSE ignores the texture (the back-colour quad)", 2, 2,
         [](D3dmDevice& d) {
             d->SetTexture(0, d.texture(2, 2, [](int, int) { return kWhite; }));
             // The stage passes on its first argument alone, and the next line makes that argument
             // the quad's colour.
             d->SetTextureStageState(0, D3DMTSS_COLOROP, D3DMTOP_SELECTARG1);
             d->SetTextureStageState(0, D3DMTSS_COLORARG1, D3DMTA_DIFFUSE);
             d.quad(0, 0, 2, 2, 0xFF123456);
         },
         {{0, 0, rgb565(0x12, 0x34, 0x56)}, {1, 1, rgb565(0x12, 0x34, 0x56)}}},
        {"half alpha over white", 2, 1,
         [](D3dmDevice& d) {
             // Replaces the black clear made before the case runs; pixel (1, 0), outside the quad,
             // must keep this white.
             d.clear(0xFFFFFFFF);
             useDiffuseAlpha(d);
             blendSourceAlpha(d);
             d.quad(0, 0, 1, 1, 0x80000000);
         },
         // 0 * 128/255 + 255 * 127/255 = 127.
         {{0, 0, rgb565(127, 127, 127)}, {1, 0, kWhite}}},
        {"half alpha of a textured quad over blue", 1, 1,
         [](D3dmDevice& d) {
             d.clear(0xFF0000FF);
             d->SetTexture(0, d.texture(1, 1, [](int, int) { return kRed; }));
             useDiffuseAlpha(d);
             blendSourceAlpha(d);
             d.quad(0, 0, 1, 1, 0x80FFFFFF);
         },
         // red: 255 * 128/255 = 128; blue: 255 * 127/255 = 127.
         {{0, 0, rgb565(128, 0, 127)}}},
        {"BLENDCURRENTALPHA of the texture's alpha and the diffuse alpha gives a(2 - a)", 1, 1,
         [](D3dmDevice& d) {
             d->SetTexture(0, d.texture(1, 1, [](int, int) { return kWhite; }));
             // At the first stage the current alpha is the diffuse alpha, so 128 enters twice: as
             // the factor that mixes and as the value mixed with the texel's full alpha.
             d->SetTextureStageState(0, D3DMTSS_ALPHAOP, D3DMTOP_BLENDCURRENTALPHA);
             blendSourceAlpha(d);
             d.quad(0, 0, 1, 1, 0x80FFFFFF);
         },
         // alpha = 255 * 128/255 + 128 * 127/255 = 128 + 64 = 192 over black.
         {{0, 0, rgb565(192, 192, 192)}}},
        {"zero alpha leaves the target", 1, 1,
         [](D3dmDevice& d) {
             // The red quad has alpha 0, so the blend gives red * 0 + green * 1 and the target
             // must keep its green exactly.
             d.clear(0xFF00FF00);
             useDiffuseAlpha(d);
             blendSourceAlpha(d);
             d.quad(0, 0, 1, 1, 0x00FF0000);
         },
         {{0, 0, kGreen}}},
        {"blending off ignores the alpha", 1, 1,
         [](D3dmDevice& d) {
             d.clear(0xFF00FF00);
             useDiffuseAlpha(d);
             // An alpha of 0x10 would leave the target mostly green if it were used, so pure red
             // shows that it is ignored.
             d.quad(0, 0, 1, 1, 0x10FF0000);
         },
         {{0, 0, kRed}}},
        {"point filtering, magnified", 4, 1, [](D3dmDevice& d) { blackWhiteRow(d, D3DMTEXF_POINT); },
         {{0, 0, kBlack}, {1, 0, kBlack}, {2, 0, kWhite}, {3, 0, kWhite}}},
        {"linear filtering, magnified, clamped", 4, 1, [](D3dmDevice& d) { blackWhiteRow(d, D3DMTEXF_LINEAR); },
         // Pixel centres at texel coordinates 0.25, 0.75, 1.25, 1.75: weights of white 0, 1/4, 3/4, 1.
         {{0, 0, kBlack}, {1, 0, rgb565(63, 63, 63)}, {2, 0, rgb565(191, 191, 191)}, {3, 0, kWhite}},
         1},
        {"linear filtering wraps at the texture's edge by default", 1, 1,
         [](D3dmDevice& d) {
             d->SetTexture(0, d.texture(2, 1, [](int x, int) { return x == 0 ? kBlack : kWhite; }));
             // The quad spans one texel per pixel and the minification filter keeps its default,
             // so the expected half mix also fixes which filter a scale of exactly one uses.
             d->SetTextureStageState(0, D3DMTSS_MAGFILTER, D3DMTEXF_LINEAR);
             // The pixel centre samples u = 0: half of texel 1 (wrapped around) and half of texel 0.
             d.quad(0, 0, 1, 1, 0xFFFFFFFF, -0.25f, 0, 0.25f, 1);
         },
         {{0, 0, rgb565(127, 127, 127)}},
         1},
        {"clockwise triangle drawn, counter-clockwise culled by default", 4, 4,
         [](D3dmDevice& d) {
             d->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_CCW);
             // With y growing downwards these corners run clockwise, the triangle after it
             // counter-clockwise. The two sit in opposite corners of the target, so (0, 0) and (3,
             // 3) tell which one was drawn.
             d.draw({vertexAt(0, 0, 0xFFFF0000), vertexAt(2, 0, 0xFFFF0000), vertexAt(0, 2, 0xFFFF0000)});
             d.draw({vertexAt(4, 4, 0xFF00FF00), vertexAt(4, 2, 0xFF00FF00), vertexAt(2, 4, 0xFF00FF00)});
         },
         {{0, 0, kRed}, {3, 3, kBlack}}},
        {"CULL_CW culls the clockwise one", 4, 4,
         [](D3dmDevice& d) {
             // The same two triangles under the opposite mode, so the expected pixels swap.
             d->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_CW);
             d.draw({vertexAt(0, 0, 0xFFFF0000), vertexAt(2, 0, 0xFFFF0000), vertexAt(0, 2, 0xFFFF0000)});
             d.draw({vertexAt(4, 4, 0xFF00FF00), vertexAt(4, 2, 0xFF00FF00), vertexAt(2, 4, 0xFF00FF00)});
         },
         {{0, 0, kBlack}, {3, 3, kGreen}}},
        {"a quad with culling on keeps both of its triangles", 2, 2,
         [](D3dmDevice& d) {
             d->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_CCW);
             // The four pixels together touch both halves of the quad; if one triangle counted as
             // turned the other way, its pixels would stay black.
             d.quad(0, 0, 2, 2, 0xFFFFFFFF);
         },
         {{0, 0, kWhite}, {1, 0, kWhite}, {0, 1, kWhite}, {1, 1, kWhite}}},
        {"Gouraud: the diffuse colour is interpolated", 3, 1,
         [](D3dmDevice& d) {
             // The corners go round the quad with black on the left and red on the right, so the
             // colour depends on x alone, even across the edge between the two triangles.
             d.draw({vertexAt(0, 0, 0xFF000000), vertexAt(3, 0, 0xFFFF0000), vertexAt(3, 1, 0xFFFF0000),
                     vertexAt(0, 1, 0xFF000000)});
         },
         // Red at the pixel centres 0.5, 1.5, 2.5 of 0..3: 42.5, 127.5, 212.5 rounded.
         {{0, 0, rgb565(43, 0, 0)}, {1, 0, rgb565(128, 0, 0)}, {2, 0, rgb565(213, 0, 0)}},
         1},
    };
    return all;
}

class D3dmRaster : public ::testing::TestWithParam<size_t> {};

// The parameter is an index into cases(), so moving a row changes the number in its test name; the
// failure text carries the row's own name.
TEST_P(D3dmRaster, PixelsMatchTheHandWorkedValues) {
    const RasterCase& c = cases()[GetParam()];
    D3dmDevice device(c.width, c.height);
    ASSERT_TRUE(device.ok());
    device.clear(0xFF000000);
    c.draw(device);
    const std::vector<uint16_t> pixels = device.pixels();
    for (const Expect& e : c.expected) {
        // The pixels are stored row by row without padding, so (x, y) is found at y * width + x.
        const uint16_t got = pixels[size_t(e.y) * c.width + e.x];
        EXPECT_TRUE(near565(got, e.value, c.tolerance))
            << c.name << ": pixel (" << e.x << ", " << e.y << ") expected " << hex16(e.value) << ", got " << hex16(got);
    }
}

// The range follows the size of the table, so a new row is run without further change.
INSTANTIATE_TEST_SUITE_P(Cases, D3dmRaster, ::testing::Range<size_t>(0, cases().size()));

// Two triangles sharing an edge, drawn adding their colour: the top-left rule gives every pixel
// to exactly one of them, so no pixel shows the colour twice and none is left out.
TEST(D3dmFillRule, SharedEdgesCoverEachPixelOnce) {
    struct Shape {
        const char* name;
        std::vector<taskreel::test::QuadVertex> vertices;
        // A value of -1 marks a shape whose count is not given; it still has to pass the check for
        // double colour and the lower bound of 20 pixels.
        int covered;  // pixels whose centre lies inside
    };
    // One layer adds 0x40 = 64 to each channel, and two layers would give 128, so a pixel covered
    // twice can't pass for one covered once.
    const DWORD c = 0xFF404040;
    // The first two shapes put edges right on pixel centres. The square from 0.5 to 6.5 takes in
    // its left and top centres but not its right and bottom ones, 6 * 6 = 36. The diamond has 24
    // centres inside and 4 on each side; the two left sides count, 24 + 8 = 32.
    const std::vector<Shape> shapes = {
        {"axis-aligned quad", {vertexAt(0.5f, 0.5f, c), vertexAt(6.5f, 0.5f, c), vertexAt(6.5f, 6.5f, c), vertexAt(0.5f, 6.5f, c)}, 36},
        {"diamond", {vertexAt(4, 0, c), vertexAt(8, 4, c), vertexAt(4, 8, c), vertexAt(0, 4, c)}, 32},
        {"skewed quad", {vertexAt(1.2f, 0.3f, c), vertexAt(7.9f, 1.1f, c), vertexAt(6.6f, 7.7f, c), vertexAt(0.1f, 6.2f, c)}, -1},
    };
    for (const Shape& shape : shapes) {
        // The target is 9x9 while the shapes end at 8 or before, so nothing is clipped and the
        // counts are complete.
        D3dmDevice device(9, 9);
        ASSERT_TRUE(device.ok());
        device.clear(0xFF000000);
        device->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
        // One and one as factors make the blend a plain sum over the black clear, which is what
        // makes a second layer visible.
        device->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_ONE);
        device->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_ONE);
        ASSERT_EQ(device.draw(shape.vertices), D3DM_OK);
        int once = 0;
        for (uint16_t p : device.pixels()) {
            EXPECT_TRUE(p == 0 || p == rgb565(0x40, 0x40, 0x40)) << shape.name << ": a pixel holds " << hex16(p);
            // Adds 1 for each pixel that is not black; the check above has already limited such
            // pixels to a single layer.
            once += p != 0;
        }
        if (shape.covered >= 0) {
            EXPECT_EQ(once, shape.covered) << shape.name;
        }
        // Also bounds the skewed quad, whose pixels could otherwise all be missing without a
        // failure.
        EXPECT_GT(once, 20) << shape.name;
    }
}

}  // namespace
