// The first frame of every activation, with each back end: it is drawn (the log names its back
// window stage before the next frame begins), and the screen sampled from the second start on
// never shows an undrawn frame (black, or the bare back colour of Realtime). A back end without a
// back-colour quad has none to destroy, and its teardown says nothing about one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "SwitcherInstall.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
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

int count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// An undrawn frame: all black (OpenGL ES after its clear, a GDI bitmap never drawn into) or the
// plain back colour (Realtime). The centre and a point of the task's upper left both lie inside
// the zooming task's picture during the whole activation.
bool isUndrawn(const ScreenReadBack& screen) {
    for (auto [x, y] : {std::pair{240, 400}, std::pair{100, 150}}) {
        Pixel p = screen.at(x, y);
        if (!p.isBlack() && !p.isNear(0x20, 0x40, 0x80, 8)) return false;
    }
    return true;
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
    ASSERT_TRUE(SetForegroundWindow(xlogo));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == xlogo; }));
    ASSERT_EQ(install.runToEnd({}), 1);  // handed over: the running switcher activates
    // Sampled from the moment the wheel first shows until the activation zoom has ended: no
    // undrawn frame may follow. (Until the first frame reaches the newly mapped window, the
    // display shows what the window manager put there when it mapped it.)
    auto zoomEnded = [](const std::string& phase) {
        // Two frames have ended since the last frame of the zoom.
        size_t zoom = phase.rfind("ChWindowManager::render.renderSwitch\n");
        size_t end = zoom == std::string::npos ? zoom : phase.find("ChWindowManager::render.end\n", zoom);
        return end != std::string::npos && phase.find("ChWindowManager::render.end\n", end + 1) != std::string::npos;
    };
    int nSamples = 0;
    bool bShown = false;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::string phase = activePhase(install); !zoomEnded(phase); phase = activePhase(install)) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the activation zoom did not end";
        if (count(phase, "ChWindowManager::render.begin\n") == 0) continue;
        ScreenReadBack screen;
        ASSERT_TRUE(screen.read());
        if (!bShown) {
            bShown = !isUndrawn(screen);
            continue;
        }
        ++nSamples;
        Pixel p = screen.at(240, 400);
        ASSERT_FALSE(isUndrawn(screen)) << "sample " << nSamples << " shows an undrawn frame: " << p.r << "," << p.g << "," << p.b;
    }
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
