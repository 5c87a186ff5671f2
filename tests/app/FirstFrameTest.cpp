// The first frame of every activation, with each back end: it is drawn (the log names its back
// window stage before the next frame begins), and the screen sampled from the moment of the
// second start on shows only the application that was in front or the wheel, never an undrawn
// frame (black, or the bare back colour of Realtime) in between. A back end without a back-colour
// quad has none to destroy, and its teardown says nothing about one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "SwitcherInstall.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

struct BackEndCase {
    const char* render;
    bool hasBackQuad;  // OpenGL ES and Direct3D Mobile with a Render/BackColor that has alpha
};

const BackEndCase kBackEnds[] = {
    {"GDI", false},
    {"Realtime", false},
    {"OpenGL", true},
    {"D3D", true},
};

const char* const kRealtimeBack = "#80204080";

// The lines of the second active phase (the activation by the second start), from its
// "### Activated" line on; "" until it has begun.
std::string activePhase(const SwitcherInstall& install) {
    std::string log = install.newestLog();
    size_t first = log.find("### Activated\n");
    size_t second = first == std::string::npos ? first : log.find("### Activated\n", first + 1);
    return second == std::string::npos ? std::string() : log.substr(second);
}

// An undrawn frame: mostly black (OpenGL ES after its clear, a GDI bitmap never drawn into, the
// window manager's frame around a window that has not drawn yet) or the plain back colour
// (Realtime). A grid over the whole screen, so that an undrawn band shows too; a drawn wheel has
// far fewer such points (the dark parts of its pictures).
bool isUndrawn(const ScreenReadBack& screen) {
    int nUndrawn = 0, nPoints = 0;
    for (int y = 40; y < 800; y += 80) {
        for (int x = 20; x < 480; x += 55) {
            Pixel p = screen.at(x, y);
            nUndrawn += p.isBlack() || p.isNear(0x20, 0x40, 0x80, 8) ? 1 : 0;
            ++nPoints;
        }
    }
    return nUndrawn * 4 >= nPoints * 3;
}

// Whether the screen still shows `before` (the application in front): all but a few pixels alike.
bool isUnchanged(const ScreenReadBack& screen, const std::vector<Pixel>& before) {
    int nDifferent = 0;
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 480; ++x) {
            const Pixel& was = before[static_cast<size_t>(y) * 480 + x];
            Pixel p = screen.at(x, y);
            nDifferent += p.r != was.r || p.g != was.g || p.b != was.b ? 1 : 0;
        }
    }
    return nDifferent < 480 * 800 / 100;
}

class FirstFrameTest : public ::testing::TestWithParam<BackEndCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // Every application managed: one that maps later would take the foreground.
        ASSERT_TRUE(waitForDeviceApplications());
    }
    DeviceSession m_device;
};

TEST_P(FirstFrameTest, TheFirstFrameOfAnActivationIsDrawn) {
    const BackEndCase& backEnd = GetParam();
    SwitcherInstall install(std::string("[Debug]\nLog = On\nRender = On\n[Config]\nRender = ") + backEnd.render +
                            "\n[Render]\nBackColor = " + kRealtimeBack + "\n");
    std::system(("cp '" GLES_LIBRARY "' '" + install.folder() + "/'").c_str());
    auto program = install.start({"-hidden"});
    ASSERT_TRUE(install.waitForLog("### Deactivated\n")) << install.newestLog();

    HWND xlogo = FindWindowW(nullptr, L"xlogo");
    ASSERT_TRUE(bringToFront(xlogo));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == xlogo; }));
    std::vector<Pixel> before = settledScreen([] { return true; });
    ASSERT_FALSE(before.empty()) << "the screen did not settle with xlogo in front";

    // Sampled from the moment of the second start until the activation zoom has ended: each
    // sample shows either the application still (the switcher has not drawn yet) or a drawn
    // wheel, never the black or bare window between its mapping and its first frame.
    auto second = install.start({});
    auto zoomEnded = [](const std::string& phase) {
        // Two frames have ended since the last frame of the zoom.
        size_t zoom = phase.rfind("ChWindowManager::render.renderSwitch\n");
        size_t end = zoom == std::string::npos ? zoom : phase.find("ChWindowManager::render.end\n", zoom);
        return end != std::string::npos && phase.find("ChWindowManager::render.end\n", end + 1) != std::string::npos;
    };
    int nSamples = 0, nUnchanged = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!zoomEnded(activePhase(install))) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the activation zoom did not end";
        ScreenReadBack screen;
        ASSERT_TRUE(screen.read());
        ++nSamples;
        if (isUnchanged(screen, before)) {
            ++nUnchanged;
            continue;
        }
        Pixel p = screen.at(240, 400);
        ASSERT_FALSE(isUndrawn(screen)) << "sample " << nSamples << " (after " << nUnchanged
                                        << " of the application) shows an undrawn frame: " << p.r << "," << p.g << "," << p.b;
    }
    EXPECT_EQ(second->waitForExit(10000), 1);  // handed over: the running switcher activated
    EXPECT_LT(nUnchanged, nSamples) << "the wheel never showed";
    ScreenReadBack settled;  // and the wheel stays once the zoom has ended
    ASSERT_TRUE(settled.read());
    EXPECT_FALSE(isUndrawn(settled));

    std::string phase = activePhase(install);
    size_t first = phase.find("ChWindowManager::render.begin\n");
    ASSERT_NE(first, std::string::npos) << phase.substr(0, 2000);
    size_t next = phase.find("ChWindowManager::render.begin\n", first + 1);
    size_t back = phase.find("ChWindowManager::render.back\n", first);
    ASSERT_NE(back, std::string::npos);
    EXPECT_TRUE(next == std::string::npos || back < next) << phase.substr(first, 600);

    ASSERT_TRUE(PostMessageW(FindWindowW(L"TaskreelClass", L"Taskreel"), WM_CLOSE, 0, 0));
    EXPECT_EQ(program->waitForExit(10000), 0);
    EXPECT_EQ(install.newestLog().find("ChWindowManager::destroyBack\n") != std::string::npos, backEnd.hasBackQuad);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, FirstFrameTest, ::testing::ValuesIn(kBackEnds),
                         [](const ::testing::TestParamInfo<BackEndCase>& test) { return std::string(test.param.render); });

}  // namespace
}  // namespace taskreel::test
