// The Debian package as users of a shared machine meet it: scripts/package's package unpacked into
// a folder whose files belong to root, its programs run by unprivileged users (other uids, each
// with a home of its own) on a device. The switcher runs and keeps its settings in the user's own
// folder; the settings program's Apply writes the user's settings file and start-up shortcut and
// the restarted switcher uses them; a second user still has the defaults; the package's autostart
// entry starts the switcher hidden from the user's Startup folder; the image picker lists the
// skins beside the programs and the user's own. The package's files never change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"
#include "ConfigLayout.h"
// Xlib's macros (None, Bool) would clash with the names above: it comes last.
#include "DeviceHelpers.h"

using namespace taskreel::test;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// The package scripts/package built for this build, unpacked into a folder of root's.
class UnpackedPackage {
public:
    UnpackedPackage() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(TASKREEL_PACKAGE_DIR, ignored))
            if (entry.path().extension() == ".deb") m_deb = entry.path().string();
        char pattern[] = "/tmp/taskreel-package-XXXXXX";
        if (m_deb.empty() || !::mkdtemp(pattern)) return;
        m_root = pattern;
        ::chmod(m_root.c_str(), 0755);
        m_bUnpacked = std::system(("dpkg-deb -x '" + m_deb + "' '" + m_root + "'").c_str()) == 0;
    }
    ~UnpackedPackage() {
        if (!m_root.empty()) std::system(("rm -rf '" + m_root + "'").c_str());
    }
    bool unpacked() const { return m_bUnpacked; }
    const std::string& deb() const { return m_deb; }
    std::string path(const std::string& inside) const { return m_root + inside; }
    std::string programs() const { return path("/usr/lib/taskreel/bin"); }
    // Every file's name, permissions, owner and contents, to tell whether anything changed.
    std::string snapshot() const {
        return commandOutput("cd '" + m_root + "' && find . -printf '%p %m %U %G %s %l\\n' | sort && find . -type f -exec md5sum {} + | sort");
    }

private:
    std::string m_deb;
    std::string m_root;
    bool m_bUnpacked = false;
};

// An unprivileged user with a home of their own; what they run runs with their uid alone.
class User {
public:
    explicit User(uid_t uid) : m_uid(uid) {
        char pattern[] = "/tmp/taskreel-user-home-XXXXXX";
        if (::mkdtemp(pattern)) m_home = pattern;
        if (::chown(m_home.c_str(), uid, uid) != 0) m_home.clear();
    }
    ~User() {
        m_programs.clear();
        if (!m_home.empty()) std::system(("rm -rf '" + m_home + "' /tmp/taskreel-" + std::to_string(m_uid)).c_str());
    }
    bool ok() const { return !m_home.empty(); }
    std::string config(const std::string& name = "") const { return m_home + "/.config/taskreel/" + name; }
    std::string state() const { return m_home + "/.local/state/taskreel"; }
    // What the user's programs printed.
    std::string output() const { return m_home + "/output.txt"; }
    uid_t uid() const { return m_uid; }
    // Writes a file of the user's, as the user would have.
    void writeOwn(const std::string& path, const std::string& text) const {
        std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
        std::ofstream(path) << text;
        std::system(("chown -R " + std::to_string(m_uid) + ":" + std::to_string(m_uid) + " '" + m_home + "'").c_str());
    }
    ChildProcess& run(const std::string& program, const std::vector<std::string>& arguments = {}) {
        std::string id = std::to_string(m_uid);
        std::vector<std::string> all = {"--reuid=" + id, "--regid=" + id, "--clear-groups", "env", "-i", "HOME=" + m_home,
                                        std::string("DISPLAY=") + std::getenv("DISPLAY"), "PATH=/usr/bin:/bin", program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        m_programs.push_back(std::make_unique<ChildProcess>("setpriv", all, m_home + "/output.txt"));
        return *m_programs.back();
    }
    void stopAll() { m_programs.clear(); }
    // The report logs in the user's log folder, oldest first (their names carry the time).
    std::vector<std::string> logs() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(state(), ignored))
            if (entry.path().filename().string().rfind("Taskreel.Report.", 0) == 0) names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string newestLog() const { return logs().empty() ? std::string() : readText(logs().back()); }
    bool waitForLog(const std::string& text) const {
        return waitUntil([&] { return newestLog().find(text) != std::string::npos; }, std::chrono::seconds(20));
    }

private:
    uid_t m_uid;
    std::string m_home;
    std::vector<std::unique_ptr<ChildProcess>> m_programs;
};

const char* const kUserSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n[StartUp]\nAutoStartUp = On\n";

