// The user area's private state: window classes, the windows this process made, and each
// thread's message queue with its timers. Everything the Win32-style entry points share lives
// here; X traffic stays in the files that translate to and from X.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/user.h"

namespace device::user {

using Clock = std::chrono::steady_clock;

struct WindowClass {
    std::wstring name;
    WNDPROC proc = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
};

class MessageQueue;

// A window made by this process. Fields other than the handle, class and queue are guarded by
// the window table's lock; the owner thread is the only one that calls the procedure.
struct WindowRecord {
    unsigned long xid = 0;
    std::wstring className;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG userData = 0;
    LONG id = 0;
    std::wstring text;
    std::shared_ptr<MessageQueue> queue;
    DWORD threadId = 0;
    // Shown by the program (mapped) and minimised (iconified); both follow the window manager's
    // changes as the owner thread's events report them.
    bool shown = false;
    bool minimized = false;
    bool needsPaint = false;
    bool destroying = false;
    RECT lastRect{};
};
using WindowPtr = std::shared_ptr<WindowRecord>;

// ---- Classes (process-wide) ----
bool registerClass(const WindowClass& windowClass);
bool unregisterClass(const std::wstring& name);
bool findClass(const std::wstring& name, WindowClass& result);

// ---- Windows of this process ----
void addWindow(const WindowPtr& window);
void removeWindow(unsigned long xid);
WindowPtr findWindow(HWND window);
std::vector<WindowPtr> windowsOf(const MessageQueue* queue);
// Every window of this process.
std::vector<WindowPtr> allWindows();
// Runs `change` on the record under the table's lock.
template <typename F>
void updateWindow(const WindowPtr& window, F change);
std::mutex& windowTableLock();

template <typename F>
void updateWindow(const WindowPtr& window, F change) {
    std::lock_guard<std::mutex> guard(windowTableLock());
    change(*window);
}

// ---- Message queues ----
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<MessageQueue> sender;  // woken when the answer is there
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    std::chrono::milliseconds period{0};
    TIMERPROC proc = nullptr;
    Clock::time_point due;
};

// One per thread. Other threads only post, send and wake; everything else is the owner's.
class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    DWORD threadId() const { return m_threadId; }
    int wakeFd() const { return m_wakeFd; }

    // Any thread.
    void post(const MSG& message, bool atFront = false);
    void send(const std::shared_ptr<SentMessage>& message);
    void wake();
    void finish(const std::shared_ptr<SentMessage>& message, LRESULT result);

    // Owner thread.
    void postQuit(int exitCode);
    bool takePosted(MSG& message, HWND filter, UINT first, UINT last, bool remove);
    bool takeQuit(MSG& message, bool remove);
    std::shared_ptr<SentMessage> takeSent();
    void clearWake();

    UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool killTimer(HWND window, UINT_PTR id);
    void killTimersOf(HWND window);
    bool takeDueTimer(MSG& message, HWND filter, UINT first, UINT last, bool remove, Clock::time_point now);
    // The next due time, if any timer runs.
    bool nextDue(Clock::time_point& due) const;

    // The stylus capture belongs to the thread, as on the handheld.
    HWND capture = nullptr;

private:
    DWORD m_threadId;
    int m_wakeFd;
    mutable std::mutex m_lock;
    std::deque<MSG> m_posted;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    bool m_quit = false;
    int m_exitCode = 0;
    std::vector<Timer> m_timers;
    UINT_PTR m_nextTimerId = 0x7F00;
};

// The calling thread's queue, created on first use.
std::shared_ptr<MessageQueue> currentQueue();

// Calls the window's procedure on the calling thread (the owner's), as a sent message is handled.
LRESULT callWindowProc(const WindowPtr& window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's frame, as WM_WINDOWPOSCHANGED reports it.
WINDOWPOS windowPosOf(const WindowPtr& window, UINT flags);

bool messageMatches(UINT message, UINT first, UINT last);

}  // namespace device::user
