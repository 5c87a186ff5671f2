// The text field: measuring, hit testing, caret visibility, drawing, stylus, timer, editing.
#include "config_app/TextField.h"

#include <algorithm>
#include <cstdlib>

#include "config_app/Clock.h"
#include "config_app/InputPanel.h"
#include "config_app/Widget.h"
#include "config_app/WindowServices.h"

// Edits a single line of text and draws it with its selection and caret. Each change of the text
// remeasures the prefix widths, and hit testing, scrolling and drawing all work from those:
// character i sits at widthOf(i) + m_nScroll in field coordinates. Stylus, key and timer events
// move the anchor, end and caret, then bring the caret into view and mark the field dirty until
// drawAt() has drawn it. The fields share one focus pointer, a list of themselves and a measuring
// DC. Changes to the text must be measured before any position is looked up.
ChTextField* ChTextField::s_pFocused = nullptr;
// The list does not own the fields: each adds itself when constructed and takes itself out when
// destroyed.
std::vector<ChTextField*> ChTextField::s_apAll;
HDC ChTextField::s_hMeasureDC = nullptr;
int ChTextField::s_nMeasureUsers = 0;

namespace {

// The selection colour, a soft green (COLORREF 0x00BBGGRR).
constexpr COLORREF kSelectionColor = 0x70D0A8;
constexpr double kBlinkSeconds = 0.5;
constexpr double kAutoScrollSeconds = 0.1;
// Measuring and drawing share these flags so that the widths match what is drawn. DT_NOPREFIX
// keeps an "&" as a character instead of underlining the next one.
constexpr UINT kTextFormat = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;

}  // namespace

