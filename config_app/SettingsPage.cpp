// The scrolling settings page: layout, wrapping, rendering, stylus routing, drag and fling,
// the animation tick, section navigation and keeping the focused field above the input panel.
#include "config_app/SettingsPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "config_app/Approach.h"
#include "config_app/Clock.h"
#include "config_app/Geometry.h"
#include "config_app/InputPanel.h"
#include "config_app/ListItem.h"
#include "config_app/PageContents.h"
#include "config_app/TextField.h"
#include "config_app/WindowServices.h"
#include "device/kernel.h"

namespace {

// Section headers carry ids from 50000 on; an arrow button reports the header's id plus 1
// (next section) or plus 2 (previous section).
constexpr int kFirstSectionId = 50000;
constexpr int kLastSectionId = 60000;

// A release faster than this (in pixels per millisecond, normalised to a 480-pixel-wide screen,
// after the factor 1.5) flings the page.
constexpr double kFlingPowerFactor = 1.5;
// Turns the 480-normalised pixels per millisecond back into this screen's pixels per second.
constexpr double kPowerToSpeed = 2.0833333333333335;

}  // namespace

ChSettingsPage::~ChSettingsPage() { destroy(); }

void ChSettingsPage::addItem(ChWidget* pItem) { m_apItems.push_back(pItem); }

void ChSettingsPage::setButtonBar(ChWidget* pBar) {
    delete m_pButtonBar;
    m_pButtonBar = pBar;
}

void ChSettingsPage::setContents(Settings* pSettings, ChListener* pWindow, ChBarCommandListener* pCommands) {
    m_pSettings = pSettings;
    m_pWindow = pWindow;
    m_pCommands = pCommands;
}

void ChSettingsPage::registerList(ChListItem* pList) { m_mLists[pList->baseId()] = pList; }

ChListItem* ChSettingsPage::list(int nBaseId) const {
    auto it = m_mLists.find(nBaseId);
    return it == m_mLists.end() ? nullptr : it->second;
}

bool ChSettingsPage::addPickedName(int nBaseId, const ChCtring& sName) {
    ChListItem* pList = list(nBaseId);
    return pList != nullptr && pList->addName(sName);
}

bool ChSettingsPage::create() {
    if (m_pSettings != nullptr && m_apItems.empty()) buildPageContents(*this, *m_pSettings, m_pWindow, m_pCommands);
    layout();
    for (ChWidget* pItem : m_apItems) pItem->prepare();
    if (m_pButtonBar != nullptr) m_pButtonBar->prepare();
    m_bFullRepaint = true;
    return true;
}

void ChSettingsPage::destroy() {
    stopFling();
    stopScrollTo();
    ChWidget* pCaptured = capturedWidget();
    for (ChWidget* pItem : m_apItems) {
        if (pItem == pCaptured) releaseStylus();
        delete pItem;
    }
    m_apItems.clear();
    m_mLists.clear();
    m_mPositions.clear();
    if (m_pButtonBar != nullptr && m_pButtonBar == pCaptured) releaseStylus();
    delete m_pButtonBar;
    m_pButtonBar = nullptr;
    m_nTotalHeight = 0;
}

void ChSettingsPage::layout() {
    m_mPositions.clear();
    int y = 0;
    for (size_t i = 0; i < m_apItems.size(); ++i) {
        m_apItems[i]->m_nTop = y;
        m_mPositions[y] = static_cast<int>(i);
        y += m_apItems[i]->m_nHeight;
    }
    m_nTotalHeight = y;
}

void ChSettingsPage::relayout() {
    // A list that gained or lost a row changes the page's height and every top below it. The
    // item at the screen's top stays where it is, so the page does not jump under the stylus.
    const int H = m_nTotalHeight;
    int nIndex = -1;
    int nWithin = 0;
    if (H > 0) {
        const int d = ((-m_nOffset) % H + H) % H;
        nIndex = itemBefore(d, true);
        if (nIndex >= 0) nWithin = d - m_apItems[static_cast<size_t>(nIndex)]->m_nTop;
    }
    layout();
    if (nIndex >= 0 && nIndex < static_cast<int>(m_apItems.size()) && m_nTotalHeight > 0) {
        m_nOffset = -(m_apItems[static_cast<size_t>(nIndex)]->m_nTop + nWithin);
        wrap();
    }
}

