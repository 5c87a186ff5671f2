// The name row, the remove-action row and the add row.
#include "config_app/ListRows.h"

#include <algorithm>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"

// Lays out, draws and updates the rows of a list. The constructors measure images and text once
// and fix the positions; paint draws the whole bitmap of the row from them, while update redraws
// just the controls that changed and copies their rectangles to the screen. Stylus events arrive
// in row coordinates and are shifted into those of each button or field, where a result of 0 means
// the event was taken. The action row remembers the action it last read from the binding and
// compares against it to see whether its radios are out of date.
std::wstring shortenToWidth(HFONT hFont, const std::wstring& sName, int nWidth) {
    if (textWidthOf(hFont, sName) <= nWidth) return sName;
    std::wstring sShown = sName;
    // Tries the longest beginning first, down to one character: "abcd" becomes "abc...", "ab...",
    // then "a...", which stays even if too wide. A name of one character skips the loop and comes
    // back whole.
    for (size_t n = sName.size(); n-- > 1;) {
        sShown = sName.substr(0, n) + L"...";
        if (textWidthOf(hFont, sShown) <= nWidth) break;
    }
    return sShown;
}

// ---- Name row ----------------------------------------------------------------------------------------

ChNameRow::ChNameRow(const ChCtring& sName, int nDeleteId, ChListener* pList)
    : m_sName(sName),
      m_delete(nDeleteId, s_geometry.m_metrics.m_nDeleteImage, s_geometry.m_metrics.m_nDeletePressedImage, pList) {
    // The height must be set before layoutRow, which centres the delete button in it.
    m_nHeight = s_geometry.m_metrics.m_nNameRowHeight;
    layoutRow(s_fonts.m_hNameRow);
}

// Also the left edge of the delete button, so the name's box ends where the button begins. On a
// screen 480 wide, a button of 40, an inset of 0 and a margin of 20 give 420.
int ChNameRow::nameRight() const {
    const ChMetrics& m = s_geometry.m_metrics;
    return s_geometry.m_nScreenWidth - m_delete.width() - m.m_nNameRowRightInset - m.m_nTextRightMargin;
}

// Runs twice for an action row, from the base constructor and again with that row's own height and
// font; the second run replaces all three results.
void ChNameRow::layoutRow(HFONT hFont) {
    m_nButtonX = nameRight();
    m_nButtonY = (m_nHeight - m_delete.height()) / 2;
    m_sShown = shortenToWidth(hFont, m_sName.c_str(), nameRight() - s_geometry.m_metrics.m_nTextLeftMargin);
}

void ChNameRow::drawDelete() {
    fillWhite(m_hDC, rectAt(m_nButtonX, m_nButtonY, m_delete.width(), m_delete.height()));
    m_delete.m_bDirty = true;
    m_delete.draw(m_hDC, m_nButtonX, m_nButtonY);
}

void ChNameRow::paint() {
    const ChMetrics& m = s_geometry.m_metrics;
    const int nFont = m.m_nNameRowFontHeight;
    paintItemFrame(*this);
    drawItemText(m_hDC, s_fonts.m_hNameRow, m_sShown,
                 RECT{m.m_nTextLeftMargin, (m_nHeight - nFont) / 2, nameRight(), (m_nHeight + nFont) / 2},
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(0, 0, 0));
    drawDelete();
}

void ChNameRow::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (!m_delete.isDirty()) return;
    drawDelete();
    copyPartToScreen(*this, hdc, x, y, rectAt(m_nButtonX, m_nButtonY, m_delete.width(), m_delete.height()), rcDirty);
}

int ChNameRow::onStylus(int nKind, int x, int y) { return m_delete.onStylus(nKind, x - m_nButtonX, y - m_nButtonY); }

// ---- Action row ----------------------------------------------------------------------------------------

const wchar_t* const ChActionRow::kLabels[3] = {L"No Action", L"Close", L"Hide"};

