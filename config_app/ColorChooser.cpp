// The colour chooser.
#include "config_app/ColorChooser.h"

#include <algorithm>

#include "config_app/ColorItem.h"
#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/Widget.h"
#include "config_app/ItemPaint.h"

namespace {

// The byte of each row's component in 0xAARRGGBB, rows in the order red, green, blue, alpha.
constexpr int kShifts[4] = {16, 8, 0, 24};

}  // namespace

// Edits a copy of the bound colour with four sliders and writes it back on OK. Opening copies the
// bound value into m_dwWorking; dragging a knob replaces one byte of it and renders the preview
// bitmap again; the partial paint then redraws the held row and the preview. The rows and the
// bitmap are made by create, which has to succeed before the dialog is opened, and the painting,
// the hit test and the drag all use the same row rectangles.
const wchar_t* const ChColorChooser::kLabels[4] = {L"Red", L"Green", L"Blue", L"Alpha"};

ChColorChooser::ChColorChooser() : ChDialogScreen(L"Choose color", kOkId, kCancelId) {}

// Inside a destructor a virtual call stops at this class anyway; the qualified name says so
// openly.
ChColorChooser::~ChColorChooser() { ChColorChooser::destroy(); }

bool ChColorChooser::create() {
    if (!ChDialogScreen::create()) return false;
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    loadImage(m_track, m.m_nColorTrackImage);
    loadImage(m_knob, m.m_nSliderKnobImage);
    int y = m_titleBar.m_nHeight + m.m_nColorLabelGap;
    for (int r = 0; r < 4; ++r) {
        m_arcLabels[r] = RECT{m.m_nColorAreaLeft, y, W - m.m_nColorAreaRightMargin, y + m.m_nColorLabelFontHeight};
        y = m_arcLabels[r].bottom + m.m_nColorTrackGap;
        m_arcTracks[r] = rectAt(m.m_nColorAreaLeft, y, m_track.m_nWidth, m_track.m_nHeight);
        y = m_arcTracks[r].bottom + m.m_nColorLabelGap;
    }
    m_rcPreview = RECT{m.m_nColorAreaLeft, y, W - m.m_nColorAreaRightMargin, y + m.m_nColorPreviewHeight};
    // The rows start below the title bar, so its height is taken off again to leave the content
    // alone.
    m_nContentHeight = m_rcPreview.bottom + m.m_nColorBottomSpace - m_titleBar.m_nHeight;
    m_nShift = 1;  // marks the dialog as centred; open computes the real shift

    BITMAPINFO info{};
    const int nWidth = m_rcPreview.right - m_rcPreview.left;
    const int nHeight = m_rcPreview.bottom - m_rcPreview.top;
    // The negative height asks for a top-down bitmap, so row y starts y strides after the first
    // byte, as renderPreview assumes.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), nWidth, -nHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    m_hPreviewDC = CreateCompatibleDC(nullptr);
    m_hPreviewBitmap = CreateDIBSection(m_hPreviewDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (m_hPreviewBitmap == nullptr) return false;
    m_pPreviewBits = static_cast<unsigned char*>(pBits);
    m_hOldPreview = SelectObject(m_hPreviewDC, m_hPreviewBitmap);
    return true;
}

void ChColorChooser::destroy() {
    if (m_hPreviewDC != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The handles are cleared below because the destructor calls destroy again after an
        // explicit call.
        SelectObject(m_hPreviewDC, m_hOldPreview);
        DeleteDC(m_hPreviewDC);
        if (m_hPreviewBitmap != nullptr) DeleteObject(m_hPreviewBitmap);
    }
    m_hPreviewDC = nullptr;
    m_hPreviewBitmap = nullptr;
    ChDialogScreen::destroy();
}

// The shift binds tighter than the mask. For 0x80FF4020, row 0 gives 0xFF = 255 and row 3 gives
// 0x80 = 128.
int ChColorChooser::component(int nRow) const { return static_cast<int>(m_dwWorking >> kShifts[nRow] & 0xFF); }

int ChColorChooser::knobLeftEnd(int nRow) const { return m_arcTracks[nRow].left + s_geometry.m_metrics.m_nColorKnobTravelStart; }

int ChColorChooser::knobRightEnd(int nRow) const {
    return m_arcTracks[nRow].right - m_knob.m_nWidth - s_geometry.m_metrics.m_nColorKnobTravelEnd;
}

RECT ChColorChooser::knobRect(int nRow, int nValue) const {
    const int kL = knobLeftEnd(nRow);
    // Maps 0..255 linearly onto the knob's travel, rounding down. With ends at 40 and 240, the
    // value 128 gives 40 + 128 * 200 / 255 = 140.
    const int x = kL + nValue * (knobRightEnd(nRow) - kL) / 255;
    return rectAt(x, m_arcTracks[nRow].top + s_geometry.m_metrics.m_nColorKnobTop, m_knob.m_nWidth, m_knob.m_nHeight);
}

void ChColorChooser::renderPreview() {
    if (m_pPreviewBits == nullptr) return;
    const int nWidth = m_rcPreview.right - m_rcPreview.left;
    const int nHeight = m_rcPreview.bottom - m_rcPreview.top;
    // Bitmap rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and takes
    // 304.
    const int nStride = (nWidth * 3 + 3) & ~3;
    // Passing the swatch's size, not the preview's, gives checkerboard cells as large as the
    // swatch's; the wider preview just shows more of them.
    const int nCellUnit = s_geometry.m_metrics.m_nSwatchSize;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const unsigned int dwPixel = ChColorSwatch::previewPixel(m_dwWorking, nCellUnit, x, y);
            unsigned char* p = m_pPreviewBits + y * nStride + x * 3;
            // A 24-bit bitmap stores blue first, then green, then red.
            p[0] = static_cast<unsigned char>(dwPixel);
            p[1] = static_cast<unsigned char>(dwPixel >> 8);
            p[2] = static_cast<unsigned char>(dwPixel >> 16);
        }
    }
}

