// Blits, stretching, alpha blending and solid fills, all done by pixman. Four fast paths sit
// in front of pixman's own: a copy between surfaces of one format moves whole rows with memcpy,
// a stretch of a rectangle of one colour is a solid fill (stretchUniform), and bilinear
// stretching or blending that involves 16- or 24-bit pixels is done on exact 32-bit widenings,
// where pixman has SIMD code (see stretchThroughArgb and compositeWide). They give
// the same pixels as the generic path; TASKREEL_GDI_DISABLE_FAST_PATHS=1 turns them off so the
// tests can hold both paths to the same expected values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Composite.h"
#include "device/unorm8.h"

namespace device::gdi {

namespace {

// The clip of the DC set on the destination image for the length of one operation, removed again
// afterwards so another DC selecting the same bitmap later starts clean.
class ClipScope {
public:
    ClipScope(const DC& dc, Surface& surface) : m_surface(surface) {
        effectiveClip(dc, surface, &m_region);
        pixman_image_set_clip_region32(surface.image, &m_region);
    }
    ~ClipScope() {
        pixman_image_set_clip_region32(m_surface.image, nullptr);
        pixman_region32_fini(&m_region);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    pixman_region32_t& region() { return m_region; }

private:
    Surface& m_surface;
    pixman_region32_t m_region;
};

pixman_box32_t boxOf(int x, int y, int w, int h) { return pixman_box32_t{x, y, x + w, y + h}; }

// A copy of part of an image, for the rare blit whose source and destination overlap in one
// bitmap: pixman reads and writes rows in one direction only.
pixman_image_t* snapshot(pixman_image_t* image, int x, int y, int w, int h) {
    pixman_image_t* copy = pixman_image_create_bits(pixman_image_get_format(image), w, h, nullptr, 0);
    if (copy != nullptr) pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, copy, x, y, 0, 0, 0, 0, w, h);
    return copy;
}

// Row copies between surfaces of one format when the whole destination rectangle is visible.
bool copyRowsFast(Surface& dest, const Surface& source, int sx, int sy, int x, int y, int w, int h,
                  pixman_region32_t& clip) {
    if (!fastPathsEnabled() || dest.format != source.format || dest.top == source.top) return false;
    pixman_box32_t box = boxOf(x, y, w, h);
    if (pixman_region32_contains_rectangle(&clip, &box) != PIXMAN_REGION_IN) return false;
    const size_t bytesPerPixel = static_cast<size_t>(dest.format->bitsPerPixel / 8);
    const size_t rowBytes = bytesPerPixel * static_cast<size_t>(w);
    for (int row = 0; row < h; ++row) {
        uint8_t* to = dest.top + static_cast<ptrdiff_t>(y + row) * dest.stride + bytesPerPixel * static_cast<size_t>(x);
        const uint8_t* from =
            source.top + static_cast<ptrdiff_t>(sy + row) * source.stride + bytesPerPixel * static_cast<size_t>(sx);
        std::memcpy(to, from, rowBytes);
    }
    return true;
}


bool isArgb32(pixman_image_t* image) {
    const pixman_format_code_t format = pixman_image_get_format(image);
    return format == PIXMAN_x8r8g8b8 || format == PIXMAN_a8r8g8b8;
}

// A scratch image over a buffer that lives as long as the thread, so a frame's stretches do not
// map and unmap fresh pages every time.
pixman_image_t* scratchImage(std::vector<uint32_t>& buffer, pixman_format_code_t format, int w, int h) {
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (buffer.size() < count) buffer.resize(count);
    return pixman_image_create_bits(format, w, h, buffer.data(), w * 4);
}

void setScaling(pixman_image_t* image, int sw, int sh, int w, int h, double sx, double sy, bool bilinear) {
    // pixman maps each destination pixel centre back into the source through this transform;
    // padding repeats the edge pixels so filtering never fades into black.
    pixman_f_transform scale;
    pixman_f_transform_init_scale(&scale, static_cast<double>(sw) / w, static_cast<double>(sh) / h);
    pixman_f_transform_translate(&scale, nullptr, sx, sy);
    pixman_transform fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &scale);
    pixman_image_set_transform(image, &fixed);
    pixman_image_set_filter(image, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
}

void clearScaling(pixman_image_t* image) {
    pixman_image_set_transform(image, nullptr);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_NONE);
}

// Composites a 32-bit image onto a visible box of the destination. Blending into 16- or 24-bit
// pixels directly takes pixman's generic path; widening the destination box to 32 bits, blending
// there and narrowing back takes its SIMD paths and is about twice as fast, with the same
// pixels, because widening and narrowing are exact.
void compositeWide(pixman_op_t op, pixman_image_t* wide, int wideX, int wideY, pixman_image_t* mask, Surface& dest,
                   const pixman_box32_t& visible) {
    const int vw = visible.x2 - visible.x1, vh = visible.y2 - visible.y1;
    if (isArgb32(dest.image) || (op == PIXMAN_OP_SRC && mask == nullptr)) {
        pixman_image_composite32(op, wide, mask, dest.image, wideX, wideY, 0, 0, visible.x1, visible.y1, vw, vh);
        return;
    }
    thread_local std::vector<uint32_t> destBuffer;
    pixman_image_t* widened = scratchImage(destBuffer, PIXMAN_x8r8g8b8, vw, vh);
    if (widened == nullptr) {
        pixman_image_composite32(op, wide, mask, dest.image, wideX, wideY, 0, 0, visible.x1, visible.y1, vw, vh);
        return;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, dest.image, nullptr, widened, visible.x1, visible.y1, 0, 0, 0, 0, vw, vh);
    pixman_image_composite32(op, wide, mask, widened, wideX, wideY, 0, 0, 0, 0, vw, vh);
    pixman_image_composite32(PIXMAN_OP_SRC, widened, nullptr, dest.image, 0, 0, 0, 0, visible.x1, visible.y1, vw, vh);
    pixman_image_unref(widened);
}

// The part of the destination rectangle that the clip lets through; empty when nothing does.
pixman_box32_t visibleBox(pixman_region32_t& clip, int x, int y, int w, int h) {
    pixman_box32_t visible = *pixman_region32_extents(&clip);
    visible.x1 = std::max(visible.x1, x), visible.y1 = std::max(visible.y1, y);
    visible.x2 = std::min(visible.x2, x + w), visible.y2 = std::min(visible.y2, y + h);
    return visible;
}

// Fast path for blending without scaling into or from 16- or 24-bit pixels: the source box is
// widened to 32 bits, then blended through compositeWide. False when it does not apply.
bool blendThroughArgb(pixman_image_t* source, int sx, int sy, Surface& dest, pixman_region32_t& clip, int x, int y,
                      int w, int h, pixman_op_t op, pixman_image_t* mask) {
    if (!fastPathsEnabled() || (op == PIXMAN_OP_SRC && mask == nullptr) ||
        (isArgb32(source) && isArgb32(dest.image)))
        return false;
    const pixman_box32_t visible = visibleBox(clip, x, y, w, h);
    if (visible.x2 <= visible.x1 || visible.y2 <= visible.y1) return true;
    const int vw = visible.x2 - visible.x1, vh = visible.y2 - visible.y1;
    pixman_image_t* wide = source;
    thread_local std::vector<uint32_t> sourceBuffer;
    if (!isArgb32(source)) {
        wide = scratchImage(sourceBuffer, PIXMAN_x8r8g8b8, vw, vh);
        if (wide == nullptr) return false;
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, wide, sx + visible.x1 - x, sy + visible.y1 - y, 0, 0,
                                 0, 0, vw, vh);
        compositeWide(op, wide, 0, 0, mask, dest, visible);
        pixman_image_unref(wide);
    } else {
        compositeWide(op, wide, sx + visible.x1 - x, sy + visible.y1 - y, mask, dest, visible);
    }
    return true;
}

