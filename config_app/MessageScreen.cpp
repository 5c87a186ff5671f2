// The message dialog.
#include "config_app/MessageScreen.h"

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/ItemPaint.h"

namespace {

// Fits a dialog panel to the height of its message and draws the message on it. Opening measures
// the text first, because the base class needs the content height, and moves the measured box into
// the panel afterwards.
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK;

}  // namespace

ChMessageScreen::ChMessageScreen() : ChDialogScreen(L"Not applied", kOkId, -1) {}

RECT ChMessageScreen::textBox() const {
    const ChMetrics& m = s_geometry.m_metrics;
    const RECT rcRoom{m.m_nColorAreaLeft, 0, s_geometry.m_nScreenWidth - m.m_nColorAreaRightMargin,
                      s_geometry.m_nScreenHeight};
    const RECT rcText = measureItemText(s_fonts.m_hItemTitle, m_sMessage, rcRoom, kTextFormat);
    return RECT{rcRoom.left, 0, rcRoom.right, rcText.bottom - rcText.top};
}

void ChMessageScreen::open(HDC hBackground) {
    const int nGap = s_geometry.m_metrics.m_nColorLabelGap;
    m_rcText = textBox();
    // A centred panel: the text with a label gap above and below it.
    m_nContentHeight = m_rcText.bottom + 2 * nGap;
    m_nShift = 1;
    ChDialogScreen::open(hBackground);
    // Until here bottom holds only the text's height, so top is set first: a top of 200 and a
    // height of 60 give a bottom of 260.
    m_rcText.top = contentTop() + nGap;
    m_rcText.bottom += m_rcText.top;
}

void ChMessageScreen::paintFull(HDC hdc) {
    ChDialogScreen::paintFull(hdc);
    drawItemText(hdc, s_fonts.m_hItemTitle, m_sMessage, m_rcText, kTextFormat, RGB(0, 0, 0));
}
