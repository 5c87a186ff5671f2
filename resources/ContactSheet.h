// The contact sheet: every drawn image of both size classes on one canvas, followed by mock-ups
// of the settings page and of a dialog at both widths assembled from those images the way the
// program places them, so the design can be judged as a whole.
#pragma once

#include <cairo.h>

#include <map>

#include "config_app/Metrics.h"

namespace images {

typedef std::map<int, cairo_surface_t*> DrawnImages;  // resource id -> image

// Returns a new surface the caller destroys.
cairo_surface_t* drawContactSheet(const DrawnImages& drawn, const ChMetrics& large, const ChMetrics& small,
                                  cairo_surface_t* switcherIcon, cairo_surface_t* configIcon);

}  // namespace images
