// The pixman path: two triangles that make one axis-aligned rectangle, with texture coordinates
// that follow the axes and one diffuse colour, become a single pixman composite into the 32-bit
// working target: the texture (its a8r8g8b8 copy) under a scaling transform with the stage's filter and repeat, through a
// solid mask that carries the alpha, or a solid colour. The quad is only taken when the texture
// stage, evaluated for every texel value, gives the texel itself or one constant colour, and the
// blend is off or SRCALPHA/INVSRCALPHA: then pixman's OVER with a solid mask computes exactly
// what the general path computes per pixel.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Raster.h"
#include "TextureStage.h"

namespace device::d3dm {

namespace {

enum class StageResult { Texture, Constant, Other };

StageResult classifyUncached(const DrawState& state, uint32_t diffuse) {
    bool identity = true, constant = true;
    const uint32_t first = evaluateStage(state.stage, diffuse, 0xFF000000u) & 0x00FFFFFFu;
    for (uint32_t t = 0; t < 256 && (identity || constant); ++t) {
        const uint32_t result = evaluateStage(state.stage, diffuse, 0xFF000000u | t * 0x010101u) & 0x00FFFFFFu;
        identity = identity && result == t * 0x010101u;
        constant = constant && result == first;
    }
    return identity ? StageResult::Texture : constant ? StageResult::Constant : StageResult::Other;
}

// A frame asks about the same few stage settings again and again (the back-colour quad, the
// tasks at a handful of alphas): the answers of the last few are kept per thread.
StageResult classify(const DrawState& state, uint32_t diffuse) {
    if (state.texture == nullptr) return StageResult::Constant;
    struct Entry {
        StageState stage;
        uint32_t diffuse;
        StageResult result;
        bool used = false;
    };
    thread_local Entry cache[8];
    thread_local unsigned next = 0;
    for (const Entry& e : cache)
        if (e.used && e.diffuse == diffuse && std::memcmp(&e.stage, &state.stage, sizeof(StageState)) == 0) return e.result;
    Entry& slot = cache[next++ % 8];
    slot = Entry{state.stage, diffuse, classifyUncached(state, diffuse), true};
    return slot.result;
}

// The rectangle the two triangles make, with the texture coordinates at its left/right and
// top/bottom edges. False when they make anything else.
struct Quad {
    float x0, x1, y0, y1;  // x0 < x1, y0 < y1
    float u0, u1, v0, v1;  // at x0, x1 and y0, y1
    uint32_t diffuse;
};

bool findQuad(const RasterVertex* v, Quad* quad) {
    float xs[2] = {v[0].x, v[0].x}, ys[2] = {v[0].y, v[0].y};
    for (int i = 0; i < 6; ++i) {
        xs[0] = std::min(xs[0], v[i].x), xs[1] = std::max(xs[1], v[i].x);
        ys[0] = std::min(ys[0], v[i].y), ys[1] = std::max(ys[1], v[i].y);
    }
    if (!(xs[0] < xs[1]) || !(ys[0] < ys[1])) return false;
    // Every vertex on a corner, u fixed by x, v by y, one colour; each triangle with three
    // corners, and the corner each one lacks opposite the other's.
    float us[2] = {NAN, NAN}, vs[2] = {NAN, NAN};
    int missing[2] = {0, 0};
    for (int tri = 0; tri < 2; ++tri) {
        int cornersSeen = 0;
        for (int k = 0; k < 3; ++k) {
            const RasterVertex& p = v[tri * 3 + k];
            if ((p.x != xs[0] && p.x != xs[1]) || (p.y != ys[0] && p.y != ys[1]) || p.diffuse != v[0].diffuse) return false;
            const int cx = p.x == xs[1], cy = p.y == ys[1];
            if (std::isnan(us[cx])) us[cx] = p.u;
            if (std::isnan(vs[cy])) vs[cy] = p.v;
            if (us[cx] != p.u || vs[cy] != p.v) return false;
            cornersSeen |= 1 << (cx + 2 * cy);
        }
        if (__builtin_popcount(cornersSeen) != 3) return false;
        missing[tri] = __builtin_ctz(~cornersSeen & 0xF);
    }
    if ((missing[0] ^ missing[1]) != 3) return false;
    if (std::isnan(us[0]) || std::isnan(us[1]) || std::isnan(vs[0]) || std::isnan(vs[1])) return false;
    *quad = Quad{xs[0], xs[1], ys[0], ys[1], us[0], us[1], vs[0], vs[1], v[0].diffuse};
    return true;
}

bool trianglesSurvive(const DrawState& state, const RasterVertex* v) {
    for (int tri = 0; tri < 2; ++tri) {
        const RasterVertex* p = v + tri * 3;
        const int64_t ax = snap(p[0].x), ay = snap(p[0].y);
        const int64_t area = (snap(p[1].x) - ax) * (snap(p[2].y) - ay) - (snap(p[1].y) - ay) * (snap(p[2].x) - ax);
        if (area == 0 || !survivesCull(area, state.cull)) return false;
    }
    return true;
}

pixman_repeat_t repeatOf(DWORD mode) {
    switch (mode) {
    case D3DMTADDRESS_CLAMP: return PIXMAN_REPEAT_PAD;
    case D3DMTADDRESS_MIRROR: return PIXMAN_REPEAT_REFLECT;
    default: return PIXMAN_REPEAT_NORMAL;
    }
}

pixman_image_t* imageOf(const ImageArgb& image, pixman_format_code_t format) {
    return pixman_image_create_bits(format, image.width, image.height, image.pixels, image.stride);
}

pixman_color_t gray16(uint32_t alpha) {
    const uint16_t a = static_cast<uint16_t>(alpha * 257);
    return pixman_color_t{a, a, a, a};
}

struct Area {
    int x, y, width, height;
};

// Texel coordinate = scale * screen coordinate + offset, per axis.
struct Mapping {
    double sx, ox, sy, oy;
    // pixman's transform holds 16.16 fixed-point numbers.
    bool fitsPixman() const {
        const double limit = 30000;
        return std::fabs(sx) < limit && std::fabs(ox) < limit && std::fabs(sy) < limit && std::fabs(oy) < limit;
    }
};

Mapping mappingOf(const Quad& q, const Image565& texels) {
    const double tw = texels.width, th = texels.height;
    const double sx = (double(q.u1) - q.u0) * tw / (double(q.x1) - q.x0), ox = q.u0 * tw - sx * q.x0;
    const double sy = (double(q.v1) - q.v0) * th / (double(q.y1) - q.y0), oy = q.v0 * th - sy * q.y0;
    return Mapping{sx, ox, sy, oy};
}

bool plainCopy(const Mapping& m) { return m.sx == 1 && m.sy == 1 && m.ox == std::round(m.ox) && m.oy == std::round(m.oy); }

// The first and last texel index along one axis that pixman may read for the pixels from first
// to first + count - 1: their centres mapped as pixman maps them (16.16, stepping by the scale),
// and the texel on either side of each for the bilinear filter, with a margin for rounding.
struct TexelRange {
    int64_t first, last;
};

TexelRange texelsRead(double scale, double offset, int first, int count, bool plain) {
    if (plain) return TexelRange{first + int64_t(offset), first + count - 1 + int64_t(offset)};
    const int64_t s = pixman_double_to_fixed(scale), o = pixman_double_to_fixed(offset);
    const int64_t start = ((s * (2 * int64_t(first) + 1)) >> 1) + o, end = start + s * (count - 1);
    const int64_t margin = 16, half = pixman_fixed_1 / 2;
    auto floorOf = [](int64_t fixed) { return fixed >> 16; };
    return TexelRange{floorOf(std::min(start, end) - half - margin), floorOf(std::max(start, end) - half + margin) + 1};
}

// The size along one axis a copy narrower than its texels needs to give what the whole would.
// A clamped coordinate reaches the zero column beyond the written part either way; wrapping or
// mirroring do when they read no further than one texel before the first (the copy's last, a
// zero) or up to the copy's last. Reading further before the first needs the whole axis.
int axisSizeNeeded(int copySize, int texelSize, DWORD address, const TexelRange& read) {
    if (copySize == texelSize || address == D3DMTADDRESS_CLAMP) return copySize;
    if (read.first < -1) return texelSize;
    if (read.last <= copySize - 1) return copySize;
    return static_cast<int>(std::min<int64_t>(texelSize, read.last + 2));
}

// The texture's widened copy, grown first when the quad reads beyond what it covers.
ImageArgb sourceFor(const DrawState& state, const Mapping& m, const Area& area) {
    const TextureView& view = *state.texture;
    const bool plain = plainCopy(m);
    const DWORD address = state.stage.addressU;
    const int width = axisSizeNeeded(view.argb.width, view.texels.width, address,
                                     texelsRead(m.sx, m.ox, area.x, area.width, plain));
    const int height = axisSizeNeeded(view.argb.height, view.texels.height, address,
                                      texelsRead(m.sy, m.oy, area.y, area.height, plain));
    if (width == view.argb.width && height == view.argb.height) return view.argb;
    return view.covering ? view.covering(width, height) : ImageArgb{};
}

// The texture, scaled by the quad's mapping, over (or replacing) the area. False when the copy
// the quad needs cannot be had.
bool compositeTexture(const DrawState& state, const Mapping& m, const Area& area, pixman_image_t* target,
                      uint32_t alpha) {
    const double sx = m.sx, ox = m.ox, sy = m.sy, oy = m.oy;
    const ImageArgb argb = sourceFor(state, m, area);
    if (argb.pixels == nullptr) return false;
    pixman_image_t* source = imageOf(argb, PIXMAN_a8r8g8b8);
    pixman_image_set_repeat(source, repeatOf(state.stage.addressU));
    int sourceX = area.x, sourceY = area.y;
    if (plainCopy(m)) {
        // A plain copy: every pixel centre lands on a texel centre.
        sourceX += static_cast<int>(ox);
        sourceY += static_cast<int>(oy);
    } else {
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        transform.matrix[0][0] = pixman_double_to_fixed(sx);
        transform.matrix[0][2] = pixman_double_to_fixed(ox);
        transform.matrix[1][1] = pixman_double_to_fixed(sy);
        transform.matrix[1][2] = pixman_double_to_fixed(oy);
        pixman_image_set_transform(source, &transform);
        const DWORD filter = minifies(std::fabs(sx * sy)) ? state.stage.minFilter : state.stage.magFilter;
        pixman_image_set_filter(source, filter == D3DMTEXF_LINEAR ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                nullptr, 0);
    }
    pixman_image_t* mask = nullptr;
    if (alpha != 255) {
        const pixman_color_t weight = gray16(alpha);
        mask = pixman_image_create_solid_fill(&weight);
    }
    pixman_image_composite32(mask ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, source, mask, target, sourceX, sourceY, 0, 0,
                             area.x, area.y, area.width, area.height);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(source);
    return true;
}

void compositeColor(const ImageArgb& targetPixels, pixman_image_t* target, const Area& area, uint32_t color,
                    uint32_t alpha) {
    if (alpha == 255) {
        pixman_fill(targetPixels.pixels, targetPixels.stride / 4, 32, area.x, area.y, area.width, area.height,
                    color | 0xFF000000u);
        return;
    }
    const pixman_color_t premultiplied{static_cast<uint16_t>(mulUn8(channel(color, 16), alpha) * 257),
                                       static_cast<uint16_t>(mulUn8(channel(color, 8), alpha) * 257),
                                       static_cast<uint16_t>(mulUn8(channel(color, 0), alpha) * 257),
                                       static_cast<uint16_t>(alpha * 257)};
    pixman_image_t* source = pixman_image_create_solid_fill(&premultiplied);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, area.x, area.y, area.width,
                             area.height);
    pixman_image_unref(source);
}

}  // namespace

