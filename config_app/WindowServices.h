// What the settings program's window lends to everything drawn inside it: one animation timer
// shared by all animations, and stylus capture.
//
// The timer: every animation (fling, scroll-to, caret blink, text auto-scroll, picker scrolling)
// calls startTicking when it starts and stopTicking when it ends. A nesting count makes the one
// system timer (id 1, period 0, on the window) run exactly while at least one animation runs; each
// of its ticks reaches the current screen's onTimer.
//
// Capture: a widget that starts holding the stylus (a pressed button, a text field being dragged)
// captures it, so every further stylus event of the stroke goes to that widget even when the
// stylus leaves it, and the window keeps receiving the stroke when it leaves the window.
#pragma once

#include "device/types.h"

class ChWidget;

// The window the timer and the capture belong to. Without a window (tests without a display)
// the count and the captured widget are still kept, only the system calls are left out.
void setServiceWindow(HWND hWnd);
HWND serviceWindow();

// The id of the one window timer.
inline constexpr UINT_PTR kAnimationTimerId = 1;

void startTicking();
// A stop without a matching start is ignored, so an unbalanced caller can never drive the count
// below zero and leave a later animation without its timer.
void stopTicking();
int tickingCount();
// Whether the system timer has been started and not yet killed.
bool isTicking();

void captureStylus(ChWidget* pWidget);
void releaseStylus();
ChWidget* capturedWidget();
