// Lifting the test's stylus: button 1's release sent through XTest, over once the X server has
// handled it.
//
// The window manager holds a passive grab on button 1 of every client window: each press
// freezes the pointer until the manager replays it to the window. What a test sends meanwhile
// waits in the server, and a release and the next tap's press waiting there together were seen
// to be lost when the press was replayed: the window then got one stroke from the first tap's
// point to the second's. So a release is over when the server's pointer has its button up again,
// and the next input goes after it, as a real stylus's would.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "support/DeviceSession.h"

namespace taskreel::test {

// False when the server still had the button down at the end of the wait.
inline bool liftStylus(Display* display) {
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return waitUntil([display] {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return (mask & Button1Mask) == 0;
    });
}

}  // namespace taskreel::test
