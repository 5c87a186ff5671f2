// A setting with a few named values: the title, then one line per option with a radio button at
// the right; the setting holds the index of the selected option.
#pragma once

#include <string>
#include <vector>

#include "config_app/Bindings.h"
#include "config_app/Image.h"
#include "config_app/ItemPaint.h"

class ChChoiceItem : public ChWidget {
public:
    ChChoiceItem(const std::wstring& sTitle, std::vector<std::wstring> asOptions, ChIntBinding setting);
    void paint() override;
    void reload() override;
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;

    // The radio button's rectangle of option i.
    RECT radioRect(int i) const;

    const std::wstring m_sTitle;
    const std::vector<std::wstring> m_asOptions;
    ChIntBinding m_setting;
    int m_nCached;

private:
    int lineTop(int i) const;
    void drawRadio(int i, bool bSelected);

    ChImage m_selected;
    ChImage m_notSelected;
    // The two radios the last change redrew, copied by the next update.
    RECT m_rcChangedFrom{};
    RECT m_rcChangedTo{};
};
