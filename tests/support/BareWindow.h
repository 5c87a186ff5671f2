// A plain black X window straight on the root, outside any window manager, for tests that draw
// into a window of their own and read the screen back.
#pragma once

#include <X11/Xlib.h>

#include "support/DeviceSession.h"

namespace taskreel::test {

// Creates and maps the window at (x, y), and waits until the server shows it; 0 when it never
// became viewable (the window is destroyed again then).
inline Window mapBareWindow(Display* display, int x, int y, unsigned width, unsigned height) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    bool shown = waitUntil([&] {
        XWindowAttributes now{};
        return XGetWindowAttributes(display, window, &now) != 0 && now.map_state == IsViewable;
    });
    if (shown) return window;
    XDestroyWindow(display, window);
    XSync(display, False);
    return 0;
}

}  // namespace taskreel::test
