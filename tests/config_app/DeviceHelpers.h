// What the settings program's device tests share: the test's own X connection playing the
// user's finger and keyboard through XTest, saving what the screen showed as a PNG file, and the
// window procedure that shows a settings page drawn into a memory bitmap.
//
// A page shown in the test's own window runs on the test's clock (FakeClock): a stroke moves it
// by exactly the pause between its steps, and each animation frame by one frame's time, so what
// the page measures does not depend on how busy the machine is.
#pragma once

// The page's headers come before Xlib's, whose macros would clash with them.
#include "config_app/Geometry.h"
#include "config_app/SettingsPage.h"
#include "device/user.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "support/LayerHelpers.h"
#include "support/StylusLift.h"

namespace taskreel::test {

// One animation frame on the test's clock.
constexpr int kFrameMs = 16;

inline void advanceClock(int nMs) {
    FakeClock::s_dSeconds += nMs / 1000.0;
    FakeClock::s_dwTicks += static_cast<DWORD>(nMs);
}

// How many stylus messages the page's window procedure has had, so that a finger knows when
// what it did has arrived.
inline int g_nStylusMessages = 0;

// The test's own X connection plays the user's finger and keyboard.
class Finger {
public:
    Finger() : m_pDisplay(XOpenDisplay(nullptr)), m_nExpected(g_nStylusMessages) {}
    ~Finger() {
        if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
    }
    bool ok() const { return m_pDisplay != nullptr; }
    // A move is reported to the window only while the stylus is down and when it goes somewhere.
    void move(int x, int y) {
        if (m_bDown && (x != m_nX || y != m_nY)) ++m_nExpected;
        m_nX = x;
        m_nY = y;
        XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime), XFlush(m_pDisplay);
    }
    void button(bool bDown) {
        if (bDown != m_bDown) ++m_nExpected;
        m_bDown = bDown;
        if (bDown)
            XTestFakeButtonEvent(m_pDisplay, 1, True, CurrentTime), XFlush(m_pDisplay);
        else
            liftStylus(m_pDisplay);
    }
    void key(KeySym symbol) {
        KeyCode code = XKeysymToKeycode(m_pDisplay, symbol);
        XTestFakeKeyEvent(m_pDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(m_pDisplay, code, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // A key pressed while a modifier (Shift, say) is held.
    void keyWith(KeySym modifier, KeySym symbol) {
        KeyCode held = XKeysymToKeycode(m_pDisplay, modifier);
        XTestFakeKeyEvent(m_pDisplay, held, True, CurrentTime);
        key(symbol);
        XTestFakeKeyEvent(m_pDisplay, held, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // Dispatches the calling thread's queue until the page's window procedure has had every
    // stylus message this finger's input makes, then whatever that input left in the queue.
    bool settle() {
        XSync(m_pDisplay, False);
        return pumpUntil([this] { return g_nStylusMessages >= m_nExpected; }) && pumpPending();
    }
    // A stroke from (x, y) by dy in nSteps moves, nMs apart on the test's clock, each one handled
    // by the page before the next. False when some of its input never reached the page.
    [[nodiscard]] bool stroke(int x, int y, int dy, int nSteps, int nMs) {
        move(x, y);
        button(true);
        bool bArrived = settle();
        for (int i = 1; i <= nSteps; ++i) {
            advanceClock(nMs);
            move(x, y + dy * i / nSteps);
            bArrived = settle() && bArrived;
        }
        button(false);
        return settle() && bArrived;
    }
    [[nodiscard]] bool tap(int x, int y) { return stroke(x, y, 0, 0, 0); }

private:
    Display* m_pDisplay;
    int m_nExpected;  // stylus messages the window will have had once all input arrived
    bool m_bDown = false;
    int m_nX = -1, m_nY = -1;
};

inline bool savePng(const std::string& path, const Canvas& canvas) {
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (pFile == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(pFile);
        return false;
    }
    png_init_io(png, pFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()), static_cast<png_uint_32>(canvas.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(canvas.width()) * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const uint32_t rgb = canvas.at(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(rgb >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(pFile);
    return true;
}

// The page the test window shows and the memory bitmap it is drawn into; the fixture sets both
// before it creates the window and clears them when it destroys it.
inline ChSettingsPage* g_pPage = nullptr;
inline HDC g_hOffscreen = nullptr;

// Draws the page into the memory bitmap and copies what changed (or, with bFull, all of it) to
// the window.
inline void repaintPage(HWND hWnd, bool bFull) {
    RECT rc{};
    g_pPage->render(g_hOffscreen, rc);
    if (bFull) rc = RECT{0, 0, s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight};
    if (isDirtyRectEmpty(rc)) return;
    HDC hdc = GetDC(hWnd);
    BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, g_hOffscreen, rc.left, rc.top, SRCCOPY);
    ReleaseDC(hWnd, hdc);
}

// Hands the stylus, keys and timer to the page and repaints what they changed.
inline LRESULT pageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_pPage == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE) ++g_nStylusMessages;
    switch (message) {
    case WM_LBUTTONDOWN: g_pPage->onStylus(kStylusDown, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_LBUTTONUP: g_pPage->onStylus(kStylusUp, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_MOUSEMOVE: g_pPage->onStylus(kStylusMove, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_CHAR: g_pPage->onChar(static_cast<wchar_t>(wParam), LOWORD(lParam)); break;
    case WM_KEYDOWN: g_pPage->onKeyDown(static_cast<int>(wParam)); break;
    case WM_TIMER:
        advanceClock(kFrameMs);
        g_pPage->onTimer();
        break;
    case WM_PAINT: repaintPage(hWnd, true); return DefWindowProcW(hWnd, message, wParam, lParam);
    default: return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    repaintPage(hWnd, false);
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

}  // namespace taskreel::test
