// Screen captures: when the switcher is invoked the screen still shows the application the user
// came from. Its picture, and the carousel's background, are taken from that screen, blended over
// the skins as the settings say.
#include "app/MainFrame.h"
#include "app/UprightCapture.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "render/MemoryDC.h"
#include "render/TaskLabel.h"
#include "settings/Config.h"
#include "tasks/WindowManager.h"

namespace {

BLENDFUNCTION blendWithOpacity(int nOpacity) {
    BLENDFUNCTION blend = {};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(nOpacity * 255 / 100);
    return blend;
}

}  // namespace

// The screen blended over a skin, or the plain screen, into the capture target.
void ChMainFrame::composeCapture(HDC hTarget, HDC hScreen, bool bBackSkin) {
    const Settings& settings = *s_pSettings;
    bool bLoaded = bBackSkin ? settings.m_bBackSkin : settings.m_bScreenSkin;
    HDC hSkin = bBackSkin ? m_backSkin.dc() : m_screenSkin.dc();
    int nOpacity = bBackSkin ? settings.m_nBackSkinOpacity : settings.m_nScreenSkinOpacity;
    if (m_pRenderer->capturesAtHalfSize()) {
        composeCaptureHalf(hTarget, hScreen, bBackSkin);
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
    ChMemoryDC blend;
    blend.create(nWidth, nHeight, 16);
    StretchBlt(blend.dc(), 0, 0, nWidth, nHeight, hSkin, 0, 0, nSkinWidth, nSkinHeight, SRCCOPY);
    AlphaBlend(blend.dc(), 0, 0, nWidth, nHeight, hScreen, 0, 0, nWidth, nHeight, blendWithOpacity(nOpacity));
    BitBlt(hTarget, 0, 0, nWidth, nHeight, blend.dc(), 0, 0, SRCCOPY);
}

// The capture at half size for the textures, stretched bilinearly into the target, or into a
// 16-bit bitmap of its own that is then copied to the target when the back end asks for that.
void ChMainFrame::composeCaptureHalf(HDC hTarget, HDC hScreen, bool bBackSkin) {
    if (!m_pRenderer->composesHalfCaptureApart()) {
        stretchCaptureHalf(hTarget, hScreen, bBackSkin);
        return;
    }
    int nWidth = s_nScreenWidth / 2;
    int nHeight = s_nScreenHeight / 2;
    ChMemoryDC half;
    half.create(nWidth, nHeight, 16);
    stretchCaptureHalf(half.dc(), hScreen, bBackSkin);
    BitBlt(hTarget, 0, 0, nWidth, nHeight, half.dc(), 0, 0, SRCCOPY);
}

void ChMainFrame::stretchCaptureHalf(HDC hTarget, HDC hScreen, bool bBackSkin) {
    const Settings& settings = *s_pSettings;
    bool bLoaded = bBackSkin ? settings.m_bBackSkin : settings.m_bScreenSkin;
    int nWidth = s_nScreenWidth;
    int nHeight = s_nScreenHeight;
    SetStretchBltMode(hTarget, BILINEAR);
    if (!bLoaded) {
        StretchBlt(hTarget, 0, 0, nWidth / 2, nHeight / 2, hScreen, 0, 0, nWidth, nHeight, SRCCOPY);
        return;
    }
    HDC hSkin = bBackSkin ? m_backSkin.dc() : m_screenSkin.dc();
    int nOpacity = bBackSkin ? settings.m_nBackSkinOpacity : settings.m_nScreenSkinOpacity;
    // The skin has Render/TextureHalf's size, which is the full size when the device's texture
    // limit alone halved the pictures.
    int nSkinWidth = settings.m_bTextureHalf ? nWidth / 2 : nWidth;
    int nSkinHeight = settings.m_bTextureHalf ? nHeight / 2 : nHeight;
    StretchBlt(hTarget, 0, 0, nWidth / 2, nHeight / 2, hSkin, 0, 0, nSkinWidth, nSkinHeight, SRCCOPY);
    AlphaBlend(hTarget, 0, 0, nWidth / 2, nHeight / 2, hScreen, 0, 0, nWidth, nHeight, blendWithOpacity(nOpacity));
}

void ChMainFrame::drawProcessLabel(HDC hTarget, ChWindowTask* pTask) {
    int nLabelWidth = m_pRenderer->capturesAtHalfSize() ? s_nScreenWidth / 2 : s_nScreenWidth;
    drawInfoBand(hTarget, pTask->m_hWnd, pTask->m_sWindowName, pTask->m_sExeName, nLabelWidth, 10);
}

// A task's picture from the capture target, in the back end's form.
void ChMainFrame::rebuildPicture(ChWindowTask* pTask) { pTask->updateFromCapture(); }

void ChMainFrame::captureScreen(ChWindowTask* pTask) {
    const Settings& settings = *s_pSettings;
    if (!m_pRenderer->takesCaptures()) return;
    ChProfileSection section(L"ChMainFrame::captureScreen");
    HDC hScreen = GetDC(nullptr);

    // A landscape screen is turned into the portrait picture the wheel shows. The current
    // orientation only tells which way to turn it, so it is asked for only here: the query costs
    // several round trips to the X server, a good part of a portrait capture otherwise.
    ChMemoryDC upright;
    HDC hSource = hScreen;
    if (m_nSavedOrientation == static_cast<int>(DMDO_90) || m_nSavedOrientation == static_cast<int>(DMDO_270)) {
        int nOrientation = displayOrientation();
        int cx = GetSystemMetrics(SM_CXSCREEN);
        int cy = GetSystemMetrics(SM_CYSCREEN);
        int nWidth = s_nScreenWidth;
        int nHeight = s_nScreenHeight;
        ChMemoryDC rotated;
        // Both in R5G6B5, the form of the display and of the capture targets, so the turn copies
        // pixels without losing any bit.
        rotated.createTexelDibSelected(cx, cy);
        BitBlt(rotated.dc(), 0, 0, cx, cy, hScreen, 0, 0, SRCCOPY);
        upright.createTexelDibSelected(nWidth, nHeight);
        const auto* pRotated = static_cast<const WORD*>(rotated.bits());
        auto* pUpright = static_cast<WORD*>(upright.bits());
        // The landscape image holds Hp x Wp pixels, so every read stays inside it.
        if (pRotated && pUpright && static_cast<long>(cx) * cy >= static_cast<long>(nWidth) * nHeight)
            turnUpright(pRotated, pUpright, nWidth, nHeight, nOrientation);
        hSource = upright.dc();
    }

    profileBegin(L"ChMainFrame::captureScreen.BitBlt.toSurface");
    HDC hTarget = m_pRenderer->acquireCaptureDC();
    composeCapture(hTarget, hSource, settings.m_bBackTexture);
    if (settings.m_bBackTexture) {
        // The back task's picture is rebuilt from the capture target, which must be let go first.
        // (GDI, having no back-colour quad, dims that picture with Render/BackColor as it copies.)
        m_pRenderer->releaseCaptureDC(hTarget);
        if (s_pManager && s_pManager->m_pBackTask) rebuildPicture(s_pManager->m_pBackTask);
        hTarget = m_pRenderer->acquireCaptureDC();
        // The task's capture is the screen over the screen skin; without either skin both captures
        // are the same copy of the screen, which the target already holds.
        if (settings.m_bBackSkin || settings.m_bScreenSkin) composeCapture(hTarget, hSource, false);
    }
    if (settings.m_bShowProcInfo && pTask) drawProcessLabel(hTarget, pTask);
    m_pRenderer->releaseCaptureDC(hTarget);
    profileEnd(L"ChMainFrame::captureScreen.BitBlt.toSurface");

    profileBegin(L"ChMainFrame::captureScreen.updateFromSurface");
    if (pTask) rebuildPicture(pTask);
    profileEnd(L"ChMainFrame::captureScreen.updateFromSurface");
    upright.reset();
    ReleaseDC(nullptr, hScreen);
}
