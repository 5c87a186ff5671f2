// The stylus of a test: real pointer input through XTest on the test's device, as a user's
// touches arrive.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include "support/StylusLift.h"

namespace taskreel::test {

class Stylus {
public:
    Stylus() : m_display(XOpenDisplay(nullptr)) {}
    ~Stylus() {
        if (m_display) XCloseDisplay(m_display);
    }
    Stylus(const Stylus&) = delete;
    Stylus& operator=(const Stylus&) = delete;

    bool ready() const { return m_display != nullptr; }
    void move(int x, int y) { send([&] { XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime); }); }
    void down() { send([&] { XTestFakeButtonEvent(m_display, 1, True, CurrentTime); }); }
    void up() { liftStylus(m_display); }
    void tap(int x, int y) {
        move(x, y);
        down();
        up();
    }
    // Down at the start, `steps` moves `pause` microseconds apart, up at the end.
    void drag(int x1, int y1, int x2, int y2, int steps = 8, useconds_t pause = 20000) {
        move(x1, y1);
        down();
        for (int i = 1; i <= steps; ++i) {
            ::usleep(pause);
            move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        }
        up();
    }

private:
    template <typename Call>
    void send(Call call) {
        call();
        XSync(m_display, False);
    }
    Display* m_display;
};

}  // namespace taskreel::test
