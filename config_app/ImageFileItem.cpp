// The image file item.
#include "config_app/ImageFileItem.h"

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/NumberItem.h"
#include "config_app/WindowServices.h"

// Ties a text field and a browse button to one file name setting held by reference. Typing reaches
// the setting through onTextChanged, while setFileName and reload bring a name the other way, into
// the field. Stylus events go to both controls in their own coordinates, and a press on the button
// records this item in the shared s_pPickerTarget. Painting goes to the item's own bitmap first;
// update then copies just the changed control to the screen.
ChImageFileItem* ChImageFileItem::s_pPickerTarget = nullptr;

ChImageFileItem::ChImageFileItem(const std::wstring& sTitle, const std::wstring& sDescription, int nButtonId,
                                 ChListener* pWindow, ChCtring& sSetting)
    : m_sTitle(sTitle),
      m_sDescription(sDescription),
      m_sSetting(sSetting),
      m_field(kAlignRight, s_geometry.m_metrics.m_nColorFieldImage, s_fonts.m_hField, s_geometry.m_metrics.m_nFieldFontHeight),
      m_button(nButtonId, s_geometry.m_metrics.m_nBrowseImage, s_geometry.m_metrics.m_nBrowsePressedImage, pWindow) {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    m_field.m_pOwner = this;
    m_field.m_pChangedListener = this;
    m_field.setText(m_sSetting.c_str());
    // The text's right limit is m_nFieldGap left of the button, whose position is worked out below
    // from the same widths and margins.
    m_column = measureTextColumn(m_sTitle, m_sDescription,
                                 W - m_button.width() - m_field.width() - m.m_nFieldToButtonGap - m.m_nFieldGap - m.m_nFieldRightMargin);
    m_nHeight = m_column.nHeight;
    m_nFieldX = W - m_field.width() - m.m_nFieldRightMargin;
    m_nFieldY = (m_nHeight - m_field.height()) / 2;
    m_nButtonX = m_nFieldX - m_button.width() - m.m_nFieldToButtonGap;
    m_nButtonY = (m_nHeight - m_button.height()) / 2;
}

ChImageFileItem::~ChImageFileItem() {
    // The static pointer outlives the item, so it is cleared here; otherwise pickerTarget() would
    // return a destroyed item.
    if (s_pPickerTarget == this) s_pPickerTarget = nullptr;
    if (capturedWidget() == this) releaseStylus();
}

void ChImageFileItem::paint() {
    paintItemFrame(*this);
    drawTextColumn(m_hDC, m_column, m_sTitle, m_sDescription);
    m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
    // The frame has just wiped the old face, and draw skips a clean button.
    m_button.m_bDirty = true;
    m_button.draw(m_hDC, m_nButtonX, m_nButtonY);
}

void ChImageFileItem::reload() {
    m_field.setText(m_sSetting.c_str());
    if (m_hDC != nullptr) paint();
}

void ChImageFileItem::setFileName(const ChCtring& sName) {
    m_sSetting = sName;
    m_field.setText(sName.c_str());
}

void ChImageFileItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (m_field.isDirty()) {
        m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
        copyPartToScreen(*this, hdc, x, y, rectAt(m_nFieldX, m_nFieldY, m_field.width(), m_field.height()), rcDirty);
    }
    if (m_button.isDirty()) {
        const RECT rcButton = rectAt(m_nButtonX, m_nButtonY, m_button.width(), m_button.height());
        // The face may be blended, so the previous one would show through if it were not wiped
        // first.
        fillWhite(m_hDC, rcButton);
        m_button.draw(m_hDC, m_nButtonX, m_nButtonY);
        copyPartToScreen(*this, hdc, x, y, rcButton, rcDirty);
    }
}

int ChImageFileItem::onStylus(int nKind, int x, int y) {
    const int nFieldResult = forwardToField(*this, m_field, nKind, x - m_nFieldX, y - m_nFieldY);
    // The press already makes this item the picker's target, so the window knows it when the
    // release reports the button.
    const int nButtonResult = m_button.onStylus(nKind, x - m_nButtonX, y - m_nButtonY);
    if (nButtonResult == 0) s_pPickerTarget = this;
    if (m_button.holdingChanged(true)) captureStylus(this);
    // Lets go only if this item is still the capturing widget, so another widget's capture is left
    // alone.
    if (m_button.holdingChanged(false) && capturedWidget() == this) releaseStylus();
    return nFieldResult == 0 || nButtonResult == 0 ? 0 : 1;
}

void ChImageFileItem::onTextChanged(ChTextField* pField) { m_sSetting = pField->text().c_str(); }
