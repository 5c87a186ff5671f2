// The contact sheet and its mock-ups. The mock-ups follow the program's own placement rules (the
// metric table and the layout of the page, the bar and the dialogs) closely enough to show how
// the images meet, but they are pictures for people, not the program's drawing code.
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ImageRoles.h"
#include "Painter.h"

namespace images {
namespace {

using namespace palette;

// ---- Drawing helpers -------------------------------------------------------------------------

struct Mock {
    // Borrowed, like the images: the methods draw through it and leave creating and destroying it
    // to the caller.
    cairo_t* cr;
    const DrawnImages& drawn;
    const ChMetrics& m;
    // Size of the canvas behind `cr` in pixels. It is the screen's size for a finished mock-up,
    // but drawPage also makes one 2000 pixels high for the unscrolled page.
    int width;
    int height;

    cairo_surface_t* image(int id) const { return drawn.at(id); }
    int imageWidth(int id) const { return cairo_image_surface_get_width(image(id)); }
    int imageHeight(int id) const { return cairo_image_surface_get_height(image(id)); }

    void draw(int id, double x, double y) const {
        cairo_set_source_surface(cr, image(id), x, y);
        cairo_paint(cr);
    }

    // Maps the whole image onto the rectangle, with separate factors across and down: an image 4
    // pixels wide stretched over 100 is scaled by 25 horizontally.
    void stretch(int id, double left, double top, double right, double bottom) const {
        // An empty or inverted rectangle draws nothing. dialogFrame depends on this when its dim
        // strips have no height, and a zero scale would put the cairo context into an error state.
        if (right <= left || bottom <= top) return;
        cairo_save(cr);
        // The clip is set while coordinates are still canvas pixels; after the translate and scale
        // the same numbers would mean image pixels. The paint below then fills just this clip.
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_clip(cr);
        cairo_translate(cr, left, top);
        cairo_scale(cr, (right - left) / imageWidth(id), (bottom - top) / imageHeight(id));
        cairo_set_source_surface(cr, image(id), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // Repeats the border pixels outwards, so that the bilinear filter does not blend
        // transparency into the rectangle's edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void fill(double x, double y, double w, double h, const Colour& c) const {
        cairo_rectangle(cr, x, y, w, h);
        setColour(cr, c);
        cairo_fill(cr);
    }

    // Texts in a monospaced face like the program's Courier; the font height is a cell height.
    void font(int cellHeight) const {
        // The face and size stay set in the context, so textWidth and text use whatever the last
        // call here chose. A cell height of 20 gives a font size of 16.4.
        cairo_select_font_face(cr, "Courier", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, cellHeight * 0.82);
    }

    double textWidth(const std::string& text) const {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        // The advance, not the inked width, so spaces at the end count too and the result is where
        // following text would start.
        return extents.x_advance;
    }

    // align: 0 left, 1 right, 2 centre; the text is centred vertically in [top, bottom).
    void text(const std::string& s, double left, double top, double right, double bottom, int align,
              const Colour& c) const {
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        const double w = textWidth(s);
        // Only the alignment uses `right`; nothing is cut off there, so a left-aligned text that
        // is too long runs on past it.
        double x = left;
        if (align == 1) x = right - w;
        if (align == 2) x = (left + right - w) / 2;
        // Puts the middle of ascent and descent on the middle of the box. With a box from 0 to 20,
        // ascent 12 and descent 4, the baseline is 10 + 4 = 14 and the text reaches from 2 to 18.
        const double baseline = (top + bottom) / 2 + (fe.ascent - fe.descent) / 2;
        cairo_move_to(cr, std::round(x), std::round(baseline));
        setColour(cr, c);
        cairo_show_text(cr, s.c_str());
    }

    // Word-wrapped text from top, one line per cell height; returns the bottom of the last line.
    int wrapped(const std::string& s, int left, int top, int right, int cellHeight, const Colour& c) const {
        // Sets the font itself, because the line breaks are decided by measuring with it.
        font(cellHeight);
        // Starts with one empty line, so lines.back() is valid from the first word on, and an
        // empty text still takes up one line's height.
        std::vector<std::string> lines(1);
        size_t start = 0;
        while (start < s.size()) {
            size_t end = s.find(' ', start);
            if (end == std::string::npos) end = s.size();
            const std::string word = s.substr(start, end - start);
            const std::string tryLine = lines.back().empty() ? word : lines.back() + " " + word;
            // A word moves to a new line only when the current one already holds something. A
            // single word wider than the column therefore stays whole and sticks out, rather than
            // leaving an empty line before it.
            if (!lines.back().empty() && textWidth(tryLine) > right - left) lines.push_back(word);
            else lines.back() = tryLine;
            // After the last word `end` is the text's length, so this steps beyond it and ends the
            // loop.
            start = end + 1;
        }
        int y = top;
        for (const std::string& line : lines) {
            text(line, left, y, right, y + cellHeight, 0, c);
            y += cellHeight;
        }
        return y;
    }

    // The half pixel puts the one-pixel line in the middle of row y, so it fills that row instead
    // of being smeared over two. One dash length means 3 pixels on and 3 off. The dash is cleared
    // at the end because it would otherwise stay in the context for later strokes.
    void separator(int y) const {
        const double dash = 3;
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, width, y + 0.5);
        cairo_set_line_width(cr, 1);
        setColour(cr, rgb(0xA0A0A0));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
};

// The 3 x 3 checkerboard preview of a colour with alpha, as the swatch and the chooser show it.
void colourPreview(const Mock& k, int left, int top, int width, int height, unsigned argb) {
    const double a = (argb >> 24) / 255.0;
    // The cell comes from the swatch size even for the chooser's preview, so a larger area shows
    // more squares, not bigger ones. At least 1, since the loops below step by it and would not
    // end with 0.
    const int cell = std::max(1, k.m.m_nSwatchSize / 3);
    for (int y = 0; y < height; y += cell)
        for (int x = 0; x < width; x += cell) {
            // Squares with an odd column plus row are white, the others mid grey; the colour is
            // mixed over them by its alpha. For 0xC0306090, alpha is 192 / 255 = 0.753, so red
            // 0x30 comes out at about 0.39 over white and 0.27 over grey. The result is opaque.
            const double back = ((x / cell + y / cell) % 2 == 1) ? 1.0 : 128 / 255.0;
            const Colour c{((argb >> 16) & 0xFF) / 255.0 * a + back * (1 - a),
                           ((argb >> 8) & 0xFF) / 255.0 * a + back * (1 - a), (argb & 0xFF) / 255.0 * a + back * (1 - a), 1};
            // Trims the last column and row to the area: with cells of 16 in a width of 100, the
            // seventh is 4 pixels wide.
            k.fill(left + x, top + y, std::min(cell, width - x), std::min(cell, height - y), c);
        }
}

// ---- The settings page -----------------------------------------------------------------------

struct PageItems {
    const Mock& k;
    // The top of the next item. The methods that draw a whole item or row start here and move it
    // down by the height they used; textColumnItem, textField and buttonBar leave it alone.
    int y = 0;

