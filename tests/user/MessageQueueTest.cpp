// The per-thread message queue: posting and retrieval order, filters, quit, posts and sends from
// other threads, timers, and that a waiting thread sleeps instead of spinning.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "device/kernel.h"
#include "device/user.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"
#include "support/ProcessTable.h"

using namespace taskreel::test;
using namespace std::chrono_literals;

namespace {

std::vector<MSG> g_received;
DWORD g_procThread = 0;

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_TIMER) {
        g_received.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
        g_procThread = GetCurrentThreadId();
        return static_cast<LRESULT>(wParam * 2);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A thread's scheduling state from /proc: 'R' running or ready, 'S' asleep in a wait.
char threadState(pid_t thread) {
    const std::string stat = procText(::getpid(), ("task/" + std::to_string(thread) + "/stat").c_str());
    size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// The calling thread's CPU time: the other threads of the test (a poster that polls) do not count.
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class MessageQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_device = new DeviceSession(DeviceOptions{480, 800, true, false, ""}); }
    static void TearDownTestSuite() { delete s_device; }

    void SetUp() override {
        ASSERT_TRUE(s_device->started()) << s_device->output();
        registerTestClass(L"QueueTestClass", recordingProc);
        m_window =
            CreateWindowExW(0, L"QueueTestClass", L"Queue", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        g_received.clear();
    }
    void TearDown() override {
        DestroyWindow(m_window);
        UnregisterClassW(L"QueueTestClass", nullptr);
    }

    static DeviceSession* s_device;
    HWND m_window = nullptr;
};

DeviceSession* MessageQueueTest::s_device = nullptr;

TEST_F(MessageQueueTest, PostedMessagesArriveInOrderAndFiltersSkipOthers) {
    for (WPARAM i = 0; i < 3; ++i)
        ASSERT_TRUE(PostMessageW(m_window, WM_USER + 1 + static_cast<UINT>(i), i, -static_cast<LPARAM>(i)));
    MSG message;
    // A filter for the last message takes it first and leaves the others in order.
    ASSERT_TRUE(PeekMessageW(&message, m_window, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 3);
    EXPECT_EQ(message.lParam, -2);
    ASSERT_TRUE(PeekMessageW(&message, m_window, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_GT(GetMessageW(&message, m_window, WM_USER, WM_USER + 10), 0);
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_GT(GetMessageW(&message, m_window, WM_USER, WM_USER + 10), 0);
    EXPECT_EQ(message.message, WM_USER + 2);
    EXPECT_FALSE(PeekMessageW(&message, m_window, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(MessageQueueTest, QuitEndsGetMessageWithItsExitCode) {
    PostMessageW(m_window, WM_USER + 7, 0, 0);
    PostQuitMessage(42);
    MSG message;
    ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
    DispatchMessageW(&message);
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 42u);
    ASSERT_EQ(g_received.size(), 1u);
}

TEST_F(MessageQueueTest, PostFromAnotherThreadWakesTheWaitingThreadWithoutSpinning) {
    // The poster waits until the waiting thread has gone to sleep: a loop that spins never does,
    // so then the post comes only at the end of the bound, and the CPU time shows the spin.
    pid_t waiter = static_cast<pid_t>(::syscall(SYS_gettid));
    std::thread poster([this, waiter] {
        waitUntil([waiter] { return threadState(waiter) == 'S'; }, 2s, 5ms);
        PostMessageW(m_window, WM_USER + 9, 9, 0);
    });
    double cpuBefore = threadCpuSeconds();
    MSG message;
    ASSERT_GT(GetMessageW(&message, m_window, WM_USER, WM_USER + 100), 0);
    double cpuUsed = threadCpuSeconds() - cpuBefore;
    poster.join();
    EXPECT_EQ(message.message, WM_USER + 9);
    // The wait must be a sleep: a spinning loop would have used most of the poster's bound.
    EXPECT_LT(cpuUsed, 0.1);
}

TEST_F(MessageQueueTest, SendFromAnotherThreadRunsTheProcedureOnTheOwnerThread) {
    std::atomic<LRESULT> result{0};
    std::thread sender([&] { result = SendMessageW(m_window, WM_USER + 5, 21, 0); });
    ASSERT_TRUE(pumpUntil([&] { return result.load() != 0; }));
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(g_procThread, GetCurrentThreadId());
}

TEST_F(MessageQueueTest, SendTimeoutToAThreadThatDoesNotPumpFails) {
    DWORD_PTR answer = 0;
    LRESULT ok = 1;
    DWORD error = 0;
    std::thread sender([&] {
        ok = SendMessageTimeoutW(m_window, WM_USER + 5, 1, 0, SMTO_NORMAL, 200, &answer);
        error = GetLastError();
    });
    sender.join();  // this thread never pumps while the sender waits
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(error, ERROR_TIMEOUT);
}

TEST_F(MessageQueueTest, WindowsOfAThreadEndWithTheThread) {
    HWND window = nullptr;
    std::thread owner([&] {
        window = CreateWindowExW(0, L"QueueTestClass", L"Short-lived", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    });
    owner.join();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(window); }));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
}

TEST_F(MessageQueueTest, ZeroPeriodTimerTicksOncePerFrameUntilKilled) {
    ASSERT_NE(SetTimer(m_window, 1, 0, nullptr), 0u);
    std::vector<std::chrono::steady_clock::time_point> ticks;
    pumpUntil([&] {
        while (ticks.size() < g_received.size()) ticks.push_back(std::chrono::steady_clock::now());
        return ticks.size() >= 6;
    });
    ASSERT_GE(ticks.size(), 6u);
    for (const MSG& tick : g_received) EXPECT_EQ(tick.message, WM_TIMER);
    // Once a frame, not in a loop: a late tick may be followed by a quick one, but on the whole
    // the ticks are a frame apart.
    EXPECT_GE(ticks.back() - ticks.front(), (ticks.size() - 1) * 10ms);
    ASSERT_TRUE(KillTimer(m_window, 1));
    // A second zero-period timer ticks with every frame as the first did: once it has ticked a
    // few times, the first would have ticked too, had it not ended.
    g_received.clear();
    ASSERT_NE(SetTimer(m_window, 2, 0, nullptr), 0u);
    ASSERT_TRUE(pumpUntil([] { return g_received.size() >= 3; }));
    ASSERT_TRUE(KillTimer(m_window, 2));
    for (const MSG& tick : g_received) EXPECT_EQ(tick.wParam, 2u) << "the killed timer ticked";
}

}  // namespace
