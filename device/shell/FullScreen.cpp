// SHFullScreen: hiding the task bar is the EWMH full-screen state, which Matchbox honours by
// giving the window the whole screen above the panel.
#include "device/x11.h"

#include "device/host.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"

namespace x11 = device::x11;

BOOL SHFullScreen(HWND window, DWORD state) {
    // On Wayland a window that covers the output is an overlay above every panel already.
    if (device::hostIsWayland()) return IsWindow(window);
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    Display* display = connection->display;
    Window xid = device::xidOf(window);
    if (!x11::exists(display, xid)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(state & (SHFS_HIDETASKBAR | SHFS_SHOWTASKBAR))) return TRUE;
    bool hide = (state & SHFS_HIDETASKBAR) != 0;
    x11::changeState(display, xid, hide, "_NET_WM_STATE_FULLSCREEN");
    // The window manager resizes the window a moment later; the programs measure it right away.
    if (x11::isViewable(display, xid)) {
        x11::waitFor(
            [&](Display* d) {
                int width = 0, height = 0;
                RECT rect{};
                if (!x11::screenSize(d, width, height) || !x11::frameRect(d, xid, rect)) return true;
                bool covers = rect.left <= 0 && rect.top <= 0 && rect.right >= width && rect.bottom >= height;
                return covers == hide;
            },
            xid, 1000);
    }
    return TRUE;
}
