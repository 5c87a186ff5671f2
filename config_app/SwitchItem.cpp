// The switch item.
#include "config_app/SwitchItem.h"

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"

namespace {

// A tap this close to the switch still counts, on both screen sizes.
constexpr int kTouchMargin = 10;

}  // namespace

// bSetting is held by reference, so a tap writes straight into the caller's variable, which must
// outlive the item.
ChSwitchItem::ChSwitchItem(const std::wstring& sTitle, const std::wstring& sDescription, bool& bSetting)
    : m_sTitle(sTitle), m_sDescription(sDescription), m_bSetting(bSetting), m_bCached(bSetting) {
    const ChMetrics& m = s_geometry.m_metrics;
    loadImage(m_on, m.m_nSwitchOnImage);
    loadImage(m_off, m.m_nSwitchOffImage);
    loadImage(m_onTrack, m.m_nSwitchOnTrackImage);
    loadImage(m_offTrack, m.m_nSwitchOffTrackImage);
    const int W = s_geometry.m_nScreenWidth;
    // The "on" image alone sets the size of the switch; the "off" image is drawn at the same
    // corner, and reload() clears just this rectangle.
    m_rcSwitch = rectAt(W - m_on.m_nWidth - m.m_nControlRightMargin, m.m_nSwitchTop, m_on.m_nWidth, m_on.m_nHeight);
    m_column = measureTextColumn(m_sTitle, m_sDescription, W - m_on.m_nWidth - m.m_nControlGap - m.m_nControlRightMargin);
    m_nHeight = m_column.nHeight;
}

void ChSwitchItem::paint() {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    paintItemFrame(*this);
    drawTextColumn(m_hDC, m_column, m_sTitle, m_sDescription);
    drawImage(m_bSetting ? m_on : m_off, m_hDC, m_rcSwitch.left, m_rcSwitch.top);
    const int nLabelTop = m_rcSwitch.bottom + m.m_nSwitchLabelGap;
    const int nLabelBottom = nLabelTop + m.m_nSwitchLabelHeight;
    // Both labels are drawn whatever the state, below m_rcSwitch, so a change of state never has
    // to redraw them.
    drawItemText(m_hDC, s_fonts.m_hItemDesc, L"OFF",
                 RECT{m_rcSwitch.left + m.m_nOffLabelInset, nLabelTop, W - m.m_nControlRightMargin, nLabelBottom},
                 DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
    drawItemText(m_hDC, s_fonts.m_hItemDesc, L"ON",
                 RECT{m_rcSwitch.left, nLabelTop, W - m.m_nOnLabelInset - m.m_nControlRightMargin, nLabelBottom},
                 DT_RIGHT | DT_SINGLELINE, RGB(0, 0, 0));
    m_bCached = m_bSetting;
}

void ChSwitchItem::reload() {
    // m_bCached is the state last drawn, so an unchanged setting costs no drawing and no copy to
    // the screen.
    if (m_bSetting == m_bCached) return;
    // Without a bitmap there is nothing to draw into yet; paint() reads the setting itself when it
    // runs.
    if (m_hDC != nullptr) {
        fillWhite(m_hDC, m_rcSwitch);
        drawImage(m_bSetting ? m_on : m_off, m_hDC, m_rcSwitch.left, m_rcSwitch.top);
    }
    m_bDirty = true;
    m_bCached = m_bSetting;
}

void ChSwitchItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (!m_bDirty) return;
    // Only the switch's image differs between the two states, so its rectangle is all that needs
    // copying.
    copyPartToScreen(*this, hdc, x, y, m_rcSwitch, rcDirty);
    m_bDirty = false;
}

int ChSwitchItem::onStylus(int nKind, int x, int y) {
    // The setting flips on the touch itself; moves and releases are reported as not consumed.
    if (nKind != kStylusDown || !rectContains(inflated(m_rcSwitch, kTouchMargin, kTouchMargin), x, y)) return 1;
    m_bSetting = !m_bSetting;
    reload();
    return 0;
}
