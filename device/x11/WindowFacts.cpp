// What the layer knows about, and asks of, any top-level X window: ours, another client's, the
// task bar's or the input panel's. Every property of a foreign window is read defensively
// (x11.h); requests to another client go through the protocols X clients expect (ICCCM, EWMH)
// and never destroy or kill anything.
#include "device/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XRes.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "device/host.h"
#include "Replies.h"

namespace device::x11 {

WmState wmState(Display* display, Window window) {
    Atom wmStateAtom = atom(display, "WM_STATE");
    auto values = readCardinals(display, window, wmStateAtom, wmStateAtom);
    if (!values || values->empty()) return WmState::Absent;
    return wmStateOf((*values)[0]);
}

WmState wmStateOf(unsigned long value) {
    switch (value) {
    case NormalState: return WmState::Normal;
    case IconicState: return WmState::Iconic;
    default: return WmState::Withdrawn;
    }
}

bool plausiblePid(unsigned long pid) { return pid > 0 && pid < 0x400000ul; }

bool exists(Display* display, Window window) {
    if (window == 0) return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    return attributes.map_state == IsViewable;
}

bool isMapped(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    return attributes.map_state != IsUnmapped;
}

bool isOverrideRedirect(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    return attributes.override_redirect;
}

// The single-window readers take the batched reader's rules, which hold the class and title
// rules of the layer in one place.
std::wstring windowTitle(Display* display, Window window) { return namesAtOnce(display, {window})[0].title; }

std::wstring windowClass(Display* display, Window window) { return namesAtOnce(display, {window})[0].className; }

namespace {

DWORD pidFromXRes(Display* display, Window window) {
    int eventBase = 0, errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase)) return 0;
    auto query = [display](Window resource) -> long {
        XResClientIdSpec request{resource, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* ids = nullptr;
        long pid = -1;
        if (XResQueryClientIds(display, 1, &request, &count, &ids) == Success) {
            for (long i = 0; i < count; ++i) {
                pid_t value = XResGetClientPid(&ids[i]);
                if (value > 0) pid = value;
            }
            XResClientIdsDestroy(count, ids);
        }
        return pid;
    };
    // The root window belongs to the server: a window that reports the server's pid belongs to
    // no client process the programs could open.
    static long serverPid = query(DefaultRootWindow(display));
    long pid = query(window);
    if (pid <= 0 || pid == serverPid) return 0;
    return static_cast<DWORD>(pid);
}

}  // namespace

DWORD windowProcess(Display* display, Window window) {
    auto pid = readCardinals(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL);
    if (pid && !pid->empty() && plausiblePid((*pid)[0])) return static_cast<DWORD>((*pid)[0]);
    return pidFromXRes(display, window);
}

bool frameRect(Display* display, Window window, RECT& rect) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) return false;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return false;
    long left = 0, right = 0, top = 0, bottom = 0;
    auto extents = readCardinals(display, window, atom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (extents && extents->size() == 4) {
        left = static_cast<long>((*extents)[0]);
        right = static_cast<long>((*extents)[1]);
        top = static_cast<long>((*extents)[2]);
        bottom = static_cast<long>((*extents)[3]);
        if (left < 0 || right < 0 || top < 0 || bottom < 0 || left + right > 4096 || top + bottom > 4096) {
            left = right = top = bottom = 0;
        }
    }
    rect.left = x - left;
    rect.top = y - top;
    rect.right = x + static_cast<LONG>(width) + right;
    rect.bottom = y + static_cast<LONG>(height) + bottom;
    return true;
}

bool supportsProtocol(Display* display, Window window, const char* protocol) {
    auto protocols = readAtoms(display, window, atom(display, "WM_PROTOCOLS"));
    return std::find(protocols.begin(), protocols.end(), atom(display, protocol)) != protocols.end();
}

bool screenSize(Display* display, int& width, int& height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void requestClose(Display* display, Window window) {
    if (supportsProtocol(display, window, "WM_DELETE_WINDOW")) {
        long data[5] = {static_cast<long>(atom(display, "WM_DELETE_WINDOW")), CurrentTime, 0, 0, 0};
        sendClientMessage(display, window, atom(display, "WM_PROTOCOLS"), data, false);
        return;
    }
    // Source indication 2: the request comes from a pager-like tool acting for the user.
    long data[5] = {CurrentTime, 2, 0, 0, 0};
    sendClientMessage(display, window, atom(display, "_NET_CLOSE_WINDOW"), data, true);
}

void iconify(Display* display, Window window) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
}

void activate(Display* display, Window window) {
    long data[5] = {2, CurrentTime, 0, 0, 0};
    sendClientMessage(display, window, atom(display, "_NET_ACTIVE_WINDOW"), data, true);
}

