// ChGdiPicture: the placeholder bitmap, its drawing onto the frame and its updates from captures.
#include "render/GdiPicture.h"

#include <algorithm>
#include <cmath>

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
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
    if (need.nTop == 0 && need.nBottom >= s_nScreenHeight)
        updateFromDC(m_backEnd.captureDC());
    else if (need.nTop < need.nBottom)
        redrawSourceRows(m_backEnd.captureDC(), need.nTop, need.nBottom);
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

// The same stretch as updateFromDC, clipped to the picture rows that read source rows [nTop, nBottom).
void ChGdiPicture::redrawSourceRows(HDC hDC, int nTop, int nBottom) {
    PictureRows rows = picturedRows(nTop, nBottom, m_nBitmapHeight, s_nScreenHeight);
    IntersectClipRect(m_picture.dc(), 0, rows.nFirst, m_nBitmapWidth, rows.nLast);
    updateFromDC(hDC);
    SelectClipRgn(m_picture.dc(), nullptr);
}

void ChGdiPicture::updateFromDC(HDC hDC) {
    SetStretchBltMode(m_picture.dc(), BILINEAR);
    StretchBlt(m_picture.dc(), 0, 0, m_nBitmapWidth, m_nBitmapHeight, hDC, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
}
