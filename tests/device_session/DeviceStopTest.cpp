// scripts/device stop ends what the device's programs left running after they ended themselves
// (a process whose parent is gone leads back to the device only through the mark the device gives
// every process it starts), also when the device's server ended first, as it does when a Xephyr
// window is closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "InstalledCopy.h"
#include "support/ProcessTable.h"
#include "device/host.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

struct StopCase {
    const char* name;
    bool serverEndsFirst;
};

void PrintTo(const StopCase& stop, std::ostream* out) { *out << stop.name; }

class DeviceStopTest : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        m_startup = std::filesystem::temp_directory_path() / ("taskreel-stop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_startup);
        // A Startup program that leaves a process behind and ends: that process's parent is gone.
        const std::string program = m_startup + "/leave-one-behind";
        std::ofstream(program) << "#!/bin/sh\nsleep 600 &\necho $! >'" << m_startup << "/left'\n";
        ::chmod(program.c_str(), 0755);
        std::string text = "#\"" + device::toUtf8(device::devicePath(program)) + "\" ";
        std::ofstream(m_startup + "/Leave.lnk") << text.size() << text;
    }
    void TearDown() override { std::filesystem::remove_all(m_startup); }

    pid_t leftBehind() const { return static_cast<pid_t>(std::atol(readFile(m_startup + "/left").c_str())); }

    std::string m_startup;
};

TEST_P(DeviceStopTest, EndsWhatTheDevicesProgramsLeftBehind) {
    pid_t left = 0;
    std::string state;
    {
        DeviceSession device(DeviceOptions{480, 800, true, true, m_startup});
        ASSERT_TRUE(device.started()) << device.output();
        ASSERT_TRUE(waitUntil([&] { return (left = leftBehind()) > 0; }));
        ASSERT_FALSE(processEnded(left));
        EXPECT_NE(parentOf(left), ::getpid());
        state = deviceStateFolder(device.display());
        if (GetParam().serverEndsFirst) {
            pid_t server = static_cast<pid_t>(std::atol(readFile(state + "/pids").c_str()));
            ASSERT_GT(server, 0);
            ::kill(server, SIGTERM);
            ASSERT_TRUE(waitUntil([&] { return processEnded(server); }, std::chrono::seconds(20)));
        }
    }
    EXPECT_TRUE(waitUntil([&] { return processEnded(left); }));
    EXPECT_FALSE(std::filesystem::exists(state + "/pids"));
    if (!processEnded(left)) ::kill(left, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Stops, DeviceStopTest,
                         ::testing::Values(StopCase{"WhileTheServerRuns", false}, StopCase{"AfterTheServerEnded", true}),
                         [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace taskreel::test