// The source pixels [first, last) along one axis that the destination pixels [from, to) read,
// within [low, high), for a destination `length` long from `origin` scaled from `sourceLength`
// source pixels from `sourceStart`. Bilinear filtering reads the two pixels around
// (d + 0.5) x scale - 0.5, nearest the one under (d + 0.5) x scale; two pixels more on each side
// cover any rounding of pixman's fixed-point steps, so no pixel read lies outside the span unless
// it lies outside [low, high) as well, where padding answers for it as before.
struct Span {
    int first;
    int last;
};
Span sourceSpan(int from, int to, int origin, int length, int sourceStart, int sourceLength, int low, int high) {
    const double scale = static_cast<double>(sourceLength) / length;
    const int first = static_cast<int>(std::floor(sourceStart + (from - origin + 0.5) * scale - 0.5)) - 2;
    const int last = static_cast<int>(std::ceil(sourceStart + (to - origin - 0.5) * scale + 0.5)) + 2;
    return Span{std::clamp(first, low, high), std::clamp(last, low, high)};
}

// Fast path for bilinear stretching with 16- or 24-bit pixels on either side: pixman filters
// 32-bit pixels with SIMD but 16-bit ones only through its generic path, about seven times
// slower. So the part of the source rectangle that the visible pixels read (with a pixel of
// margin, so filtering sees the same neighbours) is widened to 32 bits, filtered there, and the
// visible part of the result is then stored in the destination's format. Widening and narrowing
// are exact, so the pixels equal the generic path's. False when there is nothing to gain or
// nothing visible.
// The same holds for nearest scaling that blends (a tint stretched from a small tile, say): pixman
// has no fast path for that into 16-bit pixels, about four times slower than widening first.
bool stretchThroughArgb(pixman_image_t* source, int sourceWidth, int sourceHeight, int sx, int sy, int sw, int sh,
                        Surface& dest, pixman_region32_t& clip, int x, int y, int w, int h, pixman_op_t op,
                        pixman_image_t* mask, bool bilinear) {
    if (!fastPathsEnabled() || (isArgb32(source) && isArgb32(dest.image))) return false;
    const int cx0 = std::clamp(sx - 1, 0, sourceWidth), cy0 = std::clamp(sy - 1, 0, sourceHeight);
    const int cx1 = std::clamp(sx + sw + 1, 0, sourceWidth), cy1 = std::clamp(sy + sh + 1, 0, sourceHeight);
    const pixman_box32_t visible = visibleBox(clip, x, y, w, h);
    if (cx1 <= cx0 || cy1 <= cy0 || visible.x2 <= visible.x1 || visible.y2 <= visible.y1) return false;
    // Only the part of that rectangle the visible pixels read is widened: a picture redrawn where
    // its source changed reads a band of the source.
    const Span columns = sourceSpan(visible.x1, visible.x2, x, w, sx, sw, cx0, cx1);
    const Span rows = sourceSpan(visible.y1, visible.y2, y, h, sy, sh, cy0, cy1);
    if (columns.last <= columns.first || rows.last <= rows.first) return false;
    const int bw = columns.last - columns.first, bh = rows.last - rows.first;
    const bool alpha = PIXMAN_FORMAT_A(pixman_image_get_format(source)) > 0;
    const pixman_format_code_t wide = alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
    thread_local std::vector<uint32_t> sourceBuffer, resultBuffer;
    pixman_image_t* widened = scratchImage(sourceBuffer, wide, bw, bh);
    const int vw = visible.x2 - visible.x1, vh = visible.y2 - visible.y1;
    pixman_image_t* result = scratchImage(resultBuffer, wide, vw, vh);
    const bool ok = widened != nullptr && result != nullptr;
    if (ok) {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, widened, columns.first, rows.first, 0, 0, 0, 0, bw, bh);
        setScaling(widened, sw, sh, w, h, sx - columns.first, sy - rows.first, bilinear);
        pixman_image_composite32(PIXMAN_OP_SRC, widened, nullptr, result, visible.x1 - x, visible.y1 - y, 0, 0, 0, 0,
                                 vw, vh);
        compositeWide(op, result, 0, 0, mask, dest, visible);
    }
    if (widened != nullptr) pixman_image_unref(widened);
    if (result != nullptr) pixman_image_unref(result);
    return ok;
}

