// The screen geometry record and the dirty-rectangle helpers.
#include "config_app/Geometry.h"

#include <algorithm>

#include "device/gdi.h"
#include "device/user.h"

// Keeps the shared screen record and the rectangle arithmetic for partial repaints.
// readFromSystem() comes before chooseMetrics(), which derives the size class, scale and metric
// table from the width it stored.
ChScreenGeometry s_geometry;

bool ChScreenGeometry::readFromSystem() {
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    HDC hScreen = GetDC(nullptr);
    if (hScreen != nullptr) {
        m_nBitsPerPixel = GetDeviceCaps(hScreen, BITSPIXEL);
        ReleaseDC(nullptr, hScreen);
    }
    HWND hTaskBar = FindWindowW(L"HHTaskBar", nullptr);
    if (hTaskBar == nullptr) hTaskBar = FindWindowW(L"Tray", nullptr);
    RECT rc{};
    // Size and depth are already stored when this fails; only the bar height is missing.
    if (hTaskBar == nullptr || !GetWindowRect(hTaskBar, &rc)) return false;
    m_nBottomBarHeight = rc.bottom - rc.top;
    return m_nBottomBarHeight != 0;
}

bool ChScreenGeometry::chooseMetrics() {
    m_nSizeClass = ChMetrics::sizeClass(m_nScreenWidth);
    m_dScale = ChMetrics::scale(m_nSizeClass, m_nScreenWidth);
    return m_metrics.fill(m_nSizeClass, m_nScreenWidth);
}

bool isDirtyRectEmpty(const RECT& rc) { return rc.left == 0 && rc.right == 0; }

void unionRect(RECT& acc, const RECT& r) {
    // Without this case the zeros of an empty acc would stretch the result to the screen's top
    // left corner.
    if (isDirtyRectEmpty(acc)) {
        acc = r;
        return;
    }
    acc.left = std::min(acc.left, r.left);
    acc.top = std::min(acc.top, r.top);
    acc.right = std::max(acc.right, r.right);
    acc.bottom = std::max(acc.bottom, r.bottom);
}

bool clipToListArea(RECT& r, POINT& clipOffset) {
    clipOffset = POINT{0, 0};
    if (r.left < 0) {
        // For example, left -10 and top -20 become 0 and 0 with an offset of (10, 20).
        clipOffset.x = -r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        clipOffset.y = -r.top;
        r.top = 0;
    }
    r.right = std::min<LONG>(r.right, s_geometry.m_nScreenWidth);
    r.bottom = std::min<LONG>(r.bottom, s_geometry.m_nScreenHeight - s_geometry.m_nBottomBarHeight);
    return r.bottom >= r.top;
}
