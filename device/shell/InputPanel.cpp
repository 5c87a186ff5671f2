// The input panel: the Matchbox keyboard in daemon mode, switched with _MB_IM_INVOKER_COMMAND.
// Its rectangle and state are also remembered by the process, which is all the programs see
// where no keyboard runs.
#include "device/x11.h"

#include <mutex>

#include "device/host.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"

namespace x11 = device::x11;

namespace {

struct PanelState {
    bool known = false;
    bool on = false;
    RECT rect{};
};

std::mutex& panelLock() {
    static std::mutex lock;
    return lock;
}

PanelState& panel() {
    static PanelState state;
    return state;
}

// Where Matchbox's keyboard sits: the bottom of the screen, 144 rows high on a 480-wide screen
// and 90 on a 240-wide one (as measured).
RECT defaultRect(int width, int height) {
    int panelHeight = width >= 480 ? 144 : 90;
    return RECT{0, height - panelHeight, width, height};
}

Window keyboardWindow() {
    HWND found = FindWindowW(L"SipWndClass", nullptr);
    return found ? device::xidOf(found) : 0;
}

// The work area's top: below the task bar when it shows.
LONG workTop(Display* display) {
    HWND bar = FindWindowW(L"HHTaskBar", nullptr);
    RECT rect{};
    if (bar && x11::isViewable(display, device::xidOf(bar)) && x11::frameRect(display, device::xidOf(bar), rect) &&
        rect.top <= 0) {
        return rect.bottom;
    }
    return 0;
}

}  // namespace

BOOL SipShowIM(DWORD flags) {
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    Display* display = connection->display;
    bool on = (flags & SIPF_ON) != 0;
    {
        std::lock_guard<std::mutex> lock(panelLock());
        panel().on = on;
    }
    Window keyboard = keyboardWindow();
    if (!keyboard) return TRUE;
    long data[5] = {on ? 1 : 2, 0, 0, 0, 0};
    x11::sendClientMessage(display, connection->root, x11::atom(display, "_MB_IM_INVOKER_COMMAND"), data, true);
    x11::waitFor([&](Display* d) { return x11::isViewable(d, keyboard) == on; }, keyboard, 1000);
    return TRUE;
}

BOOL SipSetDefaultRect(const RECT* rect) {
    if (!rect) return FALSE;
    std::lock_guard<std::mutex> lock(panelLock());
    panel().known = true;
    panel().rect = *rect;
    return TRUE;
}

BOOL SHSipInfo(UINT action, UINT, LPVOID info, UINT) {
    auto* sip = static_cast<SIPINFO*>(info);
    if (!sip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    Display* display = connection->display;
    if (action == SPI_SETSIPINFO) {
        SipSetDefaultRect(&sip->rcSipRect);
        return SipShowIM(sip->fdwFlags & SIPF_ON);
    }
    if (action != SPI_GETSIPINFO) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int width = 0, height = 0;
    x11::screenSize(display, width, height);
    PanelState state;
    {
        std::lock_guard<std::mutex> lock(panelLock());
        state = panel();
    }
    Window keyboard = keyboardWindow();
    RECT rect = state.known ? state.rect : defaultRect(width, height);
    bool on = state.on;
    if (keyboard) {
        on = x11::isViewable(display, keyboard);
        RECT actual{};
        if (on && x11::frameRect(display, keyboard, actual)) rect = actual;
    }
    sip->fdwFlags = SIPF_DOCKED | (on ? SIPF_ON : SIPF_OFF);
    sip->rcSipRect = rect;
    sip->rcVisibleDesktop = RECT{0, workTop(display), width, on ? rect.top : height};
    sip->dwImDataSize = 0;
    return TRUE;
}