void tap(Finger& finger, POINT pt) {
    finger.move(pt.x, pt.y);
    finger.button(true);
    finger.button(false);
}

class PackagedPrograms : public testing::Test {
protected:
    void SetUp() override {
        if (::getuid() != 0) {
            GTEST_SKIP() << "running as other users needs root";
        }
        ASSERT_TRUE(m_package.unpacked()) << "no package in " TASKREEL_PACKAGE_DIR " (scripts/package)";
        m_before = m_package.snapshot();
        m_pDevice = std::make_unique<DeviceSession>(DeviceOptions{480, 800, true, false, ""});
        ASSERT_TRUE(m_pDevice->started()) << m_pDevice->output();
        ASSERT_TRUE(m_first.ok() && m_second.ok());
    }
    void TearDown() override {
        m_first.stopAll();
        m_second.stopAll();
        m_pDevice.reset();
        if (::getuid() == 0 && m_package.unpacked()) {
            EXPECT_EQ(m_package.snapshot(), m_before) << "the package's files changed";
        }
    }
    std::string switcher() const { return m_package.path("/usr/bin/taskreel"); }
    std::string settingsProgram() const { return m_package.path("/usr/bin/taskreel-config"); }
    bool settingsProgramInFront() {
        return waitUntil([] { return configWindow() != nullptr && GetForegroundWindow() == configWindow(); }, std::chrono::seconds(10));
    }

    UnpackedPackage m_package;
    std::string m_before;
    std::unique_ptr<DeviceSession> m_pDevice;
    User m_first{64101};
    User m_second{64102};
};

TEST_F(PackagedPrograms, TheSwitcherShowsTheWheelAndWritesItsSettingsInTheUsersFolder) {
    // An application for the wheel to show: with no task the switcher hides at once.
    ChildProcess application("/usr/bin/xlogo", {});
    ASSERT_TRUE(waitUntil([] { return FindWindowW(L"XLogo", nullptr) != nullptr; }, std::chrono::seconds(10)));
    m_first.run(switcher());
    EXPECT_TRUE(waitUntil([] {
        HWND window = switcherWindow();
        return window && IsWindowVisible(window) && GetForegroundWindow() == window;
    }, std::chrono::seconds(20))) << readText(m_first.output());
    EXPECT_TRUE(waitUntil([&] { return readText(m_first.config("Taskreel.ini.txt")).find("[Config]\n") != std::string::npos; }));
    EXPECT_FALSE(std::filesystem::exists(m_package.programs() + "/Taskreel.ini.txt"));
}