    // Draws the background, title and description of an item and returns its height without moving
    // `y`, because the caller still has to place its control against the same top. `columnRight`
    // is where the text must wrap to stay clear of that control.
    int textColumnItem(const std::string& title, const std::string& description, int columnRight) {
        const ChMetrics& m = k.m;
        // The height is not known until the text is wrapped, so a generous 400 pixels are cleared
        // in advance. The surplus is painted over by the items below, which is why items must be
        // drawn from top to bottom and the control after this call.
        k.fill(0, y, k.width, 400, kWhite);
        int bottom = k.wrapped(title, m.m_nTextLeftMargin, y + m.m_nItemTopPadding, columnRight, m.m_nItemTitleFontHeight, kBlack);
        bottom = k.wrapped(description, m.m_nTextLeftMargin, bottom + m.m_nTitleGap, columnRight, m.m_nItemDescFontHeight,
                           rgb(0x000000));
        return bottom + m.m_nItemBottomPadding - y;
    }

    void title() {
        const int h = k.imageHeight(k.m.m_nTitleBarImage);
        k.draw(k.m.m_nTitleBarImage, 0, y);
        k.font(k.m.m_nTitleFontHeight);
        k.text("TaskreelConfig", k.m.m_nTextLeftMargin, y, k.width - k.m.m_nTextRightMargin, y + h, 0, kWhite);
        y += h;
    }

    void header(const std::string& label, bool nextPressed) {
        const ChMetrics& m = k.m;
        const int h = k.imageHeight(m.m_nHeaderImage);
        k.draw(m.m_nHeaderImage, 0, y);
        k.font(m.m_nHeaderFontHeight);
        k.text(label, m.m_nTextLeftMargin, y, k.width - m.m_nTextRightMargin, y + h, 0, kBlack);
        const int up = m.m_nUpImage, down = nextPressed ? m.m_nDownPressedImage : m.m_nDownImage;
        // Laid out from the right edge: the up arrow stands at the margin and the down arrow to
        // its left. Both are centred in the bar, so a 24-pixel arrow in a 40-pixel header starts 8
        // pixels down.
        const int upLeft = k.width - k.imageWidth(up) - m.m_nTextRightMargin;
        k.draw(up, upLeft, y + (h - k.imageHeight(up)) / 2);
        k.draw(down, upLeft - m.m_nHeaderArrowGap - k.imageWidth(down), y + (h - k.imageHeight(down)) / 2);
        y += h;
    }

    void switchItem(const std::string& title, const std::string& description, bool on) {
        const ChMetrics& m = k.m;
        const int image = on ? m.m_nSwitchOnImage : m.m_nSwitchOffImage;
        const int sw = k.imageWidth(image), sh = k.imageHeight(image);
        // The text column ends at the control gap left of the switch, so the switch's width
        // decides where the description wraps.
        const int h = textColumnItem(title, description, k.width - sw - m.m_nControlGap - m.m_nControlRightMargin);
        const int left = k.width - sw - m.m_nControlRightMargin, top = y + m.m_nSwitchTop;
        k.draw(image, left, top);
        k.font(m.m_nItemDescFontHeight);
        const int labelTop = top + sh + m.m_nSwitchLabelGap;
        // Both words are drawn whatever the state: OFF is inset from the switch's left edge, and
        // ON ends at an inset from its right. Only the switch image tells the two states apart.
        k.text("OFF", left + m.m_nOffLabelInset, labelTop, k.width, labelTop + m.m_nSwitchLabelHeight, 0, kBlack);
        k.text("ON", left, labelTop, k.width - m.m_nOnLabelInset - m.m_nControlRightMargin,
               labelTop + m.m_nSwitchLabelHeight, 1, kBlack);
        y += h;
        k.separator(y - 1);
    }

