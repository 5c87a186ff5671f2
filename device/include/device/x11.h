// Host-side access to the device's X display, shared by the device layer's areas (user, shell,
// gdi). The programs never include this header: it brings Xlib's names with it.
//
// Each thread has its own connection, opened on first use to the display named by DISPLAY and
// closed when the thread ends (or when DISPLAY names another display). Windows live as long as the connection of the
// thread that made them, as windows on the handheld die with their thread. One connection per thread means no thread
// ever waits for another's X traffic, and a thread's events arrive only on its own connection, which is what its
// message queue waits on.
//
// X errors never end the process: a handler records the last error of the thread that caused
// it, and the calls that care ask with ErrorTrap.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "device/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace device::x11 {

struct Connection {
    Display* display = nullptr;
    Window root = 0;
    int screen = 0;
    int fd = -1;
    bool rootWatched = false;  // the user area listens to the root on this connection
};

// The calling thread's connection, or null when no display can be opened (the last error is then
// ERROR_NOT_SUPPORTED).
Connection* connection();

// A second connection of the calling thread, for waiting on the window manager and the ping
// without touching the events the thread's message queue will read from the first.
Connection* watchConnection();

// Interned atoms, cached for the process (atoms are the server's, not a connection's).
Atom atom(Display* display, const char* name);

// Records X errors raised on the calling thread while it lives. failed() waits for the server
// to answer everything sent so far, so errors of requests without replies are counted too.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    bool failed();

private:
    Display* m_display;
    unsigned long m_serial;
};

// Property readers that refuse garbage: a missing property, the wrong type, the wrong format or
// a window that vanished all give nothing.
std::optional<std::vector<unsigned long>> readCardinals(Display* display, Window window, Atom property, Atom type);
std::optional<Window> readWindow(Display* display, Window window, Atom property);
// Text properties of type UTF8_STRING, STRING (Latin-1) or COMPOUND_TEXT, as UTF-8.
std::optional<std::string> readText(Display* display, Window window, Atom property);
std::vector<Atom> readAtoms(Display* display, Window window, Atom property);

// Sends a 32-bit client message. `target` receives it; with `toRoot` it goes to the root window
// with the masks a window manager listens to, as EWMH requests must.
void sendClientMessage(Display* display, Window window, Atom type, const long (&data)[5], bool toRoot);

// ---- Facts about any top-level window (ours or another client's) ----
enum class WmState { Absent, Withdrawn, Normal, Iconic };
WmState wmState(Display* display, Window window);
bool isViewable(Display* display, Window window);
bool exists(Display* display, Window window);
bool isOverrideRedirect(Display* display, Window window);
// _NET_WM_NAME, else WM_NAME; empty when the window has no title.
std::wstring windowTitle(Display* display, Window window);
// The class as the handheld's programs know it (see GetClassNameW in device/user.h).
std::wstring windowClass(Display* display, Window window);
// _NET_WM_PID, else the X-Resource extension; 0 when neither knows.
DWORD windowProcess(Display* display, Window window);
// The outer frame in root coordinates.
bool frameRect(Display* display, Window window, RECT& rect);
bool supportsProtocol(Display* display, Window window, const char* protocol);
bool screenSize(Display* display, int& width, int& height);

// ---- Requests to a client or to the window manager ----
// WM_DELETE_WINDOW when the client takes it, else _NET_CLOSE_WINDOW.
void requestClose(Display* display, Window window);
void iconify(Display* display, Window window);
void activate(Display* display, Window window);
// Adds or removes a _NET_WM_STATE_* state: by request when the window is mapped, by writing the
// property while it is withdrawn.
void changeState(Display* display, Window window, bool add, const char* state);

// ---- The window manager's view ----
// _MB_CURRENT_APP_WINDOW, else the top of the stacking list, else _NET_ACTIVE_WINDOW; 0 for none.
Window foregroundWindow(Display* display);
// Top-level client windows, topmost first (see EnumWindows in device/user.h).
std::vector<Window> topLevelWindows(Display* display);

// Waits on the watch connection until `condition` holds or the time is up, re-checking whenever
// the root's properties or `watched`'s structure or properties change. Never spins.
bool waitFor(const std::function<bool(Display*)>& condition, Window watched, int timeoutMs);
// Sends _NET_WM_PING and waits for the answer. Only for windows that take the protocol.
bool pingAnswered(Window window, int timeoutMs);

}  // namespace device::x11