bool drawQuadFast(const DrawState& state, const RasterVertex* v) {
    Quad q;
    if (!findQuad(v, &q) || !trianglesSurvive(state, v)) return false;
    const bool over = state.blend && !(state.srcBlend == D3DMBLEND_ONE && state.destBlend == D3DMBLEND_ZERO);
    if (over && !(state.srcBlend == D3DMBLEND_SRCALPHA && state.destBlend == D3DMBLEND_INVSRCALPHA)) return false;
    const StageResult kind = classify(state, q.diffuse);
    if (kind == StageResult::Other) return false;
    Mapping mapping{};
    if (kind == StageResult::Texture) {
        mapping = mappingOf(q, state.texture->texels);
        if (state.stage.addressU != state.stage.addressV || state.texture->argb.pixels == nullptr ||
            !mapping.fitsPixman())
            return false;
    }
    // An R5G6B5 texel (and the missing texture) has alpha one, so the alpha is one constant.
    const uint32_t result = evaluateStage(state.stage, q.diffuse, 0xFFFFFFFFu);
    const uint32_t alpha = over ? result >> 24 : 255;

    const int left = std::max(state.clipLeft, firstPixelAtOrAfter(snap(q.x0)));
    const int right = std::min(state.clipRight, firstPixelAtOrAfter(snap(q.x1)));
    const int top = std::max(state.clipTop, firstPixelAtOrAfter(snap(q.y0)));
    const int bottom = std::min(state.clipBottom, firstPixelAtOrAfter(snap(q.y1)));
    if (left >= right || top >= bottom || alpha == 0) return true;
    const Area area{left, top, right - left, bottom - top};

    pixman_image_t* target = imageOf(state.target, PIXMAN_x8r8g8b8);
    bool drawn = true;
    if (kind == StageResult::Texture)
        drawn = compositeTexture(state, mapping, area, target, alpha);
    else
        compositeColor(state.target, target, area, result, alpha);
    pixman_image_unref(target);
    return drawn;
}

}  // namespace device::d3dm
