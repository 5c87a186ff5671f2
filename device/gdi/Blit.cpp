// Blits, stretching, alpha blending and solid fills, all done by pixman. The only code here that
// touches pixels itself is the fast path for a copy between surfaces of one format, which moves
// whole rows with memcpy; TASKREEL_GDI_DISABLE_FAST_PATHS=1 turns it off so tests can compare it
// with pixman's result.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Composite.h"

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
            if (!done) pixman_image_composite32(how.op, source, mask, dest->image, sx, sy, 0, 0, x, y, w, h);
        } else {
            // pixman maps each destination pixel centre back into the source through this
            // transform; padding repeats the edge pixels so filtering never fades into black.
            pixman_f_transform scale;
            pixman_f_transform_init_scale(&scale, static_cast<double>(sw) / w, static_cast<double>(sh) / h);
            pixman_f_transform_translate(&scale, nullptr, sx, sy);
            pixman_transform fixed;
            pixman_transform_from_pixman_f_transform(&fixed, &scale);
            pixman_image_set_transform(source, &fixed);
            pixman_image_set_filter(source, how.bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
            pixman_image_composite32(how.op, source, mask, dest->image, 0, 0, 0, 0, x, y, w, h);
            pixman_image_set_transform(source, nullptr);
            pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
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