ChActionRow::ChActionRow(const ChCtring& sName, int nDeleteId, ChListener* pList, ChOnRemoveBinding& actions)
    : ChNameRow(sName, nDeleteId, pList), m_actions(actions), m_nCached(actions.action(sName)) {
    const ChMetrics& m = s_geometry.m_metrics;
    loadImage(m_selected, m.m_nRadioOnImage);
    loadImage(m_notSelected, m.m_nRadioOffImage);
    const int nRadioW = m_selected.m_nWidth;
    const int nRadioH = m_selected.m_nHeight;
    // Replaces the name row height set by the base constructor, so layoutRow has to run again.
    // With radios 30 high the 480 table gives 30 + 20 + 10 + 28 = 88.
    m_nHeight = nRadioH + 2 * m.m_nActionRowTopPadding + m.m_nActionLineGap + m.m_nActionNameFontHeight;
    layoutRow(s_fonts.m_hActionName);
    const int y = m.m_nActionRowTopPadding + m.m_nActionNameFontHeight + m.m_nActionLineGap;
    int anLabelW[3];
    int nNeeded = 0;
    for (int i = 0; i < 3; ++i) {
        anLabelW[i] = textWidthOf(s_fonts.m_hActionOption, kLabels[i]);
        nNeeded += nRadioW + anLabelW[i];
    }
    // The option line must end before the delete button, which sits in the same rows. When the
    // labels are too wide for the gaps of the table, the gaps between the options shrink first,
    // then the gaps between each radio and its label; a label that still does not fit is cut.
    const int nRoom = nameRight() - m.m_nTextLeftMargin - nNeeded;
    // With table gaps of 10 and 20, a room of 50 gives (50 - 30) / 2 = 10 here and (50 - 20) / 3 =
    // 10 below; a room of 24 gives 0 and 8. Negative room makes both gaps 0.
    const int nOptionGap = std::clamp((nRoom - 3 * m.m_nActionLabelGap) / 2, 0, m.m_nActionOptionGap);
    const int nLabelGap = std::clamp((nRoom - 2 * nOptionGap) / 3, 0, m.m_nActionLabelGap);
    int x = m.m_nTextLeftMargin;
    for (int i = 0; i < 3; ++i) {
        m_arcRadios[i] = rectAt(x, y, nRadioW, nRadioH);
        const int nLabelLeft = m_arcRadios[i].right + nLabelGap;
        const int nLabelTop = y + (nRadioH - m.m_nActionOptionFontHeight) / 2;
        m_arcLabels[i] = rectAt(nLabelLeft, nLabelTop, anLabelW[i], m.m_nActionOptionFontHeight);
        m_arcLabels[i].right = std::min<LONG>(m_arcLabels[i].right, nameRight());
        x = m_arcLabels[i].right + nOptionGap;
    }
}

// Draws from m_nCached alone, so callers refresh it first; a value outside 0 to 2 leaves all three
// radios unselected.
void ChActionRow::drawRadios() {
    for (int i = 0; i < 3; ++i) {
        fillWhite(m_hDC, m_arcRadios[i]);
        drawImage(i == m_nCached ? m_selected : m_notSelected, m_hDC, m_arcRadios[i].left, m_arcRadios[i].top);
    }
}

