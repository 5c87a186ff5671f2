// The metric table against the design's tables, entry by entry, for both size classes, and the
// rule that picks the class from the screen width.
#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <span>

#include "config_app/Metrics.h"

namespace {

// Each row pairs a printable label with a pointer to a member, so one loop can read any of the
// record's integers from any metrics object. The label matters only in failure messages; the
// member pointer decides what is checked.
struct Entry {
    const char* label;
    // Names a member, not a value: it is read with metrics.*e.pMember. It can point only at int
    // members, which the test that compares the record's size also relies on.
    int ChMetrics::*pMember;
    // Expected value for the 480 class: pixels in kSizes, an image id in kImages.
    int n480;
    // Expected value for the 240 class, and the base for every scaled width: the sizes are
    // multiplied by the scale, the image ids are used as they stand.
    int n240;
};

// The second column is not always half the first, so neither can be derived from the other: the
// title font is 45 and 22, the OFF label inset 5 and 1, the colour knob top -1 and -2. Pixel
// values belong here and image ids in kImages, because the scaling test multiplies the rows of
// this table only. Each member gets one row; a repeated one would upset the count that the size
// check uses.
const Entry kSizes[] = {
    {"text left margin", &ChMetrics::m_nTextLeftMargin, 20, 10},
    {"text right margin", &ChMetrics::m_nTextRightMargin, 20, 10},
    {"title font height", &ChMetrics::m_nTitleFontHeight, 45, 22},
    {"header font height", &ChMetrics::m_nHeaderFontHeight, 40, 20},
    {"item top padding", &ChMetrics::m_nItemTopPadding, 10, 5},
    {"title gap", &ChMetrics::m_nTitleGap, 4, 2},
    {"item bottom padding", &ChMetrics::m_nItemBottomPadding, 10, 5},
    {"control gap", &ChMetrics::m_nControlGap, 10, 5},
    {"OFF label inset", &ChMetrics::m_nOffLabelInset, 5, 1},
    {"ON label inset", &ChMetrics::m_nOnLabelInset, 5, 2},
    {"item title font height", &ChMetrics::m_nItemTitleFontHeight, 35, 17},
    {"item description font height", &ChMetrics::m_nItemDescFontHeight, 20, 11},
    {"switch label height", &ChMetrics::m_nSwitchLabelHeight, 20, 11},
    {"switch top", &ChMetrics::m_nSwitchTop, 12, 6},
    {"control right margin", &ChMetrics::m_nControlRightMargin, 20, 10},
    {"switch label gap", &ChMetrics::m_nSwitchLabelGap, 5, 2},
    {"choice top padding", &ChMetrics::m_nChoiceTopPadding, 10, 5},
    {"choice line gap", &ChMetrics::m_nChoiceLineGap, 5, 3},
    {"choice bottom padding", &ChMetrics::m_nChoiceBottomPadding, 10, 5},
    {"option font height", &ChMetrics::m_nOptionFontHeight, 30, 15},
    {"slider track top", &ChMetrics::m_nSliderTrackTop, 10, 5},
    {"slider right inset", &ChMetrics::m_nSliderRightInset, 0, 0},
    {"slider knob top", &ChMetrics::m_nSliderKnobTop, 9, 3},
    {"knob travel start", &ChMetrics::m_nKnobTravelStart, -2, -1},
    {"knob travel end", &ChMetrics::m_nKnobTravelEnd, -2, -1},
    {"slider value right inset", &ChMetrics::m_nSliderValueRightInset, 0, 0},
    {"slider value gap", &ChMetrics::m_nSliderValueGap, 5, 3},
    {"slider value height", &ChMetrics::m_nSliderValueHeight, 20, 11},
    {"button font height", &ChMetrics::m_nButtonFontHeight, 30, 16},
    {"bar button gap", &ChMetrics::m_nBarButtonGap, 0, 0},
    {"bar text left pad", &ChMetrics::m_nBarTextLeftPad, 10, 5},
    {"bar text right pad", &ChMetrics::m_nBarTextRightPad, 10, 5},
    {"bar left margin", &ChMetrics::m_nBarLeftMargin, 10, 5},
    {"bar image top", &ChMetrics::m_nBarImageTop, 2, 1},
    {"field font height", &ChMetrics::m_nFieldFontHeight, 30, 15},
    {"field right margin", &ChMetrics::m_nFieldRightMargin, 20, 10},
    {"field gap", &ChMetrics::m_nFieldGap, 5, 2},
    {"input panel gap", &ChMetrics::m_nInputPanelGap, 10, 5},
    {"snap distance", &ChMetrics::m_nSnapDistance, 10, 5},
    {"field to button gap", &ChMetrics::m_nFieldToButtonGap, 20, 10},
    {"swatch size", &ChMetrics::m_nSwatchSize, 30, 15},
    {"dialog title font height", &ChMetrics::m_nDialogTitleFontHeight, 46, 23},
    {"dialog title top", &ChMetrics::m_nDialogTitleTop, 20, 10},
    {"dialog title inset", &ChMetrics::m_nDialogTitleInset, 34, 17},
    {"dialog button right margin", &ChMetrics::m_nDialogButtonRightMargin, 32, 16},
    {"dialog button gap", &ChMetrics::m_nDialogButtonGap, 10, 5},
    {"dialog button top", &ChMetrics::m_nDialogButtonTop, 26, 13},
    {"colour label font height", &ChMetrics::m_nColorLabelFontHeight, 20, 9},
    {"colour area left", &ChMetrics::m_nColorAreaLeft, 40, 20},
    {"colour area right margin", &ChMetrics::m_nColorAreaRightMargin, 40, 20},
    {"colour preview height", &ChMetrics::m_nColorPreviewHeight, 60, 30},
    {"colour label gap", &ChMetrics::m_nColorLabelGap, 16, 8},
    {"colour track gap", &ChMetrics::m_nColorTrackGap, 6, 3},
    {"colour bottom space", &ChMetrics::m_nColorBottomSpace, 0, 0},
    {"colour knob top", &ChMetrics::m_nColorKnobTop, -1, -2},
    {"colour knob travel start", &ChMetrics::m_nColorKnobTravelStart, -2, -1},
    {"colour knob travel end", &ChMetrics::m_nColorKnobTravelEnd, -2, -1},
    {"colour knob grab", &ChMetrics::m_nColorKnobGrab, 8, 4},
    {"picker row width", &ChMetrics::m_nPickerRowWidth, 440, 220},
    {"picker row height", &ChMetrics::m_nPickerRowHeight, 40, 20},
    {"picker icon size", &ChMetrics::m_nPickerIconSize, 32, 16},
    {"picker font height", &ChMetrics::m_nPickerFontHeight, 32, 16},
    {"picker icon left", &ChMetrics::m_nPickerIconLeft, 10, 5},
    {"picker text gap", &ChMetrics::m_nPickerTextGap, 10, 5},
    {"picker overscroll", &ChMetrics::m_nPickerOverscroll, 100, 50},
    {"name row height", &ChMetrics::m_nNameRowHeight, 60, 30},
    {"name row font height", &ChMetrics::m_nNameRowFontHeight, 36, 18},
    {"name row right inset", &ChMetrics::m_nNameRowRightInset, 0, 0},
    {"action name font height", &ChMetrics::m_nActionNameFontHeight, 28, 14},
    {"action row top padding", &ChMetrics::m_nActionRowTopPadding, 10, 5},
    {"action line gap", &ChMetrics::m_nActionLineGap, 10, 5},
    {"action option font height", &ChMetrics::m_nActionOptionFontHeight, 26, 13},
    {"action label gap", &ChMetrics::m_nActionLabelGap, 10, 5},
    {"action option gap", &ChMetrics::m_nActionOptionGap, 20, 10},
    {"add row padding", &ChMetrics::m_nAddRowPadding, 16, 8},
    {"add row button gap", &ChMetrics::m_nAddRowButtonGap, 17, 8},
    {"image picker cell", &ChMetrics::m_nImagePickerCell, 160, 80},
    {"image picker column inset", &ChMetrics::m_nImagePickerColumnInset, 60, 30},
    {"image picker row gap", &ChMetrics::m_nImagePickerRowGap, 20, 10},
    {"image picker thumbnail margin", &ChMetrics::m_nImagePickerThumbMargin, 4, 2},
    {"header arrow gap", &ChMetrics::m_nHeaderArrowGap, 10, 5},
};

// The ids follow no fixed rule between the columns: the title bar has 104 and 105, while the "on"
// switch has 115 and 114. A new row needs two ids used nowhere else in either column, and ids
// outside 102 to 192 also need the bounds in the last test moved.
const Entry kImages[] = {
    {"title bar background", &ChMetrics::m_nTitleBarImage, 104, 105},
    {"section header background", &ChMetrics::m_nHeaderImage, 106, 107},
    {"switch on", &ChMetrics::m_nSwitchOnImage, 115, 114},
    {"switch off", &ChMetrics::m_nSwitchOffImage, 111, 110},
    {"switch on without knob", &ChMetrics::m_nSwitchOnTrackImage, 113, 112},
    {"switch off without knob", &ChMetrics::m_nSwitchOffTrackImage, 109, 108},
    {"radio button selected", &ChMetrics::m_nRadioOnImage, 119, 118},
    {"radio button not selected", &ChMetrics::m_nRadioOffImage, 117, 116},
    {"slider track", &ChMetrics::m_nSliderTrackImage, 122, 120},
    {"slider knob", &ChMetrics::m_nSliderKnobImage, 124, 123},
    {"input panel button", &ChMetrics::m_nInputPanelImage, 102, 103},
    {"bar button left cap, normal", &ChMetrics::m_nBarLeftImage, 128, 127},
    {"bar button middle, normal", &ChMetrics::m_nBarMiddleImage, 126, 125},
    {"bar button right cap, normal", &ChMetrics::m_nBarRightImage, 136, 135},
    {"bar button left cap, pressed", &ChMetrics::m_nBarLeftPressedImage, 132, 131},
    {"bar button middle, pressed", &ChMetrics::m_nBarMiddlePressedImage, 130, 129},
    {"bar button right cap, pressed", &ChMetrics::m_nBarRightPressedImage, 134, 133},
    {"number field background", &ChMetrics::m_nNumberFieldImage, 138, 137},
    {"colour and image field background", &ChMetrics::m_nColorFieldImage, 143, 141},
    {"colour swatch frame, normal", &ChMetrics::m_nSwatchImage, 140, 139},
    {"colour swatch frame, pressed", &ChMetrics::m_nSwatchPressedImage, 145, 144},
    {"dialog dim overlay", &ChMetrics::m_nDialogDimImage, 151, 150},
    {"dialog body", &ChMetrics::m_nDialogBodyImage, 149, 148},
    {"dialog title bar", &ChMetrics::m_nDialogTitleImage, 153, 152},
    {"dialog bottom edge", &ChMetrics::m_nDialogBottomImage, 147, 146},
    {"OK button, pressed", &ChMetrics::m_nOkPressedImage, 159, 158},
    {"OK button, normal", &ChMetrics::m_nOkImage, 161, 160},
    {"cancel button, pressed", &ChMetrics::m_nCancelPressedImage, 155, 154},
    {"cancel button, normal", &ChMetrics::m_nCancelImage, 157, 156},
    {"colour chooser track", &ChMetrics::m_nColorTrackImage, 165, 164},
    {"name row delete button, pressed", &ChMetrics::m_nDeletePressedImage, 171, 170},
    {"name row delete button, normal", &ChMetrics::m_nDeleteImage, 173, 172},
    {"add button, pressed", &ChMetrics::m_nAddPressedImage, 175, 174},
    {"add button, normal", &ChMetrics::m_nAddImage, 177, 176},
    {"pick button, pressed", &ChMetrics::m_nPickPressedImage, 167, 166},
    {"pick button, normal", &ChMetrics::m_nPickImage, 169, 168},
    {"add row field background", &ChMetrics::m_nAddFieldImage, 179, 178},
    {"browse button, pressed", &ChMetrics::m_nBrowsePressedImage, 181, 180},
    {"browse button, normal", &ChMetrics::m_nBrowseImage, 184, 182},
    {"previous-section button, pressed", &ChMetrics::m_nUpPressedImage, 190, 189},
    {"previous-section button, normal", &ChMetrics::m_nUpImage, 192, 191},
    {"next-section button, pressed", &ChMetrics::m_nDownPressedImage, 186, 185},
    {"next-section button, normal", &ChMetrics::m_nDownImage, 188, 187},
};

// Only the exact widths 480 and 240 get a class with its own table. The neighbours 479 and 481 pin
// that there is no tolerance around 480, and 239 pins that widths below 240 have no class at all.
// Zero and -480 show that a negative width is not matched by its magnitude.
TEST(Metrics, SizeClassDependsOnTheWidthAlone) {
    const struct {
        int width;
        int expected;
    } cases[] = {{480, kSizeClass480},    {240, kSizeClass240},    {320, kSizeClassScaled}, {640, kSizeClassScaled},
                 {479, kSizeClassScaled}, {481, kSizeClassScaled}, {720, kSizeClassScaled}, {1080, kSizeClassScaled},
                 {239, kSizeClassUnknown}, {0, kSizeClassUnknown},   {-480, kSizeClassUnknown}};
    // The width is printed because all cases share this one assertion, and EXPECT lets the
    // remaining cases run after a failure.
    for (const auto& c : cases) EXPECT_EQ(ChMetrics::sizeClass(c.width), c.expected) << "width " << c.width;
}

// Fills a record for each class and compares every row of both tables with that class's column.
// For the title font height, that means 45 in the first pass and 22 in the second.
TEST(Metrics, BothTablesMatchTheDesign) {
    for (int sizeClass : {kSizeClass480, kSizeClass240}) {
        // A new record for each class, so a value left by the 480 pass can't satisfy the 240 pass.
        ChMetrics metrics;
        // Stops the test when fill refuses the class, since every comparison after it would fail
        // for the same reason. These two classes need no width argument.
        ASSERT_TRUE(metrics.fill(sizeClass));
        // The two arrays have different lengths and therefore different types; viewing both as
        // spans lets them share one loop.
        for (std::span<const Entry> table : {std::span<const Entry>(kSizes), std::span<const Entry>(kImages)})
            for (const Entry& e : table)
                EXPECT_EQ(metrics.*e.pMember, sizeClass == kSizeClass480 ? e.n480 : e.n240)
                    << e.label << " in size class " << sizeClass;
    }
}

// Every member of the record is in one of the two tables above, so a member added to the record
// without a row here (and without a value in the design) shows up as a size mismatch.
TEST(Metrics, TheTablesCoverTheWholeRecord) {
    // This holds only while the record consists of int members, with no virtual functions and no
    // padding. Now it is 81 size rows plus 43 image rows, so 124 ints. It compares totals only:
    // whether each row names the right member is left to the value checks.
    EXPECT_EQ(sizeof(ChMetrics), (std::size(kSizes) + std::size(kImages)) * sizeof(int));
}

// Every width without a table of its own takes the 240 table grown by width / 240, to the nearest
// pixel, and the 240 class's image ids (their images are drawn at that scale).
TEST(Metrics, OtherWidthsScaleThe240Table) {
    // The factors are 3, 4.5, 1.5 and 2.5. Three of them are fractional, so odd table values land
    // on half pixels and the rounding is exercised.
    for (int width : {720, 1080, 360, 600}) {
        // The divisor must be a floating-point number: integer division would turn 1080 / 240 into
        // 4 instead of 4.5. All four factors are exact in binary, so the plain equality check on
        // the next line is sound.
        const double scale = width / 240.0;
        EXPECT_EQ(ChMetrics::scale(kSizeClassScaled, width), scale);
        ChMetrics metrics;
        // The scaled class needs the width as well, because the class alone does not say how far
        // to enlarge.
        ASSERT_TRUE(metrics.fill(kSizeClassScaled, width)) << width;
        // lround takes halves away from zero, for negative values too. At width 360 the item top
        // padding of 5 becomes 7.5 and then 8, and the knob travel start of -1 becomes -1.5 and
        // then -2; truncating would give 7 and -1.
        for (const Entry& e : kSizes)
            EXPECT_EQ(metrics.*e.pMember, std::lround(e.n240 * scale))
                << e.label << " at width " << width;
        // An id is a name, not a length, so it must come through unmultiplied: the title bar stays
        // 105 at every width here.
        for (const Entry& e : kImages) EXPECT_EQ(metrics.*e.pMember, e.n240) << e.label << " at width " << width;
    }
    // The 480 class reports a factor of 2 although its table is not an exact doubling of the 240
    // one (45 against 22 for the title font), so its sizes can't be computed from this factor.
    EXPECT_EQ(ChMetrics::scale(kSizeClass480, 480), 2.0);
    EXPECT_EQ(ChMetrics::scale(kSizeClass240, 240), 1.0);
}

TEST(Metrics, AnUnknownClassFillsNothing) {
    // The scaled class is a valid one, but not together with the width 200 passed below, which is
    // under 240. The cast gives the list a single element type.
    for (int sizeClass : {0, 4, -1, static_cast<int>(kSizeClassScaled)}) {
        ChMetrics metrics;
        // 77 is neither of this member's table values, 20 and 10, so any write by fill would show.
        metrics.m_nTextLeftMargin = 77;
        EXPECT_FALSE(metrics.fill(sizeClass, 200)) << sizeClass;
        EXPECT_EQ(metrics.m_nTextLeftMargin, 77) << sizeClass;
        // The test never sets this member, so zero shows both that a new record starts cleared and
        // that the failed fill left it alone.
        EXPECT_EQ(metrics.m_nTitleBarImage, 0) << sizeClass;
    }
}

// Collects the ids that fill really stores, not the ones in the table, and checks that no two uses
// share an id, within a class or between the two.
TEST(Metrics, ImageIdsAreDistinctAcrossBothClasses) {
    // Declared outside the loop so that the ids of the 480 pass are still there to clash with
    // those of the 240 pass.
    std::set<int> ids;
    for (int sizeClass : {kSizeClass480, kSizeClass240}) {
        ChMetrics metrics;
        ASSERT_TRUE(metrics.fill(sizeClass));
        for (const Entry& e : kImages) {
            const int id = metrics.*e.pMember;
            EXPECT_GE(id, 102) << e.label;
            EXPECT_LE(id, 192) << e.label;
            // insert reports false in second when the id is already present, which names the row
            // that repeats it.
            EXPECT_TRUE(ids.insert(id).second) << e.label << " reuses id " << id;
        }
    }
    // Twice 43 rows makes 86 ids. The range 102 to 192 holds 91 numbers, so gaps such as 121 and
    // 183 are expected and not an error.
    EXPECT_EQ(ids.size(), 2 * std::size(kImages));
}

}  // namespace
