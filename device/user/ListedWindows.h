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
void forgetListedFacts();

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
