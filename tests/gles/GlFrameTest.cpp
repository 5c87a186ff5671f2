// A frame of the switcher rendered with OpenGL ES (Mesa through "libGLES_CM.dll"), read back
// from the screen and compared with the GDI back end's frame of the same device: the captured
// screen under the half-white back colour, the centred task and its neighbours stand in the same
// places. With Render/Opacity 100 the tasks are opaque, so the two back ends draw the same thing
// and differ only by their filtering and 16-bit rounding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/kernel.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

// What the screen shows once the switcher has zoomed out, with the given back end.
std::vector<Pixel> switcherFrame(const std::string& render) {
    char pattern[] = "/tmp/gl-frame-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return {};
    std::string folder = pattern;
    std::system(("cp '" TASKREEL_BINARY "' '" + folder + "/Taskreel'").c_str());
    std::system(("cp '" GLES_LIBRARY "' '" + folder + "/'").c_str());
    std::ofstream(folder + "/Taskreel.ini.txt") << "[Config]\nRender = " << render << "\n[Render]\nOpacity = 100\n";
    std::vector<Pixel> pixels;
    {
        ChildProcess switcher(folder + "/Taskreel", {});
        if (waitUntil([] { return FindWindowW(L"TaskreelClass", L"Taskreel") != nullptr; }, std::chrono::seconds(10))) {
            Sleep(1500);  // past the zoom-out of the activation
            ScreenReadBack screen;
            int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
            for (int y = 0; screen.read() && y < height; ++y)
                for (int x = 0; x < width; ++x) pixels.push_back(screen.at(x, y));
        }
        switcher.stop();
    }
    waitUntil([] { return FindWindowW(L"TaskreelClass", L"Taskreel") == nullptr; }, std::chrono::seconds(10));
    std::system(("rm -rf '" + folder + "'").c_str());
    return pixels;
}

TEST(GlFrame, MatchesTheGdiFrameWhereBothDrawOpaque) {
    DeviceSession device;  // xclock, xlogo, xeyes and xcalc: four tasks
    ASSERT_TRUE(device.started()) << device.output();
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Calculator") != nullptr; }, std::chrono::seconds(10)));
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

}  // namespace
}  // namespace taskreel::test
