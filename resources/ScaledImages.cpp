// The 240 class's designs drawn at any scale: the same drawing code as the build's PNGs, under a
// cairo scale, so lines and curves are drawn at the target size rather than enlarged pixels.
#include "ScaledImages.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ImageRoles.h"

namespace images {

namespace {

const ImageRole* roleOf240Id(int nResourceId) {
    for (const ImageRole& role : imageRoles())
        if (role.small.id == nResourceId) return &role;
    return nullptr;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<unsigned char> drawScaledPng(int nResourceId, double dScale) {
    const ImageRole* role = roleOf240Id(nResourceId);
    if (role == nullptr || !(dScale > 0.0)) return {};
    static const ChMetrics metrics240 = [] {
        ChMetrics metrics;
        metrics.fill(kSizeClass240);
        return metrics;
    }();
    const ImageSize& design = role->small;
    const int nWidth = std::max(1, static_cast<int>(std::lround(design.width * dScale)));
    const int nHeight = std::max(1, static_cast<int>(std::lround(design.height * dScale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
    cairo_t* cr = cairo_create(surface);
    // Each side exactly fills the rounded size, so the design's edges land on the image's edges.
    cairo_scale(cr, static_cast<double>(nWidth) / design.width, static_cast<double>(nHeight) / design.height);
    role->draw({cr, design.width, design.height, false, metrics240});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<unsigned char> png;
    if (cairo_surface_write_to_png_stream(surface, appendBytes, &png) != CAIRO_STATUS_SUCCESS) png.clear();
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace images
