// scripts/run on a desktop: the device in a Xephyr window on a host display of the test's own (an
// Xvfb), running the installed programs. Every way out of it (the window closed by the desktop's
// window manager, the window destroyed, INT, TERM or HUP to scripts/run) ends scripts/run and
// every process of the device: the nested server, the shell, the applications, the switcher and
// the settings program that `scripts/run config` started from another terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceInput.h"
#include "InstalledCopy.h"
#include "support/ProcessTable.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

enum class Ending { WindowClosed, WindowDestroyed, Signal };

struct EndCase {
    const char* name;
    Ending ending;
    int signal;
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }

// A desktop for the test: an Xvfb on a display that the server picks itself.
class HostDisplay {
public:
    HostDisplay() : m_fdFile(std::filesystem::temp_directory_path() / ("taskreel-host-" + std::to_string(::getpid()))) {
        m_server = std::make_unique<ChildProcess>(
            "sh", std::vector<std::string>{"-c", "exec Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>'" + m_fdFile + "'"});
        if (waitUntil([&] { return readFile(m_fdFile).find('\n') != std::string::npos; }, std::chrono::seconds(20)))
            m_display = ":" + readFile(m_fdFile).substr(0, readFile(m_fdFile).find('\n'));
    }
    ~HostDisplay() {
        m_server.reset();
        std::filesystem::remove(m_fdFile);
    }
    const std::string& display() const { return m_display; }

private:
    std::string m_fdFile;
    std::string m_display;
    std::unique_ptr<ChildProcess> m_server;
};

// The device's display from what scripts/run printed: `... Xephyr window "Taskreel device :N"`.
std::string deviceDisplayIn(const std::string& output) {
    const std::string marker = "Xephyr window \"Taskreel device ";
    size_t at = output.find(marker);
    if (at == std::string::npos) return {};
    at += marker.size();
    return output.substr(at, output.find('"', at) - at);
}

// The processes that scripts/device recorded for the device (its server first), those that carry
// its mark, and every process on its display that started after its server.
struct DeviceProcesses {
    std::string id;
    unsigned long long serverStart = 0;
    std::vector<pid_t> pids;
};

DeviceProcesses processesOfDevice(const std::string& display) {
    DeviceProcesses device;
    const std::string state = deviceStateFolder(display);
    std::istringstream recorded(readFile(state + "/pids"));
    std::string line;
    while (std::getline(recorded, line)) {
        pid_t pid = static_cast<pid_t>(std::atol(line.c_str()));
        if (device.pids.empty()) device.serverStart = startTimeOf(pid);
        device.pids.push_back(pid);
    }
    std::istringstream(readFile(state + "/device-id")) >> device.id;
    if (device.serverStart == 0 || device.id.empty()) return device;
    auto add = [&](const std::vector<pid_t>& more) {
        for (pid_t pid : more)
            if (std::find(device.pids.begin(), device.pids.end(), pid) == device.pids.end()) device.pids.push_back(pid);
    };
    add(processesMarked(device.id));
    add(processesOnDisplay(display, device.serverStart));
    return device;
}

class RunDeviceEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunDeviceEndTest, EndsScriptsRunAndEveryProcessOfTheDevice) {
    // One bound for all of the test's waits, below ctest's 300 s: a hang then ends with the
    // message of the wait that hung, and the test still cleans up after itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    auto left = [&] {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return std::max(remaining, std::chrono::milliseconds(0));
    };
    InstalledCopy copy;
    ASSERT_TRUE(copy.installed()) << copy.output();
    HostDisplay host;
    ASSERT_FALSE(host.display().empty()) << "the host Xvfb did not start";

    const std::string output = copy.prefix() + "/run-output.txt";
    ::setenv("DISPLAY", host.display().c_str(), 1);
    ChildProcess run(std::string(TASKREEL_SOURCE_DIR) + "/scripts/run", {"--prefix", copy.prefix()}, output);
    ::unsetenv("DISPLAY");

    std::string device;
    ASSERT_TRUE(waitUntil([&] { return !(device = deviceDisplayIn(readFile(output))).empty(); }, left()))
        << readFile(output);
    // The switcher, started hidden from the Startup folder, is the last to come.
    DeviceProcesses ofDevice;
    auto switcherRuns = [&] {
        ofDevice = processesOfDevice(device);
        for (pid_t pid : ofDevice.pids)
            if (nameOf(pid) == "Taskreel") return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(switcherRuns, left())) << "the switcher runs on the device";
    ASSERT_NE(ofDevice.serverStart, 0u) << "the device's server is recorded first";
    ASSERT_FALSE(ofDevice.id.empty()) << "the device's mark is recorded";
    const std::vector<pid_t>& processes = ofDevice.pids;
    // The server, the window manager, the panel, the launcher, the input panel, the applications
    // and the switcher.
    EXPECT_GE(processes.size(), 10u);
