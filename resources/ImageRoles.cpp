// How each image of the settings program looks.
//
// The design, in short: dark slate bars (title bar, dialog title, bar buttons) carry white text;
// the page is white with black text and light grey section headers; round icon buttons with a
// grey rim hold dark glyphs and turn solid green (red for delete) while pressed; switches,
// radio buttons and slider knobs use the same green for "on". Sizes are worked out from each
// image's own width and height, with line widths of 2 pixels in the 480 class and 1 in the 240
// class, so both classes keep the same proportions and stay crisp.
#include "ImageRoles.h"

#include <algorithm>
#include <cmath>

#include "Painter.h"

namespace images {
namespace {

using namespace palette;

// The width of rims and borders: 2 pixels on the large screen, 1 on the small one.
double rimWidth(const Canvas& c) { return c.large ? 2.0 : 1.0; }

void paintAll(const Canvas& c, const Colour& colour) {
    setColour(c.cr, colour);
    cairo_paint(c.cr);
}

// ---- Bars ------------------------------------------------------------------------------------

// The dark band shared by the page's title bar, the dialog title bar and the bar buttons: a soft
// vertical gradient with a one-pixel highlight along its top.
void darkBand(const Canvas& c, double top, double bottom) {
    setVerticalGradient(c.cr, top, bottom, kInkTop, kInkBottom);
    cairo_fill_preserve(c.cr);
    cairo_save(c.cr);
    cairo_clip(c.cr);
    cairo_rectangle(c.cr, 0, top, c.width, 1);
    setColour(c.cr, kInkLine);
    cairo_fill(c.cr);
    cairo_restore(c.cr);
}

// The green rule under the title bars.
double accentRuleHeight(const Canvas& c) { return c.large ? 4 : 2; }

void titleBar(const Canvas& c) {
    cairo_rectangle(c.cr, 0, 0, c.width, c.height);
    darkBand(c, 0, c.height);
    cairo_rectangle(c.cr, 0, c.height - accentRuleHeight(c), c.width, accentRuleHeight(c));
    setColour(c.cr, kAccent);
    cairo_fill(c.cr);
}

void sectionHeader(const Canvas& c) {
    paintAll(c, kSurface);
    const double rim = rimWidth(c);
    cairo_rectangle(c.cr, 0, 0, c.width, 1);
    setColour(c.cr, kWhite);
    cairo_fill(c.cr);
    cairo_rectangle(c.cr, 0, c.height - rim, c.width, rim);
    setColour(c.cr, kRimLight);
    cairo_fill(c.cr);
    // A green mark at the left edge tells headers from items at a glance while scrolling.
    cairo_rectangle(c.cr, 0, 0, c.large ? 6 : 3, c.height);
    setColour(c.cr, kAccent);
    cairo_fill(c.cr);
}

// ---- Switch ----------------------------------------------------------------------------------

void switchFace(const Canvas& c, bool on, bool withKnob) {
    const double h = c.height, w = c.width, r = h / 2;
    fillRoundedRect(c.cr, 0, 0, w, h, r, on ? kAccent : kGroove);
    strokeRoundedRect(c.cr, 0, 0, w, h, r, 1, on ? kAccentDark : kRim);
    // A small mark on the uncovered side, so the state reads without colour as well: a bar for on,
    // a ring for off.
    const double markHeight = h * 0.36;
    if (on) {
        cairo_rectangle(c.cr, std::round(r * 0.9), r - markHeight / 2, rimWidth(c), markHeight);
        setColour(c.cr, kWhite);
        cairo_fill(c.cr);
    } else {
        strokeCircle(c.cr, w - r * 1.05, r, markHeight / 2 + 0.5, c.large ? 2 : 1, kRim);
    }
    if (!withKnob) return;
    const double inset = c.large ? 2.5 : 1.5;
    const double knobRadius = r - inset;
    const double cx = on ? w - r : r;
    circleShadow(c.cr, cx, r + (c.large ? 1 : 0.5), knobRadius, c.large ? 1.5 : 0.75, kShadow);
    fillCircle(c.cr, cx, r, knobRadius, kWhite);
}

void switchOn(const Canvas& c) { switchFace(c, true, true); }
void switchOff(const Canvas& c) { switchFace(c, false, true); }
void switchOnTrack(const Canvas& c) { switchFace(c, true, false); }
void switchOffTrack(const Canvas& c) { switchFace(c, false, false); }

// ---- Radio button ----------------------------------------------------------------------------

void radio(const Canvas& c, bool selected) {
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    const double r = std::min(c.width, c.height) / 2.0 - (c.large ? 1 : 0.5);
    fillCircle(c.cr, cx, cy, r, kWhite);
    if (selected) {
        strokeCircle(c.cr, cx, cy, r, c.large ? 3 : 1.5, kAccent);
        fillCircle(c.cr, cx, cy, r * 0.46, kAccent);
    } else {
        strokeCircle(c.cr, cx, cy, r, c.large ? 2 : 1.25, kRimDark);
    }
}

void radioSelected(const Canvas& c) { radio(c, true); }
void radioNotSelected(const Canvas& c) { radio(c, false); }

// ---- Slider ----------------------------------------------------------------------------------

// The knob's width and the tracks' height in each class (the image table's sizes): the tracks
// place their ticks under the knob's centre, the knob centres its circle on the groove.
constexpr int kKnobWidthLarge = 27, kKnobWidthSmall = 18;
constexpr int kTrackHeightLarge = 20, kTrackHeightSmall = 10;

// Tracks are drawn once over white and the knob over them, so they may be see-through. The
// groove runs along the track's middle, and ticks at 0, 25, 50, 75 and 100 % sit exactly under
// the knob's centre at those values (the knob overshoots the track by the travel metrics).
void track(const Canvas& c, int travelStart, int travelEnd) {
    const double grooveHeight = c.large ? 8 : 4;
    const double cy = c.height / 2.0;
    fillRoundedRect(c.cr, 0, cy - grooveHeight / 2, c.width, grooveHeight, grooveHeight / 2, kGroove);
    strokeRoundedRect(c.cr, 0, cy - grooveHeight / 2, c.width, grooveHeight, grooveHeight / 2, 1, kRim);
    const int knobWidth = c.large ? kKnobWidthLarge : kKnobWidthSmall;
    const double first = travelStart + knobWidth / 2.0;
    const double last = c.width - knobWidth - travelEnd + knobWidth / 2.0;
    const double tickTop = cy + grooveHeight / 2 + (c.large ? 3 : 1);
    for (int i = 0; i <= 4; ++i) {
        const double x = std::floor(first + (last - first) * i / 4.0);
        cairo_rectangle(c.cr, x, tickTop, 1, c.height - tickTop);
        setColour(c.cr, kRim);
        cairo_fill(c.cr);
    }
}

void sliderTrack(const Canvas& c) { track(c, c.metrics.m_nKnobTravelStart, c.metrics.m_nKnobTravelEnd); }
void colourTrack(const Canvas& c) {
    track(c, c.metrics.m_nColorKnobTravelStart, c.metrics.m_nColorKnobTravelEnd);
}

// The knob is placed a little below the track's top (slider knob top against track top, colour
// knob top), so its circle is centred on the groove, not on the image: the room below the circle
// holds its shadow.
void sliderKnob(const Canvas& c) {
    const ChMetrics& m = c.metrics;
    const int trackHeight = c.large ? kTrackHeightLarge : kTrackHeightSmall;
    const double cy = m.m_nSliderTrackTop + trackHeight / 2.0 - m.m_nSliderKnobTop;
    const double cx = c.width / 2.0;
    const double r = std::min(cx, cy) - (c.large ? 0.5 : 0.25);
    circleShadow(c.cr, cx, cy + (c.large ? 2 : 1), r, c.large ? 2.5 : 1.5, kShadow);
    fillCircle(c.cr, cx, cy, r, kWhite);
    strokeCircle(c.cr, cx, cy, r, c.large ? 3 : 2, kAccent);
    fillCircle(c.cr, cx, cy, r * 0.28, kAccent);
}

// ---- Button bar ------------------------------------------------------------------------------

// Bar buttons are rounded dark slabs on the black bar, light green while pressed. Their caps are
// drawn bar image top pixels lower than the middle, so the caps' shape is drawn that much higher
// to line up. Caps and middle are opaque (black around the slab): the pressed faces are drawn
// over the normal ones when the bar prepares its caches.
enum class BarPiece { LeftCap, Middle, RightCap };

void barPiece(const Canvas& c, BarPiece piece, bool pressed) {
    paintAll(c, kBlack);
    const double margin = c.large ? 8 : 4;
    const double radius = c.large ? 9 : 4.5;
    const double side = c.large ? 3 : 1;
    const double shift = piece == BarPiece::Middle ? 0 : c.metrics.m_nBarImageTop;
    const double barHeight = c.large ? 72 : 36;
    cairo_save(c.cr);
    cairo_translate(c.cr, 0, -shift);
    const double top = margin, height = barHeight - 2 * margin;
    const double wide = c.width + radius * 3;
    switch (piece) {
    case BarPiece::LeftCap: roundedRectPath(c.cr, side, top, wide, height, radius); break;
    case BarPiece::Middle: cairo_rectangle(c.cr, -1, top, c.width + 2, height); break;
    case BarPiece::RightCap: roundedRectPath(c.cr, c.width - side - wide, top, wide, height, radius); break;
    }
    if (pressed) {
        setVerticalGradient(c.cr, top, top + height, kAccentLight, kAccentLightDark);
        cairo_fill(c.cr);
    } else {
        darkBand(c, top, top + height);
        cairo_new_path(c.cr);
    }
    cairo_restore(c.cr);
}

void barLeft(const Canvas& c) { barPiece(c, BarPiece::LeftCap, false); }
void barMiddle(const Canvas& c) { barPiece(c, BarPiece::Middle, false); }
void barRight(const Canvas& c) { barPiece(c, BarPiece::RightCap, false); }
void barLeftPressed(const Canvas& c) { barPiece(c, BarPiece::LeftCap, true); }
void barMiddlePressed(const Canvas& c) { barPiece(c, BarPiece::Middle, true); }
void barRightPressed(const Canvas& c) { barPiece(c, BarPiece::RightCap, true); }

// The input panel button: a keyboard in light grey on the black bar.
void inputPanel(const Canvas& c) {
    const Colour ink = rgb(0xDCE3E7);
    const double lw = c.large ? 2 : 1;
    strokeRoundedRect(c.cr, 0, 0, c.width, c.height, c.large ? 4 : 2, lw, ink);
    const double pad = c.large ? 5 : 3;
    const double key = c.large ? 3 : 1;
    const int columns = c.large ? 6 : 5;
    const double step = (c.width - 2 * pad - key) / (columns - 1);
    const double rowStep = c.large ? 4.5 : 2;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < columns; ++column) {
            cairo_rectangle(c.cr, std::round(pad + column * step), pad + row * rowStep, key, key);
        }
    const double spaceTop = pad + 2 * rowStep;
    cairo_rectangle(c.cr, std::round(pad + step), spaceTop, std::round(step * (columns - 3) + key), key);
    setColour(c.cr, ink);
    cairo_fill(c.cr);
}

// ---- Fields and swatch -----------------------------------------------------------------------

// Text field backgrounds are white with a grey rim and a faint shade under the top edge. They
// are opaque: a field draws its background into a bitmap of its own before anything else.
void field(const Canvas& c) {
    paintAll(c, kWhite);
    const double r = c.large ? 7 : 3.5;
    roundedRectPath(c.cr, 0, 0, c.width, c.height, r);
    cairo_save(c.cr);
    cairo_clip(c.cr);
    setVerticalGradient(c.cr, 0, c.large ? 8 : 4, rgb(0xE6ECEF), kWhite);
    cairo_paint(c.cr);
    cairo_restore(c.cr);
    strokeRoundedRect(c.cr, 0, 0, c.width, c.height, r, rimWidth(c), kRim);
}

// The swatch frame: a rounded frame whose hole the colour preview fills exactly.
void swatch(const Canvas& c, bool pressed) {
    paintAll(c, kWhite);
    const double r = c.large ? 7 : 3.5;
    fillRoundedRect(c.cr, 0, 0, c.width, c.height, r, pressed ? kAccentLight : kSurface);
    strokeRoundedRect(c.cr, 0, 0, c.width, c.height, r, rimWidth(c), pressed ? kAccentDark : kRim);
    const double hole = c.metrics.m_nSwatchSize;
    const double at = (c.width - hole) / 2;
    cairo_rectangle(c.cr, at - 0.5, at - 0.5, hole + 1, hole + 1);
    cairo_set_line_width(c.cr, 1);
    setColour(c.cr, pressed ? kAccentDark : kGlyph);
    cairo_stroke(c.cr);
    cairo_rectangle(c.cr, at, at, hole, hole);
    setColour(c.cr, kWhite);
    cairo_fill(c.cr);
}

void swatchNormal(const Canvas& c) { swatch(c, false); }
void swatchPressed(const Canvas& c) { swatch(c, true); }

// ---- Dialog frame ----------------------------------------------------------------------------

// A dialog is a white panel with a dark title bar, floating over the dimmed page: the dim runs
// around the panel in a margin of the same translucent colour as the dim overlay, so the pieces
// (title bar, stretched body, bottom edge, dim bands) join without seams.
double dialogMargin(const Canvas& c) { return c.large ? 8 : 4; }
double dialogRadius(const Canvas& c) { return c.large ? 12 : 6; }

void dialogDim(const Canvas& c) { paintAll(c, kDim); }

void dialogBody(const Canvas& c) {
    paintAll(c, kDim);
    const double m = dialogMargin(c), rim = rimWidth(c);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(c.cr, m, 0, c.width - 2 * m, c.height);
    setColour(c.cr, kInkBottom);
    cairo_fill(c.cr);
    cairo_rectangle(c.cr, m + rim, 0, c.width - 2 * (m + rim), c.height);
    setColour(c.cr, kWhite);
    cairo_fill(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
}

void dialogTitle(const Canvas& c) {
    paintAll(c, kDim);
    const double m = dialogMargin(c);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
    roundedRectPath(c.cr, m, m, c.width - 2 * m, c.height, dialogRadius(c), 0);
    darkBand(c, m, c.height);
    cairo_new_path(c.cr);
    cairo_rectangle(c.cr, m, c.height - accentRuleHeight(c), c.width - 2 * m, accentRuleHeight(c));
    setColour(c.cr, kAccent);
    cairo_fill(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
}

void dialogBottom(const Canvas& c) {
    paintAll(c, kDim);
    const double m = dialogMargin(c), r = dialogRadius(c), rim = rimWidth(c);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
    // The panel's top lies above the image: only its sides and rounded bottom show.
    roundedRectPath(c.cr, m, -r, c.width - 2 * m, c.height - m + r, 0, r);
    setColour(c.cr, kInkBottom);
    cairo_fill(c.cr);
    roundedRectPath(c.cr, m + rim, -r, c.width - 2 * (m + rim), c.height - m + r - rim, 0, r - rim);
    setColour(c.cr, kWhite);
    cairo_fill(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
}

// ---- Round icon buttons ----------------------------------------------------------------------

enum class Glyph { Check, Cross, Plus, Chip, Magnifier, Up, Down };

struct ButtonLook {
    Colour background;  // baked in around the circle; fully transparent for none
    Colour fill;
    Colour rim;
    Colour glyph;
};

void drawGlyph(const Canvas& c, Glyph glyph, const Colour& colour) {
    const double s = c.width, x = s / 2, y = s / 2;
    const double lw = c.large ? (s >= 42 ? 4 : 3.5) : 2;
    switch (glyph) {
    case Glyph::Check: {
        const double p[] = {x - 0.22 * s, y + 0.01 * s, x - 0.07 * s, y + 0.16 * s, x + 0.22 * s, y - 0.14 * s};
        strokePolyline(c.cr, p, 3, lw, colour);
        break;
    }
    case Glyph::Cross: {
        const double d = 0.16 * s;
        const double a[] = {x - d, y - d, x + d, y + d};
        const double b[] = {x - d, y + d, x + d, y - d};
        strokePolyline(c.cr, a, 2, lw, colour);
        strokePolyline(c.cr, b, 2, lw, colour);
        break;
    }
    case Glyph::Plus: {
        const double d = 0.21 * s;
        const double a[] = {x - d, y, x + d, y};
        const double b[] = {x, y - d, x, y + d};
        strokePolyline(c.cr, a, 2, lw, colour);
        strokePolyline(c.cr, b, 2, lw, colour);
        break;
    }
    case Glyph::Up:
    case Glyph::Down: {
        const double dir = glyph == Glyph::Up ? 1 : -1;
        const double p[] = {x - 0.19 * s, y + dir * 0.09 * s, x, y - dir * 0.1 * s, x + 0.19 * s, y + dir * 0.09 * s};
        strokePolyline(c.cr, p, 3, lw, colour);
        break;
    }
    case Glyph::Magnifier: {
        const double r = 0.15 * s, cx = x - 0.05 * s, cy = y - 0.05 * s;
        strokeCircle(c.cr, cx, cy, r + lw * 0.35, lw * 0.7, colour);
        const double h[] = {cx + r * 0.95, cy + r * 0.95, x + 0.2 * s, y + 0.2 * s};
        strokePolyline(c.cr, h, 2, lw * 1.1, colour);
        break;
    }
    case Glyph::Chip: {
        // A program window: a frame with a solid title band, the same sign as the picker's rows.
        const double line = c.large ? 2 : 1;
        const double left = std::round(x - 0.24 * s), top = std::round(y - 0.2 * s);
        const double w = std::round(0.48 * s), h = std::round(0.4 * s);
        strokeRoundedRect(c.cr, left, top, w, h, c.large ? 2 : 1, line, colour);
        cairo_rectangle(c.cr, left, top, w, std::round(h * 0.3));
        setColour(c.cr, colour);
        cairo_fill(c.cr);
        break;
    }
    }
}

void roundButton(const Canvas& c, Glyph glyph, const ButtonLook& look) {
    if (look.background.a > 0) paintAll(c, look.background);
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    const double r = c.width / 2.0 - (c.large ? 1 : 0.5);
    fillCircle(c.cr, cx, cy, r, look.fill);
    strokeCircle(c.cr, cx, cy, r, rimWidth(c), look.rim);
    drawGlyph(c, glyph, look.glyph);
}

// On the page: opaque over white (or over the header's grey), because a button's normal face is
// drawn straight over its pressed face when it is released.
ButtonLook pageLook(bool pressed, const Colour& background, bool danger) {
    if (!pressed) return {background, kWhite, kRim, danger ? kDanger : kGlyph};
    return {background, danger ? kDanger : kAccent, danger ? kDangerDark : kAccentDark, kWhite};
}

// On the dialog's dark title bar: translucent, since the dialog restores the bar under a button
// before drawing it.
ButtonLook dialogLook(bool pressed, bool danger) {
    if (!pressed) return {{0, 0, 0, 0}, rgb(0xFFFFFF, 0.12), rgb(0xFFFFFF, 0.8), kWhite};
    return {{0, 0, 0, 0}, danger ? kDanger : kAccent, rgb(0xFFFFFF, 0.9), kWhite};
}

void okPressed(const Canvas& c) { roundButton(c, Glyph::Check, dialogLook(true, false)); }
void okNormal(const Canvas& c) { roundButton(c, Glyph::Check, dialogLook(false, false)); }
void cancelPressed(const Canvas& c) { roundButton(c, Glyph::Cross, dialogLook(true, true)); }
void cancelNormal(const Canvas& c) { roundButton(c, Glyph::Cross, dialogLook(false, true)); }
void deletePressed(const Canvas& c) { roundButton(c, Glyph::Cross, pageLook(true, kWhite, true)); }
void deleteNormal(const Canvas& c) { roundButton(c, Glyph::Cross, pageLook(false, kWhite, true)); }
void addPressed(const Canvas& c) { roundButton(c, Glyph::Plus, pageLook(true, kWhite, false)); }
void addNormal(const Canvas& c) { roundButton(c, Glyph::Plus, pageLook(false, kWhite, false)); }
void pickPressed(const Canvas& c) { roundButton(c, Glyph::Chip, pageLook(true, kWhite, false)); }
void pickNormal(const Canvas& c) { roundButton(c, Glyph::Chip, pageLook(false, kWhite, false)); }
void browsePressed(const Canvas& c) { roundButton(c, Glyph::Magnifier, pageLook(true, kWhite, false)); }
void browseNormal(const Canvas& c) { roundButton(c, Glyph::Magnifier, pageLook(false, kWhite, false)); }
void upPressed(const Canvas& c) { roundButton(c, Glyph::Up, pageLook(true, kSurface, false)); }
void upNormal(const Canvas& c) { roundButton(c, Glyph::Up, pageLook(false, kSurface, false)); }
void downPressed(const Canvas& c) { roundButton(c, Glyph::Down, pageLook(true, kSurface, false)); }
void downNormal(const Canvas& c) { roundButton(c, Glyph::Down, pageLook(false, kSurface, false)); }

}  // namespace

const std::vector<ImageRole>& imageRoles() {
    static const std::vector<ImageRole> roles = {
        {"title bar background", {104, 480, 74}, {105, 240, 37}, false, titleBar},
        {"section header background", {106, 480, 57}, {107, 240, 29}, false, sectionHeader},
        {"switch on", {115, 79, 27}, {114, 40, 14}, true, switchOn},
        {"switch off", {111, 79, 27}, {110, 40, 14}, true, switchOff},
        {"switch on without knob", {113, 79, 27}, {112, 40, 14}, true, switchOnTrack},
        {"switch off without knob", {109, 79, 27}, {108, 40, 14}, true, switchOffTrack},
        {"radio button selected", {119, 31, 32}, {118, 16, 17}, true, radioSelected},
        {"radio button not selected", {117, 31, 32}, {116, 16, 17}, true, radioNotSelected},
        {"slider track", {122, 220, 20}, {120, 110, 10}, true, sliderTrack},
        {"slider knob", {124, 27, 27}, {123, 18, 18}, true, sliderKnob},
        {"input panel button", {102, 32, 21}, {103, 16, 12}, true, inputPanel},
        {"bar button left cap", {128, 14, 72}, {127, 6, 36}, false, barLeft},
        {"bar button middle", {126, 348, 72}, {125, 174, 36}, false, barMiddle},
        {"bar button right cap", {136, 12, 72}, {135, 6, 36}, false, barRight},
        {"bar button left cap pressed", {132, 14, 72}, {131, 6, 36}, false, barLeftPressed},
        {"bar button middle pressed", {130, 348, 72}, {129, 174, 36}, false, barMiddlePressed},
        {"bar button right cap pressed", {134, 12, 72}, {133, 6, 36}, false, barRightPressed},
        {"number field background", {138, 220, 42}, {137, 110, 21}, false, field},
        {"colour and image field background", {143, 160, 42}, {141, 80, 21}, false, field},
        {"colour swatch frame", {140, 42, 42}, {139, 21, 21}, false, swatchNormal},
        {"colour swatch frame pressed", {145, 42, 42}, {144, 21, 21}, false, swatchPressed},
        {"dialog dim overlay", {151, 480, 800}, {150, 240, 400}, true, dialogDim},
        {"dialog body", {149, 480, 800}, {148, 240, 400}, true, dialogBody},
        {"dialog title bar", {153, 480, 74}, {152, 240, 37}, true, dialogTitle},
        {"dialog bottom edge", {147, 480, 32}, {146, 240, 16}, true, dialogBottom},
        {"OK button pressed", {159, 38, 38}, {158, 19, 19}, true, okPressed},
        {"OK button", {161, 38, 38}, {160, 19, 19}, true, okNormal},
        {"cancel button pressed", {155, 38, 38}, {154, 19, 19}, true, cancelPressed},
        {"cancel button", {157, 38, 38}, {156, 19, 19}, true, cancelNormal},
        {"colour chooser track", {165, 400, 20}, {164, 200, 10}, true, colourTrack},
        {"delete button pressed", {171, 42, 42}, {170, 21, 21}, false, deletePressed},
        {"delete button", {173, 42, 42}, {172, 21, 21}, false, deleteNormal},
        {"add button pressed", {175, 42, 42}, {174, 21, 21}, false, addPressed},
        {"add button", {177, 42, 42}, {176, 21, 21}, false, addNormal},
        {"pick button pressed", {167, 42, 42}, {166, 21, 21}, false, pickPressed},
        {"pick button", {169, 42, 42}, {168, 21, 21}, false, pickNormal},
        {"add row field background", {179, 318, 42}, {178, 159, 21}, false, field},
        {"browse button pressed", {181, 42, 42}, {180, 21, 21}, false, browsePressed},
        {"browse button", {184, 42, 42}, {182, 21, 21}, false, browseNormal},
        {"previous section button pressed", {190, 42, 42}, {189, 21, 21}, false, upPressed},
        {"previous section button", {192, 42, 42}, {191, 21, 21}, false, upNormal},
        {"next section button pressed", {186, 42, 42}, {185, 21, 21}, false, downPressed},
        {"next section button", {188, 42, 42}, {187, 21, 21}, false, downNormal},
    };
    return roles;
}

// ---- Program icons ---------------------------------------------------------------------------

namespace {

// Both icons share a dark tile with the green rule of the title bars.
void iconTile(cairo_t* cr, double s) {
    const double m = s / 24, r = s * 0.2;
    roundedRectPath(cr, m, m, s - 2 * m, s - 2 * m, r);
    setVerticalGradient(cr, m, s - m, kInkTop, kInkBottom);
    cairo_fill(cr);
    strokeRoundedRect(cr, m, m, s - 2 * m, s - 2 * m, r, s / 48, rgb(0x10171C));
}

}  // namespace

// The switcher: the wheel of pictures, the front one large and bright, its neighbours above and
// below smaller and fading.
void drawSwitcherIcon(cairo_t* cr, int size) {
    const double s = size;
    iconTile(cr, s);
    fillRoundedRect(cr, s * 0.30, s * 0.14, s * 0.40, s * 0.12, s * 0.03, rgb(0xFFFFFF, 0.45));
    fillRoundedRect(cr, s * 0.30, s * 0.74, s * 0.40, s * 0.12, s * 0.03, rgb(0xFFFFFF, 0.45));
    fillRoundedRect(cr, s * 0.18, s * 0.32, s * 0.64, s * 0.36, s * 0.05, kWhite);
    cairo_rectangle(cr, s * 0.18, s * 0.32, s * 0.64, s * 0.09);
    cairo_save(cr);
    roundedRectPath(cr, s * 0.18, s * 0.32, s * 0.64, s * 0.36, s * 0.05);
    cairo_clip(cr);
    cairo_rectangle(cr, s * 0.18, s * 0.32, s * 0.64, s * 0.09);
    setColour(cr, kAccent);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
}

// The settings program: a switch that is on above a slider.
void drawConfigIcon(cairo_t* cr, int size) {
    const double s = size;
    iconTile(cr, s);
    const double pillTop = s * 0.2, pillHeight = s * 0.26;
    fillRoundedRect(cr, s * 0.2, pillTop, s * 0.6, pillHeight, pillHeight / 2, kAccent);
    fillCircle(cr, s * 0.8 - pillHeight / 2, pillTop + pillHeight / 2, pillHeight / 2 - s * 0.03, kWhite);
    const double grooveY = s * 0.68, groove = s * 0.07;
    fillRoundedRect(cr, s * 0.2, grooveY - groove / 2, s * 0.6, groove, groove / 2, rgb(0xFFFFFF, 0.35));
    fillRoundedRect(cr, s * 0.2, grooveY - groove / 2, s * 0.26, groove, groove / 2, kAccentLight);
    fillCircle(cr, s * 0.46, grooveY, s * 0.09, kWhite);
    strokeCircle(cr, s * 0.46, grooveY, s * 0.09, s / 24, kAccent);
}

}  // namespace images
