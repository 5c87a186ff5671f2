// The applications a device session starts (xclock, xlogo, xeyes, xcalc), for tests that need
// them all in place: each one is brought in front by the window manager when it maps, so a test
// that changes the foreground before the last of them is managed can lose it to a latecomer.
// Header-only; a test that includes it links device_user and test_support.
#pragma once

#include <algorithm>
#include <chrono>

#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"

namespace taskreel::test {

// True once every application of the device is listed (so managed by the shell).
inline bool deviceApplicationsManaged() {
    auto listed = topLevelWindows();
    for (const wchar_t* className : {L"XClock", L"XEyes", L"XLogo", L"XCalc"}) {
        HWND window = FindWindowW(className, nullptr);
        if (!window || std::find(listed.begin(), listed.end(), window) == listed.end()) return false;
    }
    return true;
}

inline bool waitForDeviceApplications(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return waitUntil(deviceApplicationsManaged, timeout);
}

}  // namespace taskreel::test