    void sliderItem(const std::string& title, const std::string& description, int value) {
        const ChMetrics& m = k.m;
        const int tw = k.imageWidth(m.m_nSliderTrackImage), th = k.imageHeight(m.m_nSliderTrackImage);
        const int kw = k.imageWidth(m.m_nSliderKnobImage);
        const int h = textColumnItem(title, description, k.width - tw - m.m_nControlGap - m.m_nControlRightMargin);
        const int trackLeft = k.width - tw - m.m_nSliderRightInset - m.m_nTextRightMargin;
        k.draw(m.m_nSliderTrackImage, trackLeft, y + m.m_nSliderTrackTop);
        // The left edges the knob may take, for 0 and for 100 percent. The right limit subtracts
        // the knob's own width, because the knob is placed by its left edge.
        const int travelLeft = k.width + m.m_nKnobTravelStart - tw - m.m_nSliderRightInset - m.m_nTextRightMargin;
        const int travelRight = k.width - kw - m.m_nKnobTravelEnd - m.m_nSliderRightInset - m.m_nTextRightMargin;
        // Multiplies before dividing, as these are whole numbers: a travel of 150 at 80 percent is
        // 12000 / 100 = 120 pixels, while 80 / 100 first would be 0.
        k.draw(m.m_nSliderKnobImage, travelLeft + (travelRight - travelLeft) * value / 100, y + m.m_nSliderKnobTop);
        k.font(m.m_nItemDescFontHeight);
        const int valueTop = y + m.m_nSliderTrackTop + th + m.m_nSliderValueGap;
        k.text(std::to_string(value) + "%", trackLeft, valueTop, k.width - m.m_nTextRightMargin,
               valueTop + m.m_nSliderValueHeight, 1, kBlack);
        y += h;
        k.separator(y - 1);
    }

    void choiceItem(const std::string& title, const std::vector<std::string>& options, int selected) {
        const ChMetrics& m = k.m;
        // Nothing wraps here, so the height can be added up beforehand and the background filled
        // exactly. Four options with a font of 20 and a gap of 10 take 120 pixels, plus the title
        // and the paddings.
        const int h = m.m_nChoiceBottomPadding + static_cast<int>(options.size()) * (m.m_nOptionFontHeight + m.m_nChoiceLineGap) +
                      m.m_nItemTitleFontHeight + m.m_nChoiceTopPadding;
        k.fill(0, y, k.width, h, kWhite);
        k.font(m.m_nItemTitleFontHeight);
        k.text(title, m.m_nTextLeftMargin, y + m.m_nChoiceTopPadding, k.width,
               y + m.m_nChoiceTopPadding + m.m_nItemTitleFontHeight, 0, kBlack);
        // Offset of the current option's text from the item's top, not a canvas coordinate; `y` is
        // added where it is used.
        int line = m.m_nChoiceTopPadding + m.m_nItemTitleFontHeight + m.m_nChoiceLineGap;
        const int rw = k.imageWidth(m.m_nRadioOnImage), rh = k.imageHeight(m.m_nRadioOnImage);
        for (size_t i = 0; i < options.size(); ++i) {
            k.font(m.m_nOptionFontHeight);
            k.text(options[i], m.m_nTextLeftMargin, y + line, k.width, y + line + m.m_nOptionFontHeight, 0, kBlack);
            const int radio = static_cast<int>(i) == selected ? m.m_nRadioOnImage : m.m_nRadioOffImage;
            k.draw(radio, k.width - rw - m.m_nTextRightMargin,
                   y + (2 * line + m.m_nOptionFontHeight - m.m_nChoiceLineGap) / 2 - rh / 2);
            line += m.m_nOptionFontHeight + m.m_nChoiceLineGap;
        }
        y += h;
        k.separator(y - 1);
    }

    // A text field: its background and its text in the field's text box.
    void textField(int image, int left, int top, const std::string& s, bool rightAligned) {
        k.draw(image, left, top);
        // The inset that centres the text vertically is used at the sides as well: a 40-pixel
        // field with a font of 24 gives 8 pixels all round.
        const int fh = k.imageHeight(image), d = (fh - k.m.m_nFieldFontHeight) / 2;
        k.font(k.m.m_nFieldFontHeight);
        k.text(s, left + d, top + d, left + k.imageWidth(image) - d, top + fh - d, rightAligned ? 1 : 0, kBlack);
    }

    void numberItem(const std::string& title, const std::string& description, const std::string& value) {
        const ChMetrics& m = k.m;
        const int fw = k.imageWidth(m.m_nNumberFieldImage), fh = k.imageHeight(m.m_nNumberFieldImage);
        const int h = textColumnItem(title, description, k.width - fw - m.m_nFieldGap - m.m_nFieldRightMargin);
        // Centred on the height the text produced, which is why the text column has to be drawn
        // first.
        textField(m.m_nNumberFieldImage, k.width - fw - m.m_nFieldRightMargin, y + (h - fh) / 2, value, true);
        y += h;
        k.separator(y - 1);
    }

