// Loading "libGLES_CM.dll": the library is found by its module name beside the program, all 34
// entry points are bound by name in their order, and a library lacking any one of them is
// refused with the name in the log, although some of them are never called.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnostics/Log.h"
#include "render/OpenGLBinding.h"
#include "settings/Config.h"

namespace {

namespace fs = std::filesystem;

fs::path programFolder() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return fs::path(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0)).parent_path();
}

// Whether each entry of the table is bound, in binding order, with its name.
std::vector<std::pair<std::string, bool>> boundEntries() {
    std::vector<std::pair<std::string, bool>> entries;
#define TEST_GLES_ENTRY(name) entries.emplace_back(#name, s_gles.name != nullptr);
    DEVICE_GLES_ENTRY_POINTS(TEST_GLES_ENTRY)
#undef TEST_GLES_ENTRY
    return entries;
}

class LoadOpenGL : public ::testing::Test {
protected:
    void SetUp() override {
        removeReports();
        fs::remove(library());
        s_gles = {};
        m_settings.loadDefaults();
        m_settings.m_bLog = true;
        m_settings.toSections();
        s_pSettings = &m_settings;
        startLog(m_settings.m_bLog);
    }
    void TearDown() override {
        unloadOpenGL();
        s_pSettings = nullptr;
        fs::remove(library());
        removeReports();
    }

    static fs::path library() { return programFolder() / "libGLES_CM.so"; }

    // Puts a stand-in where LoadLibraryW looks first. The old file is removed rather than
    // overwritten, since a library still mapped must not change under the process.
    static void installStandIn(const std::string& variant) {
        fs::remove(library());
        fs::copy_file(fs::path(GLES_STAND_INS) / variant / "libGLES_CM.so", library());
    }

    // The report log so far.
    static std::string report() {
        endLog();
        std::string text;
        for (const fs::path& path : reports()) {
            std::ifstream in(path, std::ios::binary);
            text += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return text;
    }

    static std::vector<fs::path> reports() {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::directory_iterator(programFolder()))
            if (entry.path().filename().string().rfind("Taskreel.Report.", 0) == 0) paths.push_back(entry.path());
        return paths;
    }
    static void removeReports() {
        for (const fs::path& path : reports()) fs::remove(path);
    }

    Settings m_settings{SettingsOwner::Taskreel};
};

TEST_F(LoadOpenGL, BindsAllThirtyFourNamesAndUnloads) {
    installStandIn("complete");
    ASSERT_TRUE(loadOpenGL());
    EXPECT_NE(s_gles.hModule, nullptr);
    std::vector<std::pair<std::string, bool>> entries = boundEntries();
    EXPECT_EQ(entries.size(), 34u);
    for (const auto& [name, bound] : entries) EXPECT_TRUE(bound) << name;
    unloadOpenGL();
    EXPECT_EQ(s_gles.hModule, nullptr);
    std::string log = report();
    EXPECT_NE(log.find(": OpenGL initialization...\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": OpenGL library unloaded\n"), std::string::npos) << log;
}

TEST_F(LoadOpenGL, MissingLibraryIsReported) {
    EXPECT_FALSE(loadOpenGL());
    EXPECT_EQ(s_gles.hModule, nullptr);
    std::string log = report();
    EXPECT_NE(log.find(": Can't find libGLES_CM.dll\n"), std::string::npos) << log;
}

// The missing name, first, in the middle among the never-called ones, and last.
class LoadOpenGLWithout : public LoadOpenGL, public ::testing::WithParamInterface<std::string> {};

TEST_P(LoadOpenGLWithout, RefusesTheLibraryNamingTheMissingFunction) {
    const std::string& missing = GetParam();
    installStandIn(missing);
    EXPECT_FALSE(loadOpenGL());
    EXPECT_EQ(s_gles.hModule, nullptr);
    // The entries bound before the missing one stay in the table; none after it is bound.
    bool before = true;
    for (const auto& [name, bound] : boundEntries()) {
        if (name == missing) before = false;
        EXPECT_EQ(bound, before) << name;
    }
    EXPECT_FALSE(before) << missing << " is not one of the entry points";
    std::string log = report();
    EXPECT_NE(log.find(": Cant load function " + missing + " from OpenGL dll library\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, LoadOpenGLWithout, ::testing::Values("eglGetDisplay", "glClearDepthf", "eglGetError"));

}  // namespace
