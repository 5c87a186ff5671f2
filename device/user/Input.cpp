// Timers, stylus capture and the screen metrics.
#include "UserState.h"
#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/x11.h"

using namespace device::user;
namespace x11 = device::x11;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    auto queue = currentQueue();
    if (window) {
        WindowPtr record = findWindow(window);
        // A window's timers run on the thread that owns the window.
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        queue = record->queue;
    }
    UINT_PTR result = queue->setTimer(window, id, elapse, timerProc);
    queue->wake();  // the owner recomputes how long it may sleep
    return result;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto queue = currentQueue();
    if (window) {
        WindowPtr record = findWindow(window);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = record->queue;
    }
    return queue->killTimer(window, id) ? TRUE : FALSE;
}

// The pointer's implicit grab already sends every event of a stroke to the window it started
// in, which is what capture means for a stylus; the queue only remembers who asked.
HWND SetCapture(HWND window) {
    auto queue = currentQueue();
    HWND previous = queue->capture;
    queue->capture = window;
    return previous;
}

BOOL ReleaseCapture() {
    currentQueue()->capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return currentQueue()->capture; }

int GetSystemMetrics(int index) {
    int width = 0, height = 0;
    if (device::hostIsWayland()) {
        if (!device::user::wayland_host::screenSize(width, height)) return 0;
    } else {
        x11::Connection* connection = x11::connection();
        if (!connection || !x11::screenSize(connection->display, width, height)) return 0;
    }
    switch (index) {
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    default: return 0;
    }
}
