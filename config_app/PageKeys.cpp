// The settings page's keys, for a handheld with a keyboard or a D-pad: Up and Down scroll the page
// by one item while no text field has the focus (with the focus they move the field's caret),
// and Tab and Shift-Tab move the focus to the next or previous text field of the page, which is
// then scrolled above the input panel as a field focused by the stylus is. The stylus keeps
// doing what it does.
#include <algorithm>

#include "config_app/Geometry.h"
#include "config_app/InputPanel.h"
#include "config_app/SettingsPage.h"
#include "config_app/TextField.h"
#include "config_app/Widget.h"
#include "device/user.h"

bool ChSettingsPage::onPageKey(int nKey) {
    if (nKey == VK_TAB) {
        moveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        return true;
    }
    if ((nKey == VK_UP || nKey == VK_DOWN) && ChTextField::focused() == nullptr) {
        scrollByItem(nKey == VK_DOWN ? 1 : -1);
        return true;
    }
    return false;
}

// Down brings the next item to the top of the screen, Up the one before the item at the top (or
// that item itself when it is partly scrolled off). Keys pressed during the scroll count from its
// target, so that they add up.
void ChSettingsPage::scrollByItem(int nItems) {
    const int H = m_nTotalHeight;
    const int nCount = static_cast<int>(m_apItems.size());
    if (H <= 0 || nCount == 0) return;
    const int nFrom = m_bScrollToRunning ? m_nScrollToTarget : m_nOffset;
    int d = -nFrom % H;  // the content position at the screen's top
    if (d < 0) d += H;
    const int nTop = std::max(0, itemBefore(d, true));
    const int nTopY = m_apItems[static_cast<size_t>(nTop)]->m_nTop;
    int nIndex = nTop + nItems;
    if (nItems < 0 && d > nTopY) nIndex = nTop + nItems + 1;
    // Around the loop: the item after the last is the first, one page height further on.
    const int nLoops = nIndex < 0 ? -1 : nIndex >= nCount ? 1 : 0;
    nIndex -= nLoops * nCount;
    const int nTarget = nFrom - (m_apItems[static_cast<size_t>(nIndex)]->m_nTop + nLoops * H - d);
    stopFling();
    scrollTo(nTarget);
}

std::vector<ChTextField*> ChSettingsPage::fieldsInPageOrder() const {
    std::vector<std::pair<std::pair<int, LONG>, ChTextField*>> ordered;
    for (ChTextField* pField : ChTextField::all()) {
        auto it = std::find(m_apItems.begin(), m_apItems.end(), pField->m_pOwner);
        if (it == m_apItems.end()) continue;
        ordered.push_back({{static_cast<int>(it - m_apItems.begin()), pField->m_rcLastDrawn.top}, pField});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ChTextField*> fields;
    for (const auto& entry : ordered) fields.push_back(entry.second);
    return fields;
}

// From the focused field to the next (nStep 1) or previous (-1) one, around the page; without a
// focused field, Tab starts at the first one and Shift-Tab at the last.
void ChSettingsPage::moveFocus(int nStep) {
    const std::vector<ChTextField*> fields = fieldsInPageOrder();
    if (fields.empty()) return;
    const int nCount = static_cast<int>(fields.size());
    auto it = std::find(fields.begin(), fields.end(), ChTextField::focused());
    int nNext = nStep > 0 ? 0 : nCount - 1;
    if (it != fields.end()) nNext = ((static_cast<int>(it - fields.begin()) + nStep) % nCount + nCount) % nCount;
    ChTextField* pField = fields[static_cast<size_t>(nNext)];
    pField->focus();
    pField->m_pOwner->m_bDirty = true;
    scrollFieldAbovePanel(*pField);
}

// A field that the keys focus may lie anywhere on the loop, above the screen as well as below
// the panel: wherever it is, the page scrolls until its bottom is the input panel gap above the
// panel, where a field focused by the stylus goes.
void ChSettingsPage::scrollFieldAbovePanel(const ChTextField& field) {
    const int H = m_nTotalHeight;
    if (H <= 0) return;
    const int S = s_geometry.m_nScreenHeight;
    const int nPanelTop = s_pInputPanel != nullptr ? s_pInputPanel->inputPanelTop() : S - s_geometry.m_nBottomBarHeight;
    const int nFrom = m_bScrollToRunning ? m_nScrollToTarget : m_nOffset;
    int nBottom = (field.m_pOwner->m_nTop + field.m_rcLastDrawn.bottom + nFrom) % H;
    if (nBottom < 0) nBottom += H;
    const int nHeight = field.m_rcLastDrawn.bottom - field.m_rcLastDrawn.top;
    if (nBottom - nHeight >= 0 && nBottom <= nPanelTop) return;  // already in view
    scrollTo(nFrom - s_geometry.m_metrics.m_nInputPanelGap - nBottom + nPanelTop);
}
