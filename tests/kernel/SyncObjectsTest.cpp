// Events, mutexes and threads, with the semantics the programs' threads rely on.
#include <gtest/gtest.h>

#include <atomic>

#include "device/kernel.h"

namespace {

// Checks events, mutexes and threads by their return codes and last errors. Handle owns a kernel
// handle and closes it at the end of the scope, also when an ASSERT returns early; tests that
// study closing itself use raw handles instead. Waits expected to time out last at most 50
// milliseconds, while waits for another thread to act allow 5 seconds. Small thread functions play
// the other side, and events, exit codes or a shared counter tell the test how far they got.
struct Handle {
    explicit Handle(HANDLE h) : handle(h) {}
    ~Handle() {
        if (handle) CloseHandle(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE handle;
};

TEST(Events, AutoResetWakesOneWaitManualResetStaysSet) {
    // The two flags are manual reset and initial state: the first event starts unset and resets
    // itself, the second starts set.
    Handle autoReset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle manual(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(autoReset.handle, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(autoReset.handle));
    EXPECT_EQ(WaitForSingleObject(autoReset.handle, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset.handle, 10), WAIT_TIMEOUT);  // consumed by the first wait

    EXPECT_EQ(WaitForSingleObject(manual.handle, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual.handle, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(manual.handle));
    EXPECT_EQ(WaitForSingleObject(manual.handle, 0), WAIT_TIMEOUT);
}

TEST(Events, WaitForMultipleReportsTheFirstSignalledOrAll) {
    Handle exitEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle startEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE both[] = {exitEvent.handle, startEvent.handle};
    SetEvent(startEvent.handle);
    // Only startEvent is set, at index 1, and the result is WAIT_OBJECT_0 plus the index.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    SetEvent(exitEvent.handle);
    SetEvent(startEvent.handle);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // the lower index wins
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);

    SetEvent(exitEvent.handle);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(exitEvent.handle, 0), WAIT_OBJECT_0);  // a failed wait-all took nothing
    SetEvent(exitEvent.handle);
    SetEvent(startEvent.handle);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // Nothing is left to take, so the successful wait-all consumed both events.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Handles, UnknownAndClosedHandlesAreRefused) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    // An address that never was a handle must be refused too, not just one that was closed.
    int notAHandle = 0;
    EXPECT_EQ(WaitForSingleObject(&notAHandle, 0), WAIT_FAILED);
}

// Expects three handles in this order: the mutex to hold, the event that tells it to let go, and
// the event it sets once it owns the mutex. Returns 7 so the test can recognise its exit code.
DWORD holdMutexUntilEvent(LPVOID parameter) {
    auto* handles = static_cast<HANDLE*>(parameter);
    WaitForSingleObject(handles[0], INFINITE);
    SetEvent(handles[2]);  // "I hold it"
    WaitForSingleObject(handles[1], INFINITE);
    ReleaseMutex(handles[0]);
    return 7;
}

TEST(Mutexes, OwnershipIsPerThreadAndRecursive) {
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    Handle release(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle held(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE handles[] = {mutex.handle, release.handle, held.handle};
    Handle thread(CreateThread(nullptr, 0, holdMutexUntilEvent, handles, 0, nullptr));
    // Without this wait the test could reach the mutex before the thread and own it itself.
    ASSERT_EQ(WaitForSingleObject(held.handle, 5000), WAIT_OBJECT_0);

    EXPECT_EQ(WaitForSingleObject(mutex.handle, 10), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(mutex.handle));  // not the owner
    SetEvent(release.handle);
    ASSERT_EQ(WaitForSingleObject(mutex.handle, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex.handle, 0), WAIT_OBJECT_0);  // again, recursively
    // Two waits were satisfied, so two releases are needed; the third finds no ownership left and
    // fails.
    EXPECT_TRUE(ReleaseMutex(mutex.handle));
    EXPECT_TRUE(ReleaseMutex(mutex.handle));
    EXPECT_FALSE(ReleaseMutex(mutex.handle));

    ASSERT_EQ(WaitForSingleObject(thread.handle, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.handle, &code));
    EXPECT_EQ(code, 7u);
}

DWORD takeMutexAndEnd(LPVOID mutex) {
    WaitForSingleObject(mutex, INFINITE);
    return 0;
}

TEST(Mutexes, AThreadEndingWithTheMutexAbandonsIt) {
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    Handle thread(CreateThread(nullptr, 0, takeMutexAndEnd, mutex.handle, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(thread.handle, 5000), WAIT_OBJECT_0);
    // WAIT_ABANDONED still hands over ownership, so the release succeeds, and the next wait sees
    // an ordinary mutex again.
    EXPECT_EQ(WaitForSingleObject(mutex.handle, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex.handle));
    EXPECT_EQ(WaitForSingleObject(mutex.handle, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex.handle);
}

// Counts runs of countRun. Two tests share it and set it to 0 before creating their thread; it is
// atomic because it is read while that thread may be running.
std::atomic<int> g_runs{0};

DWORD countRun(LPVOID) {
    ++g_runs;
    return 3;
}

TEST(Threads, ASuspendedThreadRunsOnlyWhenResumed) {
    g_runs = 0;
    DWORD id = 0;
    Handle thread(CreateThread(nullptr, 0, countRun, nullptr, CREATE_SUSPENDED, &id));
    ASSERT_NE(thread.handle, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    // A new thread could simply be slow to start, so it gets 50 milliseconds to show itself before
    // the counter is read.
    EXPECT_EQ(WaitForSingleObject(thread.handle, 50), WAIT_TIMEOUT);
    EXPECT_EQ(g_runs.load(), 0);
    DWORD code = 0;
    GetExitCodeThread(thread.handle, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    // Returns the suspend count from before the call, 1 from CREATE_SUSPENDED; taking it to 0 lets
    // the thread run.
    EXPECT_EQ(ResumeThread(thread.handle), 1u);
    ASSERT_EQ(WaitForSingleObject(thread.handle, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_runs.load(), 1);
}

// Never returns, so the end of the thread and its exit code 9 can only come from TerminateThread.
DWORD sleepForever(LPVOID) {
    for (;;) Sleep(1000);
}

TEST(Threads, TerminateEndsAThreadBlockedInTheKernel) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not support ending a thread by cancellation (TerminateThread uses pthread_cancel)";
#endif
    Handle thread(CreateThread(nullptr, 0, sleepForever, nullptr, 0, nullptr));
    EXPECT_EQ(WaitForSingleObject(thread.handle, 20), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateThread(thread.handle, 9));
    ASSERT_EQ(WaitForSingleObject(thread.handle, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread.handle, &code);
    EXPECT_EQ(code, 9u);
}

TEST(Threads, ClosingTheHandleOfARunningThreadIsSafe) {
    g_runs = 0;
    HANDLE thread = CreateThread(nullptr, 0, countRun, nullptr, CREATE_SUSPENDED, nullptr);
    ResumeThread(thread);
    EXPECT_TRUE(CloseHandle(thread));
    // With the handle closed there is nothing to wait on, so the counter is polled, at most 500
    // times 10 milliseconds, or about 5 seconds.
    for (int i = 0; i < 500 && g_runs.load() == 0; ++i) Sleep(10);
    EXPECT_EQ(g_runs.load(), 1);
}

TEST(Threads, PriorityChangesAreKeptOrRefused) {
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    // A level outside the known ones is refused with an error instead of being moved to a near
    // one.
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 42));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
