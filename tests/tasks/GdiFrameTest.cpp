// A frame of the switcher rendered with GDI, read back from the screen: the tasks stand where the
// wheel's geometry puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "device/gdi.h"
#include "device/kernel.h"
#include "device/user.h"
#include "support/child_process.h"
#include "support/device_session.h"
#include "support/screen_read_back.h"

namespace taskreel::test {
namespace {

bool isPlaceholderGrey(Pixel p) { return p.isNear(50, 50, 50); }

TEST(GdiFrame, TasksStandInTheirSlots) {
    DeviceSession device;  // xclock, xlogo, xeyes and xcalc: four tasks
    ASSERT_TRUE(device.started()) << device.output();
    char pattern[] = "/tmp/gdi-frame-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::system(("cp '" TASKREEL_BINARY "' '" + folder + "/Taskreel'").c_str());
    std::ofstream(folder + "/Taskreel.ini.txt") << "[Debug]\nLog = On\n[Config]\nRender = GDI\n";
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Calculator") != nullptr; }, std::chrono::seconds(10)));
    ChildProcess switcher(folder + "/Taskreel", {});
    ASSERT_TRUE(waitUntil([] { return FindWindowW(L"TaskreelClass", L"Taskreel") != nullptr; }, std::chrono::seconds(10)));
    Sleep(1500);  // past the zoom-out of the activation

    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    // 480x800: pitch 680, boxes of 384x640. The task the user came from is centred (rows 80..720)
    // and shows its capture; its neighbours below (rows 760..) and above (rows ..40) show their
    // grey placeholders. Around the boxes lies the captured screen under the half-white tint.
    const struct {
        int x, y;
        bool grey;
    } probes[] = {
        {400, 780, true}, {60, 30, true}, {420, 790, true},                    // neighbouring boxes
        {40, 400, false}, {440, 400, false}, {240, 740, false}, {240, 60, false}, // margins and gaps
    };
    for (const auto& probe : probes) {
        Pixel p = screen.at(probe.x, probe.y);
        bool ok = probe.grey ? isPlaceholderGrey(p) : p.isLight();
        EXPECT_TRUE(ok) << "(" << probe.x << ", " << probe.y << ") is " << p.r << "," << p.g << "," << p.b;
    }
    switcher.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace taskreel::test