    void buttonFieldItem(const std::string& title, const std::string& description, int button, const std::string& value,
                         unsigned colour) {
        const ChMetrics& m = k.m;
        const int fw = k.imageWidth(m.m_nColorFieldImage), fh = k.imageHeight(m.m_nColorFieldImage);
        const int bw = k.imageWidth(button), bh = k.imageHeight(button);
        // From the right edge inwards come the field, the button and then the text column, so the
        // widths of both images and the gaps between them are taken off the text's width.
        const int h = textColumnItem(title, description,
                                     k.width - bw - fw - m.m_nFieldToButtonGap - m.m_nFieldGap - m.m_nFieldRightMargin);
        const int fieldLeft = k.width - fw - m.m_nFieldRightMargin;
        textField(m.m_nColorFieldImage, fieldLeft, y + (h - fh) / 2, value, true);
        const int bx = fieldLeft - bw - m.m_nFieldToButtonGap, by = y + (h - bh) / 2;
        k.draw(button, bx, by);
        // Zero means that the button has no swatch, as with the browse button; fully transparent
        // black can therefore not be previewed here.
        if (colour != 0) {
            const int s = m.m_nSwatchSize;
            // The preview is laid over the button image, centred on it.
            colourPreview(k, bx + (bw - s) / 2, by + (bh - s) / 2, s, s, colour);
        }
        y += h;
        k.separator(y - 1);
    }

    void nameRow(const std::string& name) {
        const ChMetrics& m = k.m;
        const int h = m.m_nNameRowHeight;
        k.fill(0, y, k.width, h, kWhite);
        const int bw = k.imageWidth(m.m_nDeleteImage), bh = k.imageHeight(m.m_nDeleteImage);
        // Left edge of the delete image and right end of the name's box. The name is neither
        // wrapped nor clipped, and the image is drawn after it, so the image lies on top where a
        // long name reaches it.
        const int a = k.width - bw - m.m_nNameRowRightInset - m.m_nTextRightMargin;
        k.font(m.m_nNameRowFontHeight);
        k.text(name, m.m_nTextLeftMargin, y + (h - m.m_nNameRowFontHeight) / 2, a, y + (h + m.m_nNameRowFontHeight) / 2, 0,
               kBlack);
        k.draw(m.m_nDeleteImage, a, y + (h - bh) / 2);
        y += h;
        k.separator(y - 1);
    }

    void addRow(const std::string& typed, bool pickPressed) {
        const ChMetrics& m = k.m;
        const int fh = k.imageHeight(m.m_nAddFieldImage);
        // The field sets the row's height, with the same padding above and below. The two buttons
        // are centred in that height and placed from the right edge.
        const int h = fh + 2 * m.m_nAddRowPadding;
        k.fill(0, y, k.width, h, kWhite);
        textField(m.m_nAddFieldImage, m.m_nTextLeftMargin, y + m.m_nAddRowPadding, typed, false);
        const int pick = pickPressed ? m.m_nPickPressedImage : m.m_nPickImage;
        const int pw = k.imageWidth(pick), ph = k.imageHeight(pick);
        const int pickLeft = k.width - pw - m.m_nTextRightMargin;
        k.draw(pick, pickLeft, y + (h - ph) / 2);
        const int aw = k.imageWidth(m.m_nAddImage);
        k.draw(m.m_nAddImage, pickLeft - m.m_nAddRowButtonGap - aw, y + (h - k.imageHeight(m.m_nAddImage)) / 2);
        y += h;
    }