#ifdef TASKREEL_HAS_CONFIG_PROGRAM
    // The settings program, started on the device from another terminal, carries the device's
    // mark, so that the device's end finds it as well.
    ChildProcess config(std::string(TASKREEL_SOURCE_DIR) + "/scripts/run", {"config", "--prefix", copy.prefix()},
                        copy.prefix() + "/config-output.txt");
    pid_t settingsProgram = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (pid_t pid : processesMarked(ofDevice.id))
                if (nameOf(pid) == "TaskreelConfig") settingsProgram = pid;
            return settingsProgram != 0;
        },
        left()))
        << "the settings program runs on the device; " << readFile(copy.prefix() + "/config-output.txt");
    if (settingsProgram != 0) ofDevice.pids.push_back(settingsProgram);
#endif

    DeviceInput desktop(host.display().c_str());
    ASSERT_TRUE(desktop.ready());
    Window window = desktop.windowNamed("Taskreel device " + device);
    ASSERT_NE(window, 0u) << "the device's window on the desktop";
    const unsigned long long endRequested = ticksSinceBoot() + 1;
    switch (GetParam().ending) {
        case Ending::WindowClosed:
            // A window manager closes a window that takes no WM_DELETE_WINDOW (Xephyr's) by
            // disconnecting its client.
            XKillClient(desktop.display(), window);
            break;
        case Ending::WindowDestroyed:
            XDestroyWindow(desktop.display(), window);
            break;
        case Ending::Signal:
            ::kill(run.pid(), GetParam().signal);
            break;
    }
    XSync(desktop.display(), False);

    EXPECT_NE(run.waitForExit(static_cast<int>(left().count())), -1) << "scripts/run ended";
#ifdef TASKREEL_HAS_CONFIG_PROGRAM
    EXPECT_NE(config.waitForExit(static_cast<int>(left().count())), -1) << "scripts/run config ended with its program";
#endif
    waitUntil([&] { return std::all_of(processes.begin(), processes.end(), processEnded); }, left());
    for (pid_t pid : processes)
        if (!processEnded(pid)) ADD_FAILURE() << "still running: " << pid << " " << nameOf(pid);
    for (pid_t pid : processesOnDisplay(device, ofDevice.serverStart, endRequested))
        ADD_FAILURE() << "still running on the device's display: " << pid << " " << nameOf(pid);
    for (pid_t pid : processesMarked(ofDevice.id)) ADD_FAILURE() << "still running with the device's mark: " << pid << " " << nameOf(pid);
    // Gone, unless another device has taken the display's number since.
    std::string leftId;
    std::istringstream(readFile(deviceStateFolder(device) + "/device-id")) >> leftId;
    EXPECT_NE(leftId, ofDevice.id) << "the device's state folder is left";
}

INSTANTIATE_TEST_SUITE_P(Endings, RunDeviceEndTest,
                         ::testing::Values(EndCase{"WindowClosed", Ending::WindowClosed, 0},
                                           EndCase{"WindowDestroyed", Ending::WindowDestroyed, 0},
                                           EndCase{"Interrupt", Ending::Signal, SIGINT},
                                           EndCase{"Terminate", Ending::Signal, SIGTERM},
                                           EndCase{"HangUp", Ending::Signal, SIGHUP}),
                         [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace taskreel::test