// The colour of a source rectangle whose pixels are all alike, widened exactly to A8R8G8B8 (an
// opaque alpha for formats without one); false when any pixel differs. Only small rectangles are
// looked at, such as a tile stretched over a whole screen, so that a picture costs no more than
// before. Pixels are compared as stored: two that differ only in unused bits count as different,
// which merely keeps the general path.
bool uniformColour(pixman_image_t* source, int sourceWidth, int sourceHeight, int sx, int sy, int sw, int sh,
                   uint32_t* argb) {
    constexpr long kMostPixels = 64 * 64;
    if (sx < 0 || sy < 0 || sx + sw > sourceWidth || sy + sh > sourceHeight || static_cast<long>(sw) * sh > kMostPixels)
        return false;
    const int bitsPerPixel = PIXMAN_FORMAT_BPP(pixman_image_get_format(source));
    const auto* data = reinterpret_cast<const uint8_t*>(pixman_image_get_data(source));
    if (data == nullptr || bitsPerPixel % 8 != 0) return false;
    const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
    const ptrdiff_t stride = pixman_image_get_stride(source);
    const uint8_t* first = data + sy * stride + static_cast<ptrdiff_t>(sx * bytes);
    for (int row = 0; row < sh; ++row) {
        const uint8_t* pixel = data + (sy + row) * stride + static_cast<ptrdiff_t>(sx * bytes);
        for (int column = 0; column < sw; ++column, pixel += bytes)
            if (std::memcmp(pixel, first, bytes) != 0) return false;
    }
    pixman_image_t* one = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, argb, 4);
    if (one == nullptr) return false;
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, one, sx, sy, 0, 0, 0, 0, 1, 1);
    pixman_image_unref(one);
    return true;
}

