// The table of image roles: every image of the settings program, with its resource id and pixel
// size in each size class, whether its design has see-through pixels, and the code that draws it.
#pragma once

#include <cairo.h>

#include <vector>

#include "config_app/Metrics.h"

namespace images {

// One image being drawn: the cairo context on a transparent surface of exactly width x height,
// and the metric table of its size class (large is the 480 class).
struct Canvas {
    cairo_t* cr;
    int width;
    int height;
    bool large;
    const ChMetrics& metrics;
};

struct ImageSize {
    int id;
    int width;
    int height;
};

struct ImageRole {
    const char* name;
    ImageSize large;  // 480 class
    ImageSize small;  // 240 class
    // True when the image is meant to be blended: it has pixels that are partly or wholly see-
    // through. The others are opaque because they are drawn over their own previous face (a
    // button's pressed and normal looks) or over a known background.
    bool translucent;
    void (*draw)(const Canvas&);
};

const std::vector<ImageRole>& imageRoles();

// The program icons (resource id 101 of each program), square.
inline constexpr int kIconSize = 48;
void drawSwitcherIcon(cairo_t* cr, int size);
void drawConfigIcon(cairo_t* cr, int size);

}  // namespace images