void changeState(Display* display, Window window, bool add, const char* state) {
    Atom stateAtom = atom(display, state);
    Atom property = atom(display, "_NET_WM_STATE");
    if (wmState(display, window) == WmState::Absent || wmState(display, window) == WmState::Withdrawn) {
        auto states = readAtoms(display, window, property);
        std::erase(states, stateAtom);
        if (add) states.push_back(stateAtom);
        std::vector<long> items(states.begin(), states.end());
        XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
        XFlush(display);
        return;
    }
    long data[5] = {add ? 1 : 0, static_cast<long>(stateAtom), 0, 2, 0};
    sendClientMessage(display, window, property, data, true);
}

// ---- The window manager's view ----

Window foregroundWindow(Display* display) {
    Window root = DefaultRootWindow(display);
    // Matchbox keeps naming an application it iconified when no other is left: a window that is
    // not shown is in nobody's foreground.
    if (auto current = readWindow(display, root, atom(display, "_MB_CURRENT_APP_WINDOW"))) {
        if (isViewable(display, *current)) return *current;
    }
    if (auto stacking = readCardinals(display, root, atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW)) {
        for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) {
            Window window = static_cast<Window>(*it);
            if (wmState(display, window) == WmState::Normal && isViewable(display, window)) return window;
        }
    }
    if (auto active = readWindow(display, root, atom(display, "_NET_ACTIVE_WINDOW"))) return *active;
    return 0;
}

std::vector<Window> childWindows(Display* display, Window parent) {
    Window root = 0, up = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, parent, &root, &up, &list, &count) && list) {
        result.assign(list, list + count);
    }
    if (list) XFree(list);
    return result;
}

namespace {

// The children of many windows, asked for all at once (see WindowsAtOnce.cpp); a window that
// went meanwhile has none.
std::vector<std::vector<Window>> childrenAtOnce(Display* display, const std::vector<Window>& parents) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(parents.size());
    for (Window parent : parents) cookies.push_back(xcb_query_tree(connection, static_cast<xcb_window_t>(parent)));
    std::vector<std::vector<Window>> result(parents.size());
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, cookies[i], &error);
        std::free(error);
        if (!reply) continue;
        xcb_window_t* list = xcb_query_tree_children(reply);
        result[i].assign(list, list + xcb_query_tree_children_length(reply));
        std::free(reply);
    }
    return result;
}

// The window manager's own windows belong to the client that owns its check window
// (_NET_SUPPORTING_WM_CHECK). Its frames are override-redirect windows like an application's
// popup; a frame whose client went (withdrawn or destroyed) may stay mapped a while, or for good,
// and is nobody's window: listing it would make a task of an empty frame that never goes. The
// check window is read only when an unmanaged window has to be told apart, which is rare.
class WindowManagerWindows {
public:
    explicit WindowManagerWindows(Display* display) : m_display(display) {}

    bool owns(Window window) {
        if (!m_bRead) read();
        return m_clientMask != 0 && (window & m_clientMask) == m_client;
    }

private:
    void read() {
        m_bRead = true;
        auto check = readWindow(m_display, DefaultRootWindow(m_display), atom(m_display, "_NET_SUPPORTING_WM_CHECK"));
        if (!check) return;
        // The bits above the server's resource id mask name the client that made the window.
        m_clientMask = ~static_cast<Window>(xcb_get_setup(XGetXCBConnection(m_display))->resource_id_mask);
        m_client = *check & m_clientMask;
    }

    Display* m_display;
    bool m_bRead = false;
    Window m_clientMask = 0;
    Window m_client = 0;
};

// One window of the root's stack as the enumeration sees it: the client itself (a managed window
// the window manager left unframed, like the task bar), the client in a frame, an unmanaged popup
// (not one of the window manager's own), or a hidden window of this layer. The window manager's
// client list names its clients, so a managed window costs nothing more than its frame's
// children, which are asked for all frames at once; without a window manager, WM_STATE tells
// clients apart. This step finds the clients; the other windows are looked at by
// otherWindowsAtOnce.
std::optional<Window> clientOf(Display* display, Window window, const std::vector<Window>& frameChildren,
                               const std::vector<Window>& managed) {
    auto isClient = [&](Window w) {
        return managed.empty() ? wmState(display, w) != WmState::Absent
                               : std::binary_search(managed.begin(), managed.end(), w);
    };
    if (isClient(window)) return window;
    // Matchbox's frames are override-redirect windows themselves, so frames come before popups.
    for (Window child : frameChildren) {
        if (isClient(child)) return child;
    }
    return std::nullopt;
}

