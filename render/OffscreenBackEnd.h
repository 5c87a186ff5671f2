// What the GDI and Realtime back ends share: the window's DC and an off-screen bitmap of the
// screen's size and depth that the window manager draws into and one SRCCOPY puts in the window.
#pragma once

#include "render/MemoryDC.h"
#include "render/RenderBackEnd.h"

class ChOffscreenBackEnd : public ChRenderBackEnd {
public:
    HDC targetDC() const override { return m_off.dc(); }
    // Fills the rectangle with the red, green and blue of Render/BackColor, opaque (its alpha aside).
    static void fillWithBackColour(HDC hDC, const RECT& rect);

protected:
    // The window DC; false (with szFailed logged) when GetDC fails.
    bool createWindowDC(HWND hWnd, const wchar_t* szFailed, const wchar_t* szGot);
    // The off-screen target, each of its three steps logged with its failure and success text.
    bool createOffscreen(const wchar_t* const aszTexts[6]);
    // Puts the off-screen frame in the window, while the switcher is still shown.
    void present(const ChFrameContent& content) const;
    // Releases the off-screen target and the window DC.
    void releaseOffscreen();

private:
    HWND m_hWnd = nullptr;
    HDC m_hWindowDC = nullptr;
    ChMemoryDC m_off;
};