void ChSettingsPage::reloadAll() {
    for (ChWidget* pItem : m_apItems) pItem->reload();
    layout();
    m_bFullRepaint = true;
}

void ChSettingsPage::wrap() {
    // An empty page cannot loop; its offset simply stays where it is.
    if (m_nTotalHeight > 0) {
        while (m_nOffset < 0) m_nOffset += m_nTotalHeight;
        while (m_nOffset > m_nTotalHeight) m_nOffset -= m_nTotalHeight;
    }
    m_bFullRepaint = true;
}

void ChSettingsPage::setOffset(int nOffset) {
    m_nOffset = nOffset;
    wrap();
}

int ChSettingsPage::itemBefore(int nY, bool bInclusive) const {
    auto it = bInclusive ? m_mPositions.upper_bound(nY) : m_mPositions.lower_bound(nY);
    if (it == m_mPositions.begin()) return -1;
    return std::prev(it)->second;
}

void ChSettingsPage::render(HDC hdc, RECT& rcDirty) {
    const int S = s_geometry.m_nScreenHeight;
    const int B = s_geometry.m_nBottomBarHeight;
    const int H = m_nTotalHeight;
    rcDirty = m_bFullRepaint ? RECT{0, 0, s_geometry.m_nScreenWidth, S} : RECT{0, 0, 0, 0};
    if (H > 0) {
        // The copies of the content at offset - H, offset and offset + H: the first one that
        // starts at or above the screen's top, then every one that starts above its bottom. (For
        // a page shorter than the screen this gives as many copies as it takes to fill it.)
        int nCopy = m_nOffset - H;
        while (nCopy > 0) nCopy -= H;
        for (; nCopy < S; nCopy += H) {
            const int nStart = nCopy < 0 ? -nCopy : 0;
            for (int i = std::max(itemBefore(nStart, true), 0); i < static_cast<int>(m_apItems.size()); ++i) {
                ChWidget* pItem = m_apItems[static_cast<size_t>(i)];
                const int y = nCopy + pItem->m_nTop;
                if (y >= S) break;
                if (y + pItem->m_nHeight <= 0) continue;
                if (m_bFullRepaint)
                    pItem->blit(hdc, 0, y);
                else
                    pItem->update(hdc, 0, y, rcDirty);
            }
        }
    }
    if (m_pButtonBar != nullptr) {
        if (m_bFullRepaint)
            m_pButtonBar->blit(hdc, 0, S - B);
        else
            m_pButtonBar->update(hdc, 0, S - B, rcDirty);
    }
    m_bFullRepaint = false;
}

void ChSettingsPage::onStylus(int nKind, int x, int y) {
    const int S = s_geometry.m_nScreenHeight;
    const int B = s_geometry.m_nBottomBarHeight;
    const int H = m_nTotalHeight;
    // The content position under the stylus, within one loop of the content.
    int d = y - m_nOffset;
    if (H > 0) {
        while (d < 0) d += H;
        while (d >= H) d -= H;
    }
    if (ChWidget* pCaptured = capturedWidget()) {
        if (pCaptured == m_pButtonBar)
            pCaptured->onStylus(nKind, x, y - (S - B));
        else
            pCaptured->onStylus(nKind, x, d - pCaptured->m_nTop);
        return;
    }
    const int nIndex = itemBefore(d, false);
    if (nIndex < 0) return;
    if (y > S - B && m_pButtonBar != nullptr) {
        m_pButtonBar->onStylus(nKind, x, y - (S - B));
        return;
    }
    ChWidget* pItem = m_apItems[static_cast<size_t>(nIndex)];
    if (pItem->onStylus(nKind, x, d - pItem->m_nTop) == 0) return;
    switch (nKind) {
    case kStylusDown: dragStart(y); break;
    case kStylusMove: dragMove(y); break;
    case kStylusUp: dragEnd(); break;
    default: break;
    }
}

