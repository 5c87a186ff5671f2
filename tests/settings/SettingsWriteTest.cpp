// Writing the settings file: the atomic replacement and what it must keep (a read-only file, a
// symbolic link, permissions and owner), a full disk, and two programs writing at the same time.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "SettingsFixture.h"
#include "device/host.h"

namespace {

class SettingsWriteTest : public SettingsFileFixture {
protected:
    void TearDown() override {
        ::unlink(hostSettingsPath().c_str());
        ::unlink(targetPath().c_str());
        ::rmdir(targetFolder().c_str());
        SettingsFileFixture::TearDown();
    }

    std::string folder() const { return hostSettingsPath().substr(0, hostSettingsPath().find_last_of('/')); }
    std::string targetFolder() const { return folder() + "/linked"; }
    std::string targetPath() const { return targetFolder() + "/Target.ini.txt"; }

    // A record at the settings path holding the reset values with the given opacity.
    Settings record(int nOpacity) const {
        Settings s(SettingsOwner::Taskreel);
        s.setSettingsPath(device::devicePath(hostSettingsPath()).c_str());
        s.loadDefaults();
        s.m_nOpacity = nOpacity;
        s.toSections();
        return s;
    }

    // Files the writer leaves beside the settings file that were not there before.
    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> names;
        DIR* directory = ::opendir(folder().c_str());
        while (dirent* entry = directory ? ::readdir(directory) : nullptr) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.push_back(name);
            if (name.find(".ini.txt.") != std::string::npos) names.push_back(name);
        }
        if (directory) ::closedir(directory);
        return names;
    }

    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(SettingsWriteTest, AReadOnlyFileIsLeftExactlyAsItIsAndTheWriteFails) {
    writeSettings("[Render]\nOpacity = 33\n");
    ASSERT_EQ(::chmod(hostSettingsPath().c_str(), 0444), 0);
    EXPECT_FALSE(record(70).writeFile());
    EXPECT_EQ(readSettings(), "[Render]\nOpacity = 33\n");
    EXPECT_EQ(modeOf(hostSettingsPath()), 0444u);
    EXPECT_TRUE(temporaryFiles().empty());

    // Loading still works from the read-only file, with the values in memory.
    Settings loaded(SettingsOwner::Taskreel);
    loaded.load();
    EXPECT_EQ(loaded.m_nOpacity, 33);
    EXPECT_EQ(readSettings(), "[Render]\nOpacity = 33\n");
}

TEST_F(SettingsWriteTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
    ASSERT_EQ(::mkdir(targetFolder().c_str(), 0755), 0);
    {
        std::FILE* file = std::fopen(targetPath().c_str(), "wb");
        std::fputs("[Render]\nOpacity = 33\n", file);
        std::fclose(file);
    }
    ASSERT_EQ(::symlink("linked/Target.ini.txt", hostSettingsPath().c_str()), 0);
    EXPECT_TRUE(record(70).writeFile());

    struct stat info {};
    ASSERT_EQ(::lstat(hostSettingsPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    char target[256] = {};
    EXPECT_GT(::readlink(hostSettingsPath().c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "linked/Target.ini.txt");
    Settings back(SettingsOwner::Taskreel);
    back.load();
    EXPECT_EQ(back.m_nOpacity, 70) << "the target holds the new text";
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(SettingsWriteTest, ALinkToAnotherFileSystemIsWrittenThroughToo) {
    // Shared memory is a file system of its own: one rename cannot move the text there.
    std::string target = "/dev/shm/taskreel-settings-" + std::to_string(::getpid()) + ".ini.txt";
    {
        std::FILE* file = std::fopen(target.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("[Render]\nOpacity = 33\n", file);
        std::fclose(file);
    }
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(target.c_str(), hostSettingsPath().c_str()), 0);
    EXPECT_TRUE(record(70).writeFile());
    struct stat info {};
    ASSERT_EQ(::lstat(hostSettingsPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(readSettings().find("Opacity = 70\n"), std::string::npos);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_TRUE(temporaryFiles().empty());
    ::unlink(target.c_str());
}

TEST_F(SettingsWriteTest, TheFileKeepsItsPermissionsAndOwner) {
    // A file its user may not read is never written over; an administrator reads any file.
    std::vector<mode_t> modes = {0600, 0640, 0664};
    if (::geteuid() == 0) modes.push_back(0200);
    for (mode_t mode : modes) {
        writeSettings("[Render]\nOpacity = 33\n");
        ASSERT_EQ(::chmod(hostSettingsPath().c_str(), mode), 0);
        EXPECT_TRUE(record(70).writeFile()) << std::oct << mode;
        EXPECT_EQ(modeOf(hostSettingsPath()), mode) << std::oct << mode;
        EXPECT_NE(readSettings().find("Opacity = 70\n"), std::string::npos) << std::oct << mode;
    }
    // An administrator's program may keep another user's file in that user's hands.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(hostSettingsPath().c_str(), 4321, 4322), 0);
        EXPECT_TRUE(record(71).writeFile());
        struct stat info {};
        ASSERT_EQ(::stat(hostSettingsPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
}

TEST_F(SettingsWriteTest, AMissingFolderWritesNothing) {
    Settings s(SettingsOwner::Taskreel);
    s.setSettingsPath(L"\\no\\such\\folder\\Taskreel.ini.txt");
    s.loadDefaults();
    s.toSections();
    EXPECT_FALSE(s.writeFile());
    EXPECT_EQ(::access("/no/such/folder", F_OK), -1);
    EXPECT_EQ(s.m_nOpacity, 90) << "the values in memory stay";
}

TEST_F(SettingsWriteTest, AFullDiskLeavesTheOldFileWhole) {
    writeSettings("[Render]\nOpacity = 33\n");
    Settings s = record(70);
    // A file size limit makes every write past a few bytes fail, as a full disk would.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool bWritten = s.writeFile();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(readSettings(), "[Render]\nOpacity = 33\n");
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(SettingsWriteTest, TwoWritersAtOnceNeverCorruptTheFile) {
    // Two records whose files differ and are long enough to take many writes each.
    Settings first = record(11), second = record(22);
    for (int i = 0; i < 2000; ++i) {
        first.setValue(L"Exclude windows", ChCtring::format(L"first window %d", i), L"Exclude");
        second.setValue(L"Exclude windows", ChCtring::format(L"second window %d", i), L"Exclude");
    }
    ASSERT_TRUE(first.writeFile());
    std::string firstText = readSettings();
    ASSERT_TRUE(second.writeFile());
    std::string secondText = readSettings();
    ASSERT_NE(firstText, secondText);

    std::atomic<bool> bDone{false};
    std::atomic<int> nFailed{0};
    auto writer = [&](Settings& s) {
        for (int i = 0; i < 40; ++i)
            if (!s.writeFile()) ++nFailed;
    };
    std::thread one(writer, std::ref(first)), two(writer, std::ref(second));
    std::thread watcher([&] {
        while (!bDone) {
            std::string text = readSettings();
            EXPECT_TRUE(text == firstText || text == secondText) << "a reader saw " << text.size() << " mixed bytes";
            if (text != firstText && text != secondText) return;
        }
    });
    one.join();
    two.join();
    bDone = true;
    watcher.join();
    EXPECT_EQ(nFailed, 0);
    std::string text = readSettings();
    EXPECT_TRUE(text == firstText || text == secondText);
    EXPECT_TRUE(temporaryFiles().empty());
}

}  // namespace
