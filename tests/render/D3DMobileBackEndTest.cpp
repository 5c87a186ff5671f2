// The Direct3D Mobile back end made on a display of its own but without a window to present to:
// a frame whose switcher was hidden during the wheel is not presented and the pass goes on, while
// a frame that cannot be presented means a broken device and ends the process at once with -3.
#include <gtest/gtest.h>

#include <string>

#include "ReportFiles.h"
#include "diagnostics/Log.h"
#include "render/D3DMobileBackEnd.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

// The wheel of a frame: counts its calls and says whether the switcher is still shown after it.
class Wheel : public ChFrameContent {
public:
    explicit Wheel(bool bShown) : m_bShown(bShown) {}
    void drawWheel() override { ++m_nDrawn; }
    bool isShown() const override { return m_bShown; }
    int m_nDrawn = 0;

private:
    bool m_bShown;
};

TEST(D3DMobileBackEnd, AFrameThatCannotBePresentedEndsTheProcessWithMinusThree) {
    DeviceSession device(DeviceOptions{240, 320, false, false, ""});
    ASSERT_TRUE(device.started()) << device.output();
    Settings settings(SettingsOwner::Taskreel);
    settings.loadDefaults();
    settings.m_bLog = true;
    s_pSettings = &settings;
    takeReportText();  // no report of an earlier run
    startLog(true);
    ChD3DMobileBackEnd backEnd;
    ASSERT_TRUE(backEnd.create(nullptr)) << takeReportText();

    Wheel hidden(false);
    backEnd.render(hidden);
    EXPECT_EQ(hidden.m_nDrawn, 1);

    Wheel shown(true);
    EXPECT_EXIT(backEnd.render(shown), ::testing::ExitedWithCode(253), "");  // -3
    backEnd.destroy();
    endLog();
    s_pSettings = nullptr;

    std::string report = takeReportText();
    EXPECT_NE(report.find("Main 3D stuff created\n"), std::string::npos) << report;
    size_t failed = report.find(": ChMainFrame::render.Present failed, hResult: 0x8876086C\n");
    EXPECT_NE(failed, std::string::npos) << report;
    EXPECT_NE(report.find(": ChMainFrame::render catch, exiting\n", failed), std::string::npos) << report;
    EXPECT_EQ(report.find("Clear failed"), std::string::npos) << report;
}

}  // namespace
}  // namespace taskreel::test