void ChSettingsPage::dragStart(int y) {
    ChTextField::unfocusCurrent();
    stopFling();
    m_bDragging = true;
    m_nDragDistance = 0;
    m_nDragTime = 0;
    m_nLastY = y;
    m_dwLastTick = clockTicks();
}

void ChSettingsPage::dragMove(int y) {
    if (!m_bDragging) return;
    const int dy = y - m_nLastY;
    m_nOffset += dy;
    wrap();
    const DWORD dwNow = clockTicks();
    const int nElapsed = static_cast<int>(dwNow - m_dwLastTick);
    if ((dy > 0 && m_nDragDistance < 0) || (dy < 0 && m_nDragDistance > 0)) {
        // The direction reversed: only the movement since then counts for a fling.
        m_nDragDistance = dy;
        m_nDragTime = nElapsed;
    } else {
        m_nDragDistance += dy;
        m_nDragTime += nElapsed;
    }
    m_nLastY = y;
    m_dwLastTick = dwNow;
}

void ChSettingsPage::dragEnd() {
    if (!m_bDragging) return;
    m_bDragging = false;
    const int W = s_geometry.m_nScreenWidth;
    // A drag that took no measurable time (the tick count is coarse) has no speed that could be
    // trusted: it gives power 0 and never flings, instead of an infinite or undefined speed.
    m_dPower = (m_nDragTime > 0 && W > 0)
                   ? (static_cast<double>(m_nDragDistance) * 480.0) / (static_cast<double>(m_nDragTime) * W)
                   : 0.0;
    wchar_t szText[64];
    _snwprintf(szText, 64, L"Power: %f\n", m_dPower);
    OutputDebugStringW(szText);
    if (m_dPower * kFlingPowerFactor > 1.0 || m_dPower * kFlingPowerFactor < -1.0) {
        m_dSpeed = W * m_dPower * kPowerToSpeed;
        startTicking();
        m_bKineticRunning = true;
        m_bKineticStarted = false;
    }
}

void ChSettingsPage::stopFling() {
    if (m_bKineticRunning) stopTicking();
    m_bKineticRunning = false;
    m_bKineticStarted = false;
}

void ChSettingsPage::stopScrollTo() {
    if (m_bScrollToRunning) stopTicking();
    m_bScrollToRunning = false;
    m_bScrollToStartTaken = false;
}

void ChSettingsPage::scrollTo(int nTarget) {
    m_nScrollToTarget = nTarget;
    if (!m_bScrollToRunning) {
        m_bScrollToRunning = true;
        m_bScrollToStartTaken = false;
        startTicking();
    }
}

void ChSettingsPage::onTimer() {
    if (m_bKineticRunning) {
        const double dNow = clockSeconds();
        if (!m_bKineticStarted) {
            // The first tick only takes the time: the release came at an unknown moment before.
            m_dPrevKineticTick = dNow;
            m_bKineticStarted = true;
            return;
        }
        tickFling();
    } else if (ChTextField* pField = ChTextField::focused()) {
        pField->onTimer();
    }
    if (m_bScrollToRunning) tickScrollTo();
}

void ChSettingsPage::tickFling() {
    const double dNow = clockSeconds();
    const double dt = dNow - m_dPrevKineticTick;
    m_nOffset += static_cast<int>(m_dSpeed * dt);
    const double p = std::fabs(m_dPower);
    // A tick later than |power| seconds would make the decay negative and reverse the page; the
    // fling simply ends there instead.
    m_dSpeed *= std::max(0.0, (p - dt) / p);
    wrap();
    m_dPrevKineticTick = dNow;
    const double dThreshold = static_cast<double>(s_geometry.m_nScreenWidth * 50 / 480);
    if (std::fabs(m_dSpeed) < dThreshold) stopFling();
}

void ChSettingsPage::tickScrollTo() {
    const double dNow = clockSeconds();
    if (!m_bScrollToStartTaken) {
        m_dScrollToStart = dNow;
        m_bScrollToStartTaken = true;
        return;
    }
    const ChApproachStep step = approachTarget(m_nOffset, m_nScrollToTarget, dNow - m_dScrollToStart,
                                               s_geometry.m_metrics.m_nSnapDistance);
    m_nOffset = step.m_nPosition;
    if (step.m_bArrived) {
        stopScrollTo();
        wrap();
    }
    m_bFullRepaint = true;
}

