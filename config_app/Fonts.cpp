// The fonts of the settings program.
#include "config_app/Fonts.h"

#include <cwchar>

// Holds the one set of fonts that the painting code shares, made from a single logical font in
// which only the height varies. The metric table must be filled before create(), which takes the
// heights from it. A font added to the table in create() also needs an entry in destroy(), or its
// handle is never released.
ChFonts s_fonts;

// The caller owns the returned font and must delete it; the result is null when GDI cannot make
// it.
HFONT ChFonts::createFont(int nHeight) {
    LOGFONTW font{};
    font.lfHeight = nHeight;  // positive: a cell height, so a text box of this height holds a line
    font.lfWeight = FW_LIGHT;
    font.lfCharSet = ANSI_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    // Copying one character less than the array holds leaves the zeroed last element as the
    // terminator.
    wcsncpy(font.lfFaceName, L"Courier", LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

bool ChFonts::create(const ChMetrics& metrics) {
    struct Entry {
        HFONT ChFonts::*pFont;
        int nHeight;
    };
    // Pairs each member with its height, so one loop can fill them all through the member pointer.
    const Entry entries[] = {
        {&ChFonts::m_hTitle, metrics.m_nTitleFontHeight},
        {&ChFonts::m_hHeader, metrics.m_nHeaderFontHeight},
        {&ChFonts::m_hItemTitle, metrics.m_nItemTitleFontHeight},
        {&ChFonts::m_hItemDesc, metrics.m_nItemDescFontHeight},
        {&ChFonts::m_hOption, metrics.m_nOptionFontHeight},
        {&ChFonts::m_hButton, metrics.m_nButtonFontHeight},
        {&ChFonts::m_hField, metrics.m_nFieldFontHeight},
        {&ChFonts::m_hDialogTitle, metrics.m_nDialogTitleFontHeight},
        {&ChFonts::m_hColorLabel, metrics.m_nColorLabelFontHeight},
        {&ChFonts::m_hPicker, metrics.m_nPickerFontHeight},
        {&ChFonts::m_hNameRow, metrics.m_nNameRowFontHeight},
        {&ChFonts::m_hActionName, metrics.m_nActionNameFontHeight},
        {&ChFonts::m_hActionOption, metrics.m_nActionOptionFontHeight},
    };
    bool bAll = true;
    for (const Entry& entry : entries) {
        this->*entry.pFont = createFont(entry.nHeight);
        // A failure is only remembered. The loop goes on, so the remaining fonts are still made.
        bAll = bAll && this->*entry.pFont != nullptr;
    }
    return bAll;
}

void ChFonts::destroy() {
    HFONT* apFonts[] = {&m_hTitle,       &m_hHeader,     &m_hItemTitle,  &m_hItemDesc, &m_hOption,
                        &m_hButton,      &m_hField,      &m_hDialogTitle, &m_hColorLabel, &m_hPicker,
                        &m_hNameRow,     &m_hActionName, &m_hActionOption};
    for (HFONT* pFont : apFonts) {
        // Null entries are skipped, so this also works after a create() that succeeded only in
        // part, and when called twice.
        if (*pFont != nullptr) DeleteObject(*pFont);
        *pFont = nullptr;
    }
}
