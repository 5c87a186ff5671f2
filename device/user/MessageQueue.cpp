// Each thread's message queue: posted and sent messages from any thread, the quit request and
// the thread's timers. An eventfd wakes the owner when another thread adds work, so the owner
// can wait on it together with its X connection (see Messages.cpp).
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "UserState.h"
#include "device/kernel.h"

namespace device::user {

bool messageMatches(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

namespace {

bool windowMatches(HWND window, HWND filter) { return filter == nullptr || window == filter; }

// The handheld's timers cannot run faster than this; a period of 0 means once per display frame.
constexpr std::chrono::milliseconds kFramePeriod{16};
constexpr std::chrono::milliseconds kShortestPeriod{10};

}  // namespace

MessageQueue::MessageQueue() : m_threadId(GetCurrentThreadId()), m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MessageQueue::~MessageQueue() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void MessageQueue::wake() {
    uint64_t one = 1;
    ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    (void)written;  // a full counter already means "wake up"
}

void MessageQueue::clearWake() {
    uint64_t count = 0;
    ssize_t got = ::read(m_wakeFd, &count, sizeof count);
    (void)got;  // EAGAIN: nothing was pending
}

void MessageQueue::post(const MSG& message, bool atFront) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (atFront) {
            m_posted.push_front(message);
        } else {
            m_posted.push_back(message);
        }
    }
    wake();
}

void MessageQueue::send(const std::shared_ptr<SentMessage>& message) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sent.push_back(message);
    }
    wake();
}

void MessageQueue::finish(const std::shared_ptr<SentMessage>& message, LRESULT result) {
    message->result = result;
    message->done.store(true);  // publishes the result to the waiting sender
    message->sender->wake();
}

void MessageQueue::postQuit(int exitCode) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_quit = true;
    m_exitCode = exitCode;
}

bool MessageQueue::takePosted(MSG& message, HWND filter, UINT first, UINT last, bool remove) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!windowMatches(it->hwnd, filter) || !messageMatches(it->message, first, last)) continue;
        message = *it;
        if (remove) m_posted.erase(it);
        return true;
    }
    return false;
}

bool MessageQueue::takeQuit(MSG& message, bool remove) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_quit) return false;
    message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_exitCode), 0, GetTickCount(), {0, 0}};
    if (remove) m_quit = false;
    return true;
}

std::shared_ptr<SentMessage> MessageQueue::takeSent() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_sent.empty()) return nullptr;
    auto message = m_sent.front();
    m_sent.pop_front();
    return message;
}

UINT_PTR MessageQueue::setTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto period = elapse == 0 ? kFramePeriod : std::max(kShortestPeriod, std::chrono::milliseconds(elapse));
    // A timer without a window gets an id of its own, as the handheld gives one.
    if (window == nullptr) id = ++m_nextTimerId;
    Timer timer{window, id, period, proc, Clock::now() + period};
    auto same = std::find_if(m_timers.begin(), m_timers.end(),
                             [&](const Timer& t) { return t.window == window && t.id == id; });
    if (same != m_timers.end()) {
        *same = timer;
    } else {
        m_timers.push_back(timer);
    }
    return id == 0 && window != nullptr ? 1 : id;
}

bool MessageQueue::killTimer(HWND window, UINT_PTR id) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto before = m_timers.size();
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return m_timers.size() != before;
}

void MessageQueue::killTimersOf(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

bool MessageQueue::takeDueTimer(MSG& message, HWND filter, UINT first, UINT last, bool remove, Clock::time_point now) {
    if (!messageMatches(WM_TIMER, first, last)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    Timer* earliest = nullptr;
    for (Timer& timer : m_timers) {
        if (timer.due > now || !windowMatches(timer.window, filter)) continue;
        if (!earliest || timer.due < earliest->due) earliest = &timer;
    }
    if (!earliest) return false;
    message =
        MSG{earliest->window, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->proc), GetTickCount(), {0, 0}};
    // Missed ticks are not made up: the next one is a whole period from now.
    if (remove) earliest->due = now + earliest->period;
    return true;
}

bool MessageQueue::nextDue(Clock::time_point& due) const {
    std::lock_guard<std::mutex> guard(m_lock);
    bool any = false;
    for (const Timer& timer : m_timers) {
        if (!any || timer.due < due) due = timer.due;
        any = true;
    }
    return any;
}

namespace {

// When a thread ends, its X connection closes and the server destroys its windows; the records
// of those windows (which keep the queue alive) go with the thread.
struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    ~ThreadQueue() {
        for (const WindowPtr& window : windowsOf(queue.get())) removeWindow(window->xid);
    }
};

}  // namespace

std::shared_ptr<MessageQueue> currentQueue() {
    thread_local ThreadQueue thread;
    return thread.queue;
}

}  // namespace device::user
