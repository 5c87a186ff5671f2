// Message retrieval, dispatch, posting and sending. GetMessageW waits in one poll() on three
// sources at once: the thread's X connection, the queue's eventfd (posts and sends from other
// threads) and the next due timer. Nothing here spins.
#include <poll.h>

#include <algorithm>
#include <bitset>
#include <cstring>

#include "EventTranslation.h"
#include "ListedWindows.h"
#include "UserState.h"
#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/wayland.h"
#include "device/x11.h"

namespace device::user {

LRESULT callWindowProc(const WindowPtr& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(windowTableLock());
        proc = window->proc;
    }
    return proc ? proc(hwndOf(window->xid), message, wParam, lParam)
                : DefWindowProcW(hwndOf(window->xid), message, wParam, lParam);
}

namespace {

void handleSentMessages(MessageQueue& queue) {
    while (auto sent = queue.takeSent()) {
        WindowPtr window = findWindow(sent->window);
        LRESULT result = window ? callWindowProc(window, sent->message, sent->wParam, sent->lParam) : 0;
        queue.finish(sent, result);
    }
}

void pumpEvents(MessageQueue& queue) {
    // On Wayland the bridge's thread posts the windows' events to their queues itself.
    if (device::hostIsWayland()) return;
    x11::Connection* connection = x11::connection();
    if (!connection) return;
    Display* display = connection->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        translateEvent(queue, event);
    }
    finishTranslation(queue);
}

bool takePaint(MessageQueue& queue, MSG& message, HWND filter, UINT first, UINT last) {
    if (!messageMatches(WM_PAINT, first, last)) return false;
    for (const WindowPtr& window : windowsOf(&queue)) {
        if (filter && hwndOf(window->xid) != filter) continue;
        bool paint = false;
        updateWindow(window, [&](WindowRecord& w) { paint = w.needsPaint && w.shown; });
        if (!paint) continue;
        message = MSG{hwndOf(window->xid), WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
        return true;
    }
    return false;
}

// The keys down as of the key messages the thread has taken (GetKeyState), by virtual key.
thread_local std::bitset<256> t_keysDown;

void followKeyState(const MSG& message) {
    if ((message.message != WM_KEYDOWN && message.message != WM_KEYUP) || message.wParam >= t_keysDown.size()) return;
    t_keysDown[message.wParam] = message.message == WM_KEYDOWN;
}

// Everything GetMessageW and PeekMessageW look at before they would wait, in the handheld's
// order: sent messages, posted messages and input, quit, paint, timers.
bool findMessage(MessageQueue& queue, MSG& message, HWND filter, UINT first, UINT last, bool remove) {
    handleSentMessages(queue);
    pumpEvents(queue);
    handleSentMessages(queue);
    if (queue.takePosted(message, filter, first, last, remove)) {
        if (remove) followKeyState(message);
        return true;
    }
    if (queue.takeQuit(message, remove)) return true;
    if (takePaint(queue, message, filter, first, last)) return true;
    return queue.takeDueTimer(message, filter, first, last, remove, Clock::now());
}

// Waits until the connection has data, another thread woke the queue, or `deadline` passes.
void waitForWork(MessageQueue& queue, const Clock::time_point* deadline) {
    x11::Connection* connection = device::hostIsWayland() ? nullptr : x11::connection();
    if (connection) {
        XFlush(connection->display);
        if (XEventsQueued(connection->display, QueuedAlready) > 0) return;
    }
    Clock::time_point due;
    bool timer = queue.nextDue(due);
    if (deadline && (!timer || *deadline < due)) {
        due = *deadline;
        timer = true;
    }
    int timeout = -1;
    if (timer) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 1 << 30));
    }
    // The bridge's wait notices a display that went away (and ends the program when it was the
    // device's), so a loop never waits forever on, or spins over, a dead connection.
    pollfd wakeEntry{queue.wakeFd(), POLLIN, 0};
    if (connection) {
        x11::wait(*connection, &wakeEntry, 1, timeout);
    } else {
        ::poll(&wakeEntry, 1, timeout);
    }
    queue.clearWake();
}

// Messages to another process's window. See the header of device/user.h for what X allows.
// WM_GETTEXT's answer: as much of `text` as the caller's buffer of `capacity` characters holds,
// ended by a zero; the characters copied.
LRESULT copyText(const std::wstring& text, WPARAM capacity, LPARAM buffer) {
    auto* characters = reinterpret_cast<wchar_t*>(buffer);
    if (!characters || capacity == 0) return 0;
    size_t n = std::min<size_t>(text.size(), capacity - 1);
    text.copy(characters, n);
    characters[n] = 0;
    return static_cast<LRESULT>(n);
}

