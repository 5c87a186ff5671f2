// The render back ends as the factory makes them: which back end each Config/Render gives, what
// each one asks of the frame's captures, the pictures they make, and the render type this build
// has no back end for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/RenderBackEndFactory.h"
#include "settings/Config.h"

namespace {

namespace fs = std::filesystem;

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
        bool tintsCapture;
        bool halfSize;
    } cases[] = {
        {RenderType::GDI, false, true, true, false},      {RenderType::GDI, true, true, true, false},
        {RenderType::Realtime, false, false, false, false}, {RenderType::OpenGL, false, true, false, false},
        {RenderType::OpenGL, true, true, false, true},
    };
    for (const auto& c : cases) {
        m_settings.m_bTextureHalf = c.textureHalf;
        std::unique_ptr<ChRenderBackEnd> pBackEnd = createRenderBackEnd(c.render);
        ASSERT_NE(pBackEnd, nullptr);
        std::string name = std::to_string(static_cast<int>(c.render)) + (c.textureHalf ? " half" : "");
        EXPECT_EQ(pBackEnd->takesCaptures(), c.takesCaptures) << name;
        EXPECT_EQ(pBackEnd->tintsCapture(), c.tintsCapture) << name;
        EXPECT_EQ(pBackEnd->capturesAtHalfSize(), c.halfSize) << name;
        // Nothing is made before create: no drawing target, no capture target.
        EXPECT_EQ(pBackEnd->targetDC(), nullptr) << name;
        EXPECT_EQ(pBackEnd->captureDC(), nullptr) << name;
        // Only the 3D pictures keep vertices that must follow every move.
        std::unique_ptr<ChTaskPicture> pPicture = pBackEnd->createPicture();
        ASSERT_NE(pPicture, nullptr) << name;
        EXPECT_EQ(pPicture->placesOnMove(), c.render == RenderType::OpenGL) << name;
    }
}

std::string reportText() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    fs::path folder = fs::path(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0)).parent_path();
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("Taskreel.Report.", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(entry.path());
    }
    return text;
}

TEST_F(BackEndTest, Direct3DMobileIsNotAvailableAndEndsThePass) {
    reportText();  // no report of an earlier test
    m_settings.m_bLog = true;
    startLog(true);
    std::unique_ptr<ChRenderBackEnd> pBackEnd = createRenderBackEnd(RenderType::D3D);
    ASSERT_NE(pBackEnd, nullptr);
    EXPECT_TRUE(pBackEnd->takesCaptures()) << "the skins load as they would with the real back end";
    EXPECT_FALSE(pBackEnd->create(nullptr));
    EXPECT_EQ(pBackEnd->createPicture(), nullptr);
    endLog();
    EXPECT_NE(reportText().find(": Render back end 1 is not available\n"), std::string::npos);
}

}  // namespace
