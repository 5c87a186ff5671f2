// A user's hands on the test's device: keys of the device's keyboard and stylus taps through XTest,
// as real input arrives (the window manager's key grabs see them), and where a window of the
// shell (the launcher inside the task bar, say) is on the screen.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <string>

#include "support/StylusLift.h"

namespace taskreel::test {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class DeviceInput {
public:
    // Opens `display`, or the one DISPLAY names (then make it after the device session).
    explicit DeviceInput(const char* display = nullptr) : m_display(XOpenDisplay(display)) {}
    ~DeviceInput() {
        if (m_display) XCloseDisplay(m_display);
    }
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    bool ready() const { return m_display != nullptr; }

    // Presses and releases the key with this X name ("F12", "Menu"); false when the keyboard has
    // no such key.
    bool pressKey(const std::string& keyName) {
        KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keyName.c_str()));
        if (code == 0) return false;
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
        return true;
    }

    void tap(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        liftStylus(m_display);
    }

    // The screen rectangle of the first mapped window named `name`, at any depth of the tree.
    Display* display() const { return m_display; }

    // The first mapped window named `name`, at any depth of the tree; 0 when there is none.
    Window windowNamed(const std::string& name) {
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Window found = findIn(DefaultRootWindow(m_display), name);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return found;
    }

    // Windows of other clients may go while the tree is walked: their errors are ignored meanwhile.
    bool findWindow(const std::string& name, ScreenRect* rect) {
        Window found = windowNamed(name);
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XWindowAttributes attributes;
        bool located = found && XGetWindowAttributes(m_display, found, &attributes);
        if (located) {
            Window child;
            XTranslateCoordinates(m_display, found, DefaultRootWindow(m_display), 0, 0, &rect->x, &rect->y, &child);
            rect->width = attributes.width;
            rect->height = attributes.height;
        }
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return located;
    }

private:
    Window findIn(Window window, const std::string& name) {
        char* text = nullptr;
        bool matches = XFetchName(m_display, window, &text) && text && name == text;
        if (text) XFree(text);
        XWindowAttributes attributes;
        if (matches && XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable) return window;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(m_display, window, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) found = findIn(children[i], name);
            if (children) XFree(children);
        }
        return found;
    }

    Display* m_display;
};

}  // namespace taskreel::test
