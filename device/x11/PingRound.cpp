// Pinging many windows together: every ping goes out before the first answer is awaited, so that
// a list of responsive applications costs about one ping's time rather than one per window. The
// answers are told apart by their stamps, as pingAnswered tells its own from a late one. A
// window's time counts from when its ping went out, not from when its answer is asked for: the
// pings of a round leave together, so any number of hung windows costs the round one timeout.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "device/x11.h"

namespace device::x11 {

namespace {

// The stamps of the rounds only need to differ from each other and from pingAnswered's, which
// start at 1 and grow; a stamp travels in 32 bits.
std::atomic<long> s_roundStamp{1L << 30};

bool contains(const std::vector<Window>& list, Window window) { return std::find(list.begin(), list.end(), window) != list.end(); }

using Clock = std::chrono::steady_clock;

}  // namespace

PingRound::PingRound(std::vector<Window> windows) : m_pending(std::move(windows)) {}

PingRound::~PingRound() {
    if (!m_started || !m_watch) return;
    XSelectInput(m_watch->display, m_watch->root, NoEventMask);
    XSync(m_watch->display, True);  // drops the answers nobody asked for
}

void PingRound::start() {
    m_started = true;
    m_watch = watchConnection();
    if (!m_watch) return;
    // The answers are sent to the root with the substructure masks, which the watch connection
    // listens to only while a round lasts.
    XSelectInput(m_watch->display, m_watch->root, SubstructureNotifyMask);
    XSync(m_watch->display, False);
    for (Window window : m_pending) send(window);
    m_pending.clear();
    XFlush(m_watch->display);
}

void PingRound::send(Window window) {
    Display* display = m_watch->display;
    long stamp = ++s_roundStamp & 0x7FFFFFFFL;
    long data[5] = {static_cast<long>(atom(display, "_NET_WM_PING")), stamp, static_cast<long>(window), 0, 0};
    sendClientMessage(display, window, atom(display, "WM_PROTOCOLS"), data, false);
    m_sent.push_back(SentPing{window, stamp, Clock::now()});
}

const PingRound::SentPing* PingRound::sentPing(Window window) const {
    auto found = std::find_if(m_sent.begin(), m_sent.end(), [&](const SentPing& ping) { return ping.window == window; });
    return found == m_sent.end() ? nullptr : &*found;
}

// Records every answer already read from the server.
void PingRound::take(Display* display) {
    Atom protocols = atom(display, "WM_PROTOCOLS");
    Atom ping = atom(display, "_NET_WM_PING");
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != protocols ||
            static_cast<Atom>(event.xclient.data.l[0]) != ping) {
            continue;
        }
        for (const SentPing& sent : m_sent) {
            if (sent.stamp == event.xclient.data.l[1] && !contains(m_answered, sent.window)) m_answered.push_back(sent.window);
        }
    }
}

bool PingRound::answered(Window window, int timeoutMs) {
    if (!m_started) start();
    if (!m_watch) return false;
    Display* display = m_watch->display;
    if (!sentPing(window)) send(window);
    const Clock::time_point deadline = sentPing(window)->sentAt + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        take(display);
        if (contains(m_answered, window)) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (wait(*m_watch, nullptr, 0, static_cast<int>(left.count())) < 0) return false;
    }
}

}  // namespace device::x11