// Which of the windows that hold no client are windows of an application all the same: a shown
// unmanaged popup, or a hidden window of this layer (still a window of its application). Their
// attributes and classes are asked for all at once.
std::vector<bool> otherWindowsAtOnce(Display* display, const std::vector<Window>& windows, Atom ownClass,
                                     WindowManagerWindows& shell) {
    using namespace replies;
    xcb_connection_t* connection = XGetXCBConnection(display);
    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t ownClass;
    };
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (Window window : windows) {
        auto xid = static_cast<xcb_window_t>(window);
        requests.push_back({xcb_get_window_attributes(connection, xid),
                            xcb_get_property(connection, 0, xid, static_cast<xcb_atom_t>(ownClass), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16)});
    }
    std::vector<bool> result;
    result.reserve(windows.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const Requests& r = requests[i];
        auto attributes = collect<xcb_get_window_attributes_reply_t>(connection, r.attributes, xcb_get_window_attributes_reply);
        auto own = property(connection, r.ownClass);
        if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            result.push_back(false);
        } else if (attributes->override_redirect) {
            result.push_back(attributes->map_state == XCB_MAP_STATE_VIEWABLE && !shell.owns(windows[i]));
        } else {
            result.push_back(text(display, own.get()).has_value());
        }
    }
    return result;
}

}  // namespace

std::vector<Window> topLevelWindows(Display* display) {
    Window root = DefaultRootWindow(display);
    std::vector<Window> managed;
    if (auto list = readCardinals(display, root, atom(display, "_NET_CLIENT_LIST"), XA_WINDOW)) {
        managed.assign(list->begin(), list->end());
    }
    std::sort(managed.begin(), managed.end());
    Atom ownClass = atom(display, "_TASKREEL_CLASS");
    // XQueryTree lists children bottom to top; the handheld enumerates from the top.
    auto stack = childWindows(display, root);
    std::reverse(stack.begin(), stack.end());
    // Only a window that is not a client itself may be a client's frame.
    std::vector<Window> frames;
    for (Window window : stack) {
        if (managed.empty() || !std::binary_search(managed.begin(), managed.end(), window)) frames.push_back(window);
    }
    std::vector<std::vector<Window>> frameChildren = childrenAtOnce(display, frames);
    std::vector<std::optional<Window>> clients(stack.size());
    std::vector<Window> others;
    size_t frame = 0;
    const std::vector<Window> none;
    for (size_t i = 0; i < stack.size(); ++i) {
        bool isFrame = frame < frames.size() && frames[frame] == stack[i];
        const std::vector<Window>& inside = isFrame ? frameChildren[frame++] : none;
        clients[i] = clientOf(display, stack[i], inside, managed);
        if (!clients[i]) others.push_back(stack[i]);
    }
    WindowManagerWindows shell(display);
    std::vector<bool> otherListed = otherWindowsAtOnce(display, others, ownClass, shell);
    std::vector<Window> result;
    size_t other = 0;
    for (size_t i = 0; i < stack.size(); ++i) {
        if (clients[i]) {
            result.push_back(*clients[i]);
        } else if (otherListed[other++]) {
            result.push_back(stack[i]);
        }
    }
    return result;
}

// ---- Waiting for the window manager ----

bool waitFor(const std::function<bool(Display*)>& condition, Window watched, int timeoutMs) {
    Connection* watch = watchConnection();
    if (!watch) return false;
    Display* display = watch->display;
    XSelectInput(display, watch->root, PropertyChangeMask | SubstructureNotifyMask);
    if (watched) XSelectInput(display, watched, StructureNotifyMask | PropertyChangeMask);
    XSync(display, False);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool met = false;
    while (!(met = condition(display))) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (XPending(display) == 0 && wait(*watch, nullptr, 0, static_cast<int>(left.count())) < 0) return false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XSelectInput(display, watch->root, NoEventMask);
    if (watched) XSelectInput(display, watched, NoEventMask);
    XSync(display, True);  // drops what came meanwhile
    return met;
}

bool pingAnswered(Window window, int timeoutMs) {
    Connection* watch = watchConnection();
    if (!watch) return false;
    Display* display = watch->display;
    // Answers echo the stamp, which tells this ping's answer from a late one to an earlier ping.
    static std::atomic<long> s_stamp{1};
    long stamp = ++s_stamp;
    Atom protocols = atom(display, "WM_PROTOCOLS");
    Atom ping = atom(display, "_NET_WM_PING");
    // The answer is sent to the root with the substructure masks, which this connection
    // listens to only while it waits.
    XSelectInput(display, watch->root, SubstructureNotifyMask);
    XSync(display, False);
    long data[5] = {static_cast<long>(ping), stamp, static_cast<long>(window), 0, 0};
    sendClientMessage(display, window, protocols, data, false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    while (!answered) {
        while (!answered && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            answered = event.type == ClientMessage && event.xclient.message_type == protocols &&
                       static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == stamp;
        }
        if (answered) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (wait(*watch, nullptr, 0, static_cast<int>(left.count())) < 0) return false;
    }
    XSelectInput(display, watch->root, NoEventMask);
    XSync(display, True);
    return answered;
}

}  // namespace device::x11
