// ChGdiPicture: the placeholder bitmap, its drawing onto the frame and its updates from captures.
#include "render/GdiPicture.h"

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

void ChGdiPicture::updateFromDC(HDC hDC) {
    if (!m_picture.dc()) return;
    SetStretchBltMode(m_picture.dc(), BILINEAR);
    StretchBlt(m_picture.dc(), 0, 0, m_nBitmapWidth, m_nBitmapHeight, hDC, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
}
