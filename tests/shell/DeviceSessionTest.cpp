// scripts/device: a device of each supported size with the task bar laid out for it, the
// Startup folder's shortcuts started with the device, and a stop that ends exactly what the
// device started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/gdi.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/user.h"
#include "support/DeviceSession.h"
#include "support/ProcessTable.h"
#include "support/LayerHelpers.h"

using namespace taskreel::test;

namespace {

struct SizeCase {
    int width, height, depth, barHeight;
    // What the screen stores a pixel in: 24-bit colour is kept in 32-bit words.
    int bitsPerPixel() const { return depth == 24 ? 32 : depth; }
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth); }
};

void PrintTo(const SizeCase& size, std::ostream* out) { *out << size.name(); }

class DeviceSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DeviceSizeTest, ScreenAndTaskBarHaveTheDeviceSize) {
    SizeCase size = GetParam();
    DeviceSession device(DeviceOptions{size.width, size.height, true, false, "", "", size.depth});
    ASSERT_TRUE(device.started()) << device.output();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), size.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), size.height);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), size.bitsPerPixel());
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(L"HHTaskBar", nullptr), &bar));
    EXPECT_EQ(bar.right - bar.left, size.width);
    EXPECT_EQ(bar.bottom - bar.top, size.barHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeviceSizeTest,
                         ::testing::Values(SizeCase{480, 800, 16, 36}, SizeCase{480, 640, 16, 36}, SizeCase{240, 320, 16, 20},
                                           SizeCase{720, 1440, 24, 36}, SizeCase{1080, 2160, 24, 36},
                                           SizeCase{800, 480, 24, 36}, SizeCase{1280, 720, 16, 36}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) { return param.param.name(); });

// The shortcut format of the Startup folder: the count of the characters after the number, '#',
// the quoted device path, the arguments.
void writeShortcut(const std::string& file, const std::string& program, const std::string& arguments) {
    std::string text = "#\"" + device::toUtf8(device::devicePath(program)) + "\" " + arguments;
    std::ofstream(file) << text.size() << text;
}

TEST(DeviceSessionTest, RunsTheStartupFolderAndStopsExactlyWhatItStarted) {
    std::string startup = std::filesystem::temp_directory_path() / ("taskreel-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(startup);
    writeShortcut(startup + "/Taskreel.lnk", TASKREEL_TESTAPP, "--title FromStartup");
    // A process of the same user that the device did not start must survive the stop.
    pid_t bystander = ::fork();
    if (bystander == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::vector<pid_t> started;
    std::string state;
    {
        DeviceSession device(DeviceOptions{480, 800, true, true, startup});
        ASSERT_TRUE(device.started()) << device.output();
        EXPECT_EQ(device.startupDir(), startup);
        HWND window = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (window = FindWindowW(L"TestAppClass", L"FromStartup")) != nullptr; }));
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        state = deviceStateFolder(device.display());
        std::ifstream pids(state + "/pids");
        std::string line;
        while (std::getline(pids, line)) started.push_back(static_cast<pid_t>(std::stol(line)));
        EXPECT_NE(std::find(started.begin(), started.end(), static_cast<pid_t>(pid)), started.end());
        EXPECT_GE(started.size(), 9u);  // server, window manager, panel, keyboard, 4 applications, the shortcut's
    }
    for (pid_t pid : started) EXPECT_TRUE(processEnded(pid)) << pid;
    EXPECT_FALSE(std::filesystem::exists(state));
    EXPECT_TRUE(std::filesystem::exists(startup + "/Taskreel.lnk"))
        << "the Startup folder belongs to the device's owner";
    EXPECT_FALSE(processEnded(bystander));
    ::kill(bystander, SIGKILL);
    ::waitpid(bystander, nullptr, 0);
    std::filesystem::remove_all(startup);
}

}  // namespace