void ChActionRow::paint() {
    const ChMetrics& m = s_geometry.m_metrics;
    paintItemFrame(*this);
    drawItemText(m_hDC, s_fonts.m_hActionName, m_sShown,
                 RECT{m.m_nTextLeftMargin, m.m_nActionRowTopPadding, nameRight(), m.m_nActionRowTopPadding + m.m_nActionNameFontHeight},
                 DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
    m_nCached = m_actions.action(m_sName);
    drawRadios();
    for (int i = 0; i < 3; ++i)
        drawItemText(m_hDC, s_fonts.m_hActionOption, kLabels[i], m_arcLabels[i], DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
    drawDelete();
}

void ChActionRow::reload() {
    const int nAction = m_actions.action(m_sName);
    if (nAction == m_nCached) return;
    m_nCached = nAction;
    // A row without a bitmap just takes over the new value; its next paint draws the radios.
    if (m_hDC != nullptr) drawRadios();
    m_bActionChanged = true;
}

void ChActionRow::update(HDC hdc, int x, int y, RECT& rcDirty) {
    ChNameRow::update(hdc, x, y, rcDirty);
    if (!m_bActionChanged) return;
    // One strip from the first radio to the last, because the old and the new choice can be any
    // two of the three.
    copyPartToScreen(*this, hdc, x, y, RECT{m_arcRadios[0].left, m_arcRadios[0].top, m_arcRadios[2].right, m_arcRadios[2].bottom},
                     rcDirty);
    m_bActionChanged = false;
}

int ChActionRow::onStylus(int nKind, int x, int y) {
    const int nResult = ChNameRow::onStylus(nKind, x, y);
    if (nKind != kStylusDown || nResult == 0) return nResult;
    for (int i = 0; i < 3; ++i) {
        if (i == m_nCached) continue;
        const RECT& rc = m_arcRadios[i];
        // Half the radio's size on each side widens the target: a radio at 20 to 50 answers from 5
        // to 65.
        const int dx = (rc.right - rc.left) / 2;
        const int dy = (rc.bottom - rc.top) / 2;
        if (!rectContains(inflated(rc, dx, dy), x, y)) continue;
        // The binding is written before reload, which compares it with m_nCached and would
        // otherwise find no change and draw nothing.
        m_actions.setAction(m_sName, i);
        reload();
        return 0;
    }
    return nResult;
}

// ---- Add row ---------------------------------------------------------------------------------------------

ChAddRow::ChAddRow(int nAddId, int nPickId, ChListener* pList, ChWidget* pListWidget)
    : m_field(kAlignLeft, s_geometry.m_metrics.m_nAddFieldImage, s_fonts.m_hField, s_geometry.m_metrics.m_nFieldFontHeight),
      m_add(nAddId, s_geometry.m_metrics.m_nAddImage, s_geometry.m_metrics.m_nAddPressedImage, pList),
      m_pick(nPickId, s_geometry.m_metrics.m_nPickImage, s_geometry.m_metrics.m_nPickPressedImage, pList) {
    const ChMetrics& m = s_geometry.m_metrics;
    m_field.m_pOwner = pListWidget;
    m_field.m_pDrawnIn = this;
    m_nHeight = m_field.height() + 2 * m.m_nAddRowPadding;
    m_nFieldX = m.m_nTextLeftMargin;
    m_nFieldY = m.m_nAddRowPadding;
    // Placed from the right edge inwards, as the add button's position depends on this one. On a
    // screen 480 wide, a pick button of 50 and a margin of 20 give 410.
    m_nPickX = s_geometry.m_nScreenWidth - m_pick.width() - m.m_nTextRightMargin;
    m_nPickY = (m_nHeight - m_pick.height()) / 2;
    m_nAddX = m_nPickX - m.m_nAddRowButtonGap - m_add.width();
    m_nAddY = (m_nHeight - m_add.height()) / 2;
}

void ChAddRow::drawButton(ChImageButton& button, int x, int y) {
    fillWhite(m_hDC, rectAt(x, y, button.width(), button.height()));
    button.m_bDirty = true;
    button.draw(m_hDC, x, y);
}

void ChAddRow::paint() {
    fillWhite(m_hDC, RECT{0, 0, s_geometry.m_nScreenWidth, m_nHeight});
    m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
    drawButton(m_add, m_nAddX, m_nAddY);
    drawButton(m_pick, m_nPickX, m_nPickY);
}

void ChAddRow::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (m_field.isDirty()) {
        m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
        copyPartToScreen(*this, hdc, x, y, rectAt(m_nFieldX, m_nFieldY, m_field.width(), m_field.height()), rcDirty);
    }
    struct Button {
        ChImageButton& button;
        int x, y;
    };
    for (Button b : {Button{m_add, m_nAddX, m_nAddY}, Button{m_pick, m_nPickX, m_nPickY}}) {
        if (!b.button.isDirty()) continue;
        drawButton(b.button, b.x, b.y);
        copyPartToScreen(*this, hdc, x, y, rectAt(b.x, b.y, b.button.width(), b.button.height()), rcDirty);
    }
}

// The first control that returns 0 ends the search, so the later ones do not see that event.
int ChAddRow::onStylus(int nKind, int x, int y) {
    if (m_field.onStylus(nKind, x - m_nFieldX, y - m_nFieldY) == 0) return 0;
    if (m_add.onStylus(nKind, x - m_nAddX, y - m_nAddY) == 0) return 0;
    return m_pick.onStylus(nKind, x - m_nPickX, y - m_nPickY);
}
