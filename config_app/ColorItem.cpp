// The colour item and its swatch.
#include "config_app/ColorItem.h"

#include <cwchar>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/NumberItem.h"
#include "config_app/WindowServices.h"

namespace {

// Keeps a colour setting in step with a field of hexadecimal digits and a swatch. Typed text is
// parsed into the setting by onTextChanged, while a change from elsewhere shows as a difference
// between m_dwSetting and m_dwCached and makes reload rewrite the field. The swatch refers to the
// same colour and compares it with the one it last drew, so nobody has to notify it. Dirty parts
// are redrawn in the item's DC and then copied to the screen by update.
int hexDigit(wchar_t ch) {
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return -1;
}

}  // namespace

// A short text fills the low digits, so "FF" gives 0x000000FF, blue with alpha 0. In a text of
// more than eight digits the leading ones are shifted out and the last eight count.
unsigned int parseHexColor(const std::wstring& sText) {
    unsigned int dwColor = 0;
    for (wchar_t ch : sText) {
        const int nDigit = hexDigit(ch);
        // The field holds at most eight digits; this stays right for a longer text as well.
        dwColor = dwColor << 4 | static_cast<unsigned int>(nDigit < 0 ? 0 : nDigit);
    }
    return dwColor;
}

std::wstring formatHexColor(unsigned int dwColor) {
    wchar_t sz[16];
    // Leading zeros are kept, so the alpha digits stay in place: 0xFF becomes "000000FF". Eight
    // digits and the terminator fit the buffer.
    std::swprintf(sz, 16, L"%08X", dwColor);
    return sz;
}

// ---- Swatch -------------------------------------------------------------------------------------

