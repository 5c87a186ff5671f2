// The animation timer with its nesting count, and stylus capture.
#include "config_app/WindowServices.h"

#include "device/user.h"

namespace {

HWND s_hWnd = nullptr;
int s_nTickingCount = 0;
bool s_bTicking = false;
ChWidget* s_pCaptured = nullptr;

}  // namespace

void setServiceWindow(HWND hWnd) { s_hWnd = hWnd; }
HWND serviceWindow() { return s_hWnd; }

void startTicking() {
    // Only the step from 0 to 1 starts the timer: with three overlapping animations SetTimer runs
    // once and the count goes to 3.
    if (s_nTickingCount == 0) {
        if (s_hWnd != nullptr) SetTimer(s_hWnd, kAnimationTimerId, 0, nullptr);
        s_bTicking = true;
    }
    ++s_nTickingCount;
}

void stopTicking() {
    if (s_nTickingCount == 0) return;
    // Stops from 3 and 2 just lower the count; the one from 1 kills the timer.
    if (s_nTickingCount == 1) {
        if (s_hWnd != nullptr) KillTimer(s_hWnd, kAnimationTimerId);
        s_bTicking = false;
    }
    --s_nTickingCount;
}

int tickingCount() { return s_nTickingCount; }
bool isTicking() { return s_bTicking; }

void captureStylus(ChWidget* pWidget) {
    // A newer capture replaces the earlier one and nothing is stacked, so one release clears it.
    s_pCaptured = pWidget;
    if (s_hWnd != nullptr) SetCapture(s_hWnd);
}

void releaseStylus() {
    s_pCaptured = nullptr;
    if (s_hWnd != nullptr) ReleaseCapture();
}

ChWidget* capturedWidget() { return s_pCaptured; }
