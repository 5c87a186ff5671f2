// The facts EnumWindows read for all listed windows at once (x11::windowsAtOnce). While the
// callback for a window runs, the reading calls about that window (IsWindow, GetWindowLongW,
// GetWindowRect, WM_GETTEXT, GetWindowThreadProcessId) answer from them instead of asking the
// server again; a call that changes a window (ShowWindow, SetWindowPos, SetForegroundWindow, a
// message sent on to another client) forgets them, so that the callback reads its own change.
#pragma once

#include "device/user.h"
#include "device/x11.h"

namespace device::user {

// The facts about `window` when it is the one whose enumeration callback runs on this thread.
const x11::ListedWindow* listedFacts(HWND window);
// The pings of the running enumeration (sent for all its pingable windows together when the
// first is asked for); null outside an enumeration. Any ping on the thread goes through it while
// it exists, since a lone ping would throw the round's answers away.
x11::PingRound* listedPings();
// Forgets the facts and the pings: the callback changed something.
void forgetListedFacts();

// The pings of one enumeration, for its scope (nested enumerations keep their own).
class PingScope {
public:
    explicit PingScope(x11::PingRound& round);
    ~PingScope();
    PingScope(const PingScope&) = delete;
    PingScope& operator=(const PingScope&) = delete;

private:
    x11::PingRound* m_pSaved;
};

// Makes `facts` the listed facts of `window` for its scope, and restores the enclosing ones (a
// callback may enumerate again) afterwards.
class ListedScope {
public:
    ListedScope(Window window, const x11::ListedWindow& facts);
    ~ListedScope();
    ListedScope(const ListedScope&) = delete;
    ListedScope& operator=(const ListedScope&) = delete;

private:
    Window m_savedWindow;
    const x11::ListedWindow* m_pSavedFacts;
};

}  // namespace device::user
