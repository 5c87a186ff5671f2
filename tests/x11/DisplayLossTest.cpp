// The device's X server dies under a running program. Whatever the program waits on (the message
// loop's poll, another thread's X traffic, Mesa behind the EGL binding), the device layer must
// notice, and end the program promptly with exit status 1 and one line on standard error naming
// the display. Before, the switcher could wait forever in poll (GDI) or spin drawing frames into
// the dead connection (OpenGL ES).
//
// The programs run on a device of the test's own; the test kills that device's X server and waits
// for the program to end. After the kill this test process itself makes no X calls: its own
// connections to the dead display would end it just the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <dirent.h>

#include "device/user.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

// How long a program may take to end before the test calls it a hang. A bound, not a goal: the
// program normally ends in a fraction of a second.
constexpr int kHangBoundMs = 30000;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of the test's own holding the program, its settings, its logs and its output.
class ProgramFolder {
public:
    ProgramFolder() {
        char pattern[] = "/tmp/display-loss-XXXXXX";
        m_path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~ProgramFolder() {
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& path() const { return m_path; }
    std::string output() const { return readText(m_path + "/output.txt"); }
    // The switcher's report log of this pass ("" while there is none).
    std::string reportLog() const {
        std::string text;
        if (DIR* directory = ::opendir(m_path.c_str())) {
            while (dirent* entry = ::readdir(directory)) {
                std::string name = entry->d_name;
                if (name.rfind("Taskreel.Report.", 0) == 0) text = readText(m_path + "/" + name);
            }
            ::closedir(directory);
        }
        return text;
    }

private:
    std::string m_path;
};

struct LossCase {
    const char* name;
    const char* render;  // the switcher's Render key; null for the test application
};

void PrintTo(const LossCase& lossCase, std::ostream* out) { *out << lossCase.name; }

class DisplayLossTest : public ::testing::TestWithParam<LossCase> {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.started()) << m_device.output(); }

    // The switcher shown with the case's back end, once its activation is over and it draws.
    std::unique_ptr<ChildProcess> startSwitcher(const char* render) {
        const std::string& folder = m_folder.path();
        std::system(("cp '" TASKREEL_BINARY "' '" + folder + "/Taskreel'").c_str());
        std::system(("cp '" GLES_LIBRARY "' '" + folder + "/'").c_str());
        std::ofstream(folder + "/Taskreel.ini.txt") << "[Debug]\nLog = On\n[Config]\nRender = " << render << "\n";
        // The applications are the switcher's tasks: it starts with all of them on its wheel.
        EXPECT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Calculator") != nullptr; }, std::chrono::seconds(10)));
        auto program = std::make_unique<ChildProcess>(folder + "/Taskreel", std::vector<std::string>{},
                                                      folder + "/output.txt");
        EXPECT_TRUE(waitUntil([&] { return m_folder.reportLog().find("ChMainFrame::onIdle.activating end\n") != std::string::npos; },
                              std::chrono::seconds(20)))
            << m_folder.reportLog() << m_folder.output();
        return program;
    }

    // A plain program of the device layer waiting in its message loop with a window shown.
    std::unique_ptr<ChildProcess> startTestApplication() {
        auto program = std::make_unique<ChildProcess>(TASKREEL_TESTAPP, std::vector<std::string>{"--title", "Loss"},
                                                      m_folder.path() + "/output.txt");
        EXPECT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Loss") != nullptr; }, std::chrono::seconds(10)));
        return program;
    }

    DeviceSession m_device;
    ProgramFolder m_folder;
};

TEST_P(DisplayLossTest, TheProgramEndsWithOneLineNamingTheDisplay) {
    const LossCase& lossCase = GetParam();
    std::unique_ptr<ChildProcess> program = lossCase.render ? startSwitcher(lossCase.render) : startTestApplication();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(program->running()) << m_folder.output();
    const int server = m_device.serverPid();
    ASSERT_GT(server, 0);

    ASSERT_EQ(::kill(server, SIGKILL), 0);
    const int status = program->waitForExit(kHangBoundMs);

    std::string output = m_folder.output();
    ASSERT_NE(status, -1) << "still running " << kHangBoundMs << " ms after its display went away; output:\n" << output;
    EXPECT_EQ(status, 1) << output;
    const std::string name = lossCase.render ? "Taskreel" : "taskreel_testapp";
    const std::string line = name + ": the display connection to " + m_device.display() + " was lost\n";
    size_t first = output.find(line);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(line, first + 1), std::string::npos) << "said more than once:\n" << output;
}

INSTANTIATE_TEST_SUITE_P(Programs, DisplayLossTest,
                         ::testing::Values(LossCase{"SwitcherGdi", "GDI"}, LossCase{"SwitcherRealtime", "Realtime"},
                                           LossCase{"SwitcherOpenGlEs", "OpenGL"},
                                           LossCase{"TestApplication", nullptr}),
                         [](const ::testing::TestParamInfo<LossCase>& lossCase) { return std::string(lossCase.param.name); });

}  // namespace
}  // namespace taskreel::test