void ChSettingsPage::onNotify(int nId) {
    if (nId < kFirstSectionId || nId > kLastSectionId) return;
    const int H = m_nTotalHeight;
    if (H <= 0) return;
    const int nSection = (nId / 10) * 10;
    const int nCount = static_cast<int>(m_apItems.size());
    auto isHeader = [&](int i) { return m_apItems[static_cast<size_t>(i)]->m_bIsHeader; };
    int nCurrent = -1;
    for (int i = 0; i < nCount && nCurrent < 0; ++i)
        if (isHeader(i) && m_apItems[static_cast<size_t>(i)]->m_nSectionId == nSection) nCurrent = i;
    if (nCurrent < 0) return;

    int nTargetItem = -1;
    int nBase = 0;
    if (nId % 10 == 1) {
        for (int i = nCurrent + 1; i < nCount && nTargetItem < 0; ++i)
            if (isHeader(i)) nTargetItem = i;
        if (nTargetItem < 0) {
            // Past the last section the loop goes on with the title bar.
            nTargetItem = 0;
            nBase = -H;
        }
    } else {
        int nLast = 0;
        for (int i = 0; i < nCount; ++i)
            if (isHeader(i)) nLast = i;
        for (int i = nCurrent - 1; i >= 0 && nTargetItem < 0; --i)
            if (isHeader(i)) nTargetItem = i;
        if (nTargetItem >= 0) {
            nBase = H;
        } else {
            nTargetItem = nLast;
            nBase = 2 * H;
        }
        // Going back to the first section shows the title bar above it.
        if (nTargetItem == 1) nTargetItem = 0;
    }
    int nTarget = nBase - m_apItems[static_cast<size_t>(nTargetItem)]->m_nTop;
    while (nTarget < m_nOffset && m_nOffset - nTarget >= H) nTarget += H;
    while (nTarget > m_nOffset && nTarget - m_nOffset >= H) nTarget -= H;
    scrollTo(nTarget);
}

void ChSettingsPage::ensureFocusedFieldVisible() {
    ChTextField* pField = ChTextField::focused();
    if (pField == nullptr || pField->m_pOwner == nullptr) return;
    const int S = s_geometry.m_nScreenHeight;
    const int H = m_nTotalHeight;
    // Rows of a list carry their page position as their top, as items do.
    const ChWidget* pDrawnIn = pField->m_pDrawnIn != nullptr ? pField->m_pDrawnIn : pField->m_pOwner;
    int nBottom = pDrawnIn->m_nTop + m_nOffset + pField->m_rcLastDrawn.bottom;
    if (nBottom > S) nBottom -= H;
    const int nPanelTop =
        s_pInputPanel != nullptr ? s_pInputPanel->inputPanelTop() : S - s_geometry.m_nBottomBarHeight;
    if (nBottom <= nPanelTop) return;
    int nTarget = m_nOffset - s_geometry.m_metrics.m_nInputPanelGap - nBottom + nPanelTop;
    if (H > 0)
        while (nTarget < 0) nTarget += H;
    scrollTo(nTarget);
}

void ChSettingsPage::onChar(wchar_t ch, int nRepeat) {
    if (ChTextField* pField = ChTextField::focused()) pField->onChar(ch, nRepeat);
    for (ChWidget* pItem : m_apItems) pItem->onChar(ch, nRepeat);
}

void ChSettingsPage::onKeyDown(int nKey) {
    if (onPageKey(nKey)) return;
    if (ChTextField* pField = ChTextField::focused()) pField->onKeyDown(nKey);
    for (ChWidget* pItem : m_apItems) pItem->onKeyDown(nKey);
}

void ChSettingsPage::deactivate() {
    ChTextField::unfocusCurrent();
    stopFling();
    stopScrollTo();
    if (s_pInputPanel != nullptr) s_pInputPanel->setInputPanelVisible(false);
}
