// The named mutex is seen by every process of one device, and by no other device.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "device/kernel.h"

namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    // Each test is a device of its own, so runs never meet each other's names.
    void SetUp() override { useDevice(":named-mutex-" + std::to_string(::getpid())); }
    static void useDevice(const std::string& display) { ::setenv("DISPLAY", display.c_str(), 1); }

    // Creates the mutex in a child process and returns the last error the child saw.
    static DWORD lastErrorInAnotherProcess(const wchar_t* name) {
        pid_t child = ::fork();
        if (child == 0) {
            HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
            ::_exit(mutex == nullptr ? 255 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    }
};

TEST_F(NamedMutexTest, ASecondProcessFindsItTakenUntilTheHolderDies) {
    // The holder is a process of its own that keeps the mutex until it is killed, as a crash would.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        CreateMutexW(nullptr, FALSE, L"TaskreelMutex");
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    EXPECT_EQ(lastErrorInAnotherProcess(L"TaskreelMutex"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(lastErrorInAnotherProcess(L"OtherMutex"), ERROR_SUCCESS);
    useDevice(":another-device-" + std::to_string(::getpid()));
    EXPECT_EQ(lastErrorInAnotherProcess(L"TaskreelMutex"), ERROR_SUCCESS);
    useDevice(":named-mutex-" + std::to_string(::getpid()));

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(lastErrorInAnotherProcess(L"TaskreelMutex"), ERROR_SUCCESS);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(NamedMutexTest, ClosingTheLastHandleFreesTheName) {
    HANDLE first = CreateMutexW(nullptr, FALSE, L"TaskreelMutex");
    HANDLE second = CreateMutexW(nullptr, FALSE, L"TaskreelMutex");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // this process has it open already
    EXPECT_EQ(first, second);
    CloseHandle(first);
    EXPECT_EQ(lastErrorInAnotherProcess(L"TaskreelMutex"), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    EXPECT_EQ(lastErrorInAnotherProcess(L"TaskreelMutex"), ERROR_SUCCESS);
}

}  // namespace
