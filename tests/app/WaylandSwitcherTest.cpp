// The switcher on a Wayland phone shell: a phoc device of its own with foot, galculator and
// mousepad, driven through the device's virtual pointer. The switcher is an overlay above the
// applications; its tasks are the compositor's toplevels, its pictures screen copies. Every case
// runs with GDI (frames through wl_shm) and with OpenGL ES (Mesa's EGL on the Wayland platform).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include <cstdio>
#include <cstdlib>

#include "SwitcherInstall.h"
#include "support/DeviceSession.h"
#include "support/WaylandInput.h"

namespace taskreel::test {
namespace {

struct BackEndCase {
    const char* render;
    const char* createdLine;  // the log line that says the back end was set up
};

const BackEndCase kBackEnds[] = {
    {"GDI", "Creating GDI\n"},
    {"OpenGL", "eglCreateContext, OK\n"},
};

void PrintTo(const BackEndCase& backEnd, std::ostream* out) { *out << backEnd.render; }

std::string settings(const BackEndCase& backEnd) {
    return std::string("[Debug]\nLog = On\nRender = On\n[Config]\nRender = ") + backEnd.render + "\n";
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

constexpr int kWidth = 480;
constexpr int kHeight = 800;

DeviceOptions phoc() {
    DeviceOptions options;
    options.wayland = true;
    options.width = kWidth;
    options.height = kHeight;
    return options;
}

// The screen as grim copies it (a PNG file's bytes: the same pixels give the same bytes). The test
// reads the screen through grim rather than through the device layer, so that the test process
// itself is no client of the compositor that the session stops at its end.
std::string screenshot() {
    std::string bytes;
    if (FILE* grim = ::popen("grim - 2>/dev/null", "r")) {
        char chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, grim)) > 0;) bytes.append(chunk, n);
        ::pclose(grim);
    }
    return bytes;
}

// Waits until three copies in a row are the same (an animation is over; a still switcher draws
// no new frames); that picture, or nothing when the screen did not settle.
std::string settledScreen() {
    std::string last;
    int same = 0;
    waitUntil(
        [&] {
            std::string now = screenshot();
            same = !now.empty() && now == last ? same + 1 : 0;
            last = std::move(now);
            return same >= 2;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(150));
    return same >= 2 ? last : std::string();
}

class WaylandSwitcherTest : public ::testing::TestWithParam<BackEndCase> {
protected:
    WaylandSwitcherTest() : m_device(phoc()) {}
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        ASSERT_EQ(m_input.toplevels().size(), 3u);
    }
    // The switcher started and shown: its log says the activation ended, and the screen settled
    // on something other than the application that was in front.
    std::unique_ptr<ChildProcess> startShown(const SwitcherInstall& install) {
        const std::string before = settledScreen();
        // The OpenGL ES library beside the program, as an installation has it.
        std::system(("cp '" GLES_LIBRARY "' '" + install.folder() + "/'").c_str());
        auto program = install.start({});
        EXPECT_TRUE(install.waitForLog("ChMainFrame::onIdle.activating end\n")) << install.newestLog();
        EXPECT_NE(install.newestLog().find(GetParam().createdLine), std::string::npos) << install.newestLog();
        const std::string shown = settledScreen();
        EXPECT_FALSE(shown.empty()) << "the screen never settled";
        EXPECT_NE(before, shown) << "the switcher is not on the screen";
        return program;
    }
    std::string activatedApplication() const {
        for (const WaylandToplevel& toplevel : m_input.toplevels())
            if (toplevel.has("activated")) return toplevel.appId;
        return "";
    }
    DeviceSession m_device;
    WaylandInput m_input;
};

