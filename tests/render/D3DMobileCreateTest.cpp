// The Direct3D Mobile device made on a thread of its own (Config/Multithread): the thread's start
// and its creation share one time-out, so a thread that started late leaves the creation only the
// rest of it; a driver that hangs is given up after the time-out with its log line; and a thread
// that cannot start at all fails the creation at once with a line of its own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "ReportFiles.h"
#include "diagnostics/Log.h"
#include "render/D3DMobileBackEnd.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

// A device thread that takes the mutex, starts (sets the event) only after nStartMs and finishes
// its creation nCreateMs later.
struct SlowThread {
    HANDLE hStarted;
    HANDLE hMutex;
    DWORD dwStartMs;
    DWORD dwCreateMs;
    static DWORD run(LPVOID pParameter) {
        auto* pThread = static_cast<SlowThread*>(pParameter);
        WaitForSingleObject(pThread->hMutex, INFINITE);
        Sleep(pThread->dwStartMs);
        SetEvent(pThread->hStarted);
        Sleep(pThread->dwCreateMs);
        ReleaseMutex(pThread->hMutex);
        return 0;
    }
};

TEST(D3DMobileDeviceThread, ItsStartAndItsCreationShareOneTimeOut) {
    // Started after half the time-out, the creation ends 0.6 s after the time-out: given up. Had
    // the creation a time-out of its own from the start on, it would have been waited for.
    constexpr DWORD kTimeoutMs = 2000;
    SlowThread slow{CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateMutexW(nullptr, FALSE, nullptr), kTimeoutMs / 2, 1600};
    HANDLE hThread = CreateThread(nullptr, 0, SlowThread::run, &slow, 0, nullptr);
    ASSERT_NE(hThread, nullptr);
    const bool bAcquired = awaitDeviceThread(slow.hStarted, slow.hMutex, kTimeoutMs);
    if (bAcquired) ReleaseMutex(slow.hMutex);
    WaitForSingleObject(hThread, INFINITE);
    EXPECT_FALSE(bAcquired);
    CloseHandle(hThread);

    // A thread that starts and finishes within the time-out is waited for.
    ResetEvent(slow.hStarted);
    slow.dwStartMs = 50;
    slow.dwCreateMs = 50;
    hThread = CreateThread(nullptr, 0, SlowThread::run, &slow, 0, nullptr);
    ASSERT_NE(hThread, nullptr);
    EXPECT_TRUE(awaitDeviceThread(slow.hStarted, slow.hMutex, 10000));
    ReleaseMutex(slow.hMutex);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    CloseHandle(slow.hStarted);
    CloseHandle(slow.hMutex);
}

class D3DMobileCreate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        m_settings.loadDefaults();
        m_settings.m_bLog = true;
        m_settings.m_bMultithread = true;
        s_pSettings = &m_settings;
        takeReportText();  // no report of an earlier run
        startLog(true);
    }
    void TearDown() override {
        endLog();
        s_pSettings = nullptr;
        ::unsetenv("TASKREEL_D3DM_BLOCK_CREATE");
    }
    DeviceSession m_device{DeviceOptions{240, 320, false, false, ""}};
    Settings m_settings{SettingsOwner::Taskreel};
};

TEST_F(D3DMobileCreate, ADriverThatHangsIsGivenUpAfterTheTimeOut) {
    ::setenv("TASKREEL_D3DM_BLOCK_CREATE", "1", 1);
    ChD3DMobileBackEnd backEnd;
    backEnd.setDeviceCreateTimeout(300);
    EXPECT_FALSE(backEnd.create(nullptr));
    endLog();
    const std::string report = takeReportText();
    EXPECT_NE(report.find("D3D Device Creation Thread timeout, exit\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("3D Device created\n"), std::string::npos) << report;
    startLog(true);
}

TEST_F(D3DMobileCreate, AThreadThatCannotStartFailsAtOnceWithItsOwnLine) {
    ChD3DMobileBackEnd backEnd;
    // Were it awaited, the missing thread would be taken for one that hangs.
    backEnd.setDeviceCreateTimeout(300);
    // Threads that ask for the default stack get one larger than any address space: the device
    // thread cannot be made.
    pthread_attr_t previous;
    ASSERT_EQ(::pthread_getattr_default_np(&previous), 0);
    pthread_attr_t huge;
    ASSERT_EQ(::pthread_getattr_default_np(&huge), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&huge, size_t{1} << 50), 0);
    ASSERT_EQ(::pthread_setattr_default_np(&huge), 0);
    const bool bCreated = backEnd.create(nullptr);
    ::pthread_setattr_default_np(&previous);
    ::pthread_attr_destroy(&huge);
    ::pthread_attr_destroy(&previous);
    EXPECT_FALSE(bCreated);
    endLog();
    const std::string report = takeReportText();
    EXPECT_NE(report.find("D3D Device Creation Thread could not be started, GetLastError: "), std::string::npos) << report;
    EXPECT_EQ(report.find("timeout"), std::string::npos) << report;
    startLog(true);
}

}  // namespace
}  // namespace taskreel::test
