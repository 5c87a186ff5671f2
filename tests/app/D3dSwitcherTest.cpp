// The switcher on the Direct3D Mobile back end, used as a user would on devices of both widths:
// it opens with its wheel, a tap switches to a task and hides it, a second start brings it back
// with a fresh capture, and a sideways flick closes an application; while it is hidden the
// picture of the application in front is renewed. And the device creation that
// never returns: the pass gives up after the time-out and the program ends with -1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Stylus.h"
#include "SwitcherInstall.h"
#include "device/user.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/ScreenReadBack.h"
#include "support/TextCount.h"

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = D3D\n";
const wchar_t* const kApplications[] = {L"xclock", L"xlogo", L"xeyes", L"Calculator"};

int applicationWindows() {
    int count = 0;
    for (const wchar_t* title : kApplications) count += FindWindowW(nullptr, title) != nullptr;
    return count;
}

bool applicationInFront() {
    wchar_t title[64] = L"";
    GetWindowTextW(GetForegroundWindow(), title, 64);
    for (const wchar_t* name : kApplications)
        if (std::wstring(title) == name) return true;
    return false;
}

HWND switcherWindow() { return FindWindowW(L"TaskreelClass", L"Taskreel"); }

// The frame as it stands once the switcher is in front and its wheel is still.
std::vector<Pixel> shownSwitcher() {
    return settledScreen([] { return switcherWindow() != nullptr && GetForegroundWindow() == switcherWindow(); });
}

struct DeviceSize {
    int width, height;
};

class D3dSwitcherTest : public ::testing::TestWithParam<DeviceSize> {
protected:
    D3dSwitcherTest() : m_device(DeviceOptions{GetParam().width, GetParam().height}) {}
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        // All of them managed: one that maps later would take the foreground from the switcher.
        ASSERT_TRUE(waitForDeviceApplications());
        ASSERT_TRUE(m_stylus.ready());
    }
    DeviceSession m_device;
    Stylus m_stylus;
};

// Every frame here is the software device's: the wheel of grey placeholders over the captured
// screen under the half-white back colour, presented into the switcher's window.
TEST_P(D3dSwitcherTest, InvokeTapSwitchAndFlickClose) {
    const int width = GetParam().width, height = GetParam().height;
    SwitcherInstall install(std::string(kSettings) + "NotifyUpdate = On\nShowProcInfo = On\n");
    auto program = install.start({});
    ASSERT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
    std::vector<Pixel> frame = shownSwitcher();
    ASSERT_FALSE(frame.empty());
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * width + x]; };
    // Beside the centred task (0.8 of the width) lies the light background.
    EXPECT_TRUE(at(width / 24, height / 2).isLight()) << install.newestLog();
    EXPECT_TRUE(at(width - width / 24, height / 2).isLight());
    std::string log = install.newestLog();
    EXPECT_NE(log.find("Main 3D stuff created\n"), std::string::npos);
    EXPECT_EQ(log.find(" failed"), std::string::npos) << log;

    // A tap on the centred task switches to it and hides the switcher. The shell reports the
    // application now in front, and its picture is renewed from the screen while hidden.
    m_stylus.tap(width / 2, height / 2);
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil(applicationInFront));
    EXPECT_TRUE(install.waitForLog("WindowTask updateTexture: end\n")) << install.newestLog();

    // A second start brings the running switcher back in front of that application.
    EXPECT_EQ(install.runToEnd({}), 1);
    ASSERT_TRUE(waitUntil([&] { return countOf(install.newestLog(), "### Activated\n") == 2; }, std::chrono::seconds(10)))
        << install.newestLog();
    frame = shownSwitcher();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(at(width / 24, height / 2).isLight());

    // Past the 100-pixel dead zone and the remove line at three quarters of the width: the task
    // flies off and its application is closed.
    m_stylus.drag(width / 2, height / 2, width - 5, height / 2);
    EXPECT_TRUE(install.waitForLog(" close\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([] { return applicationWindows() == 3; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program->running());
    // No step of the 3D device failed. Only after the close may a refresh, while the closed
    // application is ending, still list its window, which then no longer answers and is skipped
    // ("WindowTask create failed").
    std::string ended = install.newestLog();
    const size_t closed = ended.find(" close\n");
    ASSERT_NE(closed, std::string::npos);
    const std::string skipped = "WindowTask create failed";
    for (size_t nAt; (nAt = ended.find(skipped, closed)) != std::string::npos;) ended.erase(nAt, skipped.size());
    EXPECT_EQ(ended.find(" failed"), std::string::npos) << install.newestLog();
}

// 1080x2160 needs 2048x4096 textures: more than many devices' limit, not the software device's.
INSTANTIATE_TEST_SUITE_P(Sizes, D3dSwitcherTest, ::testing::Values(DeviceSize{480, 800}, DeviceSize{240, 320}, DeviceSize{1080, 2160}),
                         [](const ::testing::TestParamInfo<DeviceSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

// A device whose largest texture (512) is smaller than the screen's full-size texture (512x1024):
// the pictures are made at half size, as with Render/TextureHalf, and the wheel comes up.
TEST(D3dTextureLimit, ASmallerLimitHalvesThePictures) {
    DeviceSession device(DeviceOptions{480, 800, true, true, ""});
    ASSERT_TRUE(device.started()) << device.output();
    ASSERT_TRUE(waitForDeviceApplications());
    SwitcherInstall install(kSettings);
    ::setenv("TASKREEL_D3DM_MAX_TEXTURE_SIZE", "512", 1);
    auto program = install.start({});
    ::unsetenv("TASKREEL_D3DM_MAX_TEXTURE_SIZE");
    ASSERT_TRUE(install.waitForLog("### Activated\n")) << install.newestLog();
    std::vector<Pixel> frame = shownSwitcher();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame[400 * 480 + 20].isLight()) << install.newestLog();
    std::string log = install.newestLog();
    EXPECT_NE(log.find("Maximum texture size: 512x512\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Window texture dimensions: 256x512\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" failed"), std::string::npos) << log;
    EXPECT_TRUE(program->running());
}

// The device layer's CreateDevice can be told never to return. The device thread is given ten
// seconds; then the debugger output and the log say it is stuck and the pass fails.
TEST(D3dDeviceCreation, ATimeOutEndsTheProgramWithMinusOne) {
    DeviceSession device(DeviceOptions{480, 800, false, false, ""});
    ASSERT_TRUE(device.started()) << device.output();
    SwitcherInstall install(std::string(kSettings) + "Multithread = On\n");
    ::setenv("TASKREEL_D3DM_BLOCK_CREATE", "1", 1);
    int exitCode = install.runToEnd({}, 60000);
    ::unsetenv("TASKREEL_D3DM_BLOCK_CREATE");
    EXPECT_EQ(exitCode, 255);  // -1
    std::string log = install.newestLog();
    EXPECT_NE(log.find("Direct3D device multithreaded\n"), std::string::npos) << log;
    EXPECT_NE(log.find("## Device information end\n"), std::string::npos) << log;
    EXPECT_NE(log.find("D3D Device Creation Thread timeout, exit\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("3D Device created\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Creating test texture"), std::string::npos) << log;
}

}  // namespace
}  // namespace taskreel::test
