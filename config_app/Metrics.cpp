// The two versions of the metric table, kept side by side so that a size and its counterpart for
// the other screen width are read (and reviewed) on one line, and the rule that grows the 240
// table for every other width.
#include "config_app/Metrics.h"

#include <cmath>

namespace {

// Fills the metric record for a screen width from two tables that pair each field with a value for
// either width. A caller gets a size class from sizeClass and hands it to fill with the width;
// fill asks scale for the factor and gives up when it is 0. Sizes are then copied from one column,
// or computed from the 240 column for other widths, while image ids are copied unchanged. The
// functions keep no state besides the record, so fill can run again for a new width and overwrites
// the fields listed in the tables.
struct MetricEntry {
    // A pointer to a member lets one loop assign every listed field. A field without an entry is
    // not touched by the loops.
    int ChMetrics::*pMember;
    int n480;  // size class 1
    int n240;  // size class 2
};

// Sizes in the order of the record. The name row right inset is missing on purpose: no table
// assigns it, so it keeps its initial 0 in every class.
constexpr MetricEntry kMetrics[] = {
    {&ChMetrics::m_nTextLeftMargin, 20, 10},
    {&ChMetrics::m_nTextRightMargin, 20, 10},
    {&ChMetrics::m_nTitleFontHeight, 45, 22},
    {&ChMetrics::m_nHeaderFontHeight, 40, 20},
    {&ChMetrics::m_nItemTopPadding, 10, 5},
    {&ChMetrics::m_nTitleGap, 4, 2},
    {&ChMetrics::m_nItemBottomPadding, 10, 5},
    {&ChMetrics::m_nControlGap, 10, 5},
    {&ChMetrics::m_nOffLabelInset, 5, 1},
    {&ChMetrics::m_nOnLabelInset, 5, 2},
    {&ChMetrics::m_nItemTitleFontHeight, 35, 17},
    {&ChMetrics::m_nItemDescFontHeight, 20, 11},
    {&ChMetrics::m_nSwitchLabelHeight, 20, 11},
    {&ChMetrics::m_nSwitchTop, 12, 6},
    {&ChMetrics::m_nControlRightMargin, 20, 10},
    {&ChMetrics::m_nSwitchLabelGap, 5, 2},
    {&ChMetrics::m_nChoiceTopPadding, 10, 5},
    {&ChMetrics::m_nChoiceLineGap, 5, 3},
    {&ChMetrics::m_nChoiceBottomPadding, 10, 5},
    {&ChMetrics::m_nOptionFontHeight, 30, 15},
    {&ChMetrics::m_nSliderTrackTop, 10, 5},
    {&ChMetrics::m_nSliderRightInset, 0, 0},
    {&ChMetrics::m_nSliderKnobTop, 9, 3},
    {&ChMetrics::m_nKnobTravelStart, -2, -1},
    {&ChMetrics::m_nKnobTravelEnd, -2, -1},
    {&ChMetrics::m_nSliderValueRightInset, 0, 0},
    {&ChMetrics::m_nSliderValueGap, 5, 3},
    {&ChMetrics::m_nSliderValueHeight, 20, 11},
    {&ChMetrics::m_nButtonFontHeight, 30, 16},
    {&ChMetrics::m_nBarButtonGap, 0, 0},
    {&ChMetrics::m_nBarTextLeftPad, 10, 5},
    {&ChMetrics::m_nBarTextRightPad, 10, 5},
    {&ChMetrics::m_nBarLeftMargin, 10, 5},
    {&ChMetrics::m_nBarImageTop, 2, 1},
    {&ChMetrics::m_nFieldFontHeight, 30, 15},
    {&ChMetrics::m_nFieldRightMargin, 20, 10},
    {&ChMetrics::m_nFieldGap, 5, 2},
    {&ChMetrics::m_nInputPanelGap, 10, 5},
    {&ChMetrics::m_nSnapDistance, 10, 5},
    {&ChMetrics::m_nFieldToButtonGap, 20, 10},
    {&ChMetrics::m_nSwatchSize, 30, 15},
    {&ChMetrics::m_nDialogTitleFontHeight, 46, 23},
    {&ChMetrics::m_nDialogTitleTop, 20, 10},
    {&ChMetrics::m_nDialogTitleInset, 34, 17},
    {&ChMetrics::m_nDialogButtonRightMargin, 32, 16},
    {&ChMetrics::m_nDialogButtonGap, 10, 5},
    {&ChMetrics::m_nDialogButtonTop, 26, 13},
    {&ChMetrics::m_nColorLabelFontHeight, 20, 9},
    {&ChMetrics::m_nColorAreaLeft, 40, 20},
    {&ChMetrics::m_nColorAreaRightMargin, 40, 20},
    {&ChMetrics::m_nColorPreviewHeight, 60, 30},
    {&ChMetrics::m_nColorLabelGap, 16, 8},
    {&ChMetrics::m_nColorTrackGap, 6, 3},
    {&ChMetrics::m_nColorBottomSpace, 0, 0},
    {&ChMetrics::m_nColorKnobTop, -1, -2},
    {&ChMetrics::m_nColorKnobTravelStart, -2, -1},
    {&ChMetrics::m_nColorKnobTravelEnd, -2, -1},
    {&ChMetrics::m_nColorKnobGrab, 8, 4},
    {&ChMetrics::m_nPickerRowWidth, 440, 220},
    {&ChMetrics::m_nPickerRowHeight, 40, 20},
    {&ChMetrics::m_nPickerIconSize, 32, 16},
    {&ChMetrics::m_nPickerFontHeight, 32, 16},
    {&ChMetrics::m_nPickerIconLeft, 10, 5},
    {&ChMetrics::m_nPickerTextGap, 10, 5},
    {&ChMetrics::m_nPickerOverscroll, 100, 50},
    {&ChMetrics::m_nNameRowHeight, 60, 30},
    {&ChMetrics::m_nNameRowFontHeight, 36, 18},
    {&ChMetrics::m_nActionNameFontHeight, 28, 14},
    {&ChMetrics::m_nActionRowTopPadding, 10, 5},
    {&ChMetrics::m_nActionLineGap, 10, 5},
    {&ChMetrics::m_nActionOptionFontHeight, 26, 13},
    {&ChMetrics::m_nActionLabelGap, 10, 5},
    {&ChMetrics::m_nActionOptionGap, 20, 10},
    {&ChMetrics::m_nAddRowPadding, 16, 8},
    {&ChMetrics::m_nAddRowButtonGap, 17, 8},
    {&ChMetrics::m_nImagePickerCell, 160, 80},
    {&ChMetrics::m_nImagePickerColumnInset, 60, 30},
    {&ChMetrics::m_nImagePickerRowGap, 20, 10},
    {&ChMetrics::m_nImagePickerThumbMargin, 4, 2},
    {&ChMetrics::m_nHeaderArrowGap, 10, 5},
};

// Image resource ids, never scaled. The pressed and normal faces of a button are neighbours, and
// the 240 class's id is usually one below the 480 class's.
constexpr MetricEntry kImageIds[] = {
    {&ChMetrics::m_nTitleBarImage, 104, 105},
    {&ChMetrics::m_nHeaderImage, 106, 107},
    {&ChMetrics::m_nSwitchOnImage, 115, 114},
    {&ChMetrics::m_nSwitchOffImage, 111, 110},
    {&ChMetrics::m_nSwitchOnTrackImage, 113, 112},
    {&ChMetrics::m_nSwitchOffTrackImage, 109, 108},
    {&ChMetrics::m_nRadioOnImage, 119, 118},
    {&ChMetrics::m_nRadioOffImage, 117, 116},
    {&ChMetrics::m_nSliderTrackImage, 122, 120},
    {&ChMetrics::m_nSliderKnobImage, 124, 123},
    {&ChMetrics::m_nInputPanelImage, 102, 103},
    {&ChMetrics::m_nBarLeftImage, 128, 127},
    {&ChMetrics::m_nBarMiddleImage, 126, 125},
    {&ChMetrics::m_nBarRightImage, 136, 135},
    {&ChMetrics::m_nBarLeftPressedImage, 132, 131},
    {&ChMetrics::m_nBarMiddlePressedImage, 130, 129},
    {&ChMetrics::m_nBarRightPressedImage, 134, 133},
    {&ChMetrics::m_nNumberFieldImage, 138, 137},
    {&ChMetrics::m_nColorFieldImage, 143, 141},
    {&ChMetrics::m_nSwatchImage, 140, 139},
    {&ChMetrics::m_nSwatchPressedImage, 145, 144},
    {&ChMetrics::m_nDialogDimImage, 151, 150},
    {&ChMetrics::m_nDialogBodyImage, 149, 148},
    {&ChMetrics::m_nDialogTitleImage, 153, 152},
    {&ChMetrics::m_nDialogBottomImage, 147, 146},
    {&ChMetrics::m_nOkPressedImage, 159, 158},
    {&ChMetrics::m_nOkImage, 161, 160},
    {&ChMetrics::m_nCancelPressedImage, 155, 154},
    {&ChMetrics::m_nCancelImage, 157, 156},
    {&ChMetrics::m_nColorTrackImage, 165, 164},
    {&ChMetrics::m_nDeletePressedImage, 171, 170},
    {&ChMetrics::m_nDeleteImage, 173, 172},
    {&ChMetrics::m_nAddPressedImage, 175, 174},
    {&ChMetrics::m_nAddImage, 177, 176},
    {&ChMetrics::m_nPickPressedImage, 167, 166},
    {&ChMetrics::m_nPickImage, 169, 168},
    {&ChMetrics::m_nAddFieldImage, 179, 178},
    {&ChMetrics::m_nBrowsePressedImage, 181, 180},
    {&ChMetrics::m_nBrowseImage, 184, 182},
    {&ChMetrics::m_nUpPressedImage, 190, 189},
    {&ChMetrics::m_nUpImage, 192, 191},
    {&ChMetrics::m_nDownPressedImage, 186, 185},
    {&ChMetrics::m_nDownImage, 188, 187},
};

// A size of the 240 table grown by the scale, to the nearest pixel (away from 0 at halves, so that
// an edge moved outwards by -1 stays outwards).
int scaled(int n240, double dScale) { return static_cast<int>(std::lround(n240 * dScale)); }

}  // namespace

