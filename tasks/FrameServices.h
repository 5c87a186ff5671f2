// What the task list and the wheel need of the switcher's frame: the back end's context, hiding
// the switcher, the orientation, the vibration motor and its timer, the frame's own window, the
// render back end that makes the task pictures, and the clock. ChMainFrame (app/) provides them;
// tests and benchmarks of the wheel provide their own, so that tasks/ never depends on the program.
#pragma once

#include "device/user.h"
#include "render/RenderBackEnd.h"

class ChFrameServices {
public:
    virtual ~ChFrameServices() = default;
    // Bracket the back end's drawing calls (OpenGL ES binds its context).
    virtual bool makeCurrent() = 0;
    virtual void clearCurrent() = 0;
    // Shows (true) or hides (false) the switcher.
    virtual void onIdle(bool bActivate) = 0;
    // Gives the display back the orientation it had before the switcher was shown.
    virtual void restoreOrientation() = 0;
    // Switches the vibration motor (LED `nLed`) on or off; the timer switches it off after
    // Scroll/Vibrate milliseconds once started.
    virtual BOOL setVibrationLed(int nLed, bool bOn) = 0;
    virtual void startVibrationTimer() = 0;
    // The switcher's own window, never a task.
    virtual HWND window() const = 0;
    virtual ChRenderBackEnd& renderer() = 0;
    // The switcher's clock in seconds. Everything the wheel decides by time (frame steps, flicks,
    // the pause that starts a tracked stroke, hold to quit, the motor's run) reads this one clock,
    // so that no decision compares readings of two clocks and a test can replay the motion.
    virtual double seconds() const = 0;
};
