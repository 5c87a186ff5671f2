// Device paths and the file calls on them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "device/host.h"
#include "device/kernel.h"

namespace {

// Checks the kernel's file calls against real files on the host. A fresh temporary folder is made
// before each test and removed after it. In between, a test prepares files through host paths,
// makes the device call on the matching device path, and looks at the outcome from the host side
// or through another device call. Failures are judged by the return value together with
// GetLastError, which has to be read before another device call can change it.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kernel-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    // The mode is set with chmod because a newly created file is subject to the umask and would
    // not be executable; tests pass 0755 to make a host program.
    void writeFile(const std::string& name, const std::string& content, mode_t mode = 0644) {
        std::ofstream(m_folder + "/" + name) << content;
        ::chmod((m_folder + "/" + name).c_str(), mode);
    }
    std::wstring device(const std::string& name) const { return device::devicePath(m_folder) + L"\\" + device::fromUtf8(name); }

    std::string m_folder;
};

TEST_F(FilesTest, DevicePathsMapBothWays) {
    writeFile("Prog", "#!/bin/sh\n", 0755);
    writeFile("notes.txt", "x");
    EXPECT_EQ(device::hostPath(L"\\opt\\taskreel\\bin\\Taskreel.ini.txt"), "/opt/taskreel/bin/Taskreel.ini.txt");
    // The device shows host programs with .exe, so the suffix is dropped when Prog is there
    // without it.
    EXPECT_EQ(device::hostPath(device(("Prog.exe"))), m_folder + "/Prog");
    EXPECT_EQ(device::hostPath(device(("Missing.exe"))), m_folder + "/Missing.exe");  // nothing to strip it for
    // The reverse direction: Prog is executable and gains .exe, while notes.txt with mode 0644
    // keeps its name.
    EXPECT_EQ(device::devicePath(m_folder + "/Prog"), device("Prog.exe"));
    EXPECT_EQ(device::devicePath(m_folder + "/notes.txt"), device("notes.txt"));
}

TEST_F(FilesTest, ProgramFileNameIsADevicePathToTheRunningExecutable) {
    wchar_t name[1000];
    DWORD length = GetModuleFileNameW(nullptr, name, 1000);
    ASSERT_GT(length, 4u);
    std::wstring path(name, length);
    EXPECT_EQ(path.substr(path.size() - 4), L".exe");
    EXPECT_EQ(path.find(L'/'), std::wstring::npos);
    EXPECT_EQ(::access(device::hostPath(path).c_str(), X_OK), 0);

    wchar_t small[5];
    // With too little room the result is the buffer size itself, and the buffer holds four
    // characters and a terminator.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), path.substr(0, 4));
}

