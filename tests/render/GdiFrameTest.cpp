// A frame of the switcher rendered with GDI, read back from the screen: the tasks stand where the
// wheel's geometry puts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/gdi.h"
#include "device/kernel.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

bool isPlaceholderGrey(Pixel p) { return p.isNear(50, 50, 50); }

// The switcher installed in a folder of its own with `settings`, started shown on a device whose
// four applications (xclock, xlogo, xeyes, xcalc) are its tasks, past the zoom-out of activation.
class ShownSwitcher {
public:
    // `setUp` is a shell command run in the installation's folder before the start.
    explicit ShownSwitcher(const std::string& settings, const std::string& setUp = "") {
        char pattern[] = "/tmp/gdi-frame-XXXXXX";
        m_folder = ::mkdtemp(pattern) ? pattern : "";
        std::system(("cp '" TASKREEL_BINARY "' '" GLES_LIBRARY "' '" + m_folder + "/'").c_str());
        std::ofstream(m_folder + "/Taskreel.ini.txt") << settings;
        if (!setUp.empty()) std::system(("cd '" + m_folder + "' && " + setUp).c_str());
        // Every application managed: one that maps later would take the foreground.
        m_ready = m_device.started() && waitForDeviceApplications();
        if (!m_ready) return;
        m_switcher = std::make_unique<ChildProcess>(m_folder + "/Taskreel", std::vector<std::string>{});
        m_ready = waitUntil([] { return FindWindowW(L"TaskreelClass", L"Taskreel") != nullptr; }, std::chrono::seconds(10));
    }
    ~ShownSwitcher() {
        m_switcher.reset();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    bool ready() const { return m_ready; }

private:
    DeviceSession m_device;
    std::string m_folder;
    std::unique_ptr<ChildProcess> m_switcher;
    bool m_ready = false;
};

struct Probe {
    int x, y;
    bool box;
};

// 480x800: pitch 680, boxes of 384x640. The task the user came from is centred (rows 80..720);
// its neighbours stand below (rows 760..) and above (rows ..40).
const Probe kProbes[] = {
    {400, 780, true}, {60, 30, true}, {420, 790, true},                      // neighbouring boxes
    {40, 400, false}, {440, 400, false}, {240, 740, false}, {240, 60, false}, // margins and gaps
};

// Waits until the screen shows every probe as `expected` says (the activation's zoom has come to
// rest), then checks each probe once more, so that a failure names the pixels that are wrong.
template <typename Expected>
void expectProbesSettle(Expected expected) {
    EXPECT_TRUE(waitUntil(
        [&] {
            ScreenReadBack screen;
            if (!screen.read()) return false;
            for (const Probe& probe : kProbes)
                if (!expected(probe, screen.at(probe.x, probe.y))) return false;
            return true;
        },
        std::chrono::seconds(10)));
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    for (const Probe& probe : kProbes) {
        Pixel p = screen.at(probe.x, probe.y);
        EXPECT_TRUE(expected(probe, p)) << "(" << probe.x << ", " << probe.y << ") is " << p.r << "," << p.g << "," << p.b;
    }
}

TEST(GdiFrame, TasksStandInTheirSlots) {
    ShownSwitcher switcher("[Debug]\nLog = On\n[Config]\nRender = GDI\n");
    ASSERT_TRUE(switcher.ready());
    // The neighbours show their grey placeholders; around the boxes lies the captured screen
    // under the half-white tint.
    expectProbesSettle([](const Probe& probe, Pixel p) { return probe.box ? isPlaceholderGrey(p) : p.isLight(); });
}

TEST(RealtimeFrame, BoxesStandInTheirSlotsOverTheBackColour) {
    // Realtime captures nothing: every task is a grey box, and each frame starts from a fill with
    // Render/BackColor (its alpha ignored).
    ShownSwitcher switcher("[Debug]\nLog = On\n[Config]\nRender = Realtime\n[Render]\nBackColor = #80204080\n");
    ASSERT_TRUE(switcher.ready());
    expectProbesSettle([](const Probe& probe, Pixel p) { return probe.box ? isPlaceholderGrey(p) : p.isNear(0x20, 0x40, 0x80, 8); });
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    EXPECT_TRUE(isPlaceholderGrey(screen.at(420, 700)));  // the centred task too
}

// A screen skin is what new tasks' placeholders are drawn on: the neighbours' boxes show it, not
// the grey. The skin is stretched onto the GDI back end's pictures and copied onto the OpenGL ES
// back end's textures; either way a plain blue skin gives plain blue boxes.
struct SkinCase {
    const char* render;
    const char* textureHalf;
};

class PlaceholderSkin : public ::testing::TestWithParam<SkinCase> {};

TEST_P(PlaceholderSkin, NewTasksShowTheScreenSkin) {
    ShownSwitcher switcher(std::string("[Debug]\nLog = On\n[Config]\nRender = ") + GetParam().render +
                               "\nScreenSkin = Screen.png\n[Render]\nOpacity = 100\nTextureHalf = " + GetParam().textureHalf + "\n",
                           "convert -size 60x100 xc:'#0000FF' Screen.png");
    ASSERT_TRUE(switcher.ready());
    expectProbesSettle([](const Probe& probe, Pixel p) { return !probe.box || p.isNear(0, 0, 255, 12); });
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PlaceholderSkin,
                         ::testing::Values(SkinCase{"GDI", "Off"}, SkinCase{"GDI", "On"}, SkinCase{"OpenGL", "Off"},
                                           SkinCase{"OpenGL", "On"}),
                         [](const ::testing::TestParamInfo<SkinCase>& test) {
                             return std::string(test.param.render) + (std::string(test.param.textureHalf) == "On" ? "Half" : "Full");
                         });

}  // namespace
}  // namespace taskreel::test
