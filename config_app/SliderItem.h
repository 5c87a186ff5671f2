// An integer setting between a minimum and a maximum, set by dragging a knob along a track;
// the value and its unit are shown under the track.
#pragma once

#include <string>

#include "config_app/Bindings.h"
#include "config_app/Image.h"
#include "config_app/ItemPaint.h"

class ChSliderItem : public ChWidget {
public:
    ChSliderItem(const std::wstring& sTitle, const std::wstring& sDescription, const std::wstring& sUnit, int nMinimum,
                 int nMaximum, ChIntBinding setting);
    ~ChSliderItem() override;
    void prepare() override;
    void paint() override;
    void reload() override;
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;

    // The knob's rectangle for a value (clamped to the slider's range).
    RECT knobRect(int nValue) const;
    // The value the knob's left edge at x stands for.
    int valueAt(int nKnobLeft) const;

    const std::wstring m_sTitle;
    const std::wstring m_sDescription;
    const std::wstring m_sUnit;
    const int m_nMinimum;
    const int m_nMaximum;
    ChIntBinding m_setting;
    int m_nCached;
    RECT m_rcTrack{};
    RECT m_rcValue{};
    int m_nTravelLeft = 0;
    int m_nTravelRight = 0;
    bool m_bGrabbed = false;
    int m_nGrabOffset = 0;

private:
    void drawValue();
    // Everything a value change can touch: the track, the knob's whole travel and the value.
    RECT changedArea() const;

    ChImage m_track;
    ChImage m_knob;
    ChTextColumn m_column;
    HDC m_hTrackDC = nullptr;
    HBITMAP m_hTrackBitmap = nullptr;
    HGDIOBJ m_hOldTrackBitmap = nullptr;
};
