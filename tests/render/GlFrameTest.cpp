// Frames of the switcher's 3D back ends, read back from the screen. OpenGL ES (Mesa through
// "libGLES_CM.dll") is compared with the GDI back end's frame of the same device: the captured
// screen under the half-white back colour, the centred task and its neighbours stand in the same
// places; with Render/Opacity 100 the tasks are opaque, so the two back ends draw the same thing
// and differ only by their filtering and 16-bit rounding. Direct3D Mobile (the device layer's
// software device) is compared with OpenGL ES at the default settings, translucent tasks and
// back colour included, so that the two blend alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "device/kernel.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

// An 8x8 white picture, 24 bits per pixel, for a skin that makes placeholders white.
void writeWhiteBitmap(const std::string& path) {
    const int kSide = 8, kRowBytes = kSide * 3, kPixelBytes = kRowBytes * kSide;
    auto le = [](std::ofstream& out, uint32_t value, int nBytes) {
        for (int i = 0; i < nBytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::ofstream out(path, std::ios::binary);
    out.put('B'), out.put('M');
    le(out, 54 + kPixelBytes, 4), le(out, 0, 4), le(out, 54, 4);
    le(out, 40, 4), le(out, kSide, 4), le(out, kSide, 4), le(out, 1, 2), le(out, 24, 2), le(out, 0, 4), le(out, kPixelBytes, 4);
    le(out, 2835, 4), le(out, 2835, 4), le(out, 0, 4), le(out, 0, 4);
    for (int i = 0; i < kPixelBytes; ++i) out.put(static_cast<char>(0xFF));
}

// What the screen shows once the switcher has zoomed out, with the given back end. Each switcher
// is called up over the calculator, so that the frames to compare show the same captured screen
// (the window manager brings some other application in front when a switcher ends).
std::vector<Pixel> switcherFrame(const std::string& render, const std::string& renderSettings = "Opacity = 100\n",
                                 const std::string& configSettings = "") {
    HWND calculator = FindWindowW(nullptr, L"Calculator");
    if (!bringToFront(calculator)) return {};
    char pattern[] = "/tmp/gl-frame-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return {};
    std::string folder = pattern;
    std::system(("cp '" TASKREEL_BINARY "' '" + folder + "/Taskreel'").c_str());
    std::system(("cp '" GLES_LIBRARY "' '" + folder + "/'").c_str());
    writeWhiteBitmap(folder + "/white.bmp");
    std::ofstream(folder + "/Taskreel.ini.txt") << "[Config]\nRender = " << render << "\n" << configSettings << "[Render]\n" << renderSettings;
    std::vector<Pixel> pixels;
    {
        ChildProcess switcher(folder + "/Taskreel", {});
        pixels = settledScreen([] {
            HWND window = FindWindowW(L"TaskreelClass", L"Taskreel");
            return window != nullptr && GetForegroundWindow() == window;
        });
        switcher.stop();
    }
    waitUntil([] { return FindWindowW(L"TaskreelClass", L"Taskreel") == nullptr; }, std::chrono::seconds(10));
    std::system(("rm -rf '" + folder + "'").c_str());
    return pixels;
}

TEST(GlFrame, MatchesTheGdiFrameWhereBothDrawOpaque) {
    DeviceSession device;  // xclock, xlogo, xeyes and xcalc: four tasks
    ASSERT_TRUE(device.started()) << device.output();
    // Every application managed: one that maps later would come in front of the calculator.
    ASSERT_TRUE(waitForDeviceApplications());
    std::vector<Pixel> gdi = switcherFrame("GDI");
    std::vector<Pixel> gl = switcherFrame("OpenGL");
    const int width = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_EQ(gdi.size(), static_cast<size_t>(width) * GetSystemMetrics(SM_CYSCREEN));
    ASSERT_EQ(gl.size(), gdi.size());
    auto at = [&](const std::vector<Pixel>& frame, int x, int y) { return frame[static_cast<size_t>(y) * width + x]; };

    // 480x800: pitch 680, boxes of 384x640. The centred task covers rows 80..720; the grey
    // placeholders of its neighbours show below (rows 760..) and above (rows ..40); around the
    // boxes lies the captured screen under the half-white back colour.
    const struct {
        int x, y;
        bool grey;
    } probes[] = {{400, 780, true}, {60, 30, true}, {420, 790, true}, {40, 400, false}, {440, 400, false}, {240, 740, false}, {240, 60, false}};
    for (const auto& probe : probes) {
        Pixel p = at(gl, probe.x, probe.y);
        EXPECT_TRUE(probe.grey ? p.isNear(50, 50, 50, 6) : p.isLight()) << "(" << probe.x << ", " << probe.y << ") is " << p.r << "," << p.g << "," << p.b;
    }

    // Pixel for pixel: the back ends scale the pictures with different filters, so text edges
    // differ; everything else agrees closely.
    size_t agreeing = 0;
    for (size_t i = 0; i < gl.size(); ++i) agreeing += gl[i].isNear(gdi[i].r, gdi[i].g, gdi[i].b, 24);
    EXPECT_GT(static_cast<double>(agreeing) / static_cast<double>(gl.size()), 0.98) << agreeing << " of " << gl.size() << " pixels agree";
}

// A placeholder and a screenshot of the same colour look the same on the wheel: the placeholders
// (here drawn on a white screen skin) reach their textures in the screenshots' own R5G6B5 form, so
// white stays white instead of losing green's lowest bit (a greenish 255, 251, 255).
TEST(GlFrame, APlaceholderOnAWhiteSkinIsPureWhite) {
    DeviceSession device;
    ASSERT_TRUE(device.started()) << device.output();
    ASSERT_TRUE(waitForDeviceApplications());
    std::vector<Pixel> gl = switcherFrame("OpenGL", "Opacity = 100\n", "ScreenSkin = white.bmp\nScreenSkinOpacity = 100\n");
    const int width = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_EQ(gl.size(), static_cast<size_t>(width) * GetSystemMetrics(SM_CYSCREEN));
    // The neighbours' placeholders, away from their labels and icons (see the frame above).
    for (POINT probe : {POINT{400, 780}, POINT{60, 30}, POINT{420, 790}}) {
        const Pixel p = gl[static_cast<size_t>(probe.y) * width + probe.x];
        EXPECT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "(" << probe.x << ", " << probe.y << ") is " << p.r << "," << p.g << "," << p.b;
    }
}

// The same wheel through the software Direct3D Mobile device: textures modulated by the vertex
// alpha, the back colour as a blended quad. Where either back end blends the pictures differ by
// 16-bit rounding alone; a blend of the wrong strength (a back colour at 0x80 drawn as 0xC0)
// would move the whole background by some 30 levels. With TextureHalf the captures are halved
// (Direct3D Mobile through a bitmap of their own) and stretched back by the quads.
class D3dFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(D3dFrame, MatchesTheOpenGLFrame) {
    DeviceSession device;
    ASSERT_TRUE(device.started()) << device.output();
    // Every application managed: one that maps later would come in front of the calculator.
    ASSERT_TRUE(waitForDeviceApplications());
    std::vector<Pixel> gl = switcherFrame("OpenGL", GetParam());
    std::vector<Pixel> d3d = switcherFrame("D3D", GetParam());
    const int width = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_EQ(gl.size(), static_cast<size_t>(width) * GetSystemMetrics(SM_CYSCREEN));
    ASSERT_EQ(d3d.size(), gl.size());
    auto at = [&](const std::vector<Pixel>& frame, int x, int y) { return frame[static_cast<size_t>(y) * width + x]; };

    // The neighbours' translucent grey placeholders over the light background, and the light
    // background at the sides of the centred task.
    const struct {
        int x, y;
    } probes[] = {{400, 780}, {60, 30}, {40, 400}, {440, 400}, {240, 740}};
    for (const auto& probe : probes) {
        Pixel a = at(gl, probe.x, probe.y), b = at(d3d, probe.x, probe.y);
        EXPECT_TRUE(b.isNear(a.r, a.g, a.b, 8)) << "(" << probe.x << ", " << probe.y << ") OpenGL ES " << a.r << "," << a.g << ","
                                                 << a.b << ", Direct3D Mobile " << b.r << "," << b.g << "," << b.b;
    }
    size_t agreeing = 0;
    for (size_t i = 0; i < gl.size(); ++i) agreeing += d3d[i].isNear(gl[i].r, gl[i].g, gl[i].b, 12);
    EXPECT_GT(static_cast<double>(agreeing) / static_cast<double>(gl.size()), 0.98) << agreeing << " of " << gl.size() << " pixels agree";
}

INSTANTIATE_TEST_SUITE_P(Textures, D3dFrame, ::testing::Values("", "TextureHalf = On\n"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(*param.param ? "Half" : "Full"); });
// OpenGL ES mixes the back colour into the back window's own pass where it can; the cases where
// it cannot (no back window picture, no alpha) or where the mix must give a dark colour its full
// strength are compared too.
INSTANTIATE_TEST_SUITE_P(BackColour, D3dFrame,
                         ::testing::Values("BackTexture = Off\n", "Alpha = Off\n", "BackColor = #C0202020\nOpacity = 100\n"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.index == 0 ? "NoBackTexture" : param.index == 1 ? "NoAlpha" : "DarkOpaque");
                         });

}  // namespace
}  // namespace taskreel::test
