// The pixman fast path against the general triangle path on the same scenes: each scene is drawn
// once with the fast paths on and once with them off, and every pixel must agree within one unit
// of each channel (the two paths round a filter weight or a texture coordinate differently at
// most). The scenes are what the switcher draws (a back picture, the back-colour quad, tasks at
// wheel scale with their alpha) and the edges of what the fast path takes (clipping, viewport,
// address modes, magnification).
#include <cstdlib>
#include <functional>
#include <vector>

#include "D3dmFixture.h"

namespace {

using taskreel::test::D3dmDevice;
using taskreel::test::hex16;
using taskreel::test::near565;
using taskreel::test::rgb565;

// A picture with every channel changing, smooth enough that a neighbouring texel is close.
uint16_t gradient(int x, int y) { return rgb565((x * 3 + y) & 0xFF, (y * 2) & 0xFF, (x * 5 + y * 3) & 0xFF); }
// A picture whose neighbours differ wildly: only exact copies agree on it.
uint16_t noise(int x, int y) { return static_cast<uint16_t>((x * 2654435761u) ^ (y * 40503u) ^ (x * y * 97u)); }

void wheelStates(D3dmDevice& d, DWORD filter) {
    d->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_NONE);
    d->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
    d->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DMTSS_ALPHAOP, D3DMTOP_BLENDCURRENTALPHA);
    d->SetTextureStageState(0, D3DMTSS_MINFILTER, filter);
    d->SetTextureStageState(0, D3DMTSS_MAGFILTER, filter);
}

// The switcher's frame at 240x320: the back picture one to one without blending, the
// back-colour quad, and tasks at 0.8 scale, partly off the screen.
void wheelFrame(D3dmDevice& d, DWORD filter) {
    const float w = 240, h = 320, umax = w / 256, vmax = h / 512;
    wheelStates(d, filter);
    d->SetRenderState(D3DMRS_ALPHABLENDENABLE, FALSE);
    d->SetTexture(0, d.texture(256, 512, noise));
    d.quad(0, 0, w, h, 0xFFFFFFFF, 0, 0, umax, vmax);
    d->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
    d->SetTextureStageState(0, D3DMTSS_COLOROP, D3DMTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DMTSS_COLORARG1, D3DMTA_DIFFUSE);
    d.quad(0, 0, w, h, 0x80FFFFFF);
    d->SetTextureStageState(0, D3DMTSS_COLOROP, D3DMTOP_MODULATE);
    d->SetTexture(0, d.texture(256, 512, gradient));
    const float hw = w * 0.8f / 2, hh = h * 0.8f / 2;
    for (float cy : {160.0f, 160.0f - 296, 160.0f + 296, 47.3f}) d.quad(120 - hw, cy - hh, 120 + hw, cy + hh, 0xA0FFFFFF, 0, 0, umax, vmax);
}

struct Scene {
    const char* name;
    int width, height;
    std::function<void(D3dmDevice&)> draw;
};

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"wheel frame, bilinear", 240, 320, [](D3dmDevice& d) { wheelFrame(d, D3DMTEXF_LINEAR); }},
        {"wheel frame, point", 240, 320, [](D3dmDevice& d) { wheelFrame(d, D3DMTEXF_POINT); }},
        {"magnified 1.7 times, bilinear, mirrored beyond the texture", 120, 90,
         [](D3dmDevice& d) {
             wheelStates(d, D3DMTEXF_LINEAR);
             d->SetTextureStageState(0, D3DMTSS_ADDRESSU, D3DMTADDRESS_MIRROR);
             d->SetTextureStageState(0, D3DMTSS_ADDRESSV, D3DMTADDRESS_MIRROR);
             d->SetTexture(0, d.texture(64, 32, gradient));
             d.quad(3.3f, 2.1f, 112.1f, 56.5f, 0xC0FFFFFF, -0.5f, 0, 1.5f, 1);
         }},
        {"clamped, flipped texture coordinates, opaque", 64, 64,
         [](D3dmDevice& d) {
             wheelStates(d, D3DMTEXF_LINEAR);
             d->SetTextureStageState(0, D3DMTSS_ADDRESSU, D3DMTADDRESS_CLAMP);
             d->SetTextureStageState(0, D3DMTSS_ADDRESSV, D3DMTADDRESS_CLAMP);
             d->SetTexture(0, d.texture(16, 16, gradient));
             d.quad(-5, 4, 70, 60, 0xFFFFFFFF, 1.2f, 1.1f, -0.3f, -0.2f);
         }},
        {"viewport clip and a constant colour", 50, 50,
         [](D3dmDevice& d) {
             d.clear(0xFF336699);
             D3DMVIEWPORT viewport{5, 7, 30, 33, 0.0f, 1.0f};
             d->SetViewport(&viewport);
             wheelStates(d, D3DMTEXF_POINT);
             d->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE);
             d.quad(-10, 0.4f, 28.7f, 80, 0x60FF8040);
             d.quad(20, 20, 49, 49, 0xFF00FF80);
         }},
        {"texture coordinates far from the texture, wrapped", 48, 40,
         [](D3dmDevice& d) {
             wheelStates(d, D3DMTEXF_LINEAR);
             d->SetTexture(0, d.texture(16, 16, gradient));
             d.quad(1, 1, 47, 39, 0xE0FFFFFF, 1000.2f, -700.6f, 1002.7f, -698.1f);
         }},
        {"white diffuse without blending copies the texture", 40, 30,
         [](D3dmDevice& d) {
             d->SetTexture(0, d.texture(64, 64, noise));
             d.quad(-3, -2, 37, 28, 0xFFFFFFFF, 0, 0, 40 / 64.0f, 30 / 64.0f);
         }},
    };
    return all;
}

std::vector<uint16_t> render(const Scene& scene, bool fast) {
    device::d3dm::setFastPathsEnabled(fast);
    D3dmDevice device(scene.width, scene.height);
    EXPECT_TRUE(device.ok());
    if (!device.ok()) return {};
    device.clear(0xFF000000);
    scene.draw(device);
    return device.pixels();
}

class D3dmPaths : public ::testing::TestWithParam<size_t> {
protected:
    void TearDown() override { device::d3dm::setFastPathsEnabled(true); }
};

TEST_P(D3dmPaths, FastAndGeneralPathsAgree) {
    const Scene& scene = scenes()[GetParam()];
    const std::vector<uint16_t> fast = render(scene, true);
    const std::vector<uint16_t> general = render(scene, false);
    ASSERT_EQ(fast.size(), general.size());
    int differing = 0, drawn = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
        drawn += fast[i] != 0;
        if (fast[i] != general[i]) ++differing;
        if (!near565(fast[i], general[i], 1)) {
            ADD_FAILURE() << scene.name << ": pixel (" << i % scene.width << ", " << i / scene.width << ") fast "
                          << hex16(fast[i]) << ", general " << hex16(general[i]);
            break;
        }
    }
    EXPECT_GT(drawn, int(fast.size() / 4)) << scene.name << ": the scene should cover a good part of the target";
    RecordProperty("differing_pixels", differing);
}

INSTANTIATE_TEST_SUITE_P(Scenes, D3dmPaths, ::testing::Range<size_t>(0, scenes().size()));

}  // namespace
