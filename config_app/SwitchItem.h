// An on/off setting: title and description on the left, the switch image with its "OFF" and
// "ON" labels on the right. A tap on or near the switch inverts the setting.
#pragma once

#include <string>

#include "config_app/Image.h"
#include "config_app/ItemPaint.h"

class ChSwitchItem : public ChWidget {
public:
    ChSwitchItem(const std::wstring& sTitle, const std::wstring& sDescription, bool& bSetting);
    void paint() override;
    void reload() override;
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;

    const std::wstring m_sTitle;
    const std::wstring m_sDescription;
    bool& m_bSetting;
    bool m_bCached;
    RECT m_rcSwitch{};

private:
    ChImage m_on;
    ChImage m_off;
    // The knob-less tracks come with the switch's images but are never drawn.
    ChImage m_onTrack;
    ChImage m_offTrack;
    ChTextColumn m_column;
};
