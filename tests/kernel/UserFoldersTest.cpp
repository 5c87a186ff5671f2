// The user's own folders beside a programs' folder the user cannot write: where each name is
// read, written and listed, and the file calls as another user sees them (a child process that
// drops to an unprivileged uid, its programs' folder being this test's own, which it cannot write).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/kernel.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/user-folders-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_programs = m_root + "/usr/lib/taskreel/bin";
        ASSERT_EQ(std::system(("mkdir -p '" + m_programs + "/skins'").c_str()), 0);
        m_folders = device::UserFolders(m_programs, m_root + "/home/.config/taskreel", m_root + "/home/.local/state/taskreel");
    }
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }
    std::string config(const std::string& name) const { return m_root + "/home/.config/taskreel/" + name; }
    std::string state(const std::string& name) const { return m_root + "/home/.local/state/taskreel/" + name; }
    std::string programs(const std::string& name) const { return m_programs + "/" + name; }

    std::string m_root;
    std::string m_programs;
    device::UserFolders m_folders;
};

TEST_F(UserFoldersTest, WritesBesideTheProgramsGoToTheUsersFolderOfTheirKind) {
    struct Case {
        std::string name;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"Taskreel.ini.txt", config("Taskreel.ini.txt")},
        {"Tas1A2B.tmp", config("Tas1A2B.tmp")},
        {"Taskreel.ini.txt.lock", config("Taskreel.ini.txt.lock")},
        {"Taskreel.Report.2024.05.01.10.00.00.txt", state("Taskreel.Report.2024.05.01.10.00.00.txt")},
        {"Taskreel.Profile.2024.05.01.10.00.00_2.txt", state("Taskreel.Profile.2024.05.01.10.00.00_2.txt")},
    };
    for (const Case& c : cases) EXPECT_EQ(m_folders.toWrite(programs(c.name)), c.written) << c.name;
    // Made on the way, so that the write can happen.
    EXPECT_TRUE(exists(config(""))) << "the settings folder";
    EXPECT_TRUE(exists(state(""))) << "the log folder";
    // Anywhere else, a path is what it says: a subfolder of the programs', another folder.
    for (const std::string& path : {programs("skins/sky.png"), m_root + "/elsewhere/Taskreel.ini.txt"})
        EXPECT_EQ(m_folders.toWrite(path), path);
}

TEST_F(UserFoldersTest, ReadsTakeTheUsersFileThenTheProgramsFolders) {
    std::ofstream(programs("shipped.ini")) << "shipped";
    std::ofstream(programs("both.png")) << "shipped";
    ASSERT_EQ(m_folders.toWrite(programs("both.png")), config("both.png"));
    std::ofstream(config("both.png")) << "own";
    struct Case {
        std::string name;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"shipped.ini", programs("shipped.ini")},  // every user's default
        {"both.png", config("both.png")},          // the user's own hides it
        {"new.lock", config("new.lock")},          // nowhere yet: made in the user's folder
    };
    for (const Case& c : cases) EXPECT_EQ(m_folders.toRead(programs(c.name)), c.read) << c.name;
}

TEST_F(UserFoldersTest, AListingOfTheProgramsFolderShowsTheUsersFoldersFirst) {
    EXPECT_EQ(m_folders.foldersToList(m_programs), (std::vector<std::string>{config("").substr(0, config("").size() - 1),
                                                                             state("").substr(0, state("").size() - 1), m_programs}));
    EXPECT_EQ(m_folders.foldersToList(m_programs + "/"), m_folders.foldersToList(m_programs));
    EXPECT_EQ(m_folders.foldersToList(programs("skins")), std::vector<std::string>{programs("skins")});
}

TEST_F(UserFoldersTest, InactiveEveryPathIsItself) {
    device::UserFolders inactive;
    EXPECT_FALSE(inactive.active());
    EXPECT_EQ(inactive.toWrite(programs("Taskreel.ini.txt")), programs("Taskreel.ini.txt"));
    EXPECT_EQ(inactive.toRead(programs("Taskreel.ini.txt")), programs("Taskreel.ini.txt"));
    EXPECT_EQ(inactive.foldersToList(m_programs), std::vector<std::string>{m_programs});
}

// ---- The file calls as an unprivileged user ------------------------------------------------------

constexpr uid_t kUser = 65534;  // nobody: it cannot write this test's folder, which root owns