    void buttonBar(int pressedIndex) {
        const ChMetrics& m = k.m;
        const int barHeight = k.imageHeight(m.m_nBarLeftImage);
        // Tied to the bottom of the canvas and independent of `y`, so this must be called with the
        // screen-sized Mock and not with the tall page.
        const int top = k.height - barHeight;
        k.fill(0, top, k.width, barHeight, kBlack);
        const char* texts[] = {"Apply", "Defaults", "Close"};
        k.font(m.m_nButtonFontHeight);
        // The loop steps from text to text, and the button's edges are worked out from there. For
        // the first button the left cap then starts at m_nBarLeftMargin, as the cap width and the
        // pad added here are taken off again below.
        int textLeft = k.imageWidth(m.m_nBarLeftImage) + m.m_nBarLeftMargin + m.m_nBarTextLeftPad;
        for (int i = 0; i < 3; ++i) {
            const bool pressed = i == pressedIndex;
            const int leftCap = pressed ? m.m_nBarLeftPressedImage : m.m_nBarLeftImage;
            const int middle = pressed ? m.m_nBarMiddlePressedImage : m.m_nBarMiddleImage;
            const int rightCap = pressed ? m.m_nBarRightPressedImage : m.m_nBarRightImage;
            const int lw = k.imageWidth(leftCap), rw = k.imageWidth(rightCap);
            // Measured with the button font set before the loop; another font call in between
            // would change the buttons' widths.
            const int textRight = textLeft + static_cast<int>(k.textWidth(texts[i]));
            const int left = textLeft - lw - m.m_nBarTextLeftPad;
            const int right = textRight + rw + m.m_nBarTextRightPad;
            cairo_save(k.cr);
            // Keeps the caps inside the bar, since they are drawn at their own height from an
            // offset below its top.
            cairo_rectangle(k.cr, 0, top, k.width, barHeight);
            cairo_clip(k.cr);
            k.draw(leftCap, left, top + m.m_nBarImageTop);
            // The middle piece is stretched over exactly the space between the two caps, so one
            // image serves a text of whatever width.
            k.stretch(middle, left + lw, top, right - rw, top + barHeight);
            k.draw(rightCap, right - rw, top + m.m_nBarImageTop);
            cairo_restore(k.cr);
            k.text(texts[i], left, top, right, top + barHeight, 2, pressed ? kBlack : kWhite);
            // Leaves m_nBarButtonGap between this button's right edge and the next one's left cap.
            // It uses this button's cap width for the next, so pressed and normal caps need the
            // same width to keep the gaps even.
            textLeft = right + lw + m.m_nBarButtonGap + m.m_nBarTextLeftPad;
        }
        const int panel = m.m_nInputPanelImage;
        k.draw(panel, k.width - k.imageWidth(panel) - m.m_nTextRightMargin, top + (barHeight - k.imageHeight(panel)) / 2);
    }
};

// The page's items from the top, on a canvas tall enough for all of them; returns the top of the
// second section header, where the scrolled mock-up starts.
int drawPageItems(const Mock& k) {
    // Clears the whole canvas, so the space below the last item is white when the page is
    // scrolled.
    k.fill(0, 0, k.width, k.height, kWhite);
    PageItems page{k};
    page.title();
    page.header("Control", false);
    page.switchItem("Vibrate", "A short buzz when a picture reaches the centre.", true);
    page.switchItem("Freeze", "Stop briefly at each picture.", false);
    page.sliderItem("ScrollSpeed", "How far the wheel turns per drag.", 80);
    page.choiceItem("Render", {"GDI", "Direct3D", "OpenGL ES", "Realtime"}, 2);
    // Read before header() moves `y` on, so that the scrolled picture begins with the header
    // itself.
    const int secondSection = page.y;
    page.header("Look", true);
    page.numberItem("Period", "Seconds between screenshots.", "300");
    // The text and the number give the same colour, and drawColourChooser shows it again, so the
    // three should be changed together.
    page.buttonFieldItem("BackColor", "Background colour.", k.m.m_nSwatchImage, "C0306090", 0xC0306090);
    page.buttonFieldItem("BackSkin", "Image behind the wheel.", k.m.m_nBrowseImage, "wood.png", 0);
    page.header("Exclude windows", false);
    page.nameRow("xterm");
    page.nameRow("a very long window name");
    page.addRow("xcalc", true);
    return secondSection;
}

// The page as the screen shows it, scrolled to the top or to the second section, with the button
// bar fixed at the bottom.
void drawPage(const Mock& k, bool scrolled) {
    // The page is drawn once at full length and then shifted, so the items need no knowledge of
    // scrolling. 2000 rows are the limit: on an 800-pixel screen, a second section that starts
    // below row 1200 would leave the bottom of the view uncovered.
    cairo_surface_t* tall = cairo_image_surface_create(CAIRO_FORMAT_RGB24, k.width, 2000);
    cairo_t* cr = cairo_create(tall);
    // This Mock draws to the tall canvas with the screen's width, so wrapping and right-hand
    // margins come out as on the screen. The temporary lives until the call returns, which is long
    // enough for the reference PageItems keeps.
    const int secondSection = drawPageItems(Mock{cr, k.drawn, k.m, k.width, 2000});
    cairo_destroy(cr);
    // A negative offset moves the page up: with the section at 600, row 600 of the tall canvas
    // lands on row 0 of the screen.
    cairo_set_source_surface(k.cr, tall, 0, scrolled ? -secondSection : 0);
    cairo_paint(k.cr);
    cairo_surface_destroy(tall);
    // Drawn after the page, so that it covers the items behind it and does not scroll. Index 1
    // shows Defaults pressed.
    PageItems{k}.buttonBar(1);
}

// ---- Dialogs ---------------------------------------------------------------------------------

struct DialogFrame {
    // Distance of the dialog from the top of the screen, and of its end from the bottom; 0 at full
    // height.
    int shift;
    // First row below the title image, where the dialog's own content begins.
    int contentTop;
};

// Composes the dialog frame over what is already on the canvas: centred when contentHeight is
// known, full height otherwise.
DialogFrame dialogFrame(const Mock& k, int contentHeight, const std::string& title, bool withOk) {
    const ChMetrics& m = k.m;
    const int titleHeight = k.imageHeight(m.m_nDialogTitleImage);
    const int bottomHeight = k.imageHeight(m.m_nDialogBottomImage);
    int shift = 0;
    // A negative height asks for the full-height form: title at the top, bottom image at the end,
    // and the body stretched between them.
    if (contentHeight < 0) {
        k.draw(m.m_nDialogTitleImage, 0, 0);
        k.draw(m.m_nDialogBottomImage, 0, k.height - bottomHeight);
        k.stretch(m.m_nDialogBodyImage, 0, titleHeight, k.width, k.height - bottomHeight + 1);
    } else {
        // Halves what is left over. With a screen of 800, content of 400, a title of 60 and a
        // bottom of 40, the shift is 150. Content that fills the screen gives 0 or less, and
        // stretch then skips both dim strips.
        shift = (k.height - contentHeight - bottomHeight - titleHeight) / 2;
        k.stretch(m.m_nDialogDimImage, 0, 0, k.width, shift);
        k.stretch(m.m_nDialogDimImage, 0, k.height - shift, k.width, k.height);
        k.draw(m.m_nDialogTitleImage, 0, shift);
        k.draw(m.m_nDialogBottomImage, 0, k.height - bottomHeight - shift);
        // The extra row closes the gap that halving leaves. With content of 401 in the same
        // dialog, the shift is 299 / 2 = 149 and the bottom image starts at 611, while title and
        // content end at 610. When the division is even, the body overlaps the bottom image by one
        // row instead.
        k.stretch(m.m_nDialogBodyImage, 0, shift + titleHeight, k.width, shift + titleHeight + contentHeight + 1);
    }
    k.font(m.m_nDialogTitleFontHeight);
    k.text(title, m.m_nDialogTitleInset, shift + m.m_nDialogTitleTop, k.width - m.m_nDialogTitleInset,
           shift + m.m_nDialogTitleTop + m.m_nDialogTitleFontHeight, 0, kWhite);
    // The buttons are placed from the right: Cancel at the margin, and OK, when wanted, to its
    // left and shown pressed. Both move with the shift, so they stay in the title area of a
    // centred dialog.
    const int cancelLeft = k.width - m.m_nDialogButtonRightMargin - k.imageWidth(m.m_nCancelImage);
    k.draw(m.m_nCancelImage, cancelLeft, shift + m.m_nDialogButtonTop);
    if (withOk)
        k.draw(m.m_nOkPressedImage, cancelLeft - m.m_nDialogButtonGap - k.imageWidth(m.m_nOkImage),
               shift + m.m_nDialogButtonTop);
    return {shift, shift + titleHeight};
}

void drawColourChooser(const Mock& k) {
    const ChMetrics& m = k.m;
    const int titleHeight = k.imageHeight(m.m_nDialogTitleImage);
    const int trackWidth = k.imageWidth(m.m_nColorTrackImage), trackHeight = k.imageHeight(m.m_nColorTrackImage);
    // This sum and the one below must add up the same steps by which `y` advances further down,
    // because the frame is drawn from them before the content. A gap added in only one place would
    // push the preview out of the body or leave a hole under it.
    const int rowHeight = m.m_nColorLabelGap + m.m_nColorLabelFontHeight + m.m_nColorTrackGap + trackHeight;
    const int contentHeight = 4 * rowHeight + m.m_nColorLabelGap + m.m_nColorPreviewHeight + m.m_nColorBottomSpace;
    const DialogFrame frame = dialogFrame(k, contentHeight, "Choose color", true);
    const unsigned colour = 0xC0306090;
    const char* labels[] = {"Red", "Green", "Blue", "Alpha"};
    // The bytes of `colour` in the order of the labels, with alpha last although it is the top
    // byte.
    const int values[] = {0x30, 0x60, 0x90, 0xC0};
    const int knobWidth = k.imageWidth(m.m_nSliderKnobImage);
    int y = frame.shift + titleHeight;
    for (int i = 0; i < 4; ++i) {
        y += m.m_nColorLabelGap;
        k.font(m.m_nColorLabelFontHeight);
        const int right = k.width - m.m_nColorAreaRightMargin;
        k.text(labels[i], m.m_nColorAreaLeft, y, right, y + m.m_nColorLabelFontHeight, 0, kBlack);
        // Shares its box with the label: the name is aligned left and the number right.
        k.text(std::to_string(values[i]), m.m_nColorAreaLeft, y, right, y + m.m_nColorLabelFontHeight, 1, kBlack);
        y += m.m_nColorLabelFontHeight + m.m_nColorTrackGap;
        const int left = m.m_nColorAreaLeft;
        k.draw(m.m_nColorTrackImage, left, y);
        // The distance the knob's left edge can move; `left` cancels out.
        const int travel = left + trackWidth - knobWidth - m.m_nColorKnobTravelEnd - left - m.m_nColorKnobTravelStart;
        // A value of 255 reaches the end of the travel exactly. Alpha 0xC0 is 192, so a travel of
        // 200 gives 38400 / 255, cut to 150 pixels.
        k.draw(m.m_nSliderKnobImage, left + m.m_nColorKnobTravelStart + values[i] * travel / 255, y + m.m_nColorKnobTop);
        y += trackHeight;
    }
    y += m.m_nColorLabelGap;
    colourPreview(k, m.m_nColorAreaLeft, y, k.width - m.m_nColorAreaRightMargin - m.m_nColorAreaLeft,
                  m.m_nColorPreviewHeight, colour);
}

void drawPicker(const Mock& k, cairo_surface_t* iconA, cairo_surface_t* iconB) {
    const ChMetrics& m = k.m;
    // The negative height selects the full-height frame, and the list has only a Cancel button.
    const DialogFrame frame = dialogFrame(k, -1, "Select process", false);
    const char* names[] = {"Taskreel.exe", "TaskreelConfig.exe", "xcalc.exe", "xclock.exe", "xterm.exe"};
    const int left = (k.width - m.m_nPickerRowWidth) / 2;
    for (int i = 0; i < 5; ++i) {
        const int top = frame.contentTop + i * m.m_nPickerRowHeight;
        // The third row carries the highlight of a selected entry. The rows are filled one by one,
        // so the dialog body stays visible at both sides of the centred list.
        k.fill(left, top, m.m_nPickerRowWidth, m.m_nPickerRowHeight, i == 2 ? rgb(0xA8D070) : kWhite);
        cairo_surface_t* icon = i % 2 == 0 ? iconA : iconB;
        const int iconTop = top + (m.m_nPickerRowHeight - m.m_nPickerIconSize) / 2;
        cairo_save(k.cr);
        // Moved before scaling, so the position is in canvas pixels; the other way round it would
        // be scaled with the icon. The icons are drawn at kIconSize and shrunk or enlarged to the
        // picker's size.
        cairo_translate(k.cr, left + m.m_nPickerIconLeft, iconTop);
        const double scale = static_cast<double>(m.m_nPickerIconSize) / kIconSize;
        cairo_scale(k.cr, scale, scale);
        cairo_set_source_surface(k.cr, icon, 0, 0);
        cairo_paint(k.cr);
        cairo_restore(k.cr);
        k.font(m.m_nPickerFontHeight);
        const int textLeft = left + m.m_nPickerIconLeft + m.m_nPickerIconSize + m.m_nPickerTextGap;
        k.text(names[i], textLeft, top + (m.m_nPickerRowHeight - m.m_nPickerFontHeight) / 2, left + m.m_nPickerRowWidth,
               top + (m.m_nPickerRowHeight + m.m_nPickerFontHeight) / 2, 0, kBlack);
        // The dash and line width belong to the saved state, so the restore below removes them.
        cairo_save(k.cr);
        const double dash = 3;
        cairo_set_dash(k.cr, &dash, 1, 0);
        // Half a pixel up from the row's end is the middle of its last pixel row, so the line
        // stays inside the row and the next row's fill does not cover it.
        cairo_move_to(k.cr, left, top + m.m_nPickerRowHeight - 0.5);
        cairo_line_to(k.cr, left + m.m_nPickerRowWidth, top + m.m_nPickerRowHeight - 0.5);
        cairo_set_line_width(k.cr, 1);
        setColour(k.cr, rgb(0xA0A0A0));
        cairo_stroke(k.cr);
        cairo_restore(k.cr);
    }
}

// ---- Sheet -----------------------------------------------------------------------------------

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The loops draw whole squares and this trims them: a width of 20 takes four columns starting
    // at 0, 6, 12 and 18, the last cut to 2 pixels. The pattern lets the transparent parts of an
    // image be told from its painted ones.
    cairo_clip(cr);
    const int cell = 6;
    for (int row = 0; row * cell < h; ++row)
        for (int column = 0; column * cell < w; ++column) {
            cairo_rectangle(cr, x + column * cell, y + row * cell, cell, cell);
            setColour(cr, (row + column) % 2 ? rgb(0x8C959C) : rgb(0xB4BCC2));
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Here `y` is the baseline of the text, not the top of a box as in Mock::text.
void label(cairo_t* cr, const std::string& s, double x, double y, double size) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    setColour(cr, rgb(0x202020));
    cairo_show_text(cr, s.c_str());
}

constexpr int kSheetWidth = 1600;
constexpr int kGap = 16;

// Places tiles from left to right and starts a new row when one does not fit. Run with a null `cr`
// it goes through the same positions without drawing, so the measured height is the height the
// drawing pass needs.
struct GridCursor {
    cairo_t* cr;  // null while only measuring
    int x = kGap;
    int y = 0;
    // Height of the tallest tile so far in the current row. `y` does not include it until the row
    // is closed.
    int rowHeight = 0;