ChColorSwatch::ChColorSwatch(int nId, ChListener* pListener, unsigned int& dwColor)
    : ChImageButton(nId, s_geometry.m_metrics.m_nSwatchImage, s_geometry.m_metrics.m_nSwatchPressedImage, pListener),
      m_dwColor(dwColor),
      m_dwDrawnColor(~dwColor),
      m_nSize(s_geometry.m_metrics.m_nSwatchSize) {
    BITMAPINFO info{};
    // Top-down rows of three bytes a pixel, the layout renderPreview writes.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), m_nSize, -m_nSize, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    m_hPreviewDC = CreateCompatibleDC(nullptr);
    m_hPreviewBitmap = CreateDIBSection(m_hPreviewDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    m_pPreviewBits = static_cast<unsigned char*>(pBits);
    m_hOldPreviewBitmap = SelectObject(m_hPreviewDC, m_hPreviewBitmap);
}

ChColorSwatch::~ChColorSwatch() {
    // The preview bitmap must leave the DC before it can be deleted.
    SelectObject(m_hPreviewDC, m_hOldPreviewBitmap);
    DeleteDC(m_hPreviewDC);
    if (m_hPreviewBitmap != nullptr) DeleteObject(m_hPreviewBitmap);
}

// For 0x80FF0000 and a size of 30, cells are 10 pixels wide and alpha is 128. Pixel (0, 0) lies on
// grey: the background adds 127 * 128 / 255 = 63, giving 0xBF3F3F. Pixel (10, 0) lies on white,
// which adds 127, giving 0xFF7F7F.
unsigned int ChColorSwatch::previewPixel(unsigned int dwColor, int nSize, int x, int y) {
    const unsigned int a = dwColor >> 24;
    // At least 1, since a size below 3 would otherwise divide by zero.
    const int nCell = nSize / 3 > 0 ? nSize / 3 : 1;
    const bool bWhite = (x / nCell + y / nCell) % 2 == 1;
    const unsigned int nBackground = bWhite ? 255 * (255 - a) / 255 : (255 - a) * 128 / 255;
    unsigned int dwPixel = 0;
    for (int nShift : {16, 8, 0}) {
        const unsigned int v = dwColor >> nShift & 0xFF;
        // The colour's share is at most a and the background's at most 255 - a, so the sum fits
        // its byte and nothing carries into the next component.
        dwPixel |= (v * a / 255 + nBackground) << nShift;
    }
    return dwPixel;
}

void ChColorSwatch::renderPreview() {
    if (m_pPreviewBits == nullptr) return;
    const int nStride = (m_nSize * 3 + 3) & ~3;
    for (int y = 0; y < m_nSize; ++y) {
        for (int x = 0; x < m_nSize; ++x) {
            const unsigned int dwPixel = previewPixel(m_dwColor, m_nSize, x, y);
            unsigned char* p = m_pPreviewBits + y * nStride + x * 3;
            p[0] = static_cast<unsigned char>(dwPixel);
            p[1] = static_cast<unsigned char>(dwPixel >> 8);
            p[2] = static_cast<unsigned char>(dwPixel >> 16);
        }
    }
    m_dwDrawnColor = m_dwColor;
}

void ChColorSwatch::draw(HDC hdc, int x, int y) {
    if (!isDirty()) return;
    // The constructor sets m_dwDrawnColor to the complement of the colour, so the first draw
    // always renders.
    if (m_dwColor != m_dwDrawnColor) renderPreview();
    const ChImage& frame = m_bPressed ? m_pressed : m_normal;
    const RECT rcFrame = rectAt(x, y, frame.m_nWidth, frame.m_nHeight);
    fillWhite(hdc, rcFrame);
    drawImage(frame, hdc, x, y);
    BitBlt(hdc, x + (frame.m_nWidth - m_nSize) / 2, y + (frame.m_nHeight - m_nSize) / 2, m_nSize, m_nSize, m_hPreviewDC, 0, 0,
           SRCCOPY);
    m_bDirty = false;
}

// ---- Item -----------------------------------------------------------------------------------------

ChColorItem::ChColorItem(const std::wstring& sTitle, const std::wstring& sDescription, int nButtonId, ChListener* pWindow,
                         unsigned int& dwSetting)
    : m_sTitle(sTitle),
      m_sDescription(sDescription),
      m_dwSetting(dwSetting),
      m_dwCached(dwSetting),
      m_field(kAlignRight, s_geometry.m_metrics.m_nColorFieldImage, s_fonts.m_hField, s_geometry.m_metrics.m_nFieldFontHeight),
      m_swatch(nButtonId, pWindow, dwSetting) {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    m_field.m_pOwner = this;
    m_field.m_pChangedListener = this;
    m_field.m_nFilter = kFilterHex;
    m_field.m_nMaxLength = 8;
    m_field.setText(formatHexColor(m_dwSetting));
    m_column = measureTextColumn(m_sTitle, m_sDescription,
                                 W - m_swatch.width() - m_field.width() - m.m_nFieldToButtonGap - m.m_nFieldGap - m.m_nFieldRightMargin);
    // The text column sets the item's height; the field and the swatch are centred in it, placed
    // from the right edge leftwards.
    m_nHeight = m_column.nHeight;
    m_nFieldX = W - m_field.width() - m.m_nFieldRightMargin;
    m_nFieldY = (m_nHeight - m_field.height()) / 2;
    m_nSwatchX = m_nFieldX - m_swatch.width() - m.m_nFieldToButtonGap;
    m_nSwatchY = (m_nHeight - m_swatch.height()) / 2;
}

void ChColorItem::paint() {
    paintItemFrame(*this);
    drawTextColumn(m_hDC, m_column, m_sTitle, m_sDescription);
    m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
    // A clean swatch skips drawing, but the frame painted above has just covered it.
    m_swatch.m_bDirty = true;
    m_swatch.draw(m_hDC, m_nSwatchX, m_nSwatchY);
}

void ChColorItem::reload() {
    // Typing sets both values together, so the field is not rewritten under the user's hands.
    if (m_dwSetting == m_dwCached) return;
    m_field.setText(formatHexColor(m_dwSetting));
    m_dwCached = m_dwSetting;
}

void ChColorItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    // A colour changed behind the field's back (the chooser, Defaults) is shown in the field.
    reload();
    if (m_field.isDirty()) {
        m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
        copyPartToScreen(*this, hdc, x, y, rectAt(m_nFieldX, m_nFieldY, m_field.width(), m_field.height()), rcDirty);
    }
    if (m_swatch.isDirty()) {
        m_swatch.draw(m_hDC, m_nSwatchX, m_nSwatchY);
        copyPartToScreen(*this, hdc, x, y, rectAt(m_nSwatchX, m_nSwatchY, m_swatch.width(), m_swatch.height()), rcDirty);
    }
}

int ChColorItem::onStylus(int nKind, int x, int y) {
    int nResult = forwardToField(*this, m_field, nKind, x - m_nFieldX, y - m_nFieldY);
    // The swatch gets what the field did not take, in its own coordinates, but no moves.
    if (nResult != 0 && nKind != kStylusMove) nResult = m_swatch.onStylus(nKind, x - m_nSwatchX, y - m_nSwatchY);
    if (m_swatch.holdingChanged(true)) captureStylus(this);
    // The capture is given up only if this item still has it, so that of another widget is left
    // alone.
    if (m_swatch.holdingChanged(false) && capturedWidget() == this) releaseStylus();
    return nResult;
}

void ChColorItem::onTextChanged(ChTextField* pField) {
    m_dwSetting = parseHexColor(pField->text());
    // Without this the next update would see a difference and turn a half-typed "12" into
    // "00000012".
    m_dwCached = m_dwSetting;
}
