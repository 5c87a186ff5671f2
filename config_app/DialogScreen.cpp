// The dialog base: its face and its buttons.
#include "config_app/DialogScreen.h"

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/ItemPaint.h"

// Composes a dialog's frame off screen in a face bitmap and repaints the display from it. create()
// must succeed before open(), which copies the page, lays out the frame and buttons and asks for a
// full redraw. render() then paints everything once, and after that only the buttons that changed.
// Stylus events go to the two buttons; their notification comes back to onNotify(), which passes
// the dialog's own id to the owner.
ChDialogScreen::ChDialogScreen(const std::wstring& sTitle, int nOkId, int nCancelId)
    : m_sTitle(sTitle), m_nOkId(nOkId), m_nCancelId(nCancelId) {}

ChDialogScreen::~ChDialogScreen() { ChDialogScreen::destroy(); }

bool ChDialogScreen::create() {
    const ChMetrics& m = s_geometry.m_metrics;
    // The bitmap is made only when there is none, so a repeated call reuses it, while the images
    // are loaded again and the buttons replaced.
    if (m_hFaceDC == nullptr) {
        m_hFaceDC = CreateCompatibleDC(nullptr);
        m_hFaceBitmap = createScreenBitmap(m_hFaceDC, s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight);
        if (m_hFaceDC == nullptr || m_hFaceBitmap == nullptr) return false;
        // The DC's original bitmap is kept because destroy() has to select it back.
        m_hOldFace = SelectObject(m_hFaceDC, m_hFaceBitmap);
    }
    loadImage(m_dim, m.m_nDialogDimImage);
    loadImage(m_body, m.m_nDialogBodyImage);
    loadImage(m_titleBar, m.m_nDialogTitleImage);
    loadImage(m_bottom, m.m_nDialogBottomImage);
    // Both buttons are made even when an id is 0 or less, so the other methods can use the
    // pointers without a null test.
    m_pOk = std::make_unique<ChImageButton>(m_nOkId, m.m_nOkImage, m.m_nOkPressedImage, this);
    m_pCancel = std::make_unique<ChImageButton>(m_nCancelId, m.m_nCancelImage, m.m_nCancelPressedImage, this);
    return true;
}

void ChDialogScreen::destroy() {
    if (m_hFaceDC != nullptr) {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first. Clearing the handles afterwards makes a second call, such as the destructor's, do
        // nothing.
        SelectObject(m_hFaceDC, m_hOldFace);
        DeleteDC(m_hFaceDC);
        DeleteObject(m_hFaceBitmap);
    }
    m_hFaceDC = nullptr;
    m_hFaceBitmap = nullptr;
}

