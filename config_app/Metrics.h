// The settings program's table of sizes and image resource ids, one version per size class.
//
// TaskreelConfig lays out everything it draws from this record: the page's margins and font
// heights, the dialogs' geometry and the ids of the PNG resources that give the controls their
// faces. The handhelds' two screen widths, 480 and 240 pixels, have tables of their own; every
// other width of at least 240 (today's 720- and 1080-pixel phones) takes the 240 table grown by
// width / 240, with its images drawn at that scale. The width alone picks the table
// (ChMetrics::sizeClass), and every vertical layout is computed from the screen height at run
// time. Start with fill(), which the program calls once after reading the screen metrics.
#pragma once

// Size classes: which table fits the screen. Unknown stops the program at start-up.
enum ChSizeClass { kSizeClassUnknown = 0, kSizeClass480 = 1, kSizeClass240 = 2, kSizeClassScaled = 3 };

struct ChMetrics {
    // The size class of a screen of the given width: exactly 480 gives 1, exactly 240 gives 2,
    // any other width of at least 240 gives 3, a narrower one 0. The height never matters.
    static int sizeClass(int nScreenWidth);

    // Fills every entry for the size class; the scaled class needs the screen width. Returns false
    // (and leaves the record as it was) for class 0, an unknown class, or a scaled class narrower
    // than 240.
    bool fill(int nSizeClass, int nScreenWidth = 0);

    // How much larger than the 240 table the class's table is: 1 and 2 for the handhelds'
    // classes, width / 240 for the scaled class, which takes the image ids of the 240 class and
    // draws those images at this scale instead of using the PNG resources. 0 for class 0.
    static double scale(int nSizeClass, int nScreenWidth);

    // Sizes, in pixels; negative values move an edge outwards. In the order of the record.
    int m_nTextLeftMargin = 0;
    int m_nTextRightMargin = 0;
    int m_nTitleFontHeight = 0;
    int m_nHeaderFontHeight = 0;
    int m_nItemTopPadding = 0;
    int m_nTitleGap = 0;
    int m_nItemBottomPadding = 0;
    int m_nControlGap = 0;
    int m_nOffLabelInset = 0;
    int m_nOnLabelInset = 0;
    int m_nItemTitleFontHeight = 0;
    int m_nItemDescFontHeight = 0;
    int m_nSwitchLabelHeight = 0;
    int m_nSwitchTop = 0;
    int m_nControlRightMargin = 0;
    int m_nSwitchLabelGap = 0;
    int m_nChoiceTopPadding = 0;
    int m_nChoiceLineGap = 0;
    int m_nChoiceBottomPadding = 0;
    int m_nOptionFontHeight = 0;
    int m_nSliderTrackTop = 0;
    int m_nSliderRightInset = 0;
    int m_nSliderKnobTop = 0;
    int m_nKnobTravelStart = 0;
    int m_nKnobTravelEnd = 0;
    int m_nSliderValueRightInset = 0;
    int m_nSliderValueGap = 0;
    int m_nSliderValueHeight = 0;
    int m_nButtonFontHeight = 0;
    int m_nBarButtonGap = 0;
    int m_nBarTextLeftPad = 0;
    int m_nBarTextRightPad = 0;
    int m_nBarLeftMargin = 0;
    int m_nBarImageTop = 0;
    int m_nFieldFontHeight = 0;
    int m_nFieldRightMargin = 0;
    int m_nFieldGap = 0;
    int m_nInputPanelGap = 0;
    int m_nSnapDistance = 0;
    int m_nFieldToButtonGap = 0;
    int m_nSwatchSize = 0;
    int m_nDialogTitleFontHeight = 0;
    int m_nDialogTitleTop = 0;
    int m_nDialogTitleInset = 0;
    int m_nDialogButtonRightMargin = 0;
    int m_nDialogButtonGap = 0;
    int m_nDialogButtonTop = 0;
    int m_nColorLabelFontHeight = 0;
    int m_nColorAreaLeft = 0;
    int m_nColorAreaRightMargin = 0;
    int m_nColorPreviewHeight = 0;
    int m_nColorLabelGap = 0;
    int m_nColorTrackGap = 0;
    int m_nColorBottomSpace = 0;
    int m_nColorKnobTop = 0;
    int m_nColorKnobTravelStart = 0;
    int m_nColorKnobTravelEnd = 0;
    int m_nColorKnobGrab = 0;
    int m_nPickerRowWidth = 0;
    int m_nPickerRowHeight = 0;
    int m_nPickerIconSize = 0;
    int m_nPickerFontHeight = 0;
    int m_nPickerIconLeft = 0;
    int m_nPickerTextGap = 0;
    int m_nPickerOverscroll = 0;
    int m_nNameRowHeight = 0;
    int m_nNameRowFontHeight = 0;
    int m_nNameRowRightInset = 0;  // never assigned by either table: stays 0
    int m_nActionNameFontHeight = 0;
    int m_nActionRowTopPadding = 0;
    int m_nActionLineGap = 0;
    int m_nActionOptionFontHeight = 0;
    int m_nActionLabelGap = 0;
    int m_nActionOptionGap = 0;
    int m_nAddRowPadding = 0;
    int m_nAddRowButtonGap = 0;
    int m_nImagePickerCell = 0;
    int m_nImagePickerColumnInset = 0;
    int m_nImagePickerRowGap = 0;
    int m_nImagePickerThumbMargin = 0;
    int m_nHeaderArrowGap = 0;

    // Resource ids of the PNG images (resource type "PNG").
    int m_nTitleBarImage = 0;
    int m_nHeaderImage = 0;
    int m_nSwitchOnImage = 0;
    int m_nSwitchOffImage = 0;
    // The switch track without its knob: loaded with the switch's other images, never drawn.
    int m_nSwitchOnTrackImage = 0;
    int m_nSwitchOffTrackImage = 0;
    int m_nRadioOnImage = 0;
    int m_nRadioOffImage = 0;
    int m_nSliderTrackImage = 0;
    int m_nSliderKnobImage = 0;  // also the colour chooser's knob
    int m_nInputPanelImage = 0;
    int m_nBarLeftImage = 0;
    int m_nBarMiddleImage = 0;
    int m_nBarRightImage = 0;
    int m_nBarLeftPressedImage = 0;
    int m_nBarMiddlePressedImage = 0;
    int m_nBarRightPressedImage = 0;
    int m_nNumberFieldImage = 0;
    int m_nColorFieldImage = 0;  // the colour and the image items' text fields
    int m_nSwatchImage = 0;
    int m_nSwatchPressedImage = 0;
    int m_nDialogDimImage = 0;
    int m_nDialogBodyImage = 0;
    int m_nDialogTitleImage = 0;
    int m_nDialogBottomImage = 0;
    int m_nOkPressedImage = 0;
    int m_nOkImage = 0;
    int m_nCancelPressedImage = 0;
    int m_nCancelImage = 0;
    int m_nColorTrackImage = 0;
    int m_nDeletePressedImage = 0;
    int m_nDeleteImage = 0;
    int m_nAddPressedImage = 0;
    int m_nAddImage = 0;
    int m_nPickPressedImage = 0;
    int m_nPickImage = 0;
    int m_nAddFieldImage = 0;
    int m_nBrowsePressedImage = 0;
    int m_nBrowseImage = 0;
    int m_nUpPressedImage = 0;
    int m_nUpImage = 0;
    int m_nDownPressedImage = 0;
    int m_nDownImage = 0;
};