    void tile(cairo_surface_t* image, double scale, const std::string& caption) {
        const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        const int sw = static_cast<int>(w * scale), sh = static_cast<int>(h * scale);
        // At least 40 pixels wide to leave room for the caption, plus a border of 2 pixels on
        // either side. An image 10 pixels wide at scale 2 is 20 wide with a checkerboard of 24,
        // but takes up 44.
        const int tileWidth = std::max(sw, 40) + 4;
        // The check comes before the drawing, and the advance after it is made in both passes;
        // anything that moves the cursor must stay outside the `cr` test.
        if (x + tileWidth > kSheetWidth - kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        if (cr != nullptr) {
            checkerboard(cr, x, y, sw + 4, sh + 4);
            cairo_save(cr);
            cairo_translate(cr, x + 2, y + 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, image, 0, 0);
            // Enlarged small images keep their pixels square, so their edges can be judged.
            if (scale > 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            label(cr, caption, x, y + sh + 16, 11);
        }
        x += tileWidth + kGap;
        // The image with its border and 16 pixels for the caption, whose baseline lies 12 pixels
        // below the checkerboard.
        rowHeight = std::max(rowHeight, sh + 4 + 16);
    }
};

// Lays the images of one size class out in rows; returns the y below them. The 480 class is
// shown at its own size, the 240 class twice as large so its pixels can be seen; full-screen
// images at a quarter of the 480 size.
int imageGrid(cairo_t* cr, const DrawnImages& drawn, bool large, int top, cairo_surface_t* icons[2]) {
    if (cr != nullptr) label(cr, large ? "480 class" : "240 class, shown twice as large", kGap, top + 18, 16);
    // Leaves 24 pixels for the heading, in the measuring pass too, where the heading is not drawn.
    GridCursor grid{cr, kGap, top + 24, 0};
    for (const ImageRole& role : imageRoles()) {
        const int id = large ? role.large.id : role.small.id;
        cairo_surface_t* image = drawn.at(id);
        // Height alone decides what counts as screen-sized. The two reductions bring the classes
        // to the same size: 480 x 800 at 0.25 and 240 x 400 at 0.5 both become 120 x 200.
        const bool screenSized = cairo_image_surface_get_height(image) >= 400;
        const double scale = large ? (screenSized ? 0.25 : 1.0) : (screenSized ? 0.5 : 2.0);
        grid.tile(image, scale, std::to_string(id) + (screenSized ? " (reduced)" : ""));
    }
    // The icons belong to neither class, so they are shown once, after the large images: at full
    // size and as they look at 32 and 16 pixels.
    if (large) {
        for (int i = 0; i < 2; ++i) {
            const char* name = i == 0 ? "Taskreel" : "TaskreelConfig";
            grid.tile(icons[i], 1.0, name);
            grid.tile(icons[i], 32.0 / kIconSize, "32");
            grid.tile(icons[i], 16.0 / kIconSize, "16");
        }
    }
    // Adds the last row, which no line break has closed yet.
    return grid.y + grid.rowHeight + kGap;
}

// Returns a new surface that the caller destroys. `kind` is 0 for the page at its top, 1 for the
// colour chooser, 2 for the process picker and 3 for the page scrolled to its second section.
cairo_surface_t* mockSurface(const DrawnImages& drawn, const ChMetrics& m, int width, int height, int kind,
                             cairo_surface_t* iconA, cairo_surface_t* iconB) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const Mock mock{cr, drawn, m, width, height};
    // The page is drawn for the dialogs as well, because they are composed over it.
    drawPage(mock, kind == 3);
    if (kind == 1) drawColourChooser(mock);
    if (kind == 2) drawPicker(mock, iconA, iconB);
    cairo_destroy(cr);
    return surface;
}

}  // namespace

// Runs the image grid twice, first to learn its height and then to draw it, since the sheet's
// surface must be created at its final size. The mock-ups follow below the grid. The caller owns
// the returned surface; the icons and images stay its own.
cairo_surface_t* drawContactSheet(const DrawnImages& drawn, const ChMetrics& large, const ChMetrics& small,
                                  cairo_surface_t* switcherIcon, cairo_surface_t* configIcon) {
    struct MockSpec {
        const ChMetrics* m;
        int width, height, kind;
        const char* title;
    };
    // The order and widths matter for the layout below: the eight mock-ups fill two rows of four,
    // the last in a row ending at x = 1552 of 1600. Heights must not exceed 800, the fixed height
    // of a row.
    const MockSpec mocks[] = {
        {&large, 480, 800, 0, "page 480x800"},   {&small, 240, 320, 0, "page 240x320"},
        {&large, 480, 800, 1, "colour 480x800"}, {&small, 240, 320, 1, "colour 240x320"},
        {&large, 480, 800, 3, "page 480x800, second section"}, {&small, 240, 320, 3, "page 240x320, second section"},
        {&large, 480, 640, 2, "picker 480x640"}, {&small, 240, 400, 2, "picker 240x400"},
    };
    cairo_surface_t* icons[2] = {switcherIcon, configIcon};
    // The inner call runs first and lays out the 480 class from the top; its bottom edge is where
    // the 240 class begins.
    const int gridBottom = imageGrid(nullptr, drawn, false, imageGrid(nullptr, drawn, true, 0, icons), icons);
    // Room for exactly two rows of mock-ups. A further row would need another 840 pixels here, or
    // it would fall outside the sheet.
    const int height = gridBottom + 2 * (800 + 40) + kGap;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    setColour(cr, rgb(0xFAFAFA));
    cairo_paint(cr);
    imageGrid(cr, drawn, false, imageGrid(cr, drawn, true, 0, icons), icons);

    int x = kGap, y = gridBottom;
    for (const MockSpec& mockup : mocks) {
        if (x + mockup.width > kSheetWidth) {
            x = kGap;
            // 24 pixels for the title, up to 800 for the picture, and 16 left before the next row.
            y += 800 + 40;
        }
        label(cr, mockup.title, x, y + 16, 14);
        cairo_surface_t* mock = mockSurface(drawn, *mockup.m, mockup.width, mockup.height, mockup.kind, switcherIcon, configIcon);
        cairo_set_source_surface(cr, mock, x, y + 24);
        cairo_paint(cr);
        // The pixels are on the sheet by now. The context holds its own reference to the source
        // until another is set, so giving up this one does not pull the surface from under it.
        cairo_surface_destroy(mock);
        x += mockup.width + kGap * 2;
    }
    cairo_destroy(cr);
    return sheet;
}

}  // namespace images
