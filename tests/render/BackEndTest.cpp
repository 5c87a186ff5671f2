// The render back ends as the factory makes them: which back end each Config/Render gives, what
// each one asks of the frame's captures, the pictures they make, and a Direct3D Mobile back end
// that cannot be made without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ReportFiles.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/RenderBackEndFactory.h"
#include "settings/Config.h"

namespace {

using taskreel::test::takeReportText;

class BackEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings.loadDefaults();
        m_settings.m_nBitsPerPixel = 16;
        s_pSettings = &m_settings;
        s_nScreenWidth = 240;
        s_nScreenHeight = 320;
    }
    void TearDown() override { s_pSettings = nullptr; }

    Settings m_settings{SettingsOwner::Taskreel};
};

TEST_F(BackEndTest, EachRenderTypeGetsItsOwnCaptureRules) {
    const struct {
        RenderType render;
        bool textureHalf;
        bool takesCaptures;
        bool halfSize;
    } cases[] = {
        {RenderType::GDI, false, true, false},   {RenderType::GDI, true, true, false},
        {RenderType::Realtime, false, false, false}, {RenderType::OpenGL, false, true, false},
        {RenderType::OpenGL, true, true, true},  {RenderType::D3D, false, true, false},
        {RenderType::D3D, true, true, true},
    };
    for (const auto& c : cases) {
        m_settings.m_bTextureHalf = c.textureHalf;
        std::unique_ptr<ChRenderBackEnd> pBackEnd = createRenderBackEnd(c.render);
        ASSERT_NE(pBackEnd, nullptr);
        std::string name = std::to_string(static_cast<int>(c.render)) + (c.textureHalf ? " half" : "");
        EXPECT_EQ(pBackEnd->takesCaptures(), c.takesCaptures) << name;
        EXPECT_EQ(pBackEnd->capturesAtHalfSize(), c.halfSize) << name;
        // Nothing is made before create: no drawing target, no capture target.
        EXPECT_EQ(pBackEnd->targetDC(), nullptr) << name;
        EXPECT_EQ(pBackEnd->captureDC(), nullptr) << name;
        // Only the 3D pictures keep vertices that must follow every move.
        std::unique_ptr<ChTaskPicture> pPicture = pBackEnd->createPicture();
        ASSERT_NE(pPicture, nullptr) << name;
        EXPECT_EQ(pPicture->placesOnMove(), c.render == RenderType::OpenGL || c.render == RenderType::D3D) << name;
        // Only Direct3D Mobile stretches a half-size capture apart from its target.
        EXPECT_EQ(pBackEnd->composesHalfCaptureApart(), c.render == RenderType::D3D) << name;
    }
}

// Without a display the adapter has no display mode: the device information stops after its
// first query, no window texture size is known, and the trial texture ends the creation. The
// device itself is made on the device thread (Config/Multithread is on by default) and awaited.
TEST_F(BackEndTest, Direct3DMobileWithoutADisplayFailsAtTheTrialTexture) {
    takeReportText();  // no report of an earlier test
    const char* szDisplay = std::getenv("DISPLAY");
    std::string sDisplay = szDisplay ? szDisplay : "";
    ::unsetenv("DISPLAY");
    s_nTextureWidth = 0;
    s_nTextureHeight = 0;
    m_settings.m_bLog = true;
    startLog(true);
    std::unique_ptr<ChRenderBackEnd> pBackEnd = createRenderBackEnd(RenderType::D3D);
    ASSERT_NE(pBackEnd, nullptr);
    EXPECT_FALSE(pBackEnd->create(nullptr));
    EXPECT_TRUE(pBackEnd->makeCurrent()) << "the failed creation ended its scene, so a new one begins";
    pBackEnd->clearCurrent();
    pBackEnd->destroy();
    EXPECT_FALSE(pBackEnd->makeCurrent()) << "no device after destroy";
    endLog();
    if (!sDisplay.empty()) ::setenv("DISPLAY", sDisplay.c_str(), 1);

    std::string report = takeReportText();
    const char* const lines[] = {
        ": Creating main 3D stuff\n", ": D3D created\n", ": Direct3D device multithreaded\n", ": ## Device information begin\n",
        ": GetAdapterDisplayMode failed, hResult: 0x8876086A\n\n", ": 3D Device created\n", ": Creating test texture...\n",
        ": Create test texture failed, hResult: 0x8876086C\n",
    };
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = report.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << report;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(report.find("Main 3D stuff created"), std::string::npos);
    EXPECT_EQ(report.find("not available"), std::string::npos);
}

}  // namespace
