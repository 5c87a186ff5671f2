// Showing, hiding, moving and stacking windows, and the foreground window. The handheld does
// these synchronously; under X the window manager does them a moment later. So each call that
// the programs follow with a question (is it visible? which window is in front?) waits, bounded
// and without spinning, until the window manager has done what was asked.
#include <X11/Xatom.h>

#include "ListedWindows.h"
#include "UserState.h"
#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/x11.h"

using namespace device::user;
using device::hwndOf;
using device::xidOf;
namespace x11 = device::x11;
namespace wayland_host = device::user::wayland_host;

namespace {

// Long enough for a loaded window manager, short enough that a window it refuses to show (a
// client without a window manager's consent) does not stall the caller noticeably.
constexpr int kWindowManagerTimeoutMs = 1000;

bool windowManagerRunning(Display* display) {
    return x11::readWindow(display, DefaultRootWindow(display), x11::atom(display, "_NET_SUPPORTING_WM_CHECK"))
        .has_value();
}

bool shownByServer(Display* display, Window window) {
    x11::WmState state = x11::wmState(display, window);
    return x11::isViewable(display, window) && (state == x11::WmState::Normal || state == x11::WmState::Absent);
}

void waitShown(Window window, bool shown) {
    x11::waitFor([&](Display* d) { return shownByServer(d, window) == shown; }, window, kWindowManagerTimeoutMs);
}

void waitNotForeground(Window window) {
    x11::waitFor([&](Display* d) { return x11::foregroundWindow(d) != window; }, window, kWindowManagerTimeoutMs);
}

void setInitialState(Display* display, Window window, int state) {
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = state;
    XSetWMHints(display, window, &hints);
}

// A window of this process whose class has no background brush leaves the screen under it as it
// was until its program paints, as on the handheld: when it is mapped, neither its own background
// nor that of the window manager's frame around it (both black) is painted. A program that draws
// its whole window in every frame, the switcher among them, would otherwise flash black for as
// long as its first frame takes; the window alone is not enough, the frame's background shows
// through. The frame exists from the window's first mapping on, so this is done at every showing.
void keepScreenUntilPainted(Display* display, const WindowRecord& record) {
    WindowClass windowClass;
    if (findClass(record.className, windowClass) && windowClass.background != nullptr) return;
    Window xid = record.xid;
    Window root = DefaultRootWindow(display);
    for (Window window = xid; window != 0 && window != root;) {
        XSetWindowBackgroundPixmap(display, window, None);
        Window parentRoot = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &parentRoot, &parent, &children, &count)) break;
        if (children) XFree(children);
        window = parent;
    }
}