void ChDialogScreen::open(HDC hBackground) {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    const int S = s_geometry.m_nScreenHeight;
    BitBlt(m_hFaceDC, 0, 0, W, S, hBackground, 0, 0, SRCCOPY);
    const int nTitle = m_titleBar.m_nHeight;
    const int nBottom = m_bottom.m_nHeight;
    // First opening at full height. With S 320, title 26 and bottom 10 the content height becomes
    // 285; the three then add up to 321, which is not below S, so the next opening takes the last
    // branch and not the centred one.
    if (m_nContentHeight < 0) {
        drawImage(m_titleBar, m_hFaceDC, 0, 0);
        drawImage(m_bottom, m_hFaceDC, 0, S - nBottom);
        drawImageStretched(m_body, m_hFaceDC, 0, nTitle, W, S - nBottom + 1);
        m_nContentHeight = S - nBottom - nTitle + 1;
        m_nShift = 0;
    } else if (m_nShift > 0 || m_nContentHeight + nBottom + nTitle < S) {
        // The spare height is split evenly above and below: with S 320, content 200, title 26 and
        // bottom 10 the shift is 42. A dialog that was shifted before comes here again, so its
        // shift follows a changed content height.
        m_nShift = (S - m_nContentHeight - nBottom - nTitle) / 2;
        drawImageStretched(m_dim, m_hFaceDC, 0, 0, W, m_nShift);
        drawImageStretched(m_dim, m_hFaceDC, 0, S - m_nShift, W, S);
        drawImage(m_titleBar, m_hFaceDC, 0, m_nShift);
        drawImage(m_bottom, m_hFaceDC, 0, S - nBottom - m_nShift);
        // The extra 1 makes up for the row lost when the spare height is odd: with content 201 the
        // shift is 41 and the body ends at 41 + 26 + 201 + 1 = 269, exactly where the bottom image
        // starts.
        drawImageStretched(m_body, m_hFaceDC, 0, m_nShift + nTitle, W, m_nShift + nTitle + m_nContentHeight + 1);
    } else {
        // A full-height dialog opening again: the same frame as the first time.
        drawImage(m_titleBar, m_hFaceDC, 0, 0);
        drawImage(m_bottom, m_hFaceDC, 0, S - nBottom);
        drawImageStretched(m_body, m_hFaceDC, 0, nTitle, W, S - nBottom + 1);
    }
    drawItemText(m_hFaceDC, s_fonts.m_hDialogTitle, m_sTitle,
                 RECT{m.m_nDialogTitleInset, m_nShift + m.m_nDialogTitleTop, W - m.m_nDialogTitleInset,
                      m_nShift + m.m_nDialogTitleTop + m.m_nDialogTitleFontHeight},
                 DT_LEFT | DT_SINGLELINE, RGB(255, 255, 255));
    // Placed from the right edge inwards, and only after the shift is known: cancel first, then OK
    // to its left.
    const int nTop = m_nShift + m.m_nDialogButtonTop;
    m_rcCancel = rectAt(W - m.m_nDialogButtonRightMargin - m_pCancel->width(), nTop, m_pCancel->width(), m_pCancel->height());
    m_rcOk = rectAt(m_rcCancel.left - m.m_nDialogButtonGap - m_pOk->width(), nTop, m_pOk->width(), m_pOk->height());
    // The buttons outlive one showing of the dialog, so the press state left from the last one is
    // cleared here.
    m_pOk->m_bPressed = m_pCancel->m_bPressed = false;
    m_pOk->m_bHolding = m_pCancel->m_bHolding = false;
    m_pOk->m_bDirty = m_pCancel->m_bDirty = true;
    m_bFullRedraw = true;
}

void ChDialogScreen::render(HDC hdc, RECT& rcDirty) {
    if (m_bFullRedraw) {
        rcDirty = RECT{0, 0, s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight};
        paintFull(hdc);
    } else {
        // All zeros counts as empty for unionRect(), so the first button drawn sets the rectangle,
        // and it stays empty when nothing changed.
        rcDirty = RECT{0, 0, 0, 0};
        paintChanged(hdc, rcDirty);
    }
    m_bFullRedraw = false;
}

void ChDialogScreen::drawButton(HDC hdc, ChImageButton& button, const RECT& rc, RECT* pDirty) {
    if (button.m_nId <= 0 || !button.isDirty()) return;
    // The face is restored under the button first, so nothing of its previous image shows through.
    BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hFaceDC, rc.left, rc.top, SRCCOPY);
    button.draw(hdc, rc.left, rc.top);
    if (pDirty != nullptr) unionRect(*pDirty, rc);
}

void ChDialogScreen::paintFull(HDC hdc) {
    BitBlt(hdc, 0, 0, s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight, m_hFaceDC, 0, 0, SRCCOPY);
    // The copy above has just wiped the buttons, and drawButton() skips one that is not dirty.
    m_pOk->m_bDirty = m_pCancel->m_bDirty = true;
    drawButton(hdc, *m_pOk, m_rcOk, nullptr);
    drawButton(hdc, *m_pCancel, m_rcCancel, nullptr);
}

void ChDialogScreen::paintChanged(HDC hdc, RECT& rcDirty) {
    drawButton(hdc, *m_pOk, m_rcOk, &rcDirty);
    drawButton(hdc, *m_pCancel, m_rcCancel, &rcDirty);
}

// Each button gets the position relative to its own corner. Cancel is asked only if OK did not
// consume the event; with no active button the result stays 1, not consumed.
int ChDialogScreen::buttonsStylus(int nKind, int x, int y) {
    int nResult = 1;
    if (m_pOk->m_nId > 0) nResult = m_pOk->onStylus(nKind, x - m_rcOk.left, y - m_rcOk.top);
    if (nResult != 0 && m_pCancel->m_nId > 0) nResult = m_pCancel->onStylus(nKind, x - m_rcCancel.left, y - m_rcCancel.top);
    return nResult;
}

void ChDialogScreen::onStylus(int nKind, int x, int y) { buttonsStylus(nKind, x, y); }

// The button's id is dropped: the owner hears the same dialog id for OK and for cancel.
void ChDialogScreen::onNotify(int /*nId*/) { tellOwner(); }
