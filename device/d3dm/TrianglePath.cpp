// The general triangle path: edge functions on a 1/256-pixel grid with the top-left fill rule,
// texture coordinates and diffuse colours interpolated linearly in screen space (the vertices are
// pre-transformed, so there is no perspective to correct), point or bilinear sampling with the
// stage's address modes, the texture stage and the blend unit per pixel. It draws anything the
// device accepts; the fast path only takes the quads it can prove identical.
#include <algorithm>
#include <cmath>

#include "Raster.h"
#include "TextureStage.h"

namespace device::d3dm {

namespace {

// A value that changes linearly over the triangle: f(x, y) = at + dx * (x - x0) + dy * (y - y0).
struct Plane {
    double at = 0, dx = 0, dy = 0;
};

struct Setup {
    double x0, y0, det;
    double bx, by, cx, cy;  // b - a, c - a
    Plane plane(double fa, double fb, double fc) const {
        Plane p;
        p.at = fa;
        p.dx = ((fb - fa) * cy - (fc - fa) * by) / det;
        p.dy = ((fc - fa) * bx - (fb - fa) * cx) / det;
        return p;
    }
};

int wrapIndex(int i, int size, DWORD mode) {
    switch (mode) {
    case D3DMTADDRESS_CLAMP: return std::clamp(i, 0, size - 1);
    case D3DMTADDRESS_MIRROR: {
        int m = i % (2 * size);
        if (m < 0) m += 2 * size;
        return m < size ? m : 2 * size - 1 - m;
    }
    default: {
        int m = i % size;
        return m < 0 ? m + size : m;
    }
    }
}

uint32_t texel(const Image565& texture, const StageState& stage, int i, int j) {
    return expand565(texture.row(wrapIndex(j, texture.height, stage.addressV))[wrapIndex(i, texture.width, stage.addressU)]);
}

// The texel whose square holds the point; a point on an edge between two texels takes the
// lower one, as pixman's nearest filter does.
int nearestIndex(double s) {
    const double below = std::floor(s);
    return static_cast<int>(below == s ? below - 1 : below);
}

uint32_t samplePoint(const Image565& texture, const StageState& stage, double s, double t) {
    return texel(texture, stage, nearestIndex(s), nearestIndex(t));
}

// Bilinear with 7-bit weights, combined the way pixman combines them.
uint32_t sampleLinear(const Image565& texture, const StageState& stage, double s, double t) {
    s -= 0.5;
    t -= 0.5;
    const double i0 = std::floor(s), j0 = std::floor(t);
    const uint32_t wx = static_cast<uint32_t>((s - i0) * 128) << 1, wy = static_cast<uint32_t>((t - j0) * 128) << 1;
    const int i = static_cast<int>(i0), j = static_cast<int>(j0);
    const uint32_t tl = texel(texture, stage, i, j), tr = texel(texture, stage, i + 1, j);
    const uint32_t bl = texel(texture, stage, i, j + 1), br = texel(texture, stage, i + 1, j + 1);
    const uint32_t wxy = wx * wy, wxiy = (wx << 8) - wxy, wixy = (wy << 8) - wxy;
    const uint32_t wixiy = 65536 - (wx << 8) - (wy << 8) + wxy;
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t value = channel(tl, shift) * wixiy + channel(tr, shift) * wxiy + channel(bl, shift) * wixy +
                               channel(br, shift) * wxy;
        result |= (value >> 16) << shift;
    }
    return result;
}

bool isTopLeft(int64_t dx, int64_t dy) { return dy < 0 || (dy == 0 && dx > 0); }

struct Edge {
    int64_t a, b, c;  // E(px, py) = a * px + b * py + c, inside when > 0 (or 0 on a top-left edge)
    bool inclusive;
    bool inside(int64_t value) const { return value > 0 || (value == 0 && inclusive); }
};

Edge makeEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    Edge e;
    e.a = -(y1 - y0);
    e.b = x1 - x0;
    e.c = (y1 - y0) * x0 - (x1 - x0) * y0;
    e.inclusive = isTopLeft(x1 - x0, y1 - y0);
    return e;
}

