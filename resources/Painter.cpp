/*
 * Puts basic shapes on a cairo context: the fill and stroke helpers build a path, set the source
 * colour, then paint, which also clears the path. The gradient and rounded-path helpers only
 * prepare the source or path, leaving the painting to the caller. Nothing is saved or restored, so
 * source, line width, caps and joins stay changed afterwards.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace images {

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void setVerticalGradient(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, pattern);
    // cairo_set_source holds its own reference, so ours can go.
    cairo_pattern_destroy(pattern);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rTop, double rBottom) {
    // Radii stop at half the shorter side so corners never overlap: 15 on a 40 x 20 box becomes
    // 10.
    rTop = std::min({rTop, w / 2, h / 2});
    rBottom = std::min({rBottom, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo_arc draws a line from the current point to its start, which gives the straight edges
    // between corners.
    cairo_arc(cr, x + w - rTop, y + rTop, rTop, -M_PI / 2, 0);
    cairo_arc(cr, x + w - rBottom, y + h - rBottom, rBottom, 0, M_PI / 2);
    cairo_arc(cr, x + rBottom, y + h - rBottom, rBottom, M_PI / 2, M_PI);
    cairo_arc(cr, x + rTop, y + rTop, rTop, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    roundedRectPath(cr, x, y, w, h, r, r);
}

void fillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, const Colour& c) {
    roundedRectPath(cr, x, y, w, h, r);
    setColour(cr, c);
    cairo_fill(cr);
}

void strokeRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double lw, const Colour& c) {
    const double half = lw / 2;
    // A stroke straddles its path, hence the inset: width 10 with lw 2 runs the path from 1 to 9
    // and paints 0 to 10.
    roundedRectPath(cr, x + half, y + half, w - lw, h - lw, std::max(0.0, r - half));
    cairo_set_line_width(cr, lw);
    setColour(cr, c);
    cairo_stroke(cr);
}

void fillCircle(cairo_t* cr, double cx, double cy, double radius, const Colour& c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    setColour(cr, c);
    cairo_fill(cr);
}

void strokeCircle(cairo_t* cr, double cx, double cy, double radius, double lw, const Colour& c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius - lw / 2, 0, 2 * M_PI);
    cairo_set_line_width(cr, lw);
    setColour(cr, c);
    cairo_stroke(cr);
}

void circleShadow(cairo_t* cr, double cx, double cy, double radius, double spread, const Colour& c) {
    const int steps = 4;
    // The discs overlap, so the shadow fades outwards: radius 20 and spread 8 give discs of 28,
    // 26, 24 and 22, with four layers at the centre.
    for (int i = steps; i >= 1; --i) {
        Colour ring = c;
        ring.a = c.a / steps;
        fillCircle(cr, cx, cy, radius + spread * i / steps, ring);
    }
}

// Needs count of at least 1 and 2 * count values, since the first point is read unconditionally.
void strokePolyline(cairo_t* cr, const double* points, int count, double lw, const Colour& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, points[0], points[1]);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, points[2 * i], points[2 * i + 1]);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, c);
    cairo_stroke(cr);
}

}  // namespace images