TEST_P(WaylandSwitcherTest, TheWheelShowsTheApplicationsAndATapSwitches) {
    SwitcherInstall install(settings(GetParam()));
    // The application in front (the last one started) is the centre task, the others its
    // neighbours: every toplevel became a task, each with the executable its application id names.
    const std::string front = activatedApplication();
    ASSERT_FALSE(front.empty());
    auto program = startShown(install);
    const std::string log = install.newestLog();
    EXPECT_NE(log.find("WindowTask create: 0x40000003, create success"), std::string::npos) << log;
    // A tap above the centre picks the task above it: another application comes to the front.
    const int width = kWidth, height = kHeight;
    ASSERT_TRUE(m_input.tap(width / 2, height / 2));
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([&] { return activatedApplication() == front; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program->running());
}

// A toplevel has no process on Wayland; its application id names the executable, so excluding an
// executable leaves its application off the wheel: foot's of the three.
TEST_P(WaylandSwitcherTest, AnExcludedExecutableKeepsItsApplicationOffTheWheel) {
    // Debug/Enum logs each window's verdict.
    std::string text = settings(GetParam());
    text.insert(text.find("[Config]"), "Enum = On\n");
    SwitcherInstall install(text + "[Exclude executables]\nfoot.exe = Exclude\n");
    auto program = startShown(install);
    const std::string log = install.newestLog();
    EXPECT_NE(log.find("excluding exe - foot.exe"), std::string::npos) << log;
    int tasks = 0;
    for (uint32_t handle = 1; handle <= 3; ++handle) {
        char line[64];
        std::snprintf(line, sizeof line, "WindowTask create: 0x%08X, create success", 0x40000000u + handle);
        tasks += log.find(line) != std::string::npos;
    }
    EXPECT_EQ(tasks, 2) << log;
}

TEST_P(WaylandSwitcherTest, AFlingSidewaysClosesTheApplication) {
    SwitcherInstall install(settings(GetParam()));
    auto program = startShown(install);
    const int width = kWidth, height = kHeight;
    ASSERT_TRUE(m_input.send("drag " + std::to_string(width / 2) + " " + std::to_string(height / 2) + " " +
                             std::to_string(width * 5 / 6) + " " + std::to_string(height / 2) + " 8")
                    .ok);
    ASSERT_TRUE(install.waitForLog(" close\n")) << install.newestLog();
    EXPECT_TRUE(waitUntil([&] { return m_input.toplevels().size() == 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program->running());
    // The list the switcher takes right after the removal leaves the closing application out: it
    // does not come back to the wheel while it goes.
    const std::string log = install.newestLog();
    const std::string closeMark = "ChWindowManager::render.window ";
    const size_t closed = log.find(closeMark);
    ASSERT_NE(closed, std::string::npos) << log;
    const std::string handle = log.substr(closed + closeMark.size(), 10);
    EXPECT_EQ(log.find("WindowTask create: " + handle, closed), std::string::npos) << log.substr(closed);
}

TEST_P(WaylandSwitcherTest, HoldingStillQuitsAndASecondStartHandsOver) {
    SwitcherInstall install(settings(GetParam()));
    auto program = startShown(install);
    const int width = kWidth, height = kHeight;
    // Hidden by a tap, the running switcher is called up again by a second start, which ends at
    // once with 1 (handed over).
    ASSERT_TRUE(m_input.tap(width / 2, height / 2));
    ASSERT_TRUE(install.waitForLog("ChMainFrame::onIdle.hiding end\n")) << install.newestLog();
    EXPECT_EQ(install.runToEnd({}), 1);
    EXPECT_TRUE(waitUntil([&] {
        const std::string log = install.newestLog();
        const size_t first = log.find("ChMainFrame::onIdle.activating end\n");
        return first != std::string::npos && log.find("ChMainFrame::onIdle.activating end\n", first + 1) != std::string::npos;
    }, std::chrono::seconds(10))) << install.newestLog();
    // The stylus held still for more than two seconds ends the switcher. The hold is counted from
    // the moment the switcher takes the press: on a still wheel the press wakes its paused frames,
    // which the render log says; from then on the stylus stays down a little longer than the two
    // seconds (this is the gesture itself, not a wait for something to happen).
    ASSERT_FALSE(settledScreen().empty());
    const auto resumes = [&] { return countOf(install.newestLog(), "ChMainFrame::frames resume\n"); };
    const int before = resumes();
    ASSERT_TRUE(m_input.send("down " + std::to_string(width / 2) + " " + std::to_string(height / 2)).ok);
    ASSERT_TRUE(waitUntil([&] { return resumes() > before; }, std::chrono::seconds(10))) << install.newestLog();
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(2300));
    ASSERT_TRUE(m_input.send("up").ok);
    EXPECT_EQ(program->waitForExit(10000), 0);
}

// The compositor gone under the shown switcher ends it with the bridge's one line and status 1,
// whichever back end draws (Mesa's EGL has a connection of its own to the compositor, and must not
// keep the program waiting on it).
TEST_P(WaylandSwitcherTest, ALostCompositorEndsTheSwitcher) {
    SwitcherInstall install(settings(GetParam()));
    auto program = startShown(install);
    const int compositor = m_device.serverPid();
    ASSERT_GT(compositor, 0);
    ASSERT_EQ(::kill(compositor, SIGKILL), 0);
    EXPECT_EQ(program->waitForExit(10000), 1);
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    ASSERT_NE(socket, nullptr);
    const std::string output = readText(install.folder() + "/output.txt");
    EXPECT_NE(output.find(std::string("Taskreel: the Wayland compositor ") + socket + " was lost\n"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(BackEnds, WaylandSwitcherTest, ::testing::ValuesIn(kBackEnds),
                         [](const ::testing::TestParamInfo<BackEndCase>& test) { return std::string(test.param.render); });

}  // namespace
}  // namespace taskreel::test