BOOL showOwn(Display* display, const WindowPtr& record, int command) {
    bool wasShown = false, wasMinimized = false;
    updateWindow(record, [&](WindowRecord& w) {
        wasShown = w.shown;
        wasMinimized = w.minimized;
    });
    BOOL wasVisible = wasShown && !wasMinimized;
    Window xid = record->xid;
    bool managed = windowManagerRunning(display) && !x11::isOverrideRedirect(display, xid);
    switch (command) {
    case SW_HIDE: {
        if (!wasShown) return wasVisible;
        bool wasForeground = managed && x11::foregroundWindow(display) == xid;
        updateWindow(record, [](WindowRecord& w) { w.shown = false; });
        XWithdrawWindow(display, xid, DefaultScreen(display));
        XSync(display, False);
        if (wasForeground) waitNotForeground(xid);
        return wasVisible;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: {
        updateWindow(record, [](WindowRecord& w) {
            w.shown = true;
            w.minimized = true;
        });
        if (!managed) {
            // Nobody could show an iconified window again: without a window manager it is hidden.
            XUnmapWindow(display, xid);
            XSync(display, False);
            return wasVisible;
        }
        if (!wasShown) {
            setInitialState(display, xid, IconicState);
            XMapWindow(display, xid);
        } else {
            XIconifyWindow(display, xid, DefaultScreen(display));
        }
        XFlush(display);
        x11::waitFor([&](Display* d) { return x11::wmState(d, xid) == x11::WmState::Iconic; }, xid,
                     kWindowManagerTimeoutMs);
        return wasVisible;
    }
    default: {
        updateWindow(record, [](WindowRecord& w) {
            w.shown = true;
            w.minimized = false;
        });
        if (wasVisible) return wasVisible;
        keepScreenUntilPainted(display, *record);
        if (managed && x11::wmState(display, xid) == x11::WmState::Iconic) {
            // Matchbox ignores a map request for an iconified window; activation shows it.
            x11::activate(display, xid);
            waitShown(xid, true);
            return wasVisible;
        }
        setInitialState(display, xid, NormalState);
        XMapWindow(display, xid);
        XFlush(display);
        if (managed) {
            waitShown(xid, true);
        } else {
            XSync(display, False);
        }
        return wasVisible;
    }
    }
}

BOOL showForeign(Display* display, Window xid, int command) {
    BOOL wasVisible = shownByServer(display, xid) ? TRUE : FALSE;
    if (command == SW_HIDE || command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        // Never unmapped or destroyed: iconified, it stays a window of its application that can
        // be shown again.
        if (!wasVisible) return wasVisible;
        x11::iconify(display, xid);
        waitShown(xid, false);
        return wasVisible;
    }
    if (wasVisible) return wasVisible;
    // An iconified window comes back through activation (Matchbox ignores a map request for it);
    // a window its client withdrew is mapped again.
    if (x11::wmState(display, xid) == x11::WmState::Iconic) {
        x11::activate(display, xid);
    } else {
        XMapWindow(display, xid);
        XFlush(display);
    }
    waitShown(xid, true);
    return wasVisible;
}

void raise(Display* display, Window xid, bool activate) {
    if (activate && windowManagerRunning(display) && shownByServer(display, xid)) {
        SetForegroundWindow(hwndOf(xid));
        return;
    }
    XRaiseWindow(display, xid);
    XFlush(display);
}

}  // namespace

namespace device::user {

WINDOWPOS windowPosOf(const WindowPtr& window, UINT flags) {
    WINDOWPOS position{hwndOf(window->xid), nullptr, 0, 0, 0, 0, flags};
    RECT rect{};
    if (device::hostIsWayland()) {
        updateWindow(window, [&](WindowRecord& w) { rect = w.lastRect; });
        position.x = rect.left;
        position.y = rect.top;
        position.cx = rect.right - rect.left;
        position.cy = rect.bottom - rect.top;
    } else if (x11::Connection* connection = x11::connection();
        connection && x11::frameRect(connection->display, window->xid, rect)) {
        position.x = rect.left;
        position.y = rect.top;
        position.cx = rect.right - rect.left;
        position.cy = rect.bottom - rect.top;
    }
    return position;
}

}  // namespace device::user

namespace {

// Wayland: windows are placed by the compositor (an overlay covers the output, toplevels are shown
// full screen); the stacking a program asks for comes down to showing, hiding and activating.
BOOL waylandSetWindowPos(HWND window, HWND insertAfter, UINT flags) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
    const bool raise = !(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_TOP);
    if (raise && !(flags & SWP_NOACTIVATE) && !findWindow(window)) SetForegroundWindow(window);
    return TRUE;
}

bool waylandWindowRect(HWND window, RECT& rect) {
    if (WindowPtr record = findWindow(window)) {
        updateWindow(record, [&](WindowRecord& w) { rect = w.lastRect; });
        return true;
    }
    int width = 0, height = 0;
    if (!IsWindow(window) || !wayland_host::screenSize(width, height)) return false;
    rect = RECT{0, 0, width, height};
    return true;
}

}  // namespace

