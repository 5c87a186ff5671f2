// The slider item.
#include "config_app/SliderItem.h"

#include <algorithm>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/WindowServices.h"

namespace {

// A touch this close to the knob grabs it.
constexpr int kGrabMargin = 5;

}  // namespace

// The starting value is read through m_setting, which is declared before m_nCached and so is
// already initialised; the parameter has been moved from by then.
ChSliderItem::ChSliderItem(const std::wstring& sTitle, const std::wstring& sDescription, const std::wstring& sUnit,
                           int nMinimum, int nMaximum, ChIntBinding setting)
    : m_sTitle(sTitle),
      m_sDescription(sDescription),
      m_sUnit(sUnit),
      m_nMinimum(nMinimum),
      m_nMaximum(nMaximum),
      m_setting(std::move(setting)),
      m_nCached(m_setting.get()) {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    // The images come first because their widths place the track, the knob's travel and the text
    // column below.
    loadImage(m_track, m.m_nSliderTrackImage);
    loadImage(m_knob, m.m_nSliderKnobImage);
    const int tw = m_track.m_nWidth;
    m_rcTrack = rectAt(W - tw - m.m_nSliderRightInset - m.m_nTextRightMargin, m.m_nSliderTrackTop, tw, m_track.m_nHeight);
    // Both travel ends are positions of the knob's left edge. The left end lies m_nKnobTravelStart
    // inside the track's left side; the right end also gives up the knob's width, so that its
    // right side stops m_nKnobTravelEnd short of the track's end.
    m_nTravelLeft = W + m.m_nKnobTravelStart - tw - m.m_nSliderRightInset - m.m_nTextRightMargin;
    m_nTravelRight = W - m_knob.m_nWidth - m.m_nKnobTravelEnd - m.m_nSliderRightInset - m.m_nTextRightMargin;
    const int nValueTop = m_rcTrack.bottom + m.m_nSliderValueGap;
    m_rcValue = RECT{W - tw - m.m_nSliderRightInset, nValueTop,
                     W - m.m_nSliderValueRightInset - m.m_nSliderRightInset - m.m_nTextRightMargin,
                     nValueTop + m.m_nSliderValueHeight};
    m_column = measureTextColumn(m_sTitle, m_sDescription, W - tw - m.m_nControlGap - m.m_nControlRightMargin);
    m_nHeight = m_column.nHeight;
}

ChSliderItem::~ChSliderItem() {
    // A capture left behind would keep pointing at a destroyed item.
    if (capturedWidget() == this) releaseStylus();
    if (m_hTrackDC != nullptr) {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // in first.
        SelectObject(m_hTrackDC, m_hOldTrackBitmap);
        DeleteDC(m_hTrackDC);
        DeleteObject(m_hTrackBitmap);
    }
}

RECT ChSliderItem::knobRect(int nValue) const {
    const int nRange = m_nMaximum - m_nMinimum;
    const int v = std::clamp(nValue, m_nMinimum, m_nMaximum);
    // Multiplying before dividing keeps the precision: with a travel of 100 to 300 and a range of
    // 0 to 50, value 10 gives 100 + 200 * 10 / 50 = 140. An empty range rests at the left end
    // instead of dividing by zero.
    const int nLeft = nRange > 0 ? m_nTravelLeft + (m_nTravelRight - m_nTravelLeft) * (v - m_nMinimum) / nRange : m_nTravelLeft;
    return rectAt(nLeft, s_geometry.m_metrics.m_nSliderKnobTop, m_knob.m_nWidth, m_knob.m_nHeight);
}

int ChSliderItem::valueAt(int nKnobLeft) const {
    // Without a travel (the images did not load) every position means the minimum.
    if (m_nTravelRight <= m_nTravelLeft) return m_nMinimum;
    const int x = std::min(std::max(nKnobLeft, m_nTravelLeft), m_nTravelRight);
    // The division rounds down, so the maximum is reached only at the very end of the travel: with
    // travel 100 to 300 and range 0 to 50, x = 299 gives 49 and x = 300 gives 50.
    return m_nMinimum + (m_nMaximum - m_nMinimum) * (x - m_nTravelLeft) / (m_nTravelRight - m_nTravelLeft);
}

