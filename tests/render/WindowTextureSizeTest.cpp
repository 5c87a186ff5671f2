// The window texture size the 3D back ends choose: powers of two of the screen, halved with
// Render/TextureHalf, and halved all the same where the device's largest texture is smaller than
// the full size needs, so that the switcher starts on such a device.
#include <gtest/gtest.h>

#include "render/DisplayParameters.h"

namespace {

TEST(WindowTextureSize, HalvedWhenTheSettingOrTheDeviceLimitAsks) {
    const struct {
        const char* name;
        int width, height;
        bool textureHalf;
        int maxTextureSize;
        WindowTextureSize expected;
    } cases[] = {
        {"240x320 full", 240, 320, false, 2048, {256, 512, false}},
        {"240x320 setting halves", 240, 320, true, 2048, {128, 256, true}},
        {"480x800 full", 480, 800, false, 2048, {512, 1024, false}},
        {"480x800 limit just fits", 480, 800, false, 1024, {512, 1024, false}},
        {"480x800 limit below the height", 480, 800, false, 512, {256, 512, true}},
        {"480x800 limit below the width too", 480, 800, false, 256, {256, 512, true}},
        {"720x1440 full", 720, 1440, false, 2048, {1024, 2048, false}},
        {"1080x2160 full on a large limit", 1080, 2160, false, 8192, {2048, 4096, false}},
        {"1080x2160 limit of many phones", 1080, 2160, false, 2048, {1024, 2048, true}},
        {"1080x2160 limit and setting", 1080, 2160, true, 2048, {1024, 2048, true}},
        {"limit unknown keeps the full size", 1080, 2160, false, 0, {2048, 4096, false}},
    };
    for (const auto& c : cases) {
        WindowTextureSize size = chooseWindowTextureSize(c.width, c.height, c.textureHalf, c.maxTextureSize);
        EXPECT_EQ(size.nWidth, c.expected.nWidth) << c.name;
        EXPECT_EQ(size.nHeight, c.expected.nHeight) << c.name;
        EXPECT_EQ(size.bHalf, c.expected.bHalf) << c.name;
    }
}

TEST(WindowTextureSize, SetsTheDisplayParametersOfThePass) {
    s_nScreenWidth = 1080;
    s_nScreenHeight = 2160;
    setWindowTextureSize(false, 2048);
    EXPECT_EQ(s_nTextureWidth, 1024);
    EXPECT_EQ(s_nTextureHeight, 2048);
    EXPECT_TRUE(s_bTextureHalf);
    setWindowTextureSize(false, 4096);
    EXPECT_EQ(s_nTextureWidth, 2048);
    EXPECT_EQ(s_nTextureHeight, 4096);
    EXPECT_FALSE(s_bTextureHalf);
}

}  // namespace
