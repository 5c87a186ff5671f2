// The two-image push button.
#include "config_app/ImageButton.h"

#include "config_app/Widget.h"

// Turns stylus events into the look and reports of a two-faced button. A press inside sets pressed
// and holding and calls onPress; the next release anywhere clears both, and onNotify follows only
// when that release is inside. Both changes set m_bDirty, without which draw does nothing, so an
// owner that wipes the background must set it first.
ChImageButton::ChImageButton(int nId, int nNormalImageId, int nPressedImageId, ChListener* pListener)
    : m_pListener(pListener), m_nId(nId) {
    loadImage(m_normal, nNormalImageId);
    loadImage(m_pressed, nPressedImageId);
}

void ChImageButton::draw(HDC hdc, int x, int y) {
    if (!m_bDirty) return;
    drawImage(m_bPressed ? m_pressed : m_normal, hdc, x, y);
    m_bDirty = false;
}

bool ChImageButton::inside(int x, int y) const {
    return x >= 0 && y >= 0 && x <= m_pressed.m_nWidth && y <= m_pressed.m_nHeight;
}

int ChImageButton::onStylus(int nKind, int x, int y) {
    switch (nKind) {
    case kStylusDown:
        if (m_bPressed || !inside(x, y)) return 1;
        m_bPressed = m_bHolding = m_bDirty = true;
        if (m_pListener != nullptr) m_pListener->onPress(m_nId);
        return 0;
    case kStylusUp:
        if (!m_bPressed) return 1;
        m_bDirty = true;
        // Cleared before onNotify, so a listener that looks at the button finds it released.
        m_bPressed = m_bHolding = false;
        if (inside(x, y) && m_pListener != nullptr) m_pListener->onNotify(m_nId);
        return 0;
    default:
        // The button keeps its pressed look while the stylus wanders off it.
        return 1;
    }
}

bool ChImageButton::holdingChanged(bool bState) {
    if (m_bHolding != bState || m_bLastHolding == bState) return false;
    m_bLastHolding = bState;
    return true;
}