TEST_F(PackagedPrograms, ApplyWritesTheUsersSettingsAndShortcutWhileASecondUserKeepsTheDefaults) {
    m_first.writeOwn(m_first.config("Taskreel.ini.txt"), kUserSettings);
    m_first.run(switcher(), {"-hidden"});
    ASSERT_TRUE(m_first.waitForLog("### Deactivated\n")) << m_first.newestLog();
    m_first.run(settingsProgram());
    ASSERT_TRUE(settingsProgramInFront()) << readText(m_first.output());
    Layout layout;
    Finger finger;
    ASSERT_TRUE(finger.ok());
    const size_t kCloseOnDeactivate = 6;
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, kCloseOnDeactivate + 1); }, std::chrono::seconds(10)));
    tap(finger, layout.switchCentre(kCloseOnDeactivate));
    ASSERT_TRUE(waitUntil([&] { return !layout.screenShows(0, kCloseOnDeactivate + 1); }, std::chrono::seconds(10)));
    tap(finger, layout.barButton(kBarApply));

    EXPECT_TRUE(waitUntil([&] { return readText(m_first.config("Taskreel.ini.txt")).find("CloseOnDeactivate = On\n") != std::string::npos; }))
        << readText(m_first.config("Taskreel.ini.txt"));
    const std::string shortcut = readText(m_first.config("Startup/Taskreel.lnk"));
    EXPECT_NE(shortcut.find("\\usr\\lib\\taskreel\\bin\\Taskreel.exe\" -hidden -startup"), std::string::npos) << shortcut;
    // The switcher's new pass reads the user's applied settings.
    EXPECT_TRUE(m_first.waitForLog("CloseOnDeactivate = On")) << m_first.newestLog();
    m_first.stopAll();

    // The second user starts from the defaults: a settings file of their own, no shortcut.
    m_second.run(switcher(), {"-hidden"});
    EXPECT_TRUE(waitUntil([&] { return readText(m_second.config("Taskreel.ini.txt")).find("CloseOnDeactivate = Off\n") != std::string::npos; }))
        << readText(m_second.config("Taskreel.ini.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_second.config("Startup/Taskreel.lnk")));
}

TEST_F(PackagedPrograms, TheAutostartEntryStartsTheSwitcherHiddenFromTheUsersStartupFolder) {
    // The user's switcher with StartUp/AutoStartUp on puts its shortcut in the user's Startup folder.
    m_first.writeOwn(m_first.config("Taskreel.ini.txt"), kUserSettings);
    ChildProcess& first = m_first.run(switcher(), {"-hidden"});
    ASSERT_TRUE(m_first.waitForLog("### Deactivated\n")) << m_first.newestLog();
    ASSERT_FALSE(readText(m_first.config("Startup/Taskreel.lnk")).empty());
    ASSERT_TRUE(PostMessageW(switcherWindow(), WM_CLOSE, 0, 0));
    ASSERT_EQ(first.waitForExit(10000), 0);

    // At the next login the desktop runs the package's autostart entry's command.
    std::string entry = readText(m_package.path("/etc/xdg/autostart/taskreel-startup.desktop"));
    size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << entry;
    std::string command = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
    ChildProcess& autostart = m_first.run(m_package.path(command));
    EXPECT_EQ(autostart.waitForExit(10000), 0);
    // A second pass of the user's switcher, started hidden: its log says it went to the background.
    ASSERT_TRUE(waitUntil([&] { return m_first.logs().size() == 2 && m_first.newestLog().find("### Deactivated\n") != std::string::npos; },
                          std::chrono::seconds(20)))
        << readText(m_first.state() + "/startup.log") << m_first.newestLog();
    HWND window = switcherWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window)) << "started hidden";
    // The user's own switcher, started as the shortcut says.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    struct stat info {};
    ASSERT_EQ(::stat(("/proc/" + std::to_string(pid)).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, m_first.uid());
    std::string arguments = readText("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_NE(arguments.find(std::string("-hidden\0-startup", 16)), std::string::npos) << arguments;
    // Not a child of the test's: it is ended through its window.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitUntil([] { return switcherWindow() == nullptr; }, std::chrono::seconds(10)));
}

TEST_F(PackagedPrograms, TheImagePickerListsASkinBesideTheProgramsAndOneOfTheUsers) {
    ASSERT_EQ(std::system(("cp '" TASKREEL_SAMPLE_IMAGE "' '" + m_package.programs() + "/shipped.png'").c_str()), 0);
    m_before = m_package.snapshot();
    m_first.writeOwn(m_first.config("Taskreel.ini.txt"), "[Debug]\nLog = Off\n");
    m_first.writeOwn(m_first.config("own.png"), readText(TASKREEL_SAMPLE_IMAGE));
    m_first.run(settingsProgram());
    ASSERT_TRUE(settingsProgramInFront()) << readText(m_first.output());
    Layout layout;
    Finger finger;
    auto* pBackSkin = dynamic_cast<ChImageFileItem*>(layout.page().items()[2]);
    ASSERT_NE(pBackSkin, nullptr);
    const POINT browse{pBackSkin->m_nButtonX + pBackSkin->m_button.width() / 2,
                       pBackSkin->m_nTop + pBackSkin->m_nButtonY + pBackSkin->m_button.height() / 2};
    auto pixel = [](int x, int y) {
        Canvas screen(480, 800);
        HDC hScreen = GetDC(nullptr);
        BitBlt(screen.dc(), 0, 0, 480, 800, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        return screen.at(x, y);
    };
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const uint32_t pageTop = pixel(240, 10);
    const ChMetrics& m = s_geometry.m_metrics;
    const POINT firstCell{m.m_nImagePickerColumnInset + m.m_nImagePickerCell / 2, 74 + m.m_nImagePickerCell / 2};
    const POINT secondCell{480 - firstCell.x, firstCell.y};
    // The user's folder is listed first, then the programs' folder.
    struct Pick {
        POINT cell;
        const char* line;
    };
    for (const Pick& pick : {Pick{secondCell, "BackSkin = shipped.png\n"}, Pick{firstCell, "BackSkin = own.png\n"}}) {
        tap(finger, browse);
        ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) != pageTop; })) << "the picker opened";
        tap(finger, pick.cell);
        ASSERT_TRUE(waitUntil([&] { return pixel(240, 10) == pageTop; })) << "back on the page";
        tap(finger, layout.barButton(kBarApply));
        EXPECT_TRUE(waitUntil([&] { return readText(m_first.config("Taskreel.ini.txt")).find(pick.line) != std::string::npos; }))
            << pick.line << readText(m_first.config("Taskreel.ini.txt"));
    }
    tap(finger, layout.barButton(kBarClose));
}

}  // namespace
