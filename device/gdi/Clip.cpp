// Rectangle regions and the clip of a DC. Regions are pixman regions (unions of rectangles);
// a DC keeps its own copy of the selected region in device coordinates.
#include <algorithm>

#include "Objects.h"

using namespace device::gdi;

namespace {

// Counts the rectangles pixman holds, not the shapes that were combined: pixman merges
// (0,0)-(10,10) and (10,0)-(20,10) into one rectangle, so their union is SIMPLEREGION, while an L
// shape needs two and is COMPLEXREGION.
int complexity(const pixman_region32_t& region) {
    const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region));
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Regions take ordered corners; an inverted rectangle is empty.
void setRect(pixman_region32_t* region, int left, int top, int right, int bottom) {
    // Releases the old contents first, so the region passed in must already be initialised;
    // callers with a local region run pixman_region32_init on it beforehand.
    pixman_region32_fini(region);
    // Also guards the unsigned casts below: left 10 and right 5 would otherwise become a width of
    // 4294967291.
    if (right <= left || bottom <= top) {
        pixman_region32_init(region);
        return;
    }
    pixman_region32_init_rect(region, left, top, static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
}

// Without a clip the DC may draw anywhere on its surface: the clip to intersect with is then
// the surface's bounds.
void ensureClip(DC& dc) {
    if (dc.hasClip) return;
    RECT bounds{};
    // With hasClip still false, GetClipBox reports the full surface bounds. The flag may be set
    // only after dc.clip holds them, otherwise the query would intersect with the stale clip.
    GetClipBox(reinterpret_cast<HDC>(&dc), &bounds);
    setRect(&dc.clip, bounds.left, bounds.top, bounds.right, bounds.bottom);
    dc.hasClip = true;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* region = new Region;
    // Swapped corners are put in order here, so (10,10,0,0) covers 0 to 10 both ways. The clip
    // functions below pass their corners as given, and there the same numbers make an empty
    // rectangle.
    setRect(&region->region, std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    registerObject(region);
    return reinterpret_cast<HRGN>(region);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    auto* region = lookup<Region>(handle, Kind::Region);
    if (region == nullptr) return FALSE;
    setRect(&region->region, std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    return TRUE;
}

// Builds the outcome in a separate region and moves it into the destination at the end, so the
// destination may be one of the operands and keeps its old contents when the operation fails.
int CombineRgn(HRGN destHandle, HRGN aHandle, HRGN bHandle, int mode) {
    auto* dest = lookup<Region>(destHandle, Kind::Region);
    auto* a = lookup<Region>(aHandle, Kind::Region);
    // RGN_COPY ignores the second handle, which may therefore be null; the first operand stands in
    // for it to pass the check below.
    auto* b = mode == RGN_COPY ? a : lookup<Region>(bHandle, Kind::Region);
    if (dest == nullptr || a == nullptr || b == nullptr) return ERROR;
    pixman_region32_t result;
    pixman_region32_init(&result);
    bool ok = true;
    switch (mode) {
    case RGN_AND: ok = pixman_region32_intersect(&result, &a->region, &b->region); break;
    case RGN_OR: ok = pixman_region32_union(&result, &a->region, &b->region); break;
    case RGN_DIFF: ok = pixman_region32_subtract(&result, &a->region, &b->region); break;
    case RGN_COPY: ok = pixman_region32_copy(&result, &a->region); break;
    // The union minus the intersection. For the spans 0-10 and 5-15, both is 5-10 and either is
    // 0-15, which leaves 0-5 and 10-15.
    case RGN_XOR: {
        pixman_region32_t both, either;
        pixman_region32_init(&both);
        pixman_region32_init(&either);
        // A failed step skips the rest, yet both temporaries were initialised above, so releasing
        // them is valid on either outcome.
        ok = pixman_region32_intersect(&both, &a->region, &b->region) &&
             pixman_region32_union(&either, &a->region, &b->region) &&
             pixman_region32_subtract(&result, &either, &both);
        pixman_region32_fini(&both);
        pixman_region32_fini(&either);
        break;
    }
    default: ok = false;
    }
    if (!ok) {
        pixman_region32_fini(&result);
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    pixman_region32_fini(&dest->region);
    // The plain struct assignment hands over the rectangle storage, so result must not be released
    // afterwards, and the old region has to be released before it is overwritten.
    dest->region = result;
    return complexity(dest->region);
}

// The box spans gaps as well: a region made of 0-5 and 10-15 reports 0-15, and only the
// COMPLEXREGION result tells that it isn't solid.
int GetRgnBox(HRGN handle, LPRECT box) {
    auto* region = lookup<Region>(handle, Kind::Region);
    if (region == nullptr || box == nullptr) return ERROR;
    const pixman_box32_t* extents = pixman_region32_extents(&region->region);
    *box = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    return complexity(region->region);
}

int SelectClipRgn(HDC handle, HRGN regionHandle) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return ERROR;
    if (regionHandle == nullptr) {
        // hasClip separates "no clip" from an empty clip, which lets nothing through. The region
        // is still left initialised, since later calls release it or copy into it.
        dc->hasClip = false;
        pixman_region32_fini(&dc->clip);
        pixman_region32_init(&dc->clip);
        return SIMPLEREGION;
    }
    auto* region = lookup<Region>(regionHandle, Kind::Region);
    if (region == nullptr) return ERROR;
    pixman_region32_copy(&dc->clip, &region->region);
    dc->hasClip = true;
    return complexity(dc->clip);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return ERROR;
    // Gives the DC a real region to cut from, so the first call on an unclipped DC starts from the
    // whole surface. Later calls can only shrink the clip; an inverted rectangle empties it.
    ensureClip(*dc);
    pixman_region32_t rect;
    pixman_region32_init(&rect);
    setRect(&rect, left, top, right, bottom);
    pixman_region32_intersect(&dc->clip, &dc->clip, &rect);
    pixman_region32_fini(&rect);
    return complexity(dc->clip);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return ERROR;
    ensureClip(*dc);
    pixman_region32_t rect;
    pixman_region32_init(&rect);
    setRect(&rect, left, top, right, bottom);
    // Cutting 10-20 by 10-20 out of a 100 by 100 surface leaves a ring of several rectangles,
    // hence COMPLEXREGION. An inverted rectangle is empty and removes nothing.
    pixman_region32_subtract(&dc->clip, &dc->clip, &rect);
    pixman_region32_fini(&rect);
    return complexity(dc->clip);
}

int GetClipBox(HDC handle, LPRECT rect) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr || rect == nullptr) return ERROR;
    int width = 0, height = 0;
    // A window surface takes precedence over a bitmap. With neither, the size stays 0 by 0 and the
    // result is NULLREGION with an empty box.
    if (dc->windowSurface != nullptr) {
        windowSurfaceSize(*dc->windowSurface, &width, &height);
    } else if (dc->bitmap != nullptr) {
        width = dc->bitmap->surface.width;
        height = dc->bitmap->surface.height;
    }
    pixman_region32_t visible;
    pixman_region32_init_rect(&visible, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Intersects in the local region, so the query leaves the DC's own clip untouched, even where
    // it reaches beyond the surface.
    if (dc->hasClip) pixman_region32_intersect(&visible, &visible, &dc->clip);
    // The extents point into visible, so the box and the complexity must both be taken before it
    // is released.
    const pixman_box32_t* extents = pixman_region32_extents(&visible);
    *rect = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    const int result = complexity(visible);
    pixman_region32_fini(&visible);
    return result;
}

// ---- Rectangle helpers ----
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
// A null pointer counts as empty, as does zero or negative width or height.
BOOL IsRectEmpty(const RECT* rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Built in a local so dest may be a or b. Spans 0-10 and 5-15 give 5-10; 0-10 and 10-20 only
    // touch, giving 10-10, which counts as empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty operand is left out rather than merged, otherwise (0,0,0,0) would stretch
    // (50,50,60,60) back to the origin.
    if (IsRectEmpty(a)) {
        *dest = *b;
    } else if (IsRectEmpty(b)) {
        *dest = *a;
    } else {
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                     std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(dest) ? FALSE : TRUE;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
// Each side moves by the given amount, so the width changes by twice dx. Negative values shrink
// and can invert: 0-10 with dx -6 becomes 6-4, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
// Left and top edges are inside, right and bottom outside: 0-10 contains 9 but not 10, so a point
// on the border of two adjoining rectangles belongs to just one.
BOOL PtInRect(const RECT* rect, POINT point) {
    return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}
// Compares coordinates, not areas: two empty rectangles at different positions are unequal, and a
// null on either side gives FALSE, even when both are null.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? TRUE
               : FALSE;
}
