// Waiting for the foreground window. SetForegroundWindow asks the window manager and gives it a
// second to answer; on a loaded machine the answer can come later, so a test that needs a window
// in front waits for that state instead of trusting the call's own verdict.
// Header-only; a test that includes it links device_user and test_support.
#pragma once

#include <chrono>

#include "device/user.h"
#include "support/DeviceSession.h"

namespace taskreel::test {

inline bool waitForForeground(HWND window, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return waitUntil([&] { return GetForegroundWindow() == window; }, timeout);
}

// Asks for `window` in front and waits until it is; false for no window or when it never came.
inline bool bringToFront(HWND window, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    if (window == nullptr || !IsWindow(window)) return false;
    SetForegroundWindow(window);
    return waitForForeground(window, timeout);
}

}  // namespace taskreel::test