// The two exact widths are tested first, since 480 would otherwise count as a scaled width. So
// 241, 320 and 800 are scaled from the 240 table, while 239, 0 and negative widths are unknown and
// make fill fail.
int ChMetrics::sizeClass(int nScreenWidth) {
    if (nScreenWidth == 480) return kSizeClass480;
    if (nScreenWidth == 240) return kSizeClass240;
    return nScreenWidth > 240 ? kSizeClassScaled : kSizeClassUnknown;
}

// The factor relative to the 240 table, with 0.0 meaning that there is no usable table. The 2.0 of
// the 480 class is nominal: fill copies that column as it stands, and it is not an exact double,
// as the title font's 45 against 22 shows.
double ChMetrics::scale(int nSizeClass, int nScreenWidth) {
    switch (nSizeClass) {
    case kSizeClass480: return 2.0;
    case kSizeClass240: return 1.0;
    // The width is checked again because the class is a separate argument and may not match it. A
    // width of 320 gives 1.333, and one below 240 gives 0.0.
    case kSizeClassScaled: return nScreenWidth >= 240 ? nScreenWidth / 240.0 : 0.0;
    default: return 0.0;
    }
}

bool ChMetrics::fill(int nSizeClass, int nScreenWidth) {
    const double dScale = scale(nSizeClass, nScreenWidth);
    // Comparing exactly is sound here, as 0.0 is returned as a constant and the other results are
    // at least 1.0. Leaving before the loops keeps the record as it was.
    if (dScale == 0.0) return false;
    const bool b480 = nSizeClass == kSizeClass480;
    // A scaled width never reads the 480 column, even above 480. At 360 the scale is 1.5, so a
    // margin of 10 becomes 15, a padding of 5 becomes 8 (from 7.5) and an offset of -1 becomes -2
    // (from -1.5).
    for (const MetricEntry& entry : kMetrics)
        this->*entry.pMember = nSizeClass == kSizeClassScaled ? scaled(entry.n240, dScale) : b480 ? entry.n480 : entry.n240;
    // Ids must not pass through the scale, as the result would name another resource: at 1.5 the
    // title bar's 105 would round to 158, the pressed OK image. Scaled widths therefore use the
    // ids of the 240 class.
    for (const MetricEntry& entry : kImageIds) this->*entry.pMember = b480 ? entry.n480 : entry.n240;
    // No table entry covers this field, so it is set here to hold 0 after each successful fill.
    m_nNameRowRightInset = 0;
    return true;
}