void ChColorChooser::open(HDC hBackground) {
    // The rows were laid out for a dialog at the screen's top; the first opening moves them
    // into the centred panel.
    ChDialogScreen::open(hBackground);
    // The shift is added to the stored rectangles, so doing this at a later opening would push the
    // rows further down.
    if (!m_bMovedDown) {
        for (int r = 0; r < 4; ++r) {
            OffsetRect(&m_arcTracks[r], 0, m_nShift);
            OffsetRect(&m_arcLabels[r], 0, m_nShift);
        }
        OffsetRect(&m_rcPreview, 0, m_nShift);
        m_bMovedDown = true;
    }
    // With no setting bound the dialog starts from 0, black with alpha 0.
    m_dwWorking = m_pBound != nullptr ? *m_pBound : 0;
    m_nHeld = -1;
    renderPreview();
}

void ChColorChooser::paintRow(HDC hdc, int nRow, bool bClear) {
    const ChMetrics& m = s_geometry.m_metrics;
    const RECT& rcTrack = m_arcTracks[nRow];
    const RECT& rcLabel = m_arcLabels[nRow];
    const RECT rcBand{knobLeftEnd(nRow), rcTrack.top + m.m_nColorKnobTop, knobRightEnd(nRow) + m_knob.m_nWidth,
                      rcTrack.top + m.m_nColorKnobTop + m_knob.m_nHeight};
    // A partial repaint wipes the area the knob can cover and the right half of the label line,
    // where the number stands; the label at the left stays and is not drawn again. A full paint
    // has nothing to wipe but needs the label.
    if (bClear) {
        fillWhite(hdc, RECT{std::min(rcBand.left, rcTrack.left), std::min(rcBand.top, rcTrack.top),
                            std::max(rcBand.right, rcTrack.right), std::max(rcBand.bottom, rcTrack.bottom)});
        fillWhite(hdc, RECT{s_geometry.m_nScreenWidth / 2, rcLabel.top, rcLabel.right, rcLabel.bottom});
    } else {
        drawItemText(hdc, s_fonts.m_hColorLabel, kLabels[nRow], rcLabel, DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
    }
    drawImage(m_track, hdc, rcTrack.left, rcTrack.top);
    const RECT rcKnob = knobRect(nRow, component(nRow));
    drawImage(m_knob, hdc, rcKnob.left, rcKnob.top);
    drawItemText(hdc, s_fonts.m_hColorLabel, std::to_wstring(component(nRow)), rcLabel, DT_RIGHT | DT_SINGLELINE, RGB(0, 0, 0));
}

void ChColorChooser::paintFull(HDC hdc) {
    ChDialogScreen::paintFull(hdc);
    for (int r = 0; r < 4; ++r) paintRow(hdc, r, false);
    BitBlt(hdc, m_rcPreview.left, m_rcPreview.top, m_rcPreview.right - m_rcPreview.left, m_rcPreview.bottom - m_rcPreview.top,
           m_hPreviewDC, 0, 0, SRCCOPY);
}

void ChColorChooser::paintChanged(HDC hdc, RECT& rcDirty) {
    ChDialogScreen::paintChanged(hdc, rcDirty);
    if (m_nHeld < 0) return;
    paintRow(hdc, m_nHeld, true);
    const RECT& rcTrack = m_arcTracks[m_nHeld];
    const RECT& rcLabel = m_arcLabels[m_nHeld];
    // Only the knob's bottom is used here, and it is the same for any value, hence the 0.
    unionRect(rcDirty, RECT{0, rcLabel.top, s_geometry.m_nScreenWidth, std::max(rcTrack.bottom, knobRect(m_nHeld, 0).bottom)});
    BitBlt(hdc, m_rcPreview.left, m_rcPreview.top, m_rcPreview.right - m_rcPreview.left, m_rcPreview.bottom - m_rcPreview.top,
           m_hPreviewDC, 0, 0, SRCCOPY);
    unionRect(rcDirty, m_rcPreview);
}

void ChColorChooser::onStylus(int nKind, int x, int y) {
    // The dialog's buttons come first; an answer of 0 ends the handling before the sliders see the
    // event.
    if (buttonsStylus(nKind, x, y) == 0) return;
    const int nGrab = s_geometry.m_metrics.m_nColorKnobGrab;
    switch (nKind) {
    case kStylusDown:
        m_nHeld = -1;
        for (int r = 0; r < 4 && m_nHeld < 0; ++r) {
            const RECT rcKnob = knobRect(r, component(r));
            if (!rectContains(inflated(rcKnob, nGrab, nGrab), x, y)) continue;
            m_nHeld = r;
            // Remembers where on the knob the stylus landed, so the knob does not jump. With the
            // knob's left edge at 140 and a touch at 150 the offset is 10, and a move to 170 puts
            // the edge at 160.
            m_nGrabOffset = x - rcKnob.left;
        }
        break;
    case kStylusMove: {
        if (m_nHeld < 0) break;
        const int kL = knobLeftEnd(m_nHeld);
        const int kR = knobRightEnd(m_nHeld);
        // Without any travel the division below would be by zero.
        if (kR <= kL) break;
        // Clamping keeps the value within 0..255, so it cannot spill into a neighbouring
        // component's byte.
        const int xKnob = std::min(std::max(x - m_nGrabOffset, kL), kR);
        const unsigned int nValue = static_cast<unsigned int>((xKnob - kL) * 255 / (kR - kL));
        const int nShift = kShifts[m_nHeld];
        // Clears the held byte, then sets it: 0x80FF4020 with green moved to 0x10 becomes
        // 0x80FF1020.
        m_dwWorking = (m_dwWorking & ~(0xFFu << nShift)) | nValue << nShift;
        renderPreview();
        break;
    }
    case kStylusUp:
        // Every move has been drawn by the repaint that followed it.
        m_nHeld = -1;
        break;
    default: break;
    }
}

void ChColorChooser::onNotify(int nId) {
    // The setting is written before the owner is told, so the owner already finds the new colour.
    // Any other id skips the write.
    if (nId == kOkId && m_pBound != nullptr) *m_pBound = m_dwWorking;
    m_nHeld = -1;
    tellOwner();
}