std::wstring programFolder() {
    wchar_t path[1000];
    DWORD length = GetModuleFileNameW(nullptr, path, 1000);
    std::wstring text(path, length);
    return text.substr(0, text.find_last_of(L'\\'));
}

// Runs `steps` in a child process as kUser with its own HOME; returns what the steps reported
// ("" when every check held).
std::string asUnprivilegedUser(const std::string& home, std::string (*steps)()) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_STATE_HOME");
        std::string report = ::setgid(kUser) == 0 && ::setuid(kUser) == 0 ? steps() : "could not become the user";
        if (::write(pipe[1], report.data(), report.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : report + " (the child failed)";
}

std::string g_shippedName;  // a settings file shipped in the test's own folder, for this run

#define CHECK(condition) \
    if (!(condition)) return std::string("failed: ") + #condition

// The settings file's write as the programs make it: a temporary file beside it, then put in its
// place; a log created anew; a listing of the folder.
std::string writeSettingsAndLogAsTheUser() {
    std::wstring folder = programFolder();
    std::wstring settings = folder + L"\\" + device::fromUtf8(g_shippedName);
    CHECK(GetFileAttributesW(settings.c_str()) != INVALID_FILE_ATTRIBUTES);
    wchar_t temporary[MAX_PATH];
    CHECK(GetTempFileNameW(folder.c_str(), L"Tas", 0, temporary) != 0);
    FILE* file = _wfopen(temporary, L"wt");
    CHECK(file != nullptr);
    std::fputs("own\n", file);
    std::fclose(file);
    CHECK(ReplaceFileW(settings.c_str(), temporary, nullptr, 0, nullptr, nullptr));
    file = _wfopen(settings.c_str(), L"rt");
    CHECK(file != nullptr);
    char line[16] = {};
    CHECK(std::fgets(line, sizeof line, file) != nullptr);
    std::fclose(file);
    CHECK(std::string(line) == "own\n");
    // A second write replaces the user's own file.
    CHECK(GetTempFileNameW(folder.c_str(), L"Tas", 0, temporary) != 0);
    file = _wfopen(temporary, L"wt");
    CHECK(file != nullptr);
    std::fputs("own again\n", file);
    std::fclose(file);
    CHECK(ReplaceFileW(settings.c_str(), temporary, nullptr, 0, nullptr, nullptr));
    std::wstring log = folder + L"\\UserFoldersTest.Report.1.txt";
    file = _wfopen(log.c_str(), L"wtx");
    CHECK(file != nullptr);
    std::fclose(file);
    std::set<std::wstring> listed;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
    CHECK(find != INVALID_HANDLE_VALUE);
    do listed.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    CHECK(listed.count(device::fromUtf8(g_shippedName)) == 1);
    CHECK(listed.count(L"UserFoldersTest.Report.1.txt") == 1);
    CHECK(listed.count(L"kernel_tests.exe") == 1);  // the programs' folder's own files too
    return "";
}

TEST(UserFoldersAsAnotherUserTest, SettingsAndLogsLandInTheUsersFoldersAndTheProgramsFolderStays) {
    if (::getuid() != 0) GTEST_SKIP() << "becoming another user needs root";
    std::string folder = device::hostPath(programFolder());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    ASSERT_EQ(info.st_uid, 0u) << "the test's folder belongs to root";
    ASSERT_EQ(info.st_mode & S_IWOTH, 0u) << "the test's folder is not writable by others";
    char pattern[] = "/tmp/user-folders-home-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string home = pattern;
    ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
    g_shippedName = "UserFoldersTest." + std::to_string(::getpid()) + ".ini";
    const std::string shipped = folder + "/" + g_shippedName;
    std::ofstream(shipped) << "shipped\n";
    ::chmod(shipped.c_str(), 0644);

    std::string report = asUnprivilegedUser(home, writeSettingsAndLogAsTheUser);
    EXPECT_EQ(report, "");
    EXPECT_EQ(readText(shipped), "shipped\n") << "the shipped file stays";
    EXPECT_EQ(readText(home + "/.config/taskreel/" + g_shippedName), "own again\n");
    EXPECT_TRUE(exists(home + "/.local/state/taskreel/UserFoldersTest.Report.1.txt"));
    EXPECT_FALSE(exists(folder + "/UserFoldersTest.Report.1.txt"));
    std::remove(shipped.c_str());
    std::system(("rm -rf '" + home + "'").c_str());
}

}  // namespace
