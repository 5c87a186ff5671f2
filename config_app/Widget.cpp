// The widget base: its drawing surface and the full copy to the screen.
#include "config_app/Widget.h"

#include <algorithm>

#include "config_app/Geometry.h"

HBITMAP createScreenBitmap(HDC /*hdc*/, int nWidth, int nHeight) {
    // The depth comes from the geometry record rather than from the DC, so widgets made before
    // the window exists get the display's format too.
    return CreateBitmap(std::max(nWidth, 1), std::max(nHeight, 1), 1, s_geometry.m_nBitsPerPixel, nullptr);
}

ChWidget::~ChWidget() { releaseBitmap(); }

void ChWidget::releaseBitmap() {
    if (m_hDC != nullptr) {
        SelectObject(m_hDC, m_hPrevBitmap);
        DeleteDC(m_hDC);
    }
    if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hPrevBitmap = nullptr;
}

void ChWidget::prepare() {
    if (m_hDC == nullptr) {
        m_hDC = CreateCompatibleDC(nullptr);
        m_hBitmap = createScreenBitmap(m_hDC, s_geometry.m_nScreenWidth, m_nHeight);
        m_hPrevBitmap = SelectObject(m_hDC, m_hBitmap);
    }
    paint();
}

void ChWidget::blit(HDC hdc, int x, int y) {
    const int nBottom = y + m_nHeight;
    const int nLimit = s_geometry.m_nScreenHeight;
    if (nBottom < 0 || y > nLimit) return;
    const int nSourceY = y < 0 ? -y : 0;
    const int nDestTop = std::max(y, 0);
    const int nDestHeight = std::min(nLimit, nBottom) - nDestTop;
    if (nDestHeight <= 0) return;
    BitBlt(hdc, x, nDestTop, s_geometry.m_nScreenWidth - x, nDestHeight, m_hDC, 0, nSourceY, SRCCOPY);
}
