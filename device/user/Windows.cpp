// Window classes, window creation and destruction, window data (styles, text, user data) and
// painting state. A window of this layer is a real top-level X window carrying the properties
// other clients and other processes of the device read: its title, its class, its process and
// the protocols it answers.
#include <X11/Xatom.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <utility>

#include "EventTranslation.h"
#include "ListedWindows.h"
#include "UserState.h"
#include "WaylandHost.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/wayland.h"
#include "device/x11.h"

using namespace device::user;
namespace wayland_host = device::user::wayland_host;
using device::hwndOf;
using device::xidOf;
namespace x11 = device::x11;

namespace {

// The counter is atomic because threads may register classes at the same time. The first class
// gets 0xC000, the next 0xC001. The number is only handed back to the caller; lookups in the class
// table go by name.
WORD nextClassAtom() {
    static std::atomic<WORD> next{0xC000};
    return next++;
}

// Serves both creation and later title changes, since PropModeReplace overwrites whatever the
// property held. Format 8 means the lengths count bytes, not characters.
void setTextProperties(Display* display, Window window, const std::wstring& text) {
    std::string utf8 = device::toUtf8(text);
    auto bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    int length = static_cast<int>(utf8.size());
    Atom utf8Type = x11::atom(display, "UTF8_STRING");
    XChangeProperty(display, window, x11::atom(display, "_NET_WM_NAME"), utf8Type, 8, PropModeReplace, bytes, length);
    // WM_NAME for clients that read only the old property; STRING is Latin-1, so other
    // characters become '?'.
    std::string latin1;
    // For example, é (U+00E9) becomes the single byte 0xE9, while the euro sign (U+20AC) is above
    // 255 and becomes '?'.
    for (wchar_t c : text) latin1.push_back(c < 256 ? static_cast<char>(c) : '?');
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

std::string programName() {
    const std::string& path = device::ownExecutable();
    std::string name = path.empty() ? "program" : path;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept:
    // "/opt/bin/tool" gives "tool" and "program" stays "program".
    return name.substr(name.find_last_of('/') + 1);
}

// The properties that make an X window one of this layer's: class, process, protocols, hints.
void setIdentity(Display* display, Window window, const std::wstring& className, int x, int y, int width, int height) {
    std::string classUtf8 = device::toUtf8(className);
    XChangeProperty(display, window, x11::atom(display, "_TASKREEL_CLASS"), x11::atom(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(classUtf8.data()),
                    static_cast<int>(classUtf8.size()));
    std::string name = programName();
    // XClassHint wants writable char pointers, hence the local strings. The call sends their
    // contents to the server, so they need not live beyond this function.
    XClassHint hint{name.data(), classUtf8.data()};
    XSetClassHint(display, window, &hint);
    // Xlib reads format 32 data as an array of long, even where long has 64 bits. Passing the
    // address of a pid_t would make it read past the variable.
    long pid = static_cast<long>(::getpid());
    XChangeProperty(display, window, x11::atom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The buffer starts zeroed and its last byte is never offered to gethostname, so strlen below
    // finds an end even if the name was cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
    // Announcing WM_DELETE_WINDOW makes a window manager send a message when the user closes the
    // window, instead of cutting the client's connection. _NET_WM_PING lets it ask whether the
    // program still responds.
    Atom protocols[] = {x11::atom(display, "WM_DELETE_WINDOW"), x11::atom(display, "_NET_WM_PING")};
    XSetWMProtocols(display, window, protocols, 2);
    XSizeHints size{};
    // The US flags present position and size as the user's own choice, which window managers tend
    // to honour more readily than a program's suggestion.
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;
    XSetWMNormalHints(display, window, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
}

// Each thread that has windows watches the root: the foreground window, the stacking and the
// screen size are announced there.
void watchRoot(x11::Connection& connection) {
    // The flag lives in the connection, and each thread has its own connection, so the selection
    // is made once per connection however many windows the thread creates.
    if (connection.rootWatched) return;
    XSelectInput(connection.display, connection.root, PropertyChangeMask | StructureNotifyMask);
    connection.rootWatched = true;
}

}  // namespace

// Fails with 0 for a null or empty name and for a name already registered. The atom is drawn only
// after the table has accepted the class, so a failed call uses up no number.
WORD RegisterClassW(const WNDCLASSW* wndClass) {
    if (!wndClass || !wndClass->lpszClassName || !*wndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClass entry{wndClass->lpszClassName, wndClass->lpfnWndProc, wndClass->style, wndClass->hIcon,
                      wndClass->hbrBackground};
    if (!registerClass(entry)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return nextClassAtom();
}

// Windows already created from the class keep working: CreateWindowExW copied the class name and
// procedure into their records.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className || !unregisterClass(className)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

namespace {

// The X window of a new window of this process, with the properties other clients read; 0 when
// it cannot be made.
Window createX11Window(x11::Connection& connection, const WindowClass& windowClass, const std::wstring& title,
                       DWORD exStyle, DWORD style, int x, int y, int width, int height) {
    Display* display = connection.display;
    // The server looks only at the fields named in the value mask passed to XCreateWindow. A new
    // attribute set here needs its CW flag added there too.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, connection.screen);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask | PropertyChangeMask;
    // Popups keep the place they ask for: the window manager leaves them alone.
    attributes.override_redirect = (style & WS_POPUP) ? True : False;
    Window xid = XCreateWindow(display, connection.root, x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
    if (!xid) return 0;
    // Title, identity and state are set while the window is still unmapped, so a window manager
    // finds them in place when the window is first shown.
    setTextProperties(display, xid, title);
    setIdentity(display, xid, windowClass.name, x, y, width, height);
    if (exStyle & WS_EX_TOPMOST) x11::changeState(display, xid, true, "_NET_WM_STATE_ABOVE");
    watchRoot(connection);
    return xid;
}

// Another application's window on a Wayland host: visible unless minimised.
LONG waylandWindowLong(HWND window, int index) {
    // Only the two style values can be derived for a foreign window. User data, id and the like
    // belong to the process that owns it.
    if (index != GWL_STYLE && index != GWL_EXSTYLE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (wayland_host::isPublishedWindow(window)) return index == GWL_STYLE ? static_cast<LONG>(WS_VISIBLE) : 0;
    std::optional<device::wayland::Toplevel> toplevel = device::wayland::toplevel(static_cast<uint32_t>(xidOf(window)));
    if (!toplevel) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWL_EXSTYLE) return 0;
    // A minimised window gives 0 without setting an error, so 0 alone does not tell a caller that
    // the lookup failed.
    return toplevel->minimized ? 0 : static_cast<LONG>(WS_VISIBLE);
}

}  // namespace

// Builds the record and the host window, lists the record, sends WM_CREATE and only then shows the
// window. The calling thread becomes the owner, because its queue goes into the record.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass windowClass;
    if (!className || !findClass(className, windowClass)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    const bool wayland = device::hostIsWayland();
    // Stays null on a Wayland host, so the final flush can test this pointer alone.
    x11::Connection* connection = wayland ? nullptr : x11::connection();
    int screenWidth = 0, screenHeight = 0;
    if (wayland) {
        if (!wayland_host::screenSize(screenWidth, screenHeight)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
    } else {
        // x11::connection() has already set the last error when it returns null.
        if (!connection) return nullptr;
        x11::screenSize(connection->display, screenWidth, screenHeight);
    }
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    // CW_USEDEFAULT is itself negative, so it must be told apart from other values that are not
    // positive: it becomes the screen width, while 0 or -5 becomes 1. X rejects windows with a
    // zero dimension.
    if (width == CW_USEDEFAULT || width <= 0) width = width == CW_USEDEFAULT ? screenWidth : 1;
    if (height == CW_USEDEFAULT || height <= 0) height = height == CW_USEDEFAULT ? screenHeight : 1;

    std::wstring title = windowName ? windowName : L"";
    auto record = std::make_shared<WindowRecord>();
    record->className = windowClass.name;
    record->proc = windowClass.proc;
    // The visible bit is kept out of the stored style. GetWindowLongW works it out from shown and
    // minimized, so there is no second copy to fall out of step.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->text = title;
    record->queue = currentQueue();
    record->threadId = GetCurrentThreadId();
    // RECT holds edges, not a size: x 10, y 20, width 300, height 200 gives {10, 20, 310, 220}.
    record->lastRect = RECT{x, y, x + width, y + height};
    if (wayland) {
        if (!wayland_host::createWindow(*record)) return nullptr;
    } else {
        record->xid = createX11Window(*connection, windowClass, title, exStyle, style, x, y, width, height);
        if (!record->xid) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    // The table is keyed by xid, so the xid must be in the record by now. Listing the window
    // before WM_CREATE lets the procedure use its own handle, for instance with SetWindowLongW or
    // SetWindowTextW.
    addWindow(record);
    if (wayland) wayland_host::attachSurface(record, x, y, width, height);

    HWND window = hwndOf(record->xid);
    // The structure lists height before width and y before x. It carries the resolved position and
    // size, but the style as the caller gave it, visible bit included.
    CREATESTRUCTW create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // A procedure refuses the window by answering -1. The window then goes through the normal
    // destruction, WM_DESTROY included, and the error is set afterwards so that nothing in that
    // path overwrites it.
    if (callWindowProc(record, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
    // Xlib buffers requests. Without a flush the new window could stay unsent until the thread
    // next reads events or waits for a reply.
    if (connection) XFlush(connection->display);
    return window;
}

// Only the thread that owns the window's queue may destroy it; others get ERROR_ACCESS_DENIED. The
// local shared pointer keeps the record usable after it has left the table.
BOOL DestroyWindow(HWND window) {
    WindowPtr record = findWindow(window);
    if (!record || record->queue->threadId() != GetCurrentThreadId()) {
        SetLastError(record ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool already = false;
    // Testing and setting the flag in one callback makes destruction run once. If the procedure
    // calls DestroyWindow again while handling WM_DESTROY, that inner call returns TRUE here and
    // sends no second message.
    updateWindow(record, [&](WindowRecord& w) {
        already = w.destroying;
        w.destroying = true;
    });
    if (already) return TRUE;
    // Sent while the window is still listed and its host window still exists, so the procedure can
    // still read its text or user data.
    callWindowProc(record, WM_DESTROY, 0, 0);
    // Timers and mouse capture refer to the window by handle, so they are dropped before the
    // handle stops resolving.
    record->queue->killTimersOf(window);
    if (record->queue->capture == window) record->queue->capture = nullptr;
    removeWindow(record->xid);
    if (device::hostIsWayland()) {
        wayland_host::destroyWindow(*record);
    } else if (x11::Connection* connection = x11::connection()) {
        XDestroyWindow(connection->display, record->xid);
        XFlush(connection->display);
    }
    return TRUE;
}

// Asks the cheapest source first: this process's own table, then what the host knows. On X11 an
// entry from listedFacts settles the answer, even when it says the window is gone; the server is
// asked only when there is no entry.
BOOL IsWindow(HWND window) {
    if (window == nullptr) return FALSE;
    if (findWindow(window)) return TRUE;
    if (device::hostIsWayland())
        return wayland_host::isToplevel(window) || wayland_host::isPublishedWindow(window) ? TRUE : FALSE;
    if (const x11::ListedWindow* listed = listedFacts(window)) return listed->exists ? TRUE : FALSE;
    x11::Connection* connection = x11::connection();
    if (!connection) return FALSE;
    return x11::exists(connection->display, xidOf(window)) ? TRUE : FALSE;
}

// GetWindowLongW returns 0 when it fails, so an unknown window counts as not visible. The last
// error it set remains for the caller.
BOOL IsWindowVisible(HWND window) {
    return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE) ? TRUE : FALSE;
}

LONG GetWindowLongW(HWND window, int index) {
    if (WindowPtr record = findWindow(window)) {
        LONG value = 0;
        updateWindow(record, [&](WindowRecord& w) {
            switch (index) {
            // The visible bit is added only for a window that is shown and not minimised; a
            // minimised one reports its stored style without it.
            case GWL_STYLE: value = static_cast<LONG>(w.style | (w.shown && !w.minimized ? WS_VISIBLE : 0u)); break;
            case GWL_EXSTYLE: value = static_cast<LONG>(w.exStyle); break;
            case GWL_USERDATA: value = w.userData; break;
            case GWL_ID: value = w.id; break;
            case GWL_WNDPROC:
                // A procedure does not fit a LONG on a 64-bit host; half a pointer would be a trap.
                SetLastError(ERROR_NOT_SUPPORTED);
                break;
            default: SetLastError(ERROR_INVALID_PARAMETER); break;
            }
        });
        return value;
    }
    if (device::hostIsWayland()) return waylandWindowLong(window, index);
    x11::Connection* connection = x11::connection();
    if (!connection) return 0;
    Display* display = connection->display;
    Window xid = xidOf(window);
    if (index != GWL_STYLE && index != GWL_EXSTYLE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const x11::ListedWindow* listed = listedFacts(window);
    XWindowAttributes attributes;
    // attributes is filled only when there is no listed entry. Each later use must therefore
    // choose listed first, as the lines below do, or it would read uninitialised memory.
    if (listed ? !listed->exists : !XGetWindowAttributes(display, xid, &attributes)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWL_EXSTYLE) return 0;
    // Another client's window is visible when it is mapped and not iconified; unmanaged windows
    // (popups, menus) have no window-manager state at all.
    bool overrideRedirect = listed ? listed->overrideRedirect : attributes.override_redirect != 0;
    // IsViewable is stricter than mapped: the window's ancestors must be mapped as well.
    bool viewable = listed ? listed->viewable : attributes.map_state == IsViewable;
    DWORD style = overrideRedirect ? WS_POPUP : 0u;
    x11::WmState state = listed ? listed->state : x11::wmState(display, xid);
    // A normal managed window yields WS_VISIBLE. An open menu that bypasses the window manager has
    // no state and yields WS_POPUP with WS_VISIBLE. An iconified window yields neither.
    bool visible = viewable && (state == x11::WmState::Normal || state == x11::WmState::Absent);
    if (visible) style |= WS_VISIBLE;
    return static_cast<LONG>(style);
}

// Changes the record only; no request goes to the host, so a new style does not alter the window
// on screen. Windows outside this process's table are refused.
LONG SetWindowLongW(HWND window, int index, LONG newLong) {
    WindowPtr record = findWindow(window);
    if (!record) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    LONG previous = 0;
    updateWindow(record, [&](WindowRecord& w) {
        switch (index) {
        case GWL_USERDATA: previous = std::exchange(w.userData, newLong); break;
        case GWL_ID: previous = std::exchange(w.id, newLong); break;
        case GWL_STYLE:
            // The visible bit is stripped as at creation, so writing a style neither shows nor
            // hides the window.
            previous = static_cast<LONG>(std::exchange(w.style, static_cast<DWORD>(newLong) & ~WS_VISIBLE));
            break;
        case GWL_EXSTYLE: previous = static_cast<LONG>(std::exchange(w.exStyle, static_cast<DWORD>(newLong))); break;
        case GWL_WNDPROC: SetLastError(ERROR_NOT_SUPPORTED); break;
        default: SetLastError(ERROR_INVALID_PARAMETER); break;
        }
    });
    return previous;
}

// The text is fetched by message, so the window's procedure decides what to report. A null buffer
// or a count of zero or less returns 0 before anything is sent.
int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    return static_cast<int>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

// Stores the text in the record, then publishes it as the host window's title. A null text means
// an empty title.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    WindowPtr record = findWindow(window);
    if (!record) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::wstring value = text ? text : L"";
    updateWindow(record, [&](WindowRecord& w) { w.text = value; });
    if (device::hostIsWayland()) {
        wayland_host::setTitle(*record, value);
    } else if (x11::Connection* connection = x11::connection()) {
        setTextProperties(connection->display, record->xid, value);
        XFlush(connection->display);
    }
    return TRUE;
}

// Paints at once instead of waiting for the message loop, but only on the owning thread. Called
// from another thread it still returns TRUE and leaves needsPaint as it was.
BOOL UpdateWindow(HWND window) {
    WindowPtr record = findWindow(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool paint = false;
    // The decision is taken inside the callback and the procedure is called after it, so that a
    // WM_PAINT handler can itself call functions that update the record, such as ValidateRect.
    updateWindow(record, [&](WindowRecord& w) { paint = w.needsPaint && w.shown; });
    if (paint && record->queue->threadId() == GetCurrentThreadId()) callWindowProc(record, WM_PAINT, 0, 0);
    return TRUE;
}

// The rectangle and the erase flag are ignored: a single needsPaint flag stands for the whole
// window, so repeated calls merge into one pending paint.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    WindowPtr record = findWindow(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    updateWindow(record, [](WindowRecord& w) { w.needsPaint = true; });
    // The wake follows the flag. In the other order the owning thread could wake, find nothing to
    // paint and go back to sleep.
    record->queue->wake();
    return TRUE;
}

// Clears the flag for the whole window, whatever rectangle is passed.
BOOL ValidateRect(HWND window, const RECT*) {
    WindowPtr record = findWindow(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    updateWindow(record, [](WindowRecord& w) { w.needsPaint = false; });
    return TRUE;
}