TEST_F(FilesTest, StreamsOpenInTheHandheldModes) {
    std::wstring path = device("stream.txt");
    FILE* out = _wfopen(path.c_str(), L"wt");
    ASSERT_NE(out, nullptr);
    // Seven is the count of characters: c, a, f, the accented e, =, 1 and the line feed. In UTF-8
    // the accented letter would take two bytes and the line eight.
    EXPECT_EQ(_fwprintf(out, L"%s=%d\n", L"caf\x00E9", 1), 7);
    std::fclose(out);
    FILE* append = _wfopen(path.c_str(), L"at");
    ASSERT_NE(append, nullptr);
    _fwprintf(append, L"%S", "end");
    std::fclose(append);
    std::ifstream in(m_folder + "/stream.txt", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "caf\xE9=1\nend");  // the ANSI code page, not UTF-8

    EXPECT_EQ(_wfopen(device("absent.txt").c_str(), L"rb"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_wfopen(path.c_str(), L"q"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FilesTest, FindMatchesWildCardsWithoutRegardToCase) {
    writeFile("Back.PNG", "");
    writeFile("screen.png", "");
    writeFile("readme.txt", "");
    writeFile("tool", "", 0755);
    auto find = [&](const std::string& pattern) {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE handle = FindFirstFileW(device(pattern).c_str(), &data);
        // No search was opened, so there is nothing to close, and the last error is left for the
        // caller; the *.jpg case reads it.
        if (handle == INVALID_HANDLE_VALUE) return names;
        do names.insert(data.cFileName);
        while (FindNextFileW(handle, &data));
        // This code tells the end of the list apart from a failure, and it is read before
        // FindClose can replace it.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        FindClose(handle);
        return names;
    };
    EXPECT_EQ(find("*.png"), (std::set<std::wstring>{L"Back.PNG", L"screen.png"}));
    EXPECT_EQ(find("*.exe"), (std::set<std::wstring>{L"tool.exe"}));
    // Exactly the four files written above, so the folder's own . and .. entries are not reported.
    EXPECT_EQ(find("*.*").size(), 4u);
    EXPECT_EQ(find("s?reen.*"), (std::set<std::wstring>{L"screen.png"}));
    EXPECT_TRUE(find("*.jpg").empty());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, DeleteAndReplaceReportWhatHappened) {
    writeFile("old.txt", "old");
    writeFile("new.txt", "new");
    // Without the flag an existing target is refused, and new.txt must survive for the second move
    // to succeed.
    EXPECT_FALSE(MoveFileExW(device("new.txt").c_str(), device("old.txt").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(device("new.txt").c_str(), device("old.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    std::ifstream in(m_folder + "/old.txt");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "new");
    EXPECT_TRUE(DeleteFileW(device("old.txt").c_str()));
    EXPECT_EQ(GetFileAttributesW(device("old.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(DeleteFileW(device("old.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A whole file is read only from a regular file and only within the caller's bound: a pipe would
// hold the reader for ever, a device gives endless bytes.
TEST_F(FilesTest, WholeContentIsReadFromRegularFilesWithinTheBound) {
    writeFile("notes.txt", "four");
    // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo((m_folder + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (m_folder + "/zero").c_str()), 0);
    ASSERT_EQ(::mkdir((m_folder + "/folder").c_str(), 0755), 0);
    struct Case {
        const char* szName;
        DWORD nRoom;
        DWORD dwError;  // ERROR_SUCCESS when the read succeeds
    };
    // The bound is inclusive: four bytes fit a room of 4, while a room of 3 gives an error and no
    // partial content. The link to /dev/zero is judged by its target.
    const Case cases[] = {
        {"notes.txt", 4, ERROR_SUCCESS},           {"notes.txt", 3, ERROR_FILE_TOO_LARGE},
        {"absent.txt", 16, ERROR_FILE_NOT_FOUND}, {"pipe", 16, ERROR_ACCESS_DENIED},
        {"zero", 16, ERROR_ACCESS_DENIED},         {"folder", 16, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        // Starts at a wrong value so that a failing call is seen to set it to 0; the last check
        // takes its string length from it.
        DWORD nRead = 99;
        BOOL bRead = ReadFileContentW(device(c.szName).c_str(), buffer, c.nRoom, &nRead);
        EXPECT_EQ(bRead != FALSE, c.dwError == ERROR_SUCCESS) << c.szName << " " << c.nRoom;
        EXPECT_EQ(GetLastError(), c.dwError) << c.szName << " " << c.nRoom;
        EXPECT_EQ(std::string(buffer, nRead), bRead ? "four" : "") << c.szName;
    }
}

// Only a regular file is replaced; anything else at the path stays what it was.
TEST_F(FilesTest, WholeContentReplacesOnlyARegularFile) {
    writeFile("notes.txt", "old text");
    ASSERT_EQ(::mkfifo((m_folder + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", (m_folder + "/null").c_str()), 0);
    const std::string text = "new text\n";
    auto write = [&](const char* name) { return WriteFileContentW(device(name).c_str(), text.data(), static_cast<DWORD>(text.size()), L"Files"); };
    EXPECT_TRUE(write("notes.txt"));
    EXPECT_TRUE(write("created.txt"));
    for (const char* name : {"notes.txt", "created.txt"}) {
        std::ifstream in(m_folder + "/" + name, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text) << name;
    }
    EXPECT_FALSE(write("pipe"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(write("null"));
    struct stat info {};
    // lstat looks at the entry itself, so a link swapped for a regular file would show here.
    EXPECT_TRUE(::lstat((m_folder + "/pipe").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(::lstat((m_folder + "/null").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
}

// A holder of the turn that was stopped must not stop every reader and writer with it: each call
// gives up after its wait, and a write then changes nothing.
TEST_F(FilesTest, WholeContentCallsGiveUpWhenTheirTurnNeverComes) {
    writeFile("notes.txt", "old text");
    // The calls take turns through a lock on the folder, and flock conflicts between separate
    // opens even within one process, so the test can play the stuck holder itself.
    int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    char buffer[16];
    DWORD nRead = 0;
    EXPECT_FALSE(ReadFileContentW(device("notes.txt").c_str(), buffer, sizeof buffer, &nRead));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_FALSE(WriteFileContentW(device("notes.txt").c_str(), "new", 3, L"Files"));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    ::close(folder);
    // Closing the descriptor dropped the lock, so the turn comes again; the old text shows that
    // the timed-out write left the file alone.
    EXPECT_TRUE(ReadFileContentW(device("notes.txt").c_str(), buffer, sizeof buffer, &nRead));
    EXPECT_EQ(std::string(buffer, nRead), "old text");
}

}  // namespace
