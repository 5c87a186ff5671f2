// Window churn: application windows created, renamed, hidden, shown again and destroyed as fast
// as the X server takes them, on a connection of their own (so they are another client's windows
// to the device layer, as real applications' are). The device's own view of its applications
// comes from the shell: the managed windows of _NET_CLIENT_LIST that are applications (no dock,
// no toolbar such as the panel and the input panel).
// Its requests may fail harmlessly (a window the shell still listed is gone when its properties
// are read): in a process that uses the device layer, the layer's error handler ignores such
// errors; any other process calls ignoreXErrors() first.
// Header-only; whoever includes it links libX11.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace taskreel::test {

// Replaces Xlib's default error handler, which ends the program, with one that ignores errors.
inline void ignoreXErrors() {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// ICCCM's WM_STATE values.
constexpr long kWithdrawnState = 0;
constexpr long kNormalState = 1;

inline std::vector<unsigned long> windowListProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data && format == 32) {
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

// A window's WM_STATE as its window manager set it; kWithdrawnState when there is none.
inline long windowState(Display* display, Window window) {
    std::vector<unsigned long> state = windowListProperty(display, window, "WM_STATE");
    return state.empty() ? kWithdrawnState : static_cast<long>(state[0]);
}

// The shell's application windows: managed, and neither a dock nor a toolbar.
inline std::set<unsigned long> deviceApplicationWindows(Display* display) {
    Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    Atom toolbar = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR", False);
    std::set<unsigned long> applications;
    for (unsigned long window : windowListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
        std::vector<unsigned long> types = windowListProperty(display, window, "_NET_WM_WINDOW_TYPE");
        bool special = std::find(types.begin(), types.end(), dock) != types.end() ||
                       std::find(types.begin(), types.end(), toolbar) != types.end();
        if (!special) applications.insert(window);
    }
    return applications;
}

class WindowChurn {
public:
    struct Counts {
        int created = 0;
        int renamed = 0;
        int iconified = 0;
        int withdrawn = 0;
        int shown = 0;
        int destroyed = 0;
    };

    // At most `maxLive` windows at a time and `maxCreated` in all; the seed makes a run repeatable.
    WindowChurn(int maxLive, int maxCreated, unsigned seed)
        : m_display(XOpenDisplay(nullptr)), m_maxLive(maxLive), m_maxCreated(maxCreated), m_random(seed) {}
    ~WindowChurn() {
        if (!m_display) return;
        for (Window window : m_windows) XDestroyWindow(m_display, window);
        XCloseDisplay(m_display);
    }
    WindowChurn(const WindowChurn&) = delete;
    WindowChurn& operator=(const WindowChurn&) = delete;

    bool opened() const { return m_display != nullptr; }
    Display* display() const { return m_display; }
    bool done() const { return m_counts.created >= m_maxCreated; }
    const Counts& counts() const { return m_counts; }
    std::set<unsigned long> windows() const { return {m_windows.begin(), m_windows.end()}; }

    // One change, picked at random among those that make sense now; every few changes the
    // requests are flushed to the server and answered, so the shell sees them in between.
    void step() {
        int choice = static_cast<int>(m_random() % 10);
        bool canCreate = !done() && static_cast<int>(m_windows.size()) < m_maxLive;
        if (m_windows.empty() || (canCreate && choice < 3)) {
            if (canCreate) create();
        } else if (choice < 5) {
            rename(pick());
        } else if (choice < 6) {
            XIconifyWindow(m_display, pick(), DefaultScreen(m_display));
            ++m_counts.iconified;
        } else if (choice < 7) {
            XWithdrawWindow(m_display, pick(), DefaultScreen(m_display));
            ++m_counts.withdrawn;
        } else if (choice < 9) {
            show(pick());
        } else {
            destroy(pick());
        }
        if (++m_steps % 4 == 0) XSync(m_display, False);
    }

    // Every remaining window shown, so that the end state is plain: each is an application.
    void showAll() {
        for (Window window : m_windows) show(window);
        XSync(m_display, False);
    }

    // What settled() compares, for a failure message: each remaining window with its WM_STATE, and
    // the churn's windows the shell manages.
    std::string describe() {
        std::string text = "remaining:";
        for (Window window : m_windows)
            text += " " + std::to_string(window) + "(" + std::to_string(windowState(m_display, window)) + ")";
        text += "; managed:";
        for (unsigned long window : deviceApplicationWindows(m_display))
            if (m_created.count(window)) text += " " + std::to_string(window);
        return text;
    }

    // Checks whether the shell caught up (see settled) and, when not, asks again for what it lost
    // in the races the churn provoked: a window shown again before the shell had let go of it
    // stays withdrawn (mapped on the root, or unmapped, without the shell), one iconified after
    // its activation stays iconic. Such windows are asked for on every `every`-th call only, so
    // that the shell has time to act on the previous request. For waitUntil.
    bool settle(int every = 10) {
        if (settled()) return true;
        if (++m_settleCalls % every != 0) return false;
        for (Window window : m_windows) {
            long state = windowState(m_display, window);
            if (state == kNormalState) continue;
            if (state == kWithdrawnState && parentOf(window) == DefaultRootWindow(m_display)) {
                XUnmapWindow(m_display, window);
                XMapRaised(m_display, window);
            } else if (state != kWithdrawnState) {
                show(window);
            }
        }
        XSync(m_display, False);
        return false;
    }

    // The shell has caught up: it manages exactly the remaining windows of the churn, each shown.
    bool settled() {
        std::set<unsigned long> managed;
        std::set<unsigned long> ours = windows();
        for (unsigned long window : deviceApplicationWindows(m_display))
            if (m_created.count(window)) managed.insert(window);
        if (managed != ours) return false;
        return std::all_of(ours.begin(), ours.end(),
                           [this](unsigned long window) { return windowState(m_display, window) == kNormalState; });
    }

private:
    Window pick() { return m_windows[m_random() % m_windows.size()]; }

    Window parentOf(Window window) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) return None;
        if (children) XFree(children);
        return parent;
    }

    // A withdrawn window is mapped again; the shell brings an iconified one back only when asked
    // to activate it (it ignores the map), as a task bar does.
    void show(Window window) {
        XMapRaised(m_display, window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: the user asked for it
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        ++m_counts.shown;
    }

    void create() {
        Window root = DefaultRootWindow(m_display);
        XWindowAttributes screen{};
        XGetWindowAttributes(m_display, root, &screen);
        Window window = XCreateSimpleWindow(m_display, root, 0, 0, static_cast<unsigned>(screen.width),
                                            static_cast<unsigned>(screen.height), 0, 0, 0);
        XClassHint hint{const_cast<char*>("churn"), const_cast<char*>("Churn")};
        XSetClassHint(m_display, window, &hint);
        long pid = ::getpid();
        XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        m_windows.push_back(window);
        m_created.insert(window);
        ++m_counts.created;
        setTitle(window, "Churn " + std::to_string(m_counts.created));
        XMapWindow(m_display, window);
    }

    void rename(Window window) { setTitle(window, "Churned " + std::to_string(++m_counts.renamed)); }

    // The legacy name and the UTF-8 one, as toolkits set both.
    void setTitle(Window window, const std::string& title) {
        XStoreName(m_display, window, title.c_str());
        XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False),
                        XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }

    void destroy(Window window) {
        XDestroyWindow(m_display, window);
        m_windows.erase(std::find(m_windows.begin(), m_windows.end(), window));
        ++m_counts.destroyed;
    }

    Display* m_display;
    int m_maxLive;
    int m_maxCreated;
    std::mt19937 m_random;
    std::vector<Window> m_windows;   // alive, in creation order
    std::set<unsigned long> m_created;  // every window this churn made
    Counts m_counts;
    int m_steps = 0;
    int m_settleCalls = 0;
};

}  // namespace taskreel::test
