// Drawing primitives and the palette shared by every image of the settings program.
//
// All images come from one small set of shapes (rounded rectangles, circles, stroked glyphs)
// in one palette, so the two size classes and all controls read as one design. Coordinates are
// cairo's: pixel edges at whole numbers, so a 1-pixel line sits on a half coordinate.
#pragma once

#include <cairo.h>

namespace images {

struct Colour {
    double r, g, b, a;
};

// Colours from 0xRRGGBB with an optional opacity.
constexpr Colour rgb(unsigned hex, double a = 1.0) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, a};
}

// The palette. Dark slate bars carry white text; the page is white with black text; one green
// accent (a darker relative of the text fields' selection colour) marks what is on or pressed.
namespace palette {
inline constexpr Colour kWhite = rgb(0xFFFFFF);
inline constexpr Colour kBlack = rgb(0x000000);
inline constexpr Colour kInkTop = rgb(0x34434F);     // dark bars, top of their gradient
inline constexpr Colour kInkBottom = rgb(0x1E2830);  // dark bars, bottom of their gradient
inline constexpr Colour kInkLine = rgb(0x4A5A66);    // highlight line on dark bars
inline constexpr Colour kGlyph = rgb(0x2E3B46);      // dark glyphs on light buttons
inline constexpr Colour kAccent = rgb(0x4F9A2C);
inline constexpr Colour kAccentDark = rgb(0x3B7A1E);
inline constexpr Colour kAccentLight = rgb(0xA8D070);  // the text fields' selection colour
inline constexpr Colour kAccentLightDark = rgb(0x8DBD52);
inline constexpr Colour kDanger = rgb(0xC9402F);
inline constexpr Colour kDangerDark = rgb(0xA5301F);
inline constexpr Colour kSurface = rgb(0xE7EDF0);    // section headers
inline constexpr Colour kRim = rgb(0x9AA8B2);        // borders of light controls
inline constexpr Colour kRimLight = rgb(0xC4CED5);
inline constexpr Colour kRimDark = rgb(0x76858F);   // rims that must hold on white at 1 pixel
inline constexpr Colour kGroove = rgb(0xD5DDE2);     // slider grooves, switch off
inline constexpr Colour kShadow = rgb(0x0A1218, 0.28);
inline constexpr Colour kDim = rgb(0x0C1419, 0.62);  // what dialogs lay over the page
}  // namespace palette

void setColour(cairo_t* cr, const Colour& c);
// A vertical gradient from top to bottom between y0 and y1, made the current source.
void setVerticalGradient(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom);

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
// Only the top corners rounded (r) and the bottom corners rounded (rb).
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rTop, double rBottom);
void fillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, const Colour& c);
// A border of width lw lying entirely inside the rectangle.
void strokeRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double lw, const Colour& c);
void fillCircle(cairo_t* cr, double cx, double cy, double radius, const Colour& c);
void strokeCircle(cairo_t* cr, double cx, double cy, double radius, double lw, const Colour& c);
// A soft shadow under a circle: a few widening translucent rings, cheaper than a blur and
// identical at every run.
void circleShadow(cairo_t* cr, double cx, double cy, double radius, double spread, const Colour& c);
// A polyline with round caps and joins, points given as x0, y0, x1, y1, ...
void strokePolyline(cairo_t* cr, const double* points, int count, double lw, const Colour& c);

}  // namespace images