// Fast path for a scaled draw from a rectangle of one colour (a tint's tile): nearest and bilinear
// sampling of equal pixels both give that pixel exactly, and padding repeats it, so the draw is a
// fill of the destination rectangle with that colour. Bilinear sampling at the rectangle's edges
// also reads the pixels just outside it (the image pads only at its own edges), so for it the
// rectangle grown by one pixel, within the image, must be of one colour. The constant alpha is
// applied to the colour beforehand, as pixman applies a mask's alpha to each channel, which leaves
// pixman a solid colour over the destination's format: one of its fastest paths, where the
// stretched tile and the mask took three passes over a 32-bit copy of the destination. The same
// pixels either way. False when the source rectangle is not of one colour.
bool stretchUniform(pixman_image_t* source, int sourceWidth, int sourceHeight, int sx, int sy, int sw, int sh,
                    Surface& dest, int x, int y, int w, int h, const ScaledDraw& how) {
    if (how.bilinear) {
        const int x0 = std::max(sx - 1, 0), y0 = std::max(sy - 1, 0);
        const int x1 = std::min(sx + sw + 1, sourceWidth), y1 = std::min(sy + sh + 1, sourceHeight);
        sx = x0, sy = y0, sw = x1 - x0, sh = y1 - y0;
    }
    uint32_t argb = 0;
    if (!fastPathsEnabled() || !uniformColour(source, sourceWidth, sourceHeight, sx, sy, sw, sh, &argb)) return false;
    const uint8_t constantAlpha = how.constantAlpha;
    auto channel = [&](int shift) {
        const uint32_t value = mulUn8((argb >> shift) & 0xFF, constantAlpha);
        return static_cast<uint16_t>(value * 0x101);
    };
    const pixman_color_t colour{channel(16), channel(8), channel(0), channel(24)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    if (solid == nullptr) return false;
    pixman_image_composite32(how.op, solid, nullptr, dest.image, 0, 0, 0, 0, x, y, w, h);
    pixman_image_unref(solid);
    return true;
}

}  // namespace

