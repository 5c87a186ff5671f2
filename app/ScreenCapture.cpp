// Screen captures: when the switcher is invoked the screen still shows the application the user
// came from. Its picture, and the carousel's background, are taken from that screen, blended over
// the skins and tinted as the settings say.
#include <memory>

#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "render/OpenGLBinding.h"
#include "settings/Config.h"
#include "tasks/WindowManager.h"

namespace {


BLENDFUNCTION blendWithOpacity(int nOpacity) {
    BLENDFUNCTION blend = {};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(nOpacity * 255 / 100);
    return blend;
}

// A memory DC holding a bitmap; released by its destructor.
struct MemoryBitmap {
    MemoryBitmap(int nWidth, int nHeight, int nBits)
        : hDC(CreateCompatibleDC(nullptr)), hBitmap(CreateBitmap(nWidth, nHeight, 1, static_cast<UINT>(nBits), nullptr)),
          hOld(SelectObject(hDC, hBitmap)) {}
    ~MemoryBitmap() {
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    HDC hDC;
    HBITMAP hBitmap;
    HGDIOBJ hOld;
};

// A 16-bit bottom-up DIB section in a memory DC, for turning a rotated screen upright.
struct Dib16 {
    Dib16(int nWidth, int nHeight) : hDC(CreateCompatibleDC(nullptr)) {
        hBitmap = createScreenshotDib(hDC, nWidth, nHeight, reinterpret_cast<void**>(&pBits));
        hOld = SelectObject(hDC, hBitmap);
    }
    ~Dib16() {
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
    }
    Dib16(const Dib16&) = delete;
    Dib16& operator=(const Dib16&) = delete;
    HDC hDC;
    HBITMAP hBitmap = nullptr;
    HGDIOBJ hOld = nullptr;
    WORD* pBits = nullptr;
};

}  // namespace

// The screen blended over a skin, or the plain screen, into the capture target.
void ChMainFrame::composeCapture(HDC hTarget, HDC hScreen, bool bBackSkin) {
    const Settings& settings = *s_pSettings;
    bool bLoaded = bBackSkin ? settings.m_bBackSkin : settings.m_bScreenSkin;
    HDC hSkin = bBackSkin ? m_hBackSkinDC : m_hScreenSkinDC;
    int nOpacity = bBackSkin ? settings.m_nBackSkinOpacity : settings.m_nScreenSkinOpacity;
    if (settings.m_bTextureHalf && settings.m_eRender == RenderType::OpenGL) {
        composeCaptureHalfGL(hTarget, hScreen, bBackSkin);
        return;
    }
    int nWidth = s_nScreenWidth;
    int nHeight = s_nScreenHeight;
    if (!bLoaded) {
        BitBlt(hTarget, 0, 0, nWidth, nHeight, hScreen, 0, 0, SRCCOPY);
        return;
    }
    int nSkinWidth = settings.m_bTextureHalf ? nWidth / 2 : nWidth;
    int nSkinHeight = settings.m_bTextureHalf ? nHeight / 2 : nHeight;
    MemoryBitmap blend(nWidth, nHeight, 16);
    StretchBlt(blend.hDC, 0, 0, nWidth, nHeight, hSkin, 0, 0, nSkinWidth, nSkinHeight, SRCCOPY);
    AlphaBlend(blend.hDC, 0, 0, nWidth, nHeight, hScreen, 0, 0, nWidth, nHeight, blendWithOpacity(nOpacity));
    BitBlt(hTarget, 0, 0, nWidth, nHeight, blend.hDC, 0, 0, SRCCOPY);
}

// GDI dims the background with Render/BackColor itself, having no back-colour quad.
void ChMainFrame::tintCapture(HDC hTarget) {
    unsigned int dwBack = s_pSettings->m_dwBackColor;
    MemoryBitmap tint(50, 50, s_pSettings->m_nBitsPerPixel);
    HBRUSH hBrush = CreateSolidBrush(RGB((dwBack >> 16) & 0xFF, (dwBack >> 8) & 0xFF, dwBack & 0xFF));
    RECT square = {0, 0, 50, 50};
    FillRect(tint.hDC, &square, hBrush);
    DeleteObject(hBrush);
    BLENDFUNCTION blend = {};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(dwBack >> 24);
    AlphaBlend(hTarget, 0, 0, s_nScreenWidth, s_nScreenHeight, tint.hDC, 0, 0, 50, 50, blend);
}

void ChMainFrame::drawProcessLabel(HDC hTarget, ChWindowTask* pTask) {
    int nLabelWidth = s_pSettings->m_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth;
    drawInfoBand(hTarget, pTask->m_hWnd, pTask->m_sWindowName, pTask->m_sExeName, nLabelWidth, 10);
}

// A task's picture from the capture target, in the back end's form.
void ChMainFrame::rebuildPicture(ChWindowTask* pTask) {
    if (s_pSettings->m_eRender == RenderType::OpenGL) {
        pTask->recreateGLFromMemory(static_cast<const WORD*>(m_pDibBits));
    } else {
        pTask->updateFromDC(m_hMemDC);
    }
}

void ChMainFrame::captureScreen(ChWindowTask* pTask) {
    const Settings& settings = *s_pSettings;
    if (settings.m_eRender == RenderType::Realtime) return;
    profileBegin(L"ChMainFrame::captureScreen");
    HDC hScreen = GetDC(nullptr);
    int nOrientation = displayOrientation();

    // A landscape screen is turned into the portrait picture the wheel shows.
    std::unique_ptr<Dib16> pUpright;
    HDC hSource = hScreen;
    if (m_nSavedOrientation == static_cast<int>(DMDO_90) || m_nSavedOrientation == static_cast<int>(DMDO_270)) {
        int cx = GetSystemMetrics(SM_CXSCREEN);
        int cy = GetSystemMetrics(SM_CYSCREEN);
        int nWidth = s_nScreenWidth;
        int nHeight = s_nScreenHeight;
        Dib16 rotated(cx, cy);
        BitBlt(rotated.hDC, 0, 0, cx, cy, hScreen, 0, 0, SRCCOPY);
        pUpright = std::make_unique<Dib16>(nWidth, nHeight);
        // The landscape image holds Hp x Wp pixels, so every read below stays inside it.
        if (rotated.pBits && pUpright->pBits && static_cast<long>(cx) * cy >= static_cast<long>(nWidth) * nHeight) {
            for (int j = 0; j < nHeight; ++j) {
                for (int i = 0; i < nWidth; ++i) {
                    size_t nFrom = nOrientation == static_cast<int>(DMDO_270)
                                       ? static_cast<size_t>(i) * nHeight + (nHeight - 1 - j)
                                       : static_cast<size_t>(nWidth - 1 - i) * nHeight + j;
                    pUpright->pBits[static_cast<size_t>(j) * nWidth + i] = rotated.pBits[nFrom];
                }
            }
        }
        hSource = pUpright->hDC;
    }

    profileBegin(L"ChMainFrame::captureScreen.BitBlt.toSurface");
    HDC hTarget = m_hMemDC;
    composeCapture(hTarget, hSource, settings.m_bBackTexture);
    bool bGdi = settings.m_eRender == RenderType::GDI;
    if (settings.m_bBackTexture || (bGdi && (settings.m_dwBackColor >> 24) != 0)) {
        if (bGdi) tintCapture(hTarget);
        if (s_pManager && s_pManager->m_pBackTask) rebuildPicture(s_pManager->m_pBackTask);
        composeCapture(hTarget, hSource, false);
    }
    if (settings.m_bShowProcInfo && pTask) drawProcessLabel(hTarget, pTask);
    profileEnd(L"ChMainFrame::captureScreen.BitBlt.toSurface");

    profileBegin(L"ChMainFrame::captureScreen.updateFromSurface");
    if (pTask) rebuildPicture(pTask);
    profileEnd(L"ChMainFrame::captureScreen.updateFromSurface");
    pUpright.reset();
    ReleaseDC(nullptr, hScreen);
    profileEnd(L"ChMainFrame::captureScreen");
}
