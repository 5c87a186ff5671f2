// The GDI and Realtime back ends: the window manager draws with GDI into an off-screen bitmap of
// the screen's depth, which one SRCCOPY puts in the window. GDI also keeps a bitmap of GDI/BPP
// depth for the screen captures; Realtime clears its frame with the back colour instead.
#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "tasks/WindowManager.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

void logError(const wchar_t* szFormat) {
    if (logOn()) trace(szFormat, GetLastError());
}

void logStep(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

const wchar_t* const kGdiOffscreenTexts[6] = {
    L"ChMainFrame::createGDI.Can't create offscreen DC, GetLastError: %d\n",
    L"ChMainFrame::createGDI.Offscreen DC created\n",
    L"ChMainFrame::createGDI.Can't create offscreen bitmap, GetLastError: %d\n",
    L"ChMainFrame::createGDI.Offscreen bitmap created\n",
    L"ChMainFrame::createGDI.Offscreen Select object failed, GetLastError: %d\n",
    L"ChMainFrame::createGDI.Offscreen SelectObject\n",
};

const wchar_t* const kRealtimeOffscreenTexts[6] = {
    L"ChMainFrame::createRealtime.Can't create offscreen DC, GetLastError: %d\n",
    L"ChMainFrame::createRealtime.Offscreen DC created\n",
    L"ChMainFrame::createRealtime.Can't create offscreen bitmap, GetLastError: %d\n",
    L"ChMainFrame::createRealtime.Offscreen bitmap created\n",
    L"ChMainFrame::createRealtime.Offscreen Select object failed, GetLastError: %d\n",
    L"ChMainFrame::createRealtime.Offscreen SelectObject\n",
};

}  // namespace

bool ChMainFrame::createGDI() {
    logStep(L"Creating GDI\n");
    m_hWindowDC = GetDC(m_hWnd);
    if (!m_hWindowDC) {
        logError(L"ChMainFrame::createGDI.GetDC failed, GetLastError: %d\n");
        return false;
    }
    logStep(L"ChMainFrame::createGDI.Main DC got\n");
    m_hMemDC = CreateCompatibleDC(nullptr);
    m_hMemBitmap = CreateBitmap(s_nScreenWidth, s_nScreenHeight, 1, static_cast<UINT>(s_pSettings->m_nBitsPerPixel), nullptr);
    if (!m_hMemBitmap) {
        logError(L"ChMainFrame::createGDI.Create mem bitmap failed, GetLastError: %d\n");
        return false;
    }
    m_hOldMemBitmap = static_cast<HBITMAP>(SelectObject(m_hMemDC, m_hMemBitmap));
    if (!m_hOldMemBitmap) {
        logError(L"ChMainFrame::createGDI.SelectObject failed, GetLastError: %d\n");
        return false;
    }
    return createOffscreen(nullptr, nullptr, kGdiOffscreenTexts);
}

bool ChMainFrame::createRealtime() {
    logStep(L"Creating Realtime\n");
    return createOffscreen(L"ChMainFrame::createRealtime.GetDC failed, GetLastError: %d\n", L"ChMainFrame::createRealtime.Main DC got\n",
                           kRealtimeOffscreenTexts);
}

// The window DC (when the texts for it are given) and the off-screen drawing target.
bool ChMainFrame::createOffscreen(const wchar_t* szGetDcFailed, const wchar_t* szGotDc, const wchar_t* const aszTexts[6]) {
    if (szGetDcFailed) {
        m_hWindowDC = GetDC(m_hWnd);
        if (!m_hWindowDC) {
            logError(szGetDcFailed);
            return false;
        }
        logStep(szGotDc);
    }
    m_hOffDC = CreateCompatibleDC(nullptr);
    if (!m_hOffDC) {
        logError(aszTexts[0]);
        return false;
    }
    logStep(aszTexts[1]);
    m_hOffBitmap = CreateBitmap(s_nScreenWidth, s_nScreenHeight, 1, static_cast<UINT>(GetDeviceCaps(nullptr, BITSPIXEL)), nullptr);
    if (!m_hOffBitmap) {
        logError(aszTexts[2]);
        return false;
    }
    logStep(aszTexts[3]);
    m_hOldOffBitmap = static_cast<HBITMAP>(SelectObject(m_hOffDC, m_hOffBitmap));
    if (!m_hOldOffBitmap) {
        logError(aszTexts[4]);
        return false;
    }
    logStep(aszTexts[5]);
    return true;
}

void ChMainFrame::renderGDI() {
    if (s_pManager) s_pManager->render();
    if (m_bActive) BitBlt(m_hWindowDC, 0, 0, s_nScreenWidth, s_nScreenHeight, m_hOffDC, 0, 0, SRCCOPY);
}

void ChMainFrame::renderRealtime() {
    unsigned int dwBack = s_pSettings->m_dwBackColor;
    HBRUSH hBrush = CreateSolidBrush(RGB((dwBack >> 16) & 0xFF, (dwBack >> 8) & 0xFF, dwBack & 0xFF));
    RECT screen = {0, 0, s_nScreenWidth, s_nScreenHeight};
    FillRect(m_hOffDC, &screen, hBrush);
    DeleteObject(hBrush);
    if (s_pManager) s_pManager->render();
    if (m_bActive) BitBlt(m_hWindowDC, 0, 0, s_nScreenWidth, s_nScreenHeight, m_hOffDC, 0, 0, SRCCOPY);
}

void ChMainFrame::releaseOffscreen() {
    SelectObject(m_hOffDC, m_hOldOffBitmap);
    DeleteObject(m_hOffBitmap);
    DeleteDC(m_hOffDC);
    m_hOffDC = nullptr;
    m_hOffBitmap = m_hOldOffBitmap = nullptr;
    if (!ReleaseDC(m_hWnd, m_hWindowDC)) logError(L"DC Release failed, GetLastError: %d\n");
    m_hWindowDC = nullptr;
}

void ChMainFrame::destroyGDI() {
    logStep(L"Destroying GDI\n");
    SelectObject(m_hMemDC, m_hOldMemBitmap);
    DeleteObject(m_hMemBitmap);
    DeleteDC(m_hMemDC);
    m_hMemDC = nullptr;
    m_hMemBitmap = m_hOldMemBitmap = nullptr;
    releaseOffscreen();
    logStep(L"GDI destroyed\n");
}

void ChMainFrame::destroyRealtime() {
    logStep(L"Destroying Realtime\n");
    releaseOffscreen();
    logStep(L"Realtime destroyed\n");
}
