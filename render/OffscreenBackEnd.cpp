// The window DC and the off-screen drawing target of the GDI back ends.
#include "render/OffscreenBackEnd.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"

bool ChOffscreenBackEnd::createWindowDC(HWND hWnd, const wchar_t* szFailed, const wchar_t* szGot) {
    // Kept because ReleaseDC needs the window as well as its DC.
    m_hWnd = hWnd;
    m_hWindowDC = GetDC(hWnd);
    if (!m_hWindowDC) {
        trace(szFailed, GetLastError());
        return false;
    }
    trace(szGot);
    return true;
}

// Even entries are failure texts and take the last error; odd ones report success and take no
// number. After a failure, whatever was made stays in m_off until it is reset or destroyed.
bool ChOffscreenBackEnd::createOffscreen(const wchar_t* const aszTexts[6]) {
    if (!m_off.createDC()) {
        trace(aszTexts[0], GetLastError());
        return false;
    }
    trace(aszTexts[1]);
    if (!m_off.createBitmap(s_nScreenWidth, s_nScreenHeight, GetDeviceCaps(nullptr, BITSPIXEL))) {
        trace(aszTexts[2], GetLastError());
        return false;
    }
    trace(aszTexts[3]);
    if (!m_off.select()) {
        trace(aszTexts[4], GetLastError());
        return false;
    }
    trace(aszTexts[5]);
    return true;
}

void ChOffscreenBackEnd::fillWithBackColour(HDC hDC, const RECT& rect) {
    unsigned int dwBack = s_pSettings->m_dwBackColor;
    // The setting holds red above blue, while a COLORREF has red in its low byte, so the channels
    // are repacked: 0x80102030 becomes 0x00302010.
    HBRUSH hBrush = CreateSolidBrush(RGB((dwBack >> 16) & 0xFF, (dwBack >> 8) & 0xFF, dwBack & 0xFF));
    FillRect(hDC, &rect, hBrush);
    // The brush is owned here; without this each fill would leak a GDI object.
    DeleteObject(hBrush);
}

void ChOffscreenBackEnd::present(const ChFrameContent& content) const {
    // Asked after the drawing, which may itself have hidden the switcher.
    if (content.isShown()) BitBlt(m_hWindowDC, 0, 0, s_nScreenWidth, s_nScreenHeight, m_off.dc(), 0, 0, SRCCOPY);
}

void ChOffscreenBackEnd::releaseOffscreen() {
    m_off.reset();
    if (!ReleaseDC(m_hWnd, m_hWindowDC)) trace(L"DC Release failed, GetLastError: %d\n", GetLastError());
    m_hWindowDC = nullptr;
}