bool drawScaled(DC& dc, pixman_image_t* source, int sourceWidth, int sourceHeight, int sx, int sy, int sw, int sh,
                int x, int y, int w, int h, const ScaledDraw& how) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return true;
    const bool scaled = sw != w || sh != h;
    if (!scaled) {
        // An unscaled copy takes only the part of the source that exists; the destination shrinks
        // with it, as a blit from beyond a bitmap's edge leaves the destination alone.
        const int left = std::max(0, -sx), top = std::max(0, -sy);
        const int right = std::max(0, sx + sw - sourceWidth), bottom = std::max(0, sy + sh - sourceHeight);
        sx += left, x += left, sy += top, y += top;
        w -= left + right, h -= top + bottom;
        sw = w, sh = h;
        if (w <= 0 || h <= 0) return true;
    }
    const pixman_box32_t area = boxOf(x, y, w, h);
    const bool readsDestination = how.op != PIXMAN_OP_SRC || how.constantAlpha != 255;
    Surface* dest = beginDraw(dc, area, readsDestination);
    if (dest == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    pixman_image_t* own = nullptr;
    if (source == dest->image) {
        // Overlap within one bitmap: work from a copy of the source rectangle.
        const int cx = std::clamp(sx, 0, sourceWidth), cy = std::clamp(sy, 0, sourceHeight);
        const int cw = std::clamp(sx + sw, 0, sourceWidth) - cx, ch = std::clamp(sy + sh, 0, sourceHeight) - cy;
        if (cw <= 0 || ch <= 0) return true;
        own = snapshot(source, cx, cy, cw, ch);
        if (own == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        source = own;
        sx -= cx, sy -= cy;
        sourceWidth = cw, sourceHeight = ch;
    }
    {
        ClipScope clip(dc, *dest);
        pixman_image_t* mask = nullptr;
        if (how.constantAlpha != 255) {
            pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>(how.constantAlpha * 0x101)};
            mask = pixman_image_create_solid_fill(&alpha);
        }
        if (!scaled) {
            bool done = false;
            if (how.op == PIXMAN_OP_SRC && mask == nullptr && own == nullptr &&
                pixman_image_get_format(source) == dest->format->pixman) {
                Surface from{source, dest->format, sourceWidth, sourceHeight,
                             reinterpret_cast<uint8_t*>(pixman_image_get_data(source)), pixman_image_get_stride(source)};
                done = copyRowsFast(*dest, from, sx, sy, x, y, w, h, clip.region());
            }
            if (!done && !blendThroughArgb(source, sx, sy, *dest, clip.region(), x, y, w, h, how.op, mask))
                pixman_image_composite32(how.op, source, mask, dest->image, sx, sy, 0, 0, x, y, w, h);
        } else if (!stretchUniform(source, sourceWidth, sourceHeight, sx, sy, sw, sh, *dest, x, y, w, h, how) &&
                   !((how.bilinear || how.op != PIXMAN_OP_SRC || mask != nullptr) &&
                     stretchThroughArgb(source, sourceWidth, sourceHeight, sx, sy, sw, sh, *dest, clip.region(), x, y, w,
                                        h, how.op, mask, how.bilinear))) {
            setScaling(source, sw, sh, w, h, sx, sy, how.bilinear);
            pixman_image_composite32(how.op, source, mask, dest->image, 0, 0, 0, 0, x, y, w, h);
            clearScaling(source);
        }
        if (mask != nullptr) pixman_image_unref(mask);
    }
    if (own != nullptr) pixman_image_unref(own);
    endDraw(dc, area);
    return true;
}

bool fillBox(DC& dc, const pixman_box32_t& box, COLORREF color) {
    if (box.x2 <= box.x1 || box.y2 <= box.y1) return true;
    Surface* dest = beginDraw(dc, box, false);
    if (dest == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    {
        ClipScope clip(dc, *dest);
        const pixman_color_t pixmanValue = pixmanColor(color);
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dest->image, &pixmanValue, 1, &box);
    }
    endDraw(dc, box);
    return true;
}

bool fillThroughMask(DC& dc, COLORREF color, pixman_image_t* mask, int maskX, int maskY, int maskWidth,
                     int maskHeight) {
    const pixman_box32_t area = boxOf(maskX, maskY, maskWidth, maskHeight);
    Surface* dest = beginDraw(dc, area, true);
    if (dest == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    {
        ClipScope clip(dc, *dest);
        const pixman_color_t pixmanValue = pixmanColor(color);
        pixman_image_t* solid = pixman_image_create_solid_fill(&pixmanValue);
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dest->image, 0, 0, 0, 0, maskX, maskY, maskWidth,
                                 maskHeight);
        pixman_image_unref(solid);
    }
    endDraw(dc, area);
    return true;
}

}  // namespace device::gdi