BOOL ShowWindow(HWND window, int command) {
    if (device::hostIsWayland()) {
        if (WindowPtr record = findWindow(window)) return wayland_host::showOwn(record, command);
        return wayland_host::showToplevel(window, command);
    }
    forgetListedFacts();
    x11::Connection* connection = x11::connection();
    if (!connection || window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Display* display = connection->display;
    if (WindowPtr record = findWindow(window)) return showOwn(display, record, command);
    if (!x11::exists(display, xidOf(window))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return showForeign(display, xidOf(window), command);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (device::hostIsWayland()) return waylandSetWindowPos(window, insertAfter, flags);
    forgetListedFacts();
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    Display* display = connection->display;
    Window xid = xidOf(window);
    if (!x11::exists(display, xid)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
    bool move = !(flags & SWP_NOMOVE), size = !(flags & SWP_NOSIZE) && cx > 0 && cy > 0;
    if (move && size) {
        XMoveResizeWindow(display, xid, x, y, static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    } else if (move) {
        XMoveWindow(display, xid, x, y);
    } else if (size) {
        XResizeWindow(display, xid, static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    }
    if (!(flags & SWP_NOZORDER)) {
        bool activate = !(flags & SWP_NOACTIVATE);
        if (insertAfter == HWND_TOPMOST) {
            x11::changeState(display, xid, true, "_NET_WM_STATE_ABOVE");
            raise(display, xid, activate);
        } else if (insertAfter == HWND_NOTOPMOST) {
            x11::changeState(display, xid, false, "_NET_WM_STATE_ABOVE");
        } else if (insertAfter == HWND_BOTTOM) {
            x11::changeState(display, xid, false, "_NET_WM_STATE_ABOVE");
            XLowerWindow(display, xid);
        } else if (insertAfter == HWND_TOP) {
            raise(display, xid, activate);
        }
    }
    XFlush(display);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (device::hostIsWayland()) {
        if (rect == nullptr || !waylandWindowRect(window, *rect)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        return TRUE;
    }
    x11::Connection* connection = x11::connection();
    if (!connection || !rect) return FALSE;
    if (const x11::ListedWindow* listed = listedFacts(window)) {
        if (!listed->hasRect) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        *rect = listed->rect;
        return TRUE;
    }
    if (!x11::frameRect(connection->display, xidOf(window), *rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (device::hostIsWayland()) {
        if (rect == nullptr || !waylandWindowRect(window, *rect)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        *rect = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
        return TRUE;
    }
    x11::Connection* connection = x11::connection();
    if (!connection || !rect) return FALSE;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(connection->display, xidOf(window), &root, &x, &y, &width, &height, &border, &depth)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    return TRUE;
}

HWND GetForegroundWindow() {
    if (device::hostIsWayland()) return wayland_host::foregroundWindow();
    x11::Connection* connection = x11::connection();
    if (!connection) return nullptr;
    return hwndOf(x11::foregroundWindow(connection->display));
}

BOOL SetForegroundWindow(HWND window) {
    if (device::hostIsWayland()) {
        // A window of this process comes to the front when it is shown.
        if (findWindow(window)) return TRUE;
        if (!wayland_host::activateToplevel(window)) return FALSE;
        wayland_host::ownWindowsLeaveFront();
        return TRUE;
    }
    forgetListedFacts();
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    Display* display = connection->display;
    Window xid = xidOf(window);
    // A hidden window of this process becomes the foreground window when it is shown. Its record
    // says so without asking the server: the switcher comes here at every call-up, hidden.
    WindowPtr record = findWindow(window);
    if (record && !record->shown) return TRUE;
    if (!x11::exists(display, xid)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (x11::foregroundWindow(display) == xid) return TRUE;
    if (!windowManagerRunning(display)) {
        XRaiseWindow(display, xid);
        XSetInputFocus(display, xid, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        return TRUE;
    }
    if (record) keepScreenUntilPainted(display, *record);
    x11::activate(display, xid);
    bool done = x11::waitFor([&](Display* d) { return x11::foregroundWindow(d) == xid; }, xid, kWindowManagerTimeoutMs);
    // Activation also shows a minimised window; its owner learns it from the events only later.
    if (done && record) updateWindow(record, [](WindowRecord& w) { w.minimized = false; });
    return done ? TRUE : FALSE;
}

HWND GetActiveWindow() {
    HWND foreground = GetForegroundWindow();
    WindowPtr record = findWindow(foreground);
    return record && record->queue->threadId() == GetCurrentThreadId() ? foreground : nullptr;
}

HWND SetActiveWindow(HWND window) {
    HWND previous = GetActiveWindow();
    SetForegroundWindow(window);
    return previous;
}
