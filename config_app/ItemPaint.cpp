// The item frame, text measuring and drawing, the text column and partial copies.
#include "config_app/ItemPaint.h"

#include <algorithm>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"

namespace {

// The separator's grey (COLORREF, grey 160).
constexpr COLORREF kSeparatorColor = 0xA0A0A0;
// Title and description boxes may grow to five lines before the measure shrinks them.
constexpr int kColumnLines = 5;

}  // namespace

// The brush is a stock object, so there is nothing to delete afterwards.
void fillWhite(HDC hdc, const RECT& r) { FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }

void paintItemFrame(ChWidget& widget) {
    const int W = s_geometry.m_nScreenWidth;
    fillWhite(widget.m_hDC, RECT{0, 0, W, widget.m_nHeight});
    HPEN hPen = CreatePen(PS_DASH, 1, kSeparatorColor);
    HGDIOBJ hOldPen = SelectObject(widget.m_hDC, hPen);
    MoveToEx(widget.m_hDC, 0, widget.m_nHeight - 1, nullptr);
    // LineTo leaves out its end point, so ending at W still draws the last column, W - 1.
    LineTo(widget.m_hDC, W, widget.m_nHeight - 1);
    // The pen must be out of the DC before it can be deleted.
    SelectObject(widget.m_hDC, hOldPen);
    DeleteObject(hPen);
}

// Selects the font, colour and background mode for this one text and puts the previous ones back,
// so callers can share a DC without resetting it.
void drawItemText(HDC hdc, HFONT hFont, const std::wstring& sText, RECT rc, UINT nFlags, COLORREF color) {
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    const COLORREF oldColor = SetTextColor(hdc, color);
    const int nOldMode = SetBkMode(hdc, TRANSPARENT);
    // A text longer than its box stops at the box, so it never runs into the control beside it.
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter;
    // measureItemText passes it too, so both see the same text.
    DrawTextW(hdc, sText.c_str(), static_cast<int>(sText.size()), &rc, nFlags | DT_NOPREFIX);
    // Removes the clip region altogether, including one the caller had set before the call.
    SelectClipRgn(hdc, nullptr);
    SetBkMode(hdc, nOldMode);
    SetTextColor(hdc, oldColor);
    SelectObject(hdc, hOldFont);
}

// Measures in a temporary memory DC, so no widget bitmap is needed yet; constructors can lay out
// their text this way.
RECT measureItemText(HFONT hFont, const std::wstring& sText, RECT rc, UINT nFlags) {
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    DrawTextW(hdc, sText.c_str(), static_cast<int>(sText.size()), &rc, nFlags | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(hdc, hOldFont);
    DeleteDC(hdc);
    return rc;
}

int textWidthOf(HFONT hFont, const std::wstring& sText) {
    // The box is only a generous start: on a single line, DT_CALCRECT moves the right edge to the
    // end of the text.
    const RECT rc = measureItemText(hFont, sText, RECT{0, 0, 10000, 1000}, DT_LEFT | DT_SINGLELINE);
    return rc.right - rc.left;
}

// Stacks the two texts: the description starts below the measured title, and the item height
// follows from the description's bottom. With a top padding of 4, a title 20 high, a gap of 2, a
// description 30 high and a bottom padding of 4, the title spans 4 to 24, the description 26 to
// 56, and the height is 60.
ChTextColumn measureTextColumn(const std::wstring& sTitle, const std::wstring& sDescription, int nRight) {
    const ChMetrics& m = s_geometry.m_metrics;
    ChTextColumn column;
    const int nLeft = m.m_nTextLeftMargin;
    column.rcTitle = measureItemText(s_fonts.m_hItemTitle, sTitle,
                                     RECT{nLeft, m.m_nItemTopPadding, nRight, m.m_nItemTopPadding + kColumnLines * m.m_nItemTitleFontHeight},
                                     DT_LEFT | DT_WORDBREAK);
    const int nTop = column.rcTitle.bottom + m.m_nTitleGap;
    column.rcDescription = measureItemText(s_fonts.m_hItemDesc, sDescription,
                                           RECT{nLeft, nTop, nRight, nTop + kColumnLines * m.m_nItemDescFontHeight},
                                           DT_LEFT | DT_WORDBREAK);
    column.nHeight = column.rcDescription.bottom + m.m_nItemBottomPadding;
    return column;
}

// Fonts and flags must stay those of measureTextColumn, or the lines break differently and are cut
// off at the measured boxes.
void drawTextColumn(HDC hdc, const ChTextColumn& column, const std::wstring& sTitle, const std::wstring& sDescription) {
    drawItemText(hdc, s_fonts.m_hItemTitle, sTitle, column.rcTitle, DT_LEFT | DT_WORDBREAK, RGB(0, 0, 0));
    drawItemText(hdc, s_fonts.m_hItemDesc, sDescription, column.rcDescription, DT_LEFT | DT_WORDBREAK, RGB(0, 0, 0));
}

void copyPartToScreen(const ChWidget& widget, HDC hdc, int x, int y, const RECT& rcPart, RECT& rcDirty) {
    RECT rc{x + rcPart.left, y + rcPart.top, x + rcPart.right, y + rcPart.bottom};
    POINT offset{};
    // An empty part, or one with nothing inside the list area, leaves rcDirty as it was.
    if (rcPart.right <= rcPart.left || !clipToListArea(rc, offset) || rc.bottom == rc.top) return;
    // The offset moves the source corner along with the clipped target, so a part cut at its top
    // is copied from further down the bitmap.
    BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, widget.m_hDC, rcPart.left + offset.x,
           rcPart.top + offset.y, SRCCOPY);
    unionRect(rcDirty, rc);
}
