// The install as a user makes it (`cmake --install build --prefix DIR`): the programs in bin/, the
// run-time libraries in lib/ where the device layer's module lookup finds them from bin/, the
// programs' icons in share/pixmaps/, and an installed switcher that runs on a device with its
// OpenGL ES library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "InstalledCopy.h"
#include "support/ProcessTable.h"
#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

const char* const kOpenGlSettings = "[Debug]\nLog = On\n[Config]\nRender = OpenGL\n";

bool executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

TEST(InstallTest, LaysOutTheProgramsTheirLibrariesAndTheSwitchersIcon) {
    InstalledCopy copy;
    ASSERT_TRUE(copy.installed()) << copy.output();
    EXPECT_TRUE(executable(copy.bin() + "/Taskreel"));
    EXPECT_TRUE(std::filesystem::is_regular_file(copy.prefix() + "/lib/libGLES_CM.so"));
    EXPECT_TRUE(std::filesystem::is_regular_file(copy.prefix() + "/share/pixmaps/Taskreel.png"));
#ifdef TASKREEL_HAS_CONFIG_PROGRAM
    // The settings program beside the switcher (it finds the settings file and the switcher's
    // path from its own folder), and its icon for the task bar's second launcher.
    EXPECT_TRUE(executable(copy.bin() + "/TaskreelConfig"));
    EXPECT_TRUE(std::filesystem::is_regular_file(copy.prefix() + "/share/pixmaps/TaskreelConfig.png"));
#endif
    // Nothing of the build's own (tests, static libraries, the image tool) comes along.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy.prefix())) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("test"), std::string::npos) << entry.path();
        EXPECT_FALSE(name.size() > 2 && name.compare(name.size() - 2, 2, ".a") == 0) << entry.path();
    }
}

class InstalledSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }
    DeviceSession m_device;  // with applications: the wheel stays up only when it has tasks
};

TEST_F(InstalledSwitcherTest, FindsItsOpenGlEsLibraryInTheInstallAndRuns) {
    InstalledCopy copy;
    ASSERT_TRUE(copy.installed()) << copy.output();
    copy.writeSettings(kOpenGlSettings);
    ChildProcess program(copy.switcher(), {});
    ASSERT_TRUE(copy.waitForLog("### Activated\n")) << copy.newestLog();
    EXPECT_NE(copy.newestLog().find("OpenGL initialization...\n"), std::string::npos) << copy.newestLog();
    EXPECT_EQ(copy.newestLog().find("Can't find libGLES_CM.dll"), std::string::npos) << copy.newestLog();
    // The library in use is the install's, not the build tree's.
    EXPECT_NE(procText(program.pid(), "maps").find(copy.prefix() + "/lib/libGLES_CM.so"), std::string::npos);
    EXPECT_TRUE(waitUntil([] {
        HWND window = FindWindowW(L"TaskreelClass", L"Taskreel");
        return window && IsWindowVisible(window) && GetForegroundWindow() == window;
    })) << "the wheel is up; " << copy.newestLog();
    EXPECT_TRUE(program.running());
}

// The other side of the lookup: the program alone, away from the install's lib/, does not find
// the library, so the test above found it through the layout and not by chance.
TEST_F(InstalledSwitcherTest, WithoutTheInstallsLibrariesTheOpenGlEsLibraryIsNotFound) {
    InstalledCopy copy;
    ASSERT_TRUE(copy.installed()) << copy.output();
    std::filesystem::remove_all(copy.prefix() + "/lib");
    copy.writeSettings(kOpenGlSettings);
    ChildProcess program(copy.switcher(), {});
    EXPECT_TRUE(copy.waitForLog("Can't find libGLES_CM.dll\n")) << copy.newestLog();
}

}  // namespace
}  // namespace taskreel::test
