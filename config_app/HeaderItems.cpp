// The title bar and the section headers.
#include "config_app/HeaderItems.h"

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/ItemPaint.h"
#include "config_app/WindowServices.h"

namespace {

// A label left-aligned and vertically centred in a bar of height nHeight, one font cell high.
RECT centredLabelBox(int nHeight, int nFontHeight, int nRight) {
    // The remainder term keeps an odd font height whole: in a bar of 40 with a font of 15 the box
    // runs from 13 to 28, where two halves of 7 would give only 14 rows.
    const int nLeft = s_geometry.m_metrics.m_nTextLeftMargin;
    return RECT{nLeft, nHeight / 2 - nFontHeight / 2, nRight, nHeight / 2 + nFontHeight / 2 + nFontHeight % 2};
}

}  // namespace

ChTitleItem::ChTitleItem() {
    // The image decides the item's height, so the metric table must be filled before the item is
    // constructed.
    loadImage(m_image, s_geometry.m_metrics.m_nTitleBarImage);
    m_nHeight = m_image.m_nHeight;
}

void ChTitleItem::paint() {
    const ChMetrics& m = s_geometry.m_metrics;
    fillWhite(m_hDC, RECT{0, 0, s_geometry.m_nScreenWidth, m_nHeight});
    drawImage(m_image, m_hDC, 0, 0);
    drawItemText(m_hDC, s_fonts.m_hTitle, m_sTitle,
                 centredLabelBox(m_nHeight, m.m_nTitleFontHeight, s_geometry.m_nScreenWidth - m.m_nTextRightMargin),
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(255, 255, 255));
}

// The ids follow from the section's: section 100 reports 101 for next and 102 for previous. The
// image must be loaded before the button row can be centred on its height.
ChSectionHeader::ChSectionHeader(const std::wstring& sLabel, int nSectionId, ChListener* pPage)
    : m_sLabel(sLabel),
      m_prev(nSectionId + 2, s_geometry.m_metrics.m_nUpImage, s_geometry.m_metrics.m_nUpPressedImage, pPage),
      m_next(nSectionId + 1, s_geometry.m_metrics.m_nDownImage, s_geometry.m_metrics.m_nDownPressedImage, pPage) {
    const ChMetrics& m = s_geometry.m_metrics;
    loadImage(m_image, m.m_nHeaderImage);
    m_nHeight = m_image.m_nHeight;
    m_bIsHeader = true;
    m_nSectionId = nSectionId;
    // Laid out from the right edge: previous is outermost, next to its left. On a width of 240
    // with buttons of 30, a margin of 5 and a gap of 4 they start at 205 and 171.
    m_nPrevX = s_geometry.m_nScreenWidth - m_prev.width() - m.m_nTextRightMargin;
    m_nNextX = m_nPrevX - m.m_nHeaderArrowGap - m_next.width();
    m_nButtonY = (m_nHeight - m_prev.height()) / 2;
}

ChSectionHeader::~ChSectionHeader() {
    // Gives up the stylus capture if this header holds it, so the capture does not go on naming a
    // destroyed object.
    if (capturedWidget() == this) releaseStylus();
    if (m_hCleanDC != nullptr) {
        SelectObject(m_hCleanDC, m_hOldCleanBitmap);
        DeleteDC(m_hCleanDC);
        DeleteObject(m_hCleanBitmap);
    }
}

void ChSectionHeader::paintBackground(HDC hdc) {
    const ChMetrics& m = s_geometry.m_metrics;
    fillWhite(hdc, RECT{0, 0, s_geometry.m_nScreenWidth, m_nHeight});
    drawImage(m_image, hdc, 0, 0);
    // The label's box ends where the next button begins, so the text stays clear of both arrows.
    drawItemText(hdc, s_fonts.m_hHeader, m_sLabel, centredLabelBox(m_nHeight, m.m_nHeaderFontHeight, m_nNextX),
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER, RGB(0, 0, 0));
}

void ChSectionHeader::prepare() {
    if (m_hCleanDC == nullptr) {
        m_hCleanDC = CreateCompatibleDC(nullptr);
        m_hCleanBitmap = createScreenBitmap(m_hCleanDC, s_geometry.m_nScreenWidth, m_nHeight);
        m_hOldCleanBitmap = SelectObject(m_hCleanDC, m_hCleanBitmap);
    }
    // The clean copy is repainted on each call, though its bitmap is made once. It is filled
    // before the base class's step because paint() copies from it.
    paintBackground(m_hCleanDC);
    ChWidget::prepare();
}

void ChSectionHeader::paint() {
    BitBlt(m_hDC, 0, 0, s_geometry.m_nScreenWidth, m_nHeight, m_hCleanDC, 0, 0, SRCCOPY);
    // The copy has covered both arrows, so both are marked as needing to be drawn.
    m_prev.m_bDirty = m_next.m_bDirty = true;
    m_prev.draw(m_hDC, m_nPrevX, m_nButtonY);
    m_next.draw(m_hDC, m_nNextX, m_nButtonY);
}

void ChSectionHeader::updateButton(ChImageButton& button, int nX, HDC hdc, int x, int y, RECT& rcDirty) {
    if (!button.isDirty()) return;
    // Order matters: restore the clean background in the item's own bitmap, draw the button on it,
    // then copy just that rectangle to the target. An unchanged button leaves rcDirty as it was.
    BitBlt(m_hDC, nX, m_nButtonY, button.width(), button.height(), m_hCleanDC, nX, m_nButtonY, SRCCOPY);
    button.draw(m_hDC, nX, m_nButtonY);
    copyPartToScreen(*this, hdc, x, y, rectAt(nX, m_nButtonY, button.width(), button.height()), rcDirty);
}

void ChSectionHeader::update(HDC hdc, int x, int y, RECT& rcDirty) {
    updateButton(m_prev, m_nPrevX, hdc, x, y, rcDirty);
    updateButton(m_next, m_nNextX, hdc, x, y, rcDirty);
}

int ChSectionHeader::onStylus(int nKind, int x, int y) {
    int nResult = m_prev.onStylus(nKind, x - m_nPrevX, y - m_nButtonY);
    // Next is asked only when previous did not consume the event.
    if (nResult != 0) nResult = m_next.onStylus(nKind, x - m_nNextX, y - m_nButtonY);
    // Both buttons are checked whichever consumed the event. The header captures the stylus for
    // itself, not for the button, because it is the header that turns positions into button
    // coordinates.
    for (ChImageButton* pButton : {&m_prev, &m_next}) {
        if (pButton->holdingChanged(true)) captureStylus(this);
        if (pButton->holdingChanged(false)) releaseStylus();
    }
    return nResult;
}