uint32_t packedFromPlanes(const Plane (&planes)[4], double x, double y) {
    uint32_t color = 0;
    for (int k = 0; k < 4; ++k) {
        const double value = planes[k].at + planes[k].dx * x + planes[k].dy * y;
        color |= static_cast<uint32_t>(std::clamp<long>(std::lround(value), 0, 255)) << (8 * k);
    }
    return color;
}

}  // namespace

void drawTriangleGeneral(const DrawState& state, const RasterVertex& a, const RasterVertex& b0, const RasterVertex& c0) {
    const int64_t ax = snap(a.x), ay = snap(a.y);
    int64_t bx = snap(b0.x), by = snap(b0.y), cx = snap(c0.x), cy = snap(c0.y);
    const int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area == 0 || !survivesCull(area, state.cull)) return;
    const RasterVertex* b = &b0;
    const RasterVertex* c = &c0;
    if (area < 0) {
        std::swap(b, c);
        std::swap(bx, cx);
        std::swap(by, cy);
    }
    const Edge edges[3] = {makeEdge(ax, ay, bx, by), makeEdge(bx, by, cx, cy), makeEdge(cx, cy, ax, ay)};

    const int64_t unit = int64_t{1} << kSubpixelBits;
    const int left = std::max<int>(state.clipLeft, static_cast<int>(std::floor(std::min({ax, bx, cx}) / double(unit))));
    const int right = std::min<int>(state.clipRight, static_cast<int>(std::ceil(std::max({ax, bx, cx}) / double(unit))) + 1);
    const int top = std::max<int>(state.clipTop, static_cast<int>(std::floor(std::min({ay, by, cy}) / double(unit))));
    const int bottom = std::min<int>(state.clipBottom, static_cast<int>(std::ceil(std::max({ay, by, cy}) / double(unit))) + 1);
    if (left >= right || top >= bottom) return;

    // Attributes from the unsnapped positions, relative to vertex a.
    Setup setup{a.x, a.y, 0, double(b->x) - a.x, double(b->y) - a.y, double(c->x) - a.x, double(c->y) - a.y};
    setup.det = setup.bx * setup.cy - setup.cx * setup.by;
    if (setup.det == 0) return;
    const Image565* texture = state.texture ? &state.texture->texels : nullptr;
    const double tw = texture ? texture->width : 1, th = texture ? texture->height : 1;
    const Plane s = setup.plane(a.u * tw, b->u * tw, c->u * tw);
    const Plane t = setup.plane(a.v * th, b->v * th, c->v * th);
    const bool flat = a.diffuse == b->diffuse && a.diffuse == c->diffuse;
    Plane colour[4];
    for (int k = 0; k < 4; ++k)
        colour[k] = setup.plane(channel(a.diffuse, 8 * k), channel(b->diffuse, 8 * k), channel(c->diffuse, 8 * k));
    const bool minify = minifies(std::fabs(s.dx * t.dy - s.dy * t.dx));
    const DWORD filter = minify ? state.stage.minFilter : state.stage.magFilter;

    for (int py = top; py < bottom; ++py) {
        const int64_t sy = py * unit + unit / 2;
        uint32_t* row = state.target.row(py);
        const double fy = py + 0.5 - setup.y0;
        for (int px = left; px < right; ++px) {
            const int64_t sx = px * unit + unit / 2;
            if (!edges[0].inside(edges[0].a * sx + edges[0].b * sy + edges[0].c) ||
                !edges[1].inside(edges[1].a * sx + edges[1].b * sy + edges[1].c) ||
                !edges[2].inside(edges[2].a * sx + edges[2].b * sy + edges[2].c))
                continue;
            const double fx = px + 0.5 - setup.x0;
            const uint32_t diffuse = flat ? a.diffuse : packedFromPlanes(colour, fx, fy);
            uint32_t sample = 0xFFFFFFFFu;
            if (texture != nullptr) {
                const double ss = s.at + s.dx * fx + s.dy * fy, tt = t.at + t.dx * fx + t.dy * fy;
                sample = filter == D3DMTEXF_LINEAR ? sampleLinear(*texture, state.stage, ss, tt)
                                                   : samplePoint(*texture, state.stage, ss, tt);
            }
            const uint32_t source = evaluateStage(state.stage, diffuse, sample);
            row[px] = blendPixel(state, source, row[px] | 0xFF000000u);
        }
    }
}

}  // namespace device::d3dm
