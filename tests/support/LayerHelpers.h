// Small helpers for device tests that drive the device layer's user area: reading a window's
// names, enumerating, pumping the calling thread's queue while waiting for something.
// Header-only; a test that includes it links device_user.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "device/user.h"

namespace taskreel::test {

// Registers a window class that has only a name and a window procedure, as most tests need;
// gives RegisterClassW's answer (0 when the class exists already).
inline WORD registerTestClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass);
}

inline std::wstring titleOf(HWND window) {
    wchar_t buffer[256] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, 1000, &copied)) {
        return L"<no answer>";
    }
    return buffer;
}

inline std::wstring classOf(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

inline std::vector<HWND> topLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Dispatches the calling thread's messages until `condition` holds or `timeout` passes. A thread
// timer wakes the wait now and then so the condition is looked at even when nothing arrives.
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        met = condition();
    }
    KillTimer(nullptr, timer);
    return met;
}

inline void pumpFor(std::chrono::milliseconds time) {
    pumpUntil([] { return false; }, time);
}

// Dispatches everything the calling thread's queue holds now, then returns: sent and posted
// messages, input and paints all come before a timer, so once a timer set now has come round,
// whatever was waiting has been handled. For a test that checks that something did NOT arrive.
inline bool pumpPending(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    UINT_PTR marker = SetTimer(nullptr, 0, 1, nullptr);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        reached = message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == marker;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, marker);
    return reached;
}

}  // namespace taskreel::test
