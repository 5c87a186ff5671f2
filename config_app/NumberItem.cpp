// The number item and the decimal parse it stores.
#include "config_app/NumberItem.h"

#include <climits>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/WindowServices.h"

// Edits an integer setting as text in a field to the right of a title and description. The
// constructor and reload() write the setting into the field; each change reported by the field
// comes back through onTextChanged(), which parses the text and stores the number at once. Stylus
// events pass through forwardToField(), which also keeps the capture in step with the field.
// paint() draws the whole item into its own DC, while update() redraws and copies only the field.
int parseLeadingDecimal(const std::wstring& sText) {
    size_t i = 0;
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == L'+' || sText[i] == L'-')) bNegative = sText[i++] == L'-';
    long long nValue = 0;
    // The negative limit, 2147483648, does not fit an int, hence the long long arithmetic;
    // "-2147483649" is held at that limit and returns INT_MIN.
    const long long nLimit = bNegative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i) {
        nValue = nValue * 10 + (sText[i] - L'0');
        if (nValue >= nLimit) {
            nValue = nLimit;
            // Every further digit would only push past the limit.
            break;
        }
    }
    return static_cast<int>(bNegative ? -nValue : nValue);
}

int forwardToField(ChWidget& owner, ChTextField& field, int nKind, int x, int y) {
    const int nResult = field.onStylus(nKind, x, y);
    if (field.holdingChanged(true)) captureStylus(&owner);
    // Releases only a capture the owner still has, so that another widget's capture is not ended.
    if (field.holdingChanged(false) && capturedWidget() == &owner) releaseStylus();
    return nResult;
}

ChNumberItem::ChNumberItem(const std::wstring& sTitle, const std::wstring& sDescription, ChIntBinding setting)
    : m_sTitle(sTitle),
      m_sDescription(sDescription),
      m_setting(std::move(setting)),
      m_field(kAlignRight, s_geometry.m_metrics.m_nNumberFieldImage, s_fonts.m_hField, s_geometry.m_metrics.m_nFieldFontHeight) {
    const ChMetrics& m = s_geometry.m_metrics;
    const int W = s_geometry.m_nScreenWidth;
    m_field.m_pOwner = this;
    m_field.m_pChangedListener = this;
    m_field.m_nFilter = kFilterDecimal;
    m_field.setText(std::to_wstring(m_setting.get()));
    // The text gets what the field leaves: on a 480 pixel screen with a 100 pixel field, gap 10
    // and margin 20, that is 350, and the field starts at 360.
    m_column = measureTextColumn(m_sTitle, m_sDescription, W - m_field.width() - m.m_nFieldGap - m.m_nFieldRightMargin);
    m_nHeight = m_column.nHeight;
    m_nFieldX = W - m_field.width() - m.m_nFieldRightMargin;
    m_nFieldY = (m_nHeight - m_field.height()) / 2;
}

void ChNumberItem::paint() {
    paintItemFrame(*this);
    drawTextColumn(m_hDC, m_column, m_sTitle, m_sDescription);
    m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
}

void ChNumberItem::reload() {
    m_field.setText(std::to_wstring(m_setting.get()));
    // Without a DC there is nothing to draw into yet; the new text waits in the field.
    if (m_hDC != nullptr) paint();
}

void ChNumberItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (!m_field.isDirty()) return;
    m_field.drawAt(m_hDC, m_nFieldX, m_nFieldY);
    copyPartToScreen(*this, hdc, x, y, rectAt(m_nFieldX, m_nFieldY, m_field.width(), m_field.height()), rcDirty);
}

int ChNumberItem::onStylus(int nKind, int x, int y) {
    return forwardToField(*this, m_field, nKind, x - m_nFieldX, y - m_nFieldY);
}

// An empty text, or a lone sign, stores 0.
void ChNumberItem::onTextChanged(ChTextField* pField) { m_setting.set(parseLeadingDecimal(pField->text())); }
