// A Wayland device session (scripts/device start --wayland): phoc at the device's size in a
// runtime folder of its own, its applications listed as toplevels, the input tool's stylus and
// keys reaching an application, the button starting the switcher on the device, and a stop that
// leaves nothing of the device behind.
//
// Input is checked through a terminal (foot) running a small script that retitles its window when
// the input arrives: the title is what the compositor tells every task list, so the test sees what
// a user would, without depending on where a toolkit draws its buttons.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "support/ProcessTable.h"
#include "support/WaylandInput.h"

namespace taskreel::test {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1440;
const auto kAppTimeout = std::chrono::seconds(30);

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The size of what the compositor shows, from a screen copy (grim, through wlr-screencopy).
bool screenSize(int& width, int& height) {
    FILE* pipe = ::popen("grim -t ppm - 2>/dev/null", "r");
    if (!pipe) return false;
    char magic[3] = "";
    int max = 0;
    bool read = std::fscanf(pipe, "%2s %d %d %d", magic, &width, &height, &max) == 4 && std::string(magic) == "P6";
    while (std::fgetc(pipe) != EOF) {
    }
    return ::pclose(pipe) == 0 && read;
}

DeviceOptions waylandOptions(bool apps = true, std::string more = "") {
    DeviceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.apps = apps;
    options.wayland = true;
    options.moreOptions = std::move(more);
    return options;
}

class WaylandSessionTest : public ::testing::Test {
protected:
    void start(const DeviceOptions& options) {
        m_device = std::make_unique<DeviceSession>(options);
        ASSERT_TRUE(m_device->started()) << m_device->output();
    }
    std::unique_ptr<DeviceSession> m_device;
    WaylandInput m_input;
};

TEST_F(WaylandSessionTest, NamesItsOwnCompositorAndNoX11Display) {
    start(waylandOptions(false));
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(environment("TASKREEL_HOST"), "wayland");
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtime, deviceStateFolder(m_device->display()) + "/runtime");
    struct stat folder {};
    ASSERT_EQ(::stat(runtime.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "a runtime folder is private";
    EXPECT_TRUE(std::filesystem::is_socket(runtime + "/" + environment("WAYLAND_DISPLAY")));
    EXPECT_EQ(environment("TASKREEL_INPUT"), deviceStateFolder(m_device->display()) + "/input.sock");

    int width = 0, height = 0;
    ASSERT_TRUE(screenSize(width, height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}

struct Application {
    const char* appId;
    const char* title;
};

void PrintTo(const Application& app, std::ostream* out) { *out << app.appId; }

class WaylandApplicationsTest : public WaylandSessionTest, public ::testing::WithParamInterface<Application> {};

TEST_P(WaylandApplicationsTest, IsAToplevelWithItsAppIdAndTitle) {
    start(waylandOptions());
    // scripts/device returns once all of its applications are toplevels.
    std::optional<WaylandToplevel> toplevel = m_input.toplevelWithAppId(GetParam().appId);
    ASSERT_TRUE(toplevel.has_value()) << m_input.send("toplevels").lines.size() << " toplevels";
    EXPECT_EQ(toplevel->title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Phone, WaylandApplicationsTest,
                         ::testing::Values(Application{"foot", "foot"}, Application{"galculator", "galculator"},
                                           Application{"mousepad", "Grüße – Привет.txt - Mousepad"}),
                         [](const ::testing::TestParamInfo<Application>& param) { return std::string(param.param.appId); });

// A terminal whose script waits for one kind of input and then retitles the window.
struct InputCase {
    const char* name;
    const char* script;  // sh; it sets the title "waiting" once it is ready for the input
    std::vector<std::string> commands;
    const char* titleAfter;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

class WaylandInputTest : public WaylandSessionTest, public ::testing::WithParamInterface<InputCase> {
protected:
    void TearDown() override {
        m_terminal.reset();
        if (!m_script.empty()) std::filesystem::remove(m_script);
    }
    std::string m_script;
    std::unique_ptr<ChildProcess> m_terminal;
};

TEST_P(WaylandInputTest, ReachesTheApplicationInFront) {
    const InputCase& input = GetParam();
    start(waylandOptions(false));
    m_script = std::filesystem::temp_directory_path() / ("taskreel-wayland-input-" + std::to_string(::getpid()) + ".sh");
    std::ofstream(m_script) << "#!/bin/sh\n" << input.script << "\nexec cat >/dev/null\n";
    ::chmod(m_script.c_str(), 0755);
    const std::string appId = std::string("taskreel-") + input.name;
    m_terminal = std::make_unique<ChildProcess>("foot", std::vector<std::string>{"--app-id", appId, m_script});
    ASSERT_TRUE(waitUntil([&] {
        auto toplevel = m_input.toplevelWithAppId(appId);
        return toplevel && toplevel->title == "waiting" && toplevel->has("activated");
    }, kAppTimeout)) << "the terminal did not come up in front";

    for (const std::string& command : input.commands) {
        WaylandAnswer answer = m_input.send(command);
        ASSERT_TRUE(answer.ok) << command << ": " << answer.error;
    }
    std::string title;
    EXPECT_TRUE(waitUntil([&] {
        auto toplevel = m_input.toplevelWithAppId(appId);
        title = toplevel ? toplevel->title : "(gone)";
        return title == input.titleAfter;
    }, kAppTimeout)) << "the title stayed " << title;
}

// The tap: the terminal reports mouse buttons (mode 1000) once the title says it waits; the press
// arrives as six bytes. The drag: with motion reported while a button is held (mode 1002), a press,
// a release and at least one move in between are three reports, which a tap never makes. The keys:
// a line typed into the terminal.
INSTANTIATE_TEST_SUITE_P(
    Input, WaylandInputTest,
    ::testing::Values(
        InputCase{"tap",
                  "stty raw -echo\nprintf '\\033[?1000h\\033]2;waiting\\007'\nhead -c 6 >/dev/null\nprintf '\\033]2;tapped\\007'",
                  {"tap 360 720"},
                  "tapped"},
        InputCase{"drag",
                  "stty raw -echo\nprintf '\\033[?1002h\\033]2;waiting\\007'\nhead -c 18 >/dev/null\nprintf '\\033]2;dragged\\007'",
                  {"drag 100 300 600 1200 10"},
                  "dragged"},
        InputCase{"keys",
                  "printf '\\033]2;waiting\\007'\nread -r line\nprintf '\\033]2;typed %s\\007' \"$line\"",
                  {"key h", "key i", "key Return"},
                  "typed hi"}),
    [](const ::testing::TestParamInfo<InputCase>& param) { return std::string(param.param.name); });

struct RefusedCommand {
    const char* name;
    const char* command;
    const char* because;  // a part of the reason
};

void PrintTo(const RefusedCommand& refused, std::ostream* out) { *out << refused.name; }

class WaylandRefusedCommandTest : public WaylandSessionTest, public ::testing::WithParamInterface<RefusedCommand> {};

TEST_P(WaylandRefusedCommandTest, IsAnsweredWithAReason) {
    start(waylandOptions(false));
    WaylandAnswer answer = m_input.send(GetParam().command);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.error.find(GetParam().because), std::string::npos) << answer.error;
    EXPECT_TRUE(m_input.send("toplevels").ok) << "the tool goes on after a refused command";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WaylandRefusedCommandTest,
    ::testing::Values(RefusedCommand{"TapRightOfTheOutput", "tap 720 10", "outside the output (720x1440)"},
                      RefusedCommand{"DragBelowTheOutput", "drag 10 10 10 1440 5", "outside the output"},
                      RefusedCommand{"NoSteps", "drag 10 10 20 20 0", "STEPS"},
                      RefusedCommand{"UnknownKey", "key NoSuchKey", "no key of the keymap types NoSuchKey"},
                      RefusedCommand{"UnknownCommand", "press 1 2", "unknown command press"},
                      RefusedCommand{"MissingArgument", "tap 10", "tap takes 2 arguments"}),
    [](const ::testing::TestParamInfo<RefusedCommand>& param) { return std::string(param.param.name); });

// The button starts the switcher with the device's environment and mark: here a stand-in that
// writes what it sees and stays until it is stopped, as a switcher does.
TEST_F(WaylandSessionTest, TheButtonStartsTheSwitcherOnTheDeviceAndStopEndsIt) {
    const std::string folder = std::filesystem::temp_directory_path() / ("taskreel-button-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string switcher = folder + "/switcher", seen = folder + "/seen";
    std::ofstream(switcher) << "#!/bin/sh\necho $$ >'" << seen << ".pid'\nenv >'" << seen << ".tmp'\nmv '" << seen
                            << ".tmp' '" << seen << "'\nexec tail -f /dev/null\n";
    ::chmod(switcher.c_str(), 0755);
    start(waylandOptions(false, "--switcher '" + switcher + "'"));
    const std::string name = m_device->display();
    ASSERT_EQ(std::system(("'" TASKREEL_SOURCE_DIR "/scripts/device' button " + name).c_str()), 0);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(seen); }, kAppTimeout));

    std::ifstream seenFile(seen);
    std::string line;
    std::vector<std::string> variables;
    while (std::getline(seenFile, line)) variables.push_back(line);
    auto holds = [&](const std::string& wanted) { return std::find(variables.begin(), variables.end(), wanted) != variables.end(); };
    EXPECT_TRUE(holds("WAYLAND_DISPLAY=" + environment("WAYLAND_DISPLAY")));
    EXPECT_TRUE(holds("XDG_RUNTIME_DIR=" + environment("XDG_RUNTIME_DIR")));
    EXPECT_TRUE(holds("TASKREEL_HOST=wayland"));
    EXPECT_TRUE(holds("TASKREEL_DEVICE=" + m_device->deviceId()));
    EXPECT_TRUE(std::none_of(variables.begin(), variables.end(), [](const std::string& v) { return v.rfind("DISPLAY=", 0) == 0; }));

    std::ifstream pidFile(seen + ".pid");
    pid_t pid = 0;
    pidFile >> pid;
    ASSERT_GT(pid, 0);
    m_device.reset();
    EXPECT_TRUE(waitUntil([&] { return processEnded(pid); }));
    if (!processEnded(pid)) ::kill(pid, SIGKILL);
    std::filesystem::remove_all(folder);
}

TEST_F(WaylandSessionTest, StopLeavesNoProcessOfTheDeviceBehind) {
    start(waylandOptions());
    const std::string state = deviceStateFolder(m_device->display());
    const std::string id = m_device->deviceId();
    std::vector<pid_t> running = processesMarked(id);
    // The compositor, the input tool, foot and its shell, galculator, mousepad.
    EXPECT_GE(running.size(), 6u);
    m_device.reset();
    EXPECT_TRUE(waitUntil([&] { return processesMarked(id).empty(); }));
    for (pid_t pid : running) EXPECT_TRUE(processEnded(pid)) << nameOf(pid);
    EXPECT_FALSE(std::filesystem::exists(state));
}

}  // namespace
}  // namespace taskreel::test
