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

// Which pixels the triangle covers: three edge functions and the bounding box within the clip.
struct Coverage {
    Edge edges[3];
    int left, right, top, bottom;
    bool covers(int px, int py) const {
        const int64_t unit = int64_t{1} << kSubpixelBits;
        const int64_t sx = px * unit + unit / 2, sy = py * unit + unit / 2;
        for (const Edge& e : edges)
            if (!e.inside(e.a * sx + e.b * sy + e.c)) return false;
        return true;
    }
};

// Vertices snapped, ordered clockwise on the screen (positive area).
Coverage coverageOf(const DrawState& state, const int64_t (&x)[3], const int64_t (&y)[3]) {
    const double unit = double(int64_t{1} << kSubpixelBits);
    Coverage c{{makeEdge(x[0], y[0], x[1], y[1]), makeEdge(x[1], y[1], x[2], y[2]), makeEdge(x[2], y[2], x[0], y[0])},
               std::max<int>(state.clipLeft, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}) / unit))),
               std::min<int>(state.clipRight, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}) / unit)) + 1),
               std::max<int>(state.clipTop, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}) / unit))),
               std::min<int>(state.clipBottom, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}) / unit)) + 1)};
    return c;
}

// What colour the stage gets at a point: texture coordinates (in texels) and the diffuse colour
// as planes over the triangle, from the unsnapped positions, relative to the first vertex.
struct Shading {
    double x0 = 0, y0 = 0;
    Plane s, t, colour[4];
    bool flat = true;
    uint32_t flatColour = 0;
    const Image565* texture = nullptr;
    DWORD filter = D3DMTEXF_POINT;

    uint32_t sourceAt(const DrawState& state, int px, int py) const {
        const double fx = px + 0.5 - x0, fy = py + 0.5 - y0;
        const uint32_t diffuse = flat ? flatColour : packedFromPlanes(colour, fx, fy);
        uint32_t sample = 0xFFFFFFFFu;
        if (texture != nullptr) {
            const double ss = s.at + s.dx * fx + s.dy * fy, tt = t.at + t.dx * fx + t.dy * fy;
            sample = filter == D3DMTEXF_LINEAR ? sampleLinear(*texture, state.stage, ss, tt)
                                               : samplePoint(*texture, state.stage, ss, tt);
        }
        return evaluateStage(state.stage, diffuse, sample);
    }
};

// False when the triangle has no area in floating point.
bool shadingOf(const DrawState& state, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
               Shading* shading) {
    Setup setup{a.x, a.y, 0, double(b.x) - a.x, double(b.y) - a.y, double(c.x) - a.x, double(c.y) - a.y};
    setup.det = setup.bx * setup.cy - setup.cx * setup.by;
    if (setup.det == 0) return false;
    Shading& sh = *shading;
    sh.x0 = a.x;
    sh.y0 = a.y;
    sh.texture = state.texture ? &state.texture->texels : nullptr;
    const double tw = sh.texture ? sh.texture->width : 1, th = sh.texture ? sh.texture->height : 1;
    sh.s = setup.plane(a.u * tw, b.u * tw, c.u * tw);
    sh.t = setup.plane(a.v * th, b.v * th, c.v * th);
    sh.flat = a.diffuse == b.diffuse && a.diffuse == c.diffuse;
    sh.flatColour = a.diffuse;
    for (int k = 0; k < 4; ++k)
        sh.colour[k] = setup.plane(channel(a.diffuse, 8 * k), channel(b.diffuse, 8 * k), channel(c.diffuse, 8 * k));
    const bool minify = minifies(std::fabs(sh.s.dx * sh.t.dy - sh.s.dy * sh.t.dx));
    sh.filter = minify ? state.stage.minFilter : state.stage.magFilter;
    return true;
}

}  // namespace

void drawTriangleGeneral(const DrawState& state, const RasterVertex& a, const RasterVertex& b0, const RasterVertex& c0) {
    int64_t x[3] = {snap(a.x), snap(b0.x), snap(c0.x)}, y[3] = {snap(a.y), snap(b0.y), snap(c0.y)};
    const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0 || !survivesCull(area, state.cull)) return;
    const RasterVertex* b = &b0;
    const RasterVertex* c = &c0;
    if (area < 0) {
        std::swap(b, c);
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
    }
    const Coverage coverage = coverageOf(state, x, y);
    Shading shading;
    if (coverage.left >= coverage.right || coverage.top >= coverage.bottom || !shadingOf(state, a, *b, *c, &shading))
        return;
    for (int py = coverage.top; py < coverage.bottom; ++py) {
        uint32_t* row = state.target.row(py);
        for (int px = coverage.left; px < coverage.right; ++px) {
            if (coverage.covers(px, py))
                row[px] = blendPixel(state, shading.sourceAt(state, px, py), row[px] | 0xFF000000u);
        }
    }
}

}  // namespace device::d3dm