// Wayland: a toplevel answers for its title from what the compositor said (the compositor, not
// the program, pings its clients); a window of another of the device's programs gets the message
// posted.
LRESULT sendToWaylandWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& ok) {
    if (!wayland_host::isToplevel(window)) {
        ok = wayland_host::postToProcess(window, message, wParam, lParam);
        if (!ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ok = true;
    const std::wstring title = wayland_host::toplevelTitle(window);
    switch (message) {
    case WM_GETTEXT: return copyText(title, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(title.size());
    case WM_CLOSE: device::wayland::close(static_cast<uint32_t>(xidOf(window))); return 0;
    default: return 0;
    }
}

LRESULT sendToForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs, bool& ok) {
    ok = false;
    if (device::hostIsWayland()) return sendToWaylandWindow(window, message, wParam, lParam, ok);
    x11::Connection* connection = x11::connection();
    if (!connection) return 0;
    Display* display = connection->display;
    Window xid = xidOf(window);
    // Reading the title may use what the enumeration listed; anything else may change the window.
    const x11::ListedWindow* listed = listedFacts(window);
    if (message != WM_GETTEXT && message != WM_GETTEXTLENGTH) {
        forgetListedFacts();
        listed = nullptr;
    }
    if (listed ? !listed->exists : !x11::exists(display, xid)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bool pingable = listed ? listed->pingable : x11::supportsProtocol(display, xid, "_NET_WM_PING");
    x11::PingRound* pings = listedPings();
    if (timeoutMs >= 0 && pingable && !(pings ? pings->answered(xid, timeoutMs) : x11::pingAnswered(xid, timeoutMs))) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    ok = true;
    switch (message) {
    case WM_GETTEXT: return copyText(listed ? listed->title : x11::windowTitle(display, xid), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>((listed ? listed->title : x11::windowTitle(display, xid)).size());
    case WM_CLOSE: x11::requestClose(display, xid); return 0;
    default: PostMessageW(window, message, wParam, lParam); return 0;
    }
}

// Sends to a window of this process that another thread owns, and waits for its answer while
// answering the messages sent to this thread meanwhile (two threads sending to each other must
// not deadlock).
LRESULT sendToOtherThread(const WindowPtr& target, UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs,
                          bool& ok) {
    auto own = currentQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->window = hwndOf(target->xid);
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = own;
    target->queue->send(sent);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        handleSentMessages(*own);
        if (sent->done.load()) break;
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            ok = false;
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        Clock::time_point wait = deadline;
        waitForWork(*own, timeoutMs >= 0 ? &wait : nullptr);
    }
    ok = true;
    return sent->result;
}

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs, bool& ok) {
    WindowPtr target = findWindow(window);
    if (!target) return sendToForeign(window, message, wParam, lParam, timeoutMs, ok);
    if (target->queue->threadId() == GetCurrentThreadId()) {
        ok = true;
        return callWindowProc(target, message, wParam, lParam);
    }
    return sendToOtherThread(target, message, wParam, lParam, timeoutMs, ok);
}

}  // namespace
}  // namespace device::user

using namespace device::user;
using device::hwndOf;
using device::xidOf;
namespace x11 = device::x11;
namespace wayland_host = device::user::wayland_host;

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto queue = currentQueue();
    while (!findMessage(*queue, *msg, window, filterMin, filterMax, true)) waitForWork(*queue, nullptr);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    auto queue = currentQueue();
    return findMessage(*queue, *msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    std::wstring text = charactersOfKey(*msg);
    if (text.empty()) return FALSE;
    auto queue = currentQueue();
    // The characters come next, before anything posted after the key.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        queue->post(MSG{msg->hwnd, WM_CHAR, static_cast<WPARAM>(*it), msg->lParam, msg->time, msg->pt}, true);
    }
    return TRUE;
}

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || static_cast<size_t>(virtualKey) >= t_keysDown.size()) return 0;
    return t_keysDown[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    WindowPtr window = findWindow(msg->hwnd);
    if (!window || window->queue->threadId() != GetCurrentThreadId()) return 0;
    return callWindowProc(window, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) {
        currentQueue()->post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
        return TRUE;
    }
    if (WindowPtr target = findWindow(window)) {
        target->queue->post(MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}});
        return TRUE;
    }
    if (device::hostIsWayland()) {
        if (wayland_host::isToplevel(window)) {
            if (message == WM_CLOSE) device::wayland::close(static_cast<uint32_t>(xidOf(window)));
            return TRUE;
        }
        const bool ok = wayland_host::postToProcess(window, message, wParam, lParam);
        if (!ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return ok ? TRUE : FALSE;
    }
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    Display* display = connection->display;
    Window xid = xidOf(window);
    x11::ErrorTrap trap(display);
    if (message == WM_CLOSE) {
        if (!x11::exists(display, xid)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        x11::requestClose(display, xid);
    } else {
        long data[5] = {static_cast<long>(message), static_cast<long>(static_cast<uint32_t>(wParam)),
                        static_cast<long>(static_cast<int32_t>(lParam)), 0, 0};
        x11::sendClientMessage(display, xid, x11::atom(display, kPostedMessageAtom), data, false);
    }
    if (trap.failed()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto queue = currentQueue();
    queue->postQuit(exitCode);
    queue->wake();
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool ok = false;
    return sendMessage(window, message, wParam, lParam, -1, ok);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            DWORD_PTR* result) {
    bool ok = false;
    LRESULT value =
        sendMessage(window, message, wParam, lParam, static_cast<int>(std::min<UINT>(timeout, 1u << 30)), ok);
    if (!ok) return 0;
    if (result) *result = static_cast<DWORD_PTR>(value);
    return 1;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    case WM_GETTEXT: {
        std::wstring text;
        if (WindowPtr record = findWindow(window)) updateWindow(record, [&](WindowRecord& w) { text = w.text; });
        return copyText(text, wParam, lParam);
    }
    case WM_GETTEXTLENGTH: {
        size_t length = 0;
        if (WindowPtr record = findWindow(window))
            updateWindow(record, [&](WindowRecord& w) { length = w.text.size(); });
        return static_cast<LRESULT>(length);
    }
    case WM_SETTEXT: return SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lParam));
    default: return 0;
    }
}