RECT ChSliderItem::changedArea() const {
    // The knob's top and bottom do not depend on the value, so its two end positions cover the
    // whole travel.
    const RECT rcKnobFrom = knobRect(m_nMinimum);
    const RECT rcKnobTo = knobRect(m_nMaximum);
    return RECT{std::min({m_rcTrack.left, rcKnobFrom.left, m_rcValue.left}),
                std::min(m_rcTrack.top, rcKnobFrom.top),
                std::max({m_rcTrack.right, rcKnobTo.right, m_rcValue.right}),
                std::max({m_rcTrack.bottom, rcKnobFrom.bottom, m_rcValue.bottom})};
}

void ChSliderItem::prepare() {
    // The bare track is kept in its own DC, made once, so that a moved knob can be wiped out by
    // copying the track back. It must exist before paint() or reload() copies from it.
    if (m_hTrackDC == nullptr) {
        m_hTrackDC = CreateCompatibleDC(nullptr);
        m_hTrackBitmap = createScreenBitmap(m_hTrackDC, m_track.m_nWidth, m_track.m_nHeight);
        m_hOldTrackBitmap = SelectObject(m_hTrackDC, m_hTrackBitmap);
        fillWhite(m_hTrackDC, RECT{0, 0, m_track.m_nWidth, m_track.m_nHeight});
        drawImage(m_track, m_hTrackDC, 0, 0);
    }
    ChWidget::prepare();
}

void ChSliderItem::drawValue() {
    // The old number is cleared first, or a shorter one would leave digits of it standing. The
    // text comes from m_nCached, so callers update that beforehand.
    fillWhite(m_hDC, m_rcValue);
    drawItemText(m_hDC, s_fonts.m_hItemDesc, std::to_wstring(m_nCached) + m_sUnit, m_rcValue, DT_RIGHT | DT_SINGLELINE,
                 RGB(0, 0, 0));
}

void ChSliderItem::paint() {
    paintItemFrame(*this);
    drawTextColumn(m_hDC, m_column, m_sTitle, m_sDescription);
    m_nCached = m_setting.get();
    BitBlt(m_hDC, m_rcTrack.left, m_rcTrack.top, m_track.m_nWidth, m_track.m_nHeight, m_hTrackDC, 0, 0, SRCCOPY);
    const RECT rcKnob = knobRect(m_nCached);
    drawImage(m_knob, m_hDC, rcKnob.left, rcKnob.top);
    drawValue();
}

void ChSliderItem::reload() {
    const int nValue = m_setting.get();
    if (nValue == m_nCached) return;
    if (m_hDC != nullptr) {
        // The old knob is erased at its cached position, so m_nCached may change only afterwards.
        // The white covers what stuck out beyond the track; the copy then restores the track
        // itself.
        fillWhite(m_hDC, knobRect(m_nCached));
        BitBlt(m_hDC, m_rcTrack.left, m_rcTrack.top, m_track.m_nWidth, m_track.m_nHeight, m_hTrackDC, 0, 0, SRCCOPY);
        const RECT rcKnob = knobRect(nValue);
        drawImage(m_knob, m_hDC, rcKnob.left, rcKnob.top);
    }
    m_nCached = nValue;
    if (m_hDC != nullptr) drawValue();
    m_bDirty = true;
}

void ChSliderItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (!m_bDirty) return;
    copyPartToScreen(*this, hdc, x, y, changedArea(), rcDirty);
    m_bDirty = false;
}

int ChSliderItem::onStylus(int nKind, int x, int y) {
    switch (nKind) {
    case kStylusDown: {
        const RECT rcKnob = knobRect(m_nCached);
        // A second touch during a drag is refused, so the grab offset stays that of the first.
        if (m_bGrabbed || !rectContains(inflated(rcKnob, kGrabMargin, kGrabMargin), x, y)) return 1;
        m_bGrabbed = true;
        // Keeping the distance to the knob's left edge stops the knob from jumping under the
        // stylus: grabbed at 150 with its edge at 140, a move to 170 asks for the value at 160.
        m_nGrabOffset = x - rcKnob.left;
        captureStylus(this);
        return 0;
    }
    case kStylusMove:
        if (!m_bGrabbed) return 1;
        // The setting is written on every move, not on release. reload() then compares it with
        // m_nCached and draws nothing while the value stays the same.
        m_setting.set(valueAt(x - m_nGrabOffset));
        reload();
        return 0;
    case kStylusUp:
        if (!m_bGrabbed) return 1;
        m_bGrabbed = false;
        releaseStylus();
        return 0;
    default: return 1;
    }
}
