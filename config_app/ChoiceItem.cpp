// The choice item.
#include "config_app/ChoiceItem.h"

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"

namespace {

// A tap this far left or right of a radio button still selects it (not above or below it).
constexpr int kTouchMargin = 20;

}  // namespace

// Shows one setting as a column of radio buttons and stores the index of the tapped option through
// the binding. Painting draws the whole item into its own DC and notes the drawn index in
// m_nCached. A reload compares the binding with that index, redraws the old and the new radio in
// the DC and records their rectangles, which the next update copies to the screen. A tap sets the
// binding and then calls the same reload, so a tap and a change from elsewhere take one path.
ChChoiceItem::ChChoiceItem(const std::wstring& sTitle, std::vector<std::wstring> asOptions, ChIntBinding setting)
    : m_sTitle(sTitle), m_asOptions(std::move(asOptions)), m_setting(std::move(setting)), m_nCached(m_setting.get()) {
    const ChMetrics& m = s_geometry.m_metrics;
    loadImage(m_selected, m.m_nRadioOnImage);
    loadImage(m_notSelected, m.m_nRadioOffImage);
    // This height must agree with lineTop: for n options it equals lineTop(n) less one line gap
    // plus the bottom padding.
    m_nHeight = m.m_nChoiceBottomPadding + static_cast<int>(m_asOptions.size()) * (m.m_nOptionFontHeight + m.m_nChoiceLineGap) +
                m.m_nItemTitleFontHeight + m.m_nChoiceTopPadding;
}

int ChChoiceItem::lineTop(int i) const {
    const ChMetrics& m = s_geometry.m_metrics;
    return m.m_nChoiceTopPadding + m.m_nItemTitleFontHeight + m.m_nChoiceLineGap + i * (m.m_nOptionFontHeight + m.m_nChoiceLineGap);
}

RECT ChChoiceItem::radioRect(int i) const {
    const ChMetrics& m = s_geometry.m_metrics;
    const int x = s_geometry.m_nScreenWidth - m_selected.m_nWidth - m.m_nTextRightMargin;
    // Centres the radio half a line gap above the middle of the text line. With a line top of 100,
    // a font height of 30, a gap of 10 and an image 20 high, y is (200 + 30 - 10) / 2 - 10 = 100.
    const int y = (2 * lineTop(i) + m.m_nOptionFontHeight - m.m_nChoiceLineGap) / 2 - m_selected.m_nHeight / 2;
    return rectAt(x, y, m_selected.m_nWidth, m_selected.m_nHeight);
}

void ChChoiceItem::drawRadio(int i, bool bSelected) {
    const RECT rc = radioRect(i);
    fillWhite(m_hDC, rc);
    drawImage(bSelected ? m_selected : m_notSelected, m_hDC, rc.left, rc.top);
}

void ChChoiceItem::paint() {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    paintItemFrame(*this);
    drawItemText(m_hDC, s_fonts.m_hItemTitle, m_sTitle,
                 RECT{m.m_nTextLeftMargin, m.m_nChoiceTopPadding, W - m.m_nTextRightMargin, m.m_nChoiceTopPadding + m.m_nItemTitleFontHeight},
                 DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
    // The cache has to name the radio drawn as selected, because reload clears exactly that one.
    m_nCached = m_setting.get();
    for (int i = 0; i < static_cast<int>(m_asOptions.size()); ++i) {
        const int y = lineTop(i);
        drawItemText(m_hDC, s_fonts.m_hOption, m_asOptions[static_cast<size_t>(i)],
                     RECT{m.m_nTextLeftMargin, y, W - m_selected.m_nWidth - m.m_nTextRightMargin, y + m.m_nOptionFontHeight},
                     DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
        drawRadio(i, i == m_nCached);
    }
}

void ChChoiceItem::reload() {
    const int nValue = m_setting.get();
    if (nValue == m_nCached) return;
    const int nCount = static_cast<int>(m_asOptions.size());
    // Emptied first, so that an index outside the options leaves an empty rectangle and not that
    // of an earlier change.
    m_rcChangedFrom = m_rcChangedTo = RECT{};
    if (m_hDC != nullptr) {
        // A value outside the options (never written by this item) has no radio to clear.
        if (m_nCached >= 0 && m_nCached < nCount) {
            drawRadio(m_nCached, false);
            m_rcChangedFrom = radioRect(m_nCached);
        }
        if (nValue >= 0 && nValue < nCount) {
            drawRadio(nValue, true);
            m_rcChangedTo = radioRect(nValue);
        }
    }
    m_nCached = nValue;
    m_bDirty = true;
}

void ChChoiceItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (!m_bDirty) return;
    copyPartToScreen(*this, hdc, x, y, m_rcChangedFrom, rcDirty);
    copyPartToScreen(*this, hdc, x, y, m_rcChangedTo, rcDirty);
    m_bDirty = false;
}

int ChChoiceItem::onStylus(int nKind, int x, int y) {
    if (nKind != kStylusDown) return 1;
    for (int i = 0; i < static_cast<int>(m_asOptions.size()); ++i) {
        if (!rectContains(inflated(radioRect(i), kTouchMargin, 0), x, y)) continue;
        m_setting.set(i);
        // Tapping the selected option changes nothing: reload finds the value equal to the cache
        // and returns, yet the tap still counts as handled.
        reload();
        return 0;
    }
    return 1;
}
