// ChGdiPicture: the placeholder bitmap, its drawing onto the frame and its updates from captures.
#include "render/GdiPicture.h"

#include <algorithm>
#include <cmath>

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/GlesMath.h"
#include "render/TaskLabel.h"
#include "settings/Config.h"

namespace {

const ChMemoryDC::ReleaseTexts kReleaseTexts = {
    L"~ChWindowTask.SelectObject failed, GetLastError: %d\n",
    L"~ChWindowTask.DeleteObject failed, GetLastError: %d\n",
    L"~ChWindowTasl.DeleteDC failed, GetLastError: %d\n",
};

}  // namespace

// The picture is made at wheel scale, so that the wheel copies it 1:1.
bool ChGdiPicture::createGDI(const TaskIdentity& task) {
    int nWidth = task.hWnd ? static_cast<int>(static_cast<float>(s_nScreenWidth) * 0.8f) : s_nScreenWidth;
    int nHeight = task.hWnd ? static_cast<int>(static_cast<float>(s_nScreenHeight) * 0.8f) : s_nScreenHeight;
    if (!m_picture.createDC()) {
        trace(L"ChWindowTask::createGDI.createDC failed, GetLastError: %d\n", GetLastError());
        return false;
    }
    if (!m_picture.createBitmap(nWidth, nHeight, s_pSettings->m_nBitsPerPixel)) {
        trace(L"ChWindowTask::createGDI.createBMP failed, GetLastError: %d\n", GetLastError());
        m_picture.reset();
        return false;
    }
    if (!m_picture.select()) {
        trace(L"ChWindowTaskL::createGDI.selectObject failed, GetLastError: %d\n", GetLastError());
        m_picture.reset();
        return false;
    }
    m_nBitmapWidth = nWidth;
    m_nBitmapHeight = nHeight;
    m_bDimmed = !task.hWnd && gles::hasBackQuad(s_pSettings->m_dwBackColor);
    drawInfo(task, m_picture.dc(), nWidth, nHeight);
    return true;
}

ChGdiPicture::~ChGdiPicture() { m_picture.reset(&kReleaseTexts); }

// GDI draws tasks opaque, scaled from the picture; the alpha is not used.
void ChGdiPicture::draw(int nX, int nY, float fScale, float) {
    int nHalfWidth = static_cast<int>(static_cast<float>(s_nScreenWidth) * fScale * 0.5f);
    int nHalfHeight = static_cast<int>(static_cast<float>(s_nScreenHeight) * fScale * 0.5f);
    StretchBlt(m_backEnd.targetDC(), nX - nHalfWidth, nY - nHalfHeight, 2 * nHalfWidth, 2 * nHalfHeight, m_picture.dc(), 0, 0,
               m_nBitmapWidth, m_nBitmapHeight, SRCCOPY);
}

void ChGdiPicture::updateFromCapture() {
    if (!m_picture.dc()) return;
    ChCaptureChanges::Change need = m_backEnd.captureChange(m_nCaptureVersion);
    if (need.nTop == 0 && need.nBottom >= s_nScreenHeight) {
        redrawRows(0, m_nBitmapHeight);
    } else if (need.nTop < need.nBottom) {
        PictureRows rows = picturedRows(need.nTop, need.nBottom, m_nBitmapHeight, s_nScreenHeight);
        redrawRows(rows.nFirst, rows.nLast);
    }
    m_nCaptureVersion = need.nVersion;
}

// Bilinear filtering reads, for picture row y, the two source rows around (y + 0.5) x H / h - 0.5,
// so the rows that read source rows [nTop, nBottom) run from about (nTop - 0.5) x h / H - 0.5 to
// (nBottom + 0.5) x h / H - 0.5; a row more on each side covers any rounding. A row redrawn whose
// sources did not change comes out as it was, so a generous band is harmless.
PictureRows picturedRows(int nTop, int nBottom, int nPictureHeight, int nSourceHeight) {
    double fScale = static_cast<double>(nPictureHeight) / static_cast<double>(nSourceHeight);
    int nFirst = static_cast<int>(std::floor((nTop - 0.5) * fScale - 0.5)) - 1;
    int nLast = static_cast<int>(std::ceil((nBottom + 0.5) * fScale - 0.5)) + 1;
    nFirst = std::clamp(nFirst, 0, nPictureHeight);
    return PictureRows{nFirst, std::clamp(nLast, nFirst, nPictureHeight)};
}

// The same stretch as updateFromDC, clipped to the rows unless they are all of them. A row whose
// source did not change comes out as it was, dimmed once like the rest, since the capture target
// holds the screen itself.
void ChGdiPicture::redrawRows(int nFirst, int nLast) {
    const bool bWhole = nFirst <= 0 && nLast >= m_nBitmapHeight;
    if (!bWhole) IntersectClipRect(m_picture.dc(), 0, nFirst, m_nBitmapWidth, nLast);
    updateFromDC(m_backEnd.captureDC());
    if (m_bDimmed) dimRows(nFirst, nLast);
    if (!bWhole) SelectClipRgn(m_picture.dc(), nullptr);
}

// A 50 x 50 tile of the back colour, alpha-blended over the rows with the colour's alpha.
void ChGdiPicture::dimRows(int nFirst, int nLast) {
    ChMemoryDC tint;
    if (!tint.create(50, 50, s_pSettings->m_nBitsPerPixel)) return;
    ChOffscreenBackEnd::fillWithBackColour(tint.dc(), RECT{0, 0, 50, 50});
    BLENDFUNCTION blend = {};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(s_pSettings->m_dwBackColor >> 24);
    AlphaBlend(m_picture.dc(), 0, nFirst, m_nBitmapWidth, nLast - nFirst, tint.dc(), 0, 0, 50, 50, blend);
}

void ChGdiPicture::updateFromDC(HDC hDC) {
    SetStretchBltMode(m_picture.dc(), BILINEAR);
    StretchBlt(m_picture.dc(), 0, 0, m_nBitmapWidth, m_nBitmapHeight, hDC, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
}
