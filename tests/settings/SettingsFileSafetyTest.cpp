// What the settings file must survive: something at its path that is no settings file, a file
// the user may not read, a deep folder, a killed writer's leftovers, and (on a small disk of its
// own) a full disk and two writers at once in a folder that takes no new file.
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "SettingsFixture.h"
#include "device/host.h"

namespace {

constexpr uid_t kOrdinaryUser = 65534;  // nobody
constexpr int kChildTimeoutMs = 20000;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeContent(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A child process running `body`: as the administrator, whom no permission stops, it first
// becomes an ordinary user when asked to.
struct ChildResult {
    int nExitCode = -1;
    std::string sProblem;
};
pid_t startChild(const std::function<int()>& body, bool bAsOrdinaryUser) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (bAsOrdinaryUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
        ::_exit(100);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A reader that never stops would take the machine's memory before the bound.
    struct rlimit memory = {size_t{1} << 30, size_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    ::_exit(body());
}

// The child's exit code, or a text saying why there is none. A child that has not ended within
// the bound is killed: it blocked or spun.
ChildResult waitForChild(pid_t pid) {
    ChildResult result;
    if (pid < 0) {
        result.sProblem = std::string("fork failed: ") + std::strerror(errno);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.sProblem = "the child had not ended after " + std::to_string(kChildTimeoutMs) + " ms: it blocked or spun";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.nExitCode = WEXITSTATUS(status);
    else result.sProblem = "the child was ended by signal " + std::to_string(WTERMSIG(status));
    if (result.nExitCode == 100) result.sProblem = "the child could not become an ordinary user";
    return result;
}

ChildResult runInChild(const std::function<int()>& body, bool bAsOrdinaryUser) {
    return waitForChild(startChild(body, bAsOrdinaryUser));
}

// A record for `path` holding the reset values, the given opacity and `nNames` listed windows.
Settings record(const std::string& path, int nOpacity, int nNames = 0, const wchar_t* szName = L"window") {
    Settings s(SettingsOwner::Taskreel);
    s.setSettingsPath(device::devicePath(path).c_str());
    s.loadDefaults();
    s.m_nOpacity = nOpacity;
    for (int i = 0; i < nNames; ++i) s.m_setExcludeWindows.insert(ChCtring::format(L"%s %d", szName, i));
    s.toSections();
    return s;
}

// The section map a fresh reader finds at `path`.
SectionMap readBack(const std::string& path) {
    IniFile reader;
    reader.setSettingsPath(device::devicePath(path).c_str());
    reader.readFile();
    return reader.sections();
}

class SettingsFileSafetyTest : public SettingsFileFixture {
protected:
    void SetUp() override {
        SettingsFileFixture::SetUp();
        char pattern[] = "/tmp/settings-safety-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sScratch = pattern;
    }
    void TearDown() override {
        removeAtSettingsPath();
        std::system(("rm -rf '" + m_sScratch + "'").c_str());
        SettingsFileFixture::TearDown();
    }

    void removeAtSettingsPath() const {
        if (::unlink(hostSettingsPath().c_str()) != 0) ::rmdir(hostSettingsPath().c_str());
    }

    std::string m_sScratch;
};

// A pipe held the settings program for ever, /dev/zero spun a core and /dev/urandom grew without
// end; a folder or a huge file was read or written over. Each is treated as no file (the reset
// values) and nothing is written through it.
TEST_F(SettingsFileSafetyTest, SomethingThatIsNoSettingsFileIsTreatedAsMissingAndLeftAlone) {
    const std::string path = hostSettingsPath();
    std::string huge = "[Render]\nOpacity = 33\n[Pad]\n";
    while (huge.size() < 5u * 1024 * 1024) huge += "padding line = " + std::to_string(huge.size()) + "\n";
    struct Case {
        const char* szName;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    auto isLinkTo = [&](const char* target) {
        char buffer[64] = {};
        return ::readlink(path.c_str(), buffer, sizeof buffer - 1) > 0 && std::strcmp(buffer, target) == 0;
    };
    auto hasType = [&](mode_t type) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
    };
    const Case cases[] = {
        {"a named pipe", [&] { ::mkfifo(path.c_str(), 0644); }, [&] { return hasType(S_IFIFO); }},
        {"a link to /dev/zero", [&] { ::symlink("/dev/zero", path.c_str()); }, [&] { return isLinkTo("/dev/zero"); }},
        {"a link to /dev/urandom", [&] { ::symlink("/dev/urandom", path.c_str()); }, [&] { return isLinkTo("/dev/urandom"); }},
        {"a folder", [&] { ::mkdir(path.c_str(), 0755); }, [&] { return hasType(S_IFDIR); }},
        {"a file far larger than any settings file", [&] { writeContent(path, huge); }, [&] { return contentOf(path) == huge; }},
    };
    for (const Case& c : cases) {
        removeAtSettingsPath();
        c.make();
        ChildResult result = runInChild(
            [] {
                for (SettingsOwner eOwner : {SettingsOwner::Taskreel, SettingsOwner::TaskreelConfig}) {
                    Settings s(eOwner);
                    s.load();
                    if (s.m_nOpacity != 90) return 2;  // not the reset value
                    if (s.writeFile()) return 3;
                }
                return 0;
            },
            false);
        EXPECT_EQ(result.sProblem, "") << c.szName;
        EXPECT_EQ(result.nExitCode, 0) << c.szName << ": 2 = not the reset values, 3 = written through";
        EXPECT_TRUE(c.unchanged()) << c.szName << " was changed";
    }
}

// A file the user may write but not read (mode 0200) was replaced by the reset values at the start
// of either program, and Apply wrote over it.
TEST_F(SettingsFileSafetyTest, AFileThatCannotBeReadIsNeverReplaced) {
    const std::string path = hostSettingsPath();
    const std::string old = "[Render]\nOpacity = 33\n";
    writeContent(path, old);
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    ChildResult result = runInChild(
        [] {
            for (SettingsOwner eOwner : {SettingsOwner::Taskreel, SettingsOwner::TaskreelConfig}) {
                Settings s(eOwner);
                s.load();
                s.m_nOpacity = 70;
                s.toSections();
                if (s.writeFile()) return 3;
            }
            return 0;
        },
        true);
    EXPECT_EQ(result.sProblem, "");
    EXPECT_EQ(result.nExitCode, 0) << "3 = Apply wrote over the file";
    EXPECT_EQ(contentOf(path), old);
}

// With a folder path of 258 characters the temporary file's name passed the handheld's path
// limit, and nothing was ever saved. Whatever path holds the settings file can be saved.
TEST_F(SettingsFileSafetyTest, AFolderNearThePathLimitIsSavedToo) {
    for (size_t nFolderLength : {size_t{258}, size_t{900}}) {
        std::string folder = m_sScratch;
        while (folder.size() < nFolderLength) {
            folder += "/" + std::string(std::min<size_t>(100, nFolderLength - folder.size() - 1), 'd');
            ::mkdir(folder.c_str(), 0755);
        }
        ASSERT_EQ(device::devicePath(folder).size(), nFolderLength);
        const std::string path = folder + "/Taskreel.ini.txt";
        Settings s = record(path, 70, 3);
        EXPECT_TRUE(s.writeFile()) << nFolderLength;
        EXPECT_EQ(readBack(path), s.sections()) << nFolderLength;
    }
}

// A killed writer left its temporary file beside the settings file for ever.
TEST_F(SettingsFileSafetyTest, LeftoverTemporaryFilesOfOursAreRemovedAtTheNextWrite) {
    const std::string folder = m_sScratch;
    const char* leftovers[] = {"TasBEEF.tmp", "Tas1.tmp", "TasFFFF.tmp"};
    const char* others[] = {"Tasks.tmp", "TasBEEF.tmp.keep", "Tas12345.tmp", "tasbeef.tmp", "OtherA.tmp"};
    for (const char* name : leftovers) writeContent(folder + "/" + name, "");
    for (const char* name : others) writeContent(folder + "/" + name, "theirs");
    EXPECT_TRUE(record(folder + "/Taskreel.ini.txt", 70).writeFile());
    for (const char* name : leftovers) EXPECT_NE(::access((folder + "/" + name).c_str(), F_OK), 0) << name << " is left";
    for (const char* name : others) EXPECT_EQ(contentOf(folder + "/" + name), "theirs") << name << " is not ours";
}

// A small disk of the test's own whose top folder takes no new file from an ordinary user, who
// owns the settings file in it: the writer must write in place. Needs the administrator (to mount
// and to become the ordinary user).
class SettingsOnASmallDiskTest : public SettingsFileSafetyTest {
protected:
    void SetUp() override {
        SettingsFileSafetyTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk and becoming an ordinary user need the administrator";
        m_sDisk = m_sScratch + "/disk";
        ASSERT_EQ(::mkdir(m_sDisk.c_str(), 0755), 0);
        if (::mount("tmpfs", m_sDisk.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
            GTEST_SKIP() << "mounting a tmpfs was refused: " << std::strerror(errno);
        m_bMounted = true;
        ASSERT_EQ(::chmod(m_sScratch.c_str(), 0755), 0);
    }
    void TearDown() override {
        if (m_bMounted) ::umount2(m_sDisk.c_str(), MNT_DETACH);
        SettingsFileSafetyTest::TearDown();
    }

    std::string settingsPath() const { return m_sDisk + "/Taskreel.ini.txt"; }

    // The bytes the writer writes for `s`, from a write somewhere else.
    std::string bytesOf(const Settings& s) const {
        Settings copy = s;
        std::string scratch = m_sScratch + "/expected.ini.txt";
        copy.setSettingsPath(device::devicePath(scratch).c_str());
        EXPECT_TRUE(copy.writeFile());
        return contentOf(scratch);
    }

    // Puts `bytes` in the settings file, owned by the ordinary user.
    void putSettings(const std::string& bytes) const {
        writeContent(settingsPath(), bytes);
        ASSERT_EQ(::chown(settingsPath().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }

    // Fills the disk up to its last block.
    void fillDisk() const {
        std::FILE* filler = std::fopen((m_sDisk + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }

    std::string m_sDisk;
    bool m_bMounted = false;
};

// In place, a full disk cut a 10,000-entry file mid-line: the old file must stay whole, and the
// write must say that it failed. Once there is room the new text is written exactly, a shorter
// one included.
TEST_F(SettingsOnASmallDiskTest, AFullDiskLeavesTheOldFileWholeWhenItIsWrittenInPlace) {
    Settings small = record(settingsPath(), 33, 10);
    Settings large = record(settingsPath(), 70, 10000, L"a window with a longer name");
    const std::string smallBytes = bytesOf(small), largeBytes = bytesOf(large);
    ASSERT_GT(largeBytes.size(), 170000u);
    putSettings(smallBytes);
    fillDisk();
    auto writeAsUser = [&](Settings& s) { return runInChild([&] { return s.writeFile() ? 0 : 1; }, true); };

    ChildResult full = writeAsUser(large);
    EXPECT_EQ(full.sProblem, "");
    EXPECT_EQ(full.nExitCode, 1) << "the write did not report the full disk";
    EXPECT_EQ(contentOf(settingsPath()), smallBytes) << "the old file is not whole";

    ::unlink((m_sDisk + "/filler").c_str());
    EXPECT_EQ(writeAsUser(large).nExitCode, 0);
    EXPECT_EQ(contentOf(settingsPath()), largeBytes);
    EXPECT_EQ(writeAsUser(small).nExitCode, 0);
    EXPECT_EQ(contentOf(settingsPath()), smallBytes) << "a shorter text leaves nothing of the longer one";
}

// Two programs applying at once, in place, left one's text followed by NUL bytes and the other's
// tail. Each writer reads the file after each of its writes: it must always be one whole text.
TEST_F(SettingsOnASmallDiskTest, TwoWritersInPlaceNeverMix) {
    Settings first = record(settingsPath(), 11, 1500, L"first window");
    Settings second = record(settingsPath(), 22, 500, L"second");
    const std::string firstBytes = bytesOf(first), secondBytes = bytesOf(second);
    putSettings(secondBytes);
    auto writer = [&](Settings* pMine) {
        return [&, pMine] {
            for (int i = 0; i < 150; ++i) {
                if (!pMine->writeFile()) return 1;
                SectionMap seen = readBack(settingsPath());
                if (seen != first.sections() && seen != second.sections()) return 2;
            }
            return 0;
        };
    };
    pid_t one = startChild(writer(&first), true), two = startChild(writer(&second), true);
    for (const ChildResult& result : {waitForChild(one), waitForChild(two)}) {
        EXPECT_EQ(result.sProblem, "");
        EXPECT_EQ(result.nExitCode, 0) << "1 = a write failed, 2 = a reader saw a mixed file";
    }
    std::string text = contentOf(settingsPath());
    EXPECT_TRUE(text == firstBytes || text == secondBytes) << text.size() << " bytes, neither text";
}

}  // namespace