ChTextField::ChTextField(int nAlignment, int nBackgroundImageId, HFONT hFont, int nFontHeight)
    : m_nAlignment(nAlignment), m_hFont(hFont), m_nFontHeight(nFontHeight) {
    s_apAll.push_back(this);
    if (s_nMeasureUsers++ == 0) {
        s_hMeasureDC = CreateCompatibleDC(nullptr);
        SetTextColor(s_hMeasureDC, RGB(0, 0, 0));
        SetBkMode(s_hMeasureDC, TRANSPARENT);
    }
    loadImage(m_background, nBackgroundImageId);
    // The frame is as thick at the sides as above and below: a background 40 high with a font
    // height of 20 gives d = 10, and a box from 10 to 30 vertically.
    const int d = (m_background.m_nHeight - nFontHeight) / 2;
    m_rcTextBox = RECT{d, d, m_background.m_nWidth - d, m_background.m_nHeight - d};

    m_hDC = CreateCompatibleDC(nullptr);
    m_hBitmap = createScreenBitmap(m_hDC, m_background.m_nWidth, m_background.m_nHeight);
    m_hPrevBitmap = SelectObject(m_hDC, m_hBitmap);
    // The fields sit on white items; the frame's transparent corners must show that white.
    const RECT rcAll{0, 0, m_background.m_nWidth, m_background.m_nHeight};
    FillRect(m_hDC, &rcAll, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    drawImage(m_background, m_hDC, 0, 0);

    // White inverts every colour bit when drawn with XOR, and a pen of width 0 is one pixel wide.
    m_hCaretPen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    m_hSelectionBrush = CreateSolidBrush(kSelectionColor);
    // This needs the shared DC, and ensureCaretVisible() needs both the widths and the text box,
    // so the two calls come last.
    measure();
    ensureCaretVisible();
}

ChTextField::~ChTextField() {
    s_apAll.erase(std::remove(s_apAll.begin(), s_apAll.end(), this), s_apAll.end());
    if (m_bFocused) unfocus();
    if (s_pFocused == this) s_pFocused = nullptr;
    // Automatic scrolling holds a tick of its own besides the one for the focus, so it is given
    // back separately.
    setAutoScroll(false, false);
    // The capture is taken in the owner's name, so that is what has to be compared.
    if (m_bHolding && capturedWidget() == m_pOwner) releaseStylus();
    DeleteObject(m_hCaretPen);
    DeleteObject(m_hSelectionBrush);
    SelectObject(m_hDC, m_hPrevBitmap);
    DeleteDC(m_hDC);
    DeleteObject(m_hBitmap);
    if (--s_nMeasureUsers == 0) {
        DeleteDC(s_hMeasureDC);
        s_hMeasureDC = nullptr;
    }
}

void ChTextField::measure() {
    const int nLength = static_cast<int>(m_sText.size());
    // The entry for zero characters is always there, so textWidth() works on empty text. In all
    // there is one entry more than there are characters.
    m_anWidths.assign(1, 0);
    // The DC is shared by fields that may use different fonts, so each measurement selects its
    // own.
    HGDIOBJ hOldFont = SelectObject(s_hMeasureDC, m_hFont);
    for (int i = 1; i <= nLength; ++i) {
        RECT rc{0, 0, 1000, m_nFontHeight};
        DrawTextW(s_hMeasureDC, m_sText.c_str(), i, &rc, kTextFormat | DT_CALCRECT);
        // Prefix widths never shrink; holding to that keeps the inverse lookup a binary search.
        m_anWidths.push_back(std::max(m_anWidths.back(), static_cast<int>(rc.right - rc.left)));
    }
    SelectObject(s_hMeasureDC, hOldFont);
}

int ChTextField::indexAt(int x) const {
    const int nLength = static_cast<int>(m_sText.size());
    // Finds the first prefix at least x wide. An x at or before the start gives 0, and one past
    // the end gives the text's length.
    auto it = std::lower_bound(m_anWidths.begin(), m_anWidths.end(), x);
    const int i = it == m_anWidths.end() ? nLength : static_cast<int>(it - m_anWidths.begin());
    if (i < 1) return i;
    // Chooses the nearer side of the character hit. With widths 0, 10, 20 and x = 14, i is 2 and 5
    // < 6 gives 1; at x = 15, 5 < 5 fails and the result is 2.
    return (widthOf(i) - widthOf(i - 1)) / 2 < widthOf(i) - x ? i - 1 : i;
}

void ChTextField::ensureCaretVisible() {
    const int nLength = static_cast<int>(m_sText.size());
    // widthOf() does not check its index, so the caret is clamped before it is used.
    m_nCaret = std::clamp(m_nCaret, 0, nLength);
    const int cx = widthOf(m_nCaret);
    const int nLeft = m_rcTextBox.left;
    const int nRight = m_rcTextBox.right;
    if (m_nAlignment == kAlignLeft) {
        // The caret is brought one pixel inside the edge it crossed. With a box from 10 to 110, a
        // caret width of 150 and a scroll of 10, the scroll becomes -41 and the caret shows at
        // 109.
        if (cx + m_nScroll > nRight)
            m_nScroll = nRight - cx - 1;
        else if (cx + m_nScroll < nLeft)
            m_nScroll = nLeft - cx + 1;
    } else {
        if (cx + m_nScroll > nRight) m_nScroll = nRight - cx - 1;
        if (cx + m_nScroll < nLeft) m_nScroll = nLeft - cx + 1;
        // Right alignment keeps the end of the text at the right edge of the box.
        const int nTextWidth = textWidth();
        if (nTextWidth < nRight - nLeft) m_nScroll = nRight - nTextWidth - 1;
        // Closes the gap that a deletion leaves at the right of a long text: in a box ending at
        // 110, a width of 150 scrolled by -60 ends at 90, so the scroll becomes -41.
        if (nTextWidth + m_nScroll < nRight) m_nScroll = nRight - nTextWidth - 1;
    }
    m_bDirty = true;
}

// The listener is not told, and neither the filter nor the length limit is applied; those belong
// to typed input.
void ChTextField::setText(const std::wstring& sText) {
    m_sText = sText;
    measure();
    // The selection collapses onto the caret too: a stale anchor from the old text would make
    // the next typed character replace or insert somewhere else than where the caret shows.
    m_nAnchor = m_nEnd = m_nCaret = static_cast<int>(m_sText.size());
    ensureCaretVisible();
}

void ChTextField::drawAt(HDC hdc, int x, int y) {
    m_rcLastDrawn = RECT{x, y, x + m_background.m_nWidth, y + m_background.m_nHeight};
    // Copying the background also wipes the previous caret, so the XOR below never meets its own
    // old line.
    BitBlt(hdc, x, y, m_background.m_nWidth, m_background.m_nHeight, m_hDC, 0, 0, SRCCOPY);

    const RECT rcBox{x + m_rcTextBox.left, y + m_rcTextBox.top, x + m_rcTextBox.right, y + m_rcTextBox.bottom};
    // Scrolled text may reach beyond the box on both sides; the clip keeps it and the selection
    // off the frame.
    IntersectClipRect(hdc, rcBox.left, rcBox.top, rcBox.right, rcBox.bottom);
    const int nLength = static_cast<int>(m_sText.size());
    const int nFrom = std::clamp(std::min(m_nAnchor, m_nEnd), 0, nLength);
    const int nTo = std::clamp(std::max(m_nAnchor, m_nEnd), 0, nLength);
    if (m_nAnchor != m_nEnd) {
        const RECT rcSelection{x + m_nScroll + widthOf(nFrom), rcBox.top, x + m_nScroll + widthOf(nTo), rcBox.bottom};
        FillRect(hdc, &rcSelection, m_hSelectionBrush);
    }
    HGDIOBJ hOldFont = SelectObject(hdc, m_hFont);
    const COLORREF oldColor = SetTextColor(hdc, RGB(0, 0, 0));
    const int nOldMode = SetBkMode(hdc, TRANSPARENT);
    RECT rcText{x + m_nScroll, rcBox.top, rcBox.right, rcBox.bottom};
    DrawTextW(hdc, m_sText.c_str(), nLength, &rcText, kTextFormat);
    SetBkMode(hdc, nOldMode);
    SetTextColor(hdc, oldColor);
    SelectObject(hdc, hOldFont);
    // This drops any clip region on the DC, including one the caller had set before.
    SelectClipRgn(hdc, nullptr);

    if (m_bFocused && m_bCaretVisible) {
        // XOR, so the caret shows on the white box, on the selection and on the text alike.
        const int cx = x + m_nScroll + widthOf(m_nCaret);
        HGDIOBJ hOldPen = SelectObject(hdc, m_hCaretPen);
        const int nOldRop = SetROP2(hdc, R2_XORPEN);
        MoveToEx(hdc, cx, rcBox.top, nullptr);
        LineTo(hdc, cx, rcBox.bottom);
        SetROP2(hdc, nOldRop);
        SelectObject(hdc, hOldPen);
    }
    m_bDirty = false;
}

void ChTextField::restartBlink() {
    // The caret stays visible for a full blink interval after each action, so it can be followed
    // while it moves.
    m_bCaretVisible = true;
    m_dCaretBlinkTime = clockSeconds();
}

void ChTextField::setAutoScroll(bool bLeft, bool bRight) {
    const bool bWas = m_bScrollingLeft || m_bScrollingRight;
    const bool bIs = bLeft || bRight;
    m_bScrollingLeft = bLeft;
    m_bScrollingRight = bRight;
    // Ticking starts and stops only when scrolling as a whole begins or ends. Repeated moves past
    // the edge, or a change of direction, must not start it twice.
    if (bIs && !bWas) {
        m_bAutoScrollTimed = false;
        startTicking();
    } else if (!bIs && bWas) {
        stopTicking();
    }
}

int ChTextField::onStylus(int nKind, int x, int y) {
    switch (nKind) {
    case kStylusDown: {
        if (x < 0 || y < 0 || x > m_background.m_nWidth || y > m_background.m_nHeight) return 1;
        focus();
        // A touch on the frame around the box gives the field the focus but leaves caret and
        // selection alone.
        if (x >= m_rcTextBox.left && x <= m_rcTextBox.right && y >= m_rcTextBox.top && y <= m_rcTextBox.bottom) {
            // Subtracting the scroll turns a field coordinate into a distance from the text's
            // start, which is what indexAt() expects.
            m_nAnchor = m_nEnd = m_nCaret = indexAt(x - m_nScroll);
            captureStylus(m_pOwner);
            m_bHolding = true;
        }
        restartBlink();
        ensureCaretVisible();
        return 0;
    }
    case kStylusMove: {
        if (!m_bHolding) return 1;
        // The anchor stays where the stylus went down; only the end follows it, and the caret goes
        // with the end.
        m_nEnd = indexAt(x - m_nScroll);
        const bool bLeft = x < m_rcTextBox.left;
        // Scrolling to the right starts only while some text is still hidden beyond that edge.
        const bool bRight = x > m_rcTextBox.right && textWidth() + m_nScroll > m_rcTextBox.right;
        setAutoScroll(bLeft, bRight);
        // While scrolling, the selection ends at the box's edge, however far outside the stylus
        // is; onTimer() carries it on from there.
        if (m_bScrollingLeft) m_nEnd = indexAt(m_rcTextBox.left - m_nScroll);
        if (m_bScrollingRight) m_nEnd = indexAt(m_rcTextBox.right - m_nScroll);
        m_nCaret = m_nEnd;
        restartBlink();
        ensureCaretVisible();
        return 0;
    }
    case kStylusUp:
        if (!m_bHolding) return 1;
        releaseStylus();
        m_bHolding = false;
        setAutoScroll(false, false);
        return 0;
    default: return 1;
    }
}

void ChTextField::onTimer() {
    const double dNow = clockSeconds();
    if (dNow - m_dCaretBlinkTime > kBlinkSeconds) {
        m_dCaretBlinkTime = dNow;
        m_bCaretVisible = !m_bCaretVisible;
    }
    if (m_bScrollingLeft || m_bScrollingRight) {
        if (!m_bAutoScrollTimed) {
            m_bAutoScrollTimed = true;
            m_dLastAutoScroll = dNow;
        } else if (dNow - m_dLastAutoScroll > kAutoScrollSeconds) {
            const int nLength = static_cast<int>(m_sText.size());
            if (m_bScrollingLeft && m_nScroll < m_rcTextBox.left && m_nCaret > 0) {
                // The scroll changes by the width of the character stepped over, so the caret
                // stays in place on the screen while the text slides past. The anchor is left
                // alone, so the selection follows even when the stylus is held still.
                m_nScroll += widthOf(m_nCaret) - widthOf(m_nCaret - 1);
                --m_nCaret;
                --m_nEnd;
                ensureCaretVisible();
            } else if (m_bScrollingRight && textWidth() + m_nScroll > m_rcTextBox.right && m_nCaret < nLength) {
                m_nScroll -= widthOf(m_nCaret + 1) - widthOf(m_nCaret);
                ++m_nCaret;
                ++m_nEnd;
                ensureCaretVisible();
            }
            m_dLastAutoScroll = dNow;
        }
    }
    m_bDirty = true;
}

void ChTextField::replace(int nFrom, int nTo, const std::wstring& sInserted) {
    const int nLength = static_cast<int>(m_sText.size());
    nFrom = std::clamp(nFrom, 0, nLength);
    nTo = std::clamp(nTo, 0, nLength);
    // A selection dragged leftwards has its end before its anchor. Replacing 3 to 1 of "abcd" by
    // "x" gives "axd" with the caret at 2.
    if (nFrom > nTo) std::swap(nFrom, nTo);
    m_sText.replace(static_cast<size_t>(nFrom), static_cast<size_t>(nTo - nFrom), sInserted);
    m_nAnchor = m_nEnd = nFrom + static_cast<int>(sInserted.size());
    m_nCaret = m_nAnchor;
    // The widths still describe the old text here and must be renewed before the caret is placed.
    measure();
    ensureCaretVisible();
}

void ChTextField::notifyChanged() {
    if (m_pChangedListener != nullptr) m_pChangedListener->onTextChanged(this);
}

bool ChTextField::accepts(wchar_t ch) const {
    const bool bDigit = ch >= L'0' && ch <= L'9';
    switch (m_nFilter) {
    case kFilterDecimal: return bDigit;
    case kFilterHex: return bDigit || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F');
    default: return true;
    }
}

void ChTextField::onChar(wchar_t ch, int nRepeat) {
    if (ch == 8) {
        // Without a selection, backspace selects the character before the caret and deletes that:
        // "abc" with the caret at 2 becomes "ac" with the caret at 1. At the start the range is
        // empty and the text stays as it is.
        if (m_nAnchor == m_nEnd) {
            m_nAnchor = std::clamp(m_nAnchor, 0, static_cast<int>(m_sText.size()));
            m_nEnd = m_nAnchor;
            if (m_nAnchor > 0) --m_nAnchor;
        }
        replace(m_nAnchor, m_nEnd, std::wstring());
        notifyChanged();
        return;
    }
    // Tab and return end nothing here; other control characters (escape, and the delete
    // character some keyboards send along with the delete key) are not text either.
    if (ch < 32 || ch == 127) return;
    const int nLength = static_cast<int>(m_sText.size());
    const int nSelected = std::abs(std::clamp(m_nAnchor, 0, nLength) - std::clamp(m_nEnd, 0, nLength));
    const int nCopies = std::max(nRepeat, 0);
    // The selected characters are about to go, so they do not count: with a limit of 5, a full
    // text with 2 selected still takes one more. A repeat that does not fit is refused whole, not
    // shortened.
    if (m_nMaxLength >= 1 && nLength - nSelected + nCopies > m_nMaxLength) return;
    if (!accepts(ch)) return;
    replace(m_nAnchor, m_nEnd, std::wstring(static_cast<size_t>(nCopies), ch));
    notifyChanged();
}

void ChTextField::onKeyDown(int nKey) {
    const int nLength = static_cast<int>(m_sText.size());
    switch (nKey) {
    case 37:  // left
        if (m_nAnchor != m_nEnd) {
            m_nCaret = m_nAnchor;
        } else if (m_nCaret > 0) {
            // All three positions move together, so that the next character goes in where the
            // caret shows.
            m_nAnchor = m_nEnd = --m_nCaret;
        } else {
            return;
        }
        ensureCaretVisible();
        return;
    case 39:  // right
        if (m_nAnchor != m_nEnd) {
            m_nCaret = m_nEnd;
        } else if (m_nCaret < nLength) {
            m_nAnchor = m_nEnd = ++m_nCaret;
        } else {
            return;
        }
        ensureCaretVisible();
        return;
    case 46:  // delete
        // At the end of the text the range without a selection is empty, so nothing is removed,
        // yet the listener is still told.
        if (m_nAnchor != m_nEnd)
            replace(m_nAnchor, m_nEnd, std::wstring());
        else
            replace(m_nCaret, std::min(m_nCaret + 1, nLength), std::wstring());
        notifyChanged();
        return;
    default: return;
    }
}

bool ChTextField::holdingChanged(bool bState) {
    // Reports each change of holding once: after a touch, a call with true succeeds one time, and
    // succeeds again only after a call with false has noted the release.
    if (m_bHolding != bState || m_bLastHolding == bState) return false;
    m_bLastHolding = bState;
    return true;
}

void ChTextField::focus() {
    if (m_bFocused) return;
    // Only one field has the focus: the previous one closes the panel before this one opens it.
    if (s_pFocused != nullptr && s_pFocused != this) s_pFocused->unfocus();
    m_bFocused = true;
    s_pFocused = this;
    // Paired with stopTicking() in unfocus(); the early return above keeps a second call from
    // starting another tick.
    startTicking();
    if (s_pInputPanel != nullptr) s_pInputPanel->setInputPanelVisible(true);
    m_bDirty = true;
}

void ChTextField::unfocus() {
    if (s_pInputPanel != nullptr) s_pInputPanel->setInputPanelVisible(false);
    // Calling this on a field without the focus must not stop a tick it never started.
    if (m_bFocused) stopTicking();
    m_bFocused = false;
    if (s_pFocused == this) s_pFocused = nullptr;
    m_bDirty = true;
}

void ChTextField::unfocusCurrent() {
    if (s_pFocused != nullptr) s_pFocused->unfocus();
    s_pFocused = nullptr;
}
