// The settings program's fonts: all made once from one logical description ("Courier", weight
// 300, antialiased) at the cell heights the metric table gives, and kept until the program ends.
#pragma once

#include "config_app/Metrics.h"
#include "device/gdi.h"

struct ChFonts {
    HFONT m_hTitle = nullptr;
    HFONT m_hHeader = nullptr;
    HFONT m_hItemTitle = nullptr;
    HFONT m_hItemDesc = nullptr;  // descriptions, switch labels and slider values
    HFONT m_hOption = nullptr;
    HFONT m_hButton = nullptr;
    HFONT m_hField = nullptr;
    HFONT m_hDialogTitle = nullptr;
    HFONT m_hColorLabel = nullptr;
    HFONT m_hPicker = nullptr;
    HFONT m_hNameRow = nullptr;
    HFONT m_hActionName = nullptr;
    HFONT m_hActionOption = nullptr;

    // Creates every font; false when any of them could not be made (those that were are kept
    // and released by destroy).
    bool create(const ChMetrics& metrics);
    void destroy();

    // One font of the program's face at a cell height, for callers that need a size of their own.
    static HFONT createFont(int nHeight);
};

extern ChFonts s_fonts;