using namespace device::gdi;

namespace {

// The raster operations that need no source, as the colour they fill with; DSTINVERT is handled
// on its own.
bool constantRop(DWORD rop, DC& dc, COLORREF* color) {
    switch (rop) {
    case BLACKNESS: *color = RGB(0, 0, 0); return true;
    case WHITENESS: *color = RGB(255, 255, 255); return true;
    case PATCOPY: *color = dc.brush != nullptr ? dc.brush->color : 0; return true;
    default: return false;
    }
}

bool invertBox(DC& dc, const pixman_box32_t& box) {
    Surface* dest = beginDraw(dc, box, true);
    if (dest == nullptr) return false;
    {
        ClipScope clip(dc, *dest);
        // Inverting is DIFFERENCE with white on every channel.
        pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        pixman_image_t* solid = pixman_image_create_solid_fill(&white);
        pixman_image_composite32(PIXMAN_OP_DIFFERENCE, solid, nullptr, dest->image, 0, 0, 0, 0, box.x1, box.y1,
                                 box.x2 - box.x1, box.y2 - box.y1);
        pixman_image_unref(solid);
    }
    endDraw(dc, box);
    return true;
}

bool sourceBlit(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sx, int sy, int sw, int sh,
                DWORD rop, const ScaledDraw& how) {
    DC* dest = lookupDC(destHandle);
    if (dest == nullptr) return false;
    if (width < 0 || height < 0 || sw < 0 || sh < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    COLORREF color = 0;
    if (constantRop(rop, *dest, &color)) return fillBox(*dest, pixman_box32_t{x, y, x + width, y + height}, color);
    if (rop == DSTINVERT) return invertBox(*dest, pixman_box32_t{x, y, x + width, y + height});
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    DC* source = lookupDC(sourceHandle);
    if (source == nullptr) return false;
    Surface* from = sourceSurface(*source, pixman_box32_t{sx, sy, sx + sw, sy + sh});
    if (from == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return drawScaled(*dest, from->image, from->width, from->height, sx, sy, sw, sh, x, y, width, height, how);
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    return sourceBlit(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop, ScaledDraw{}) ? TRUE
                                                                                                         : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop) {
    DC* dc = lookupDC(dest);
    if (dc == nullptr) return FALSE;
    ScaledDraw how;
    how.bilinear = dc->stretchMode >= HALFTONE;
    return sourceBlit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop, how) ? TRUE
                                                                                                             : FALSE;
}

BOOL AlphaBlend(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
    DC* dest = lookupDC(destHandle);
    DC* source = lookupDC(sourceHandle);
    if (dest == nullptr || source == nullptr) return FALSE;
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || width < 0 || height < 0 || sw < 0 || sh < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Surface* from = sourceSurface(*source, pixman_box32_t{sx, sy, sx + sw, sy + sh});
    if (from == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ScaledDraw how;
    how.op = PIXMAN_OP_OVER;
    how.bilinear = dest->stretchMode >= HALFTONE;
    how.constantAlpha = blend.SourceConstantAlpha;
    pixman_image_t* image = from->image;
    pixman_image_t* withAlpha = nullptr;
    if ((blend.AlphaFormat & AC_SRC_ALPHA) != 0) {
        // The same pixels seen as premultiplied A8R8G8B8: the fourth byte becomes the alpha.
        if (from->format->bitsPerPixel != 32) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        withAlpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, from->width, from->height,
                                             reinterpret_cast<uint32_t*>(from->top), from->stride);
        image = withAlpha;
    }
    const bool ok = drawScaled(*dest, image, from->width, from->height, sx, sy, sw, sh, x, y, width, height, how);
    if (withAlpha != nullptr) pixman_image_unref(withAlpha);
    return ok ? TRUE : FALSE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr || rect == nullptr) return 0;
    auto* brush = lookup<Brush>(brushHandle, Kind::Brush);
    if (brush == nullptr) return 0;
    if (brush->style == BS_NULL) return 1;
    return fillBox(*dc, pixman_box32_t{rect->left, rect->top, rect->right, rect->bottom}, brush->color) ? 1 : 0;
}
