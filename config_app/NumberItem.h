// An integer setting typed into a right-aligned field of decimal digits.
#pragma once

#include <memory>
#include <string>

#include "config_app/Bindings.h"
#include "config_app/ItemPaint.h"
#include "config_app/TextField.h"

// The value of the leading decimal digits of a text (an optional sign, then digits, stopping at
// the first other character); 0 without digits. Values beyond the int range saturate at its
// ends, so a long row of nines never wraps to a negative or unrelated number.
int parseLeadingDecimal(const std::wstring& sText);

class ChNumberItem : public ChWidget, public ChTextChangedListener {
public:
    ChNumberItem(const std::wstring& sTitle, const std::wstring& sDescription, ChIntBinding setting);
    void paint() override;
    void reload() override;
    bool isDirty() override { return m_field.isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;
    void onTextChanged(ChTextField* pField) override;

    const std::wstring m_sTitle;
    const std::wstring m_sDescription;
    ChIntBinding m_setting;
    ChTextField m_field;
    int m_nFieldX = 0;
    int m_nFieldY = 0;

private:
    ChTextColumn m_column;
};

// Forwards a stylus event to a text field and follows its holding state with the capture of
// the owning widget. Shared by every item that holds a field.
int forwardToField(ChWidget& owner, ChTextField& field, int nKind, int x, int y);
