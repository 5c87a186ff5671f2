// Waiting for the X server to have handled a stylus release sent through XTest.
//
// The window manager holds a passive grab on button 1 of every client window: each press
// freezes the pointer until the manager replays it to the window. What a test sends meanwhile
// waits in the server, and a release and the next tap's press waiting there together were seen
// to be lost when the press was replayed: the window then got one stroke from the first tap's
// point to the second's. A tap is over when the server's pointer has its button up again.
#pragma once

#include <X11/Xlib.h>

#include "support/DeviceSession.h"

namespace taskreel::test {

inline bool buttonReleased(Display* display) {
    return waitUntil([display] {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return (mask & Button1Mask) == 0;
    });
}

}  // namespace taskreel::test
