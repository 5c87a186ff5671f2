// An image file name setting (the background and screen background skins): the name typed into
// a field, and a browse button that opens the image picker for this item.
#pragma once

#include <string>

#include "config_app/ImageButton.h"
#include "config_app/ItemPaint.h"
#include "config_app/TextField.h"
#include "settings/ChCtring.h"

class ChImageFileItem : public ChWidget, public ChTextChangedListener {
public:
    ChImageFileItem(const std::wstring& sTitle, const std::wstring& sDescription, int nButtonId, ChListener* pWindow,
                    ChCtring& sSetting);
    ~ChImageFileItem() override;
    void paint() override;
    void reload() override;
    bool isDirty() override { return m_field.isDirty() || m_button.isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;
    void onTextChanged(ChTextField* pField) override;

    // The name the image picker chose: into the setting and the field.
    void setFileName(const ChCtring& sName);

    // The item whose browse button was used last: the image picker's result goes there.
    static ChImageFileItem* pickerTarget() { return s_pPickerTarget; }

    const std::wstring m_sTitle;
    const std::wstring m_sDescription;
    ChCtring& m_sSetting;
    ChTextField m_field;
    ChImageButton m_button;
    int m_nFieldX = 0;
    int m_nFieldY = 0;
    int m_nButtonX = 0;
    int m_nButtonY = 0;

private:
    ChTextColumn m_column;
    static ChImageFileItem* s_pPickerTarget;
};
