// Pens, lines and the binary raster operations (SetROP2). A line becomes a list of boxes (runs of
// pixels); the boxes are clipped as one region and then either filled by pixman (the copy mix)
// or combined with the stored pixels by the mix's truth table. The table works on stored values,
// which is what makes R2_XORPEN and R2_NOT undo themselves when drawn twice (the caret relies on
// that).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Composite.h"

using namespace device::gdi;

namespace {

constexpr int kDashOn = 18;
constexpr int kDashOff = 6;

// Appends the pixels from a to b, b excluded, as boxes of the pen's width.
void lineBoxes(POINT a, POINT b, const Pen& pen, std::vector<pixman_box32_t>& boxes) {
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int steps = std::max(dx, dy);
    if (steps == 0) return;
    const int sx = b.x > a.x ? 1 : b.x < a.x ? -1 : 0, sy = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
    const int half = pen.width > 1 ? pen.width / 2 : 0;
    const int thick = pen.width > 1 ? pen.width : 1;
    const bool dashed = pen.style == PS_DASH;
    // Bresenham along the major axis; consecutive pixels of one row or column merge into a run.
    int error = (dx > dy ? dx : -dy) / 2;
    int x = a.x, y = a.y;
    for (int i = 0; i < steps; ++i) {
        const bool on = !dashed || (i % (kDashOn + kDashOff)) < kDashOn;
        if (on) {
            pixman_box32_t box{x, y, x + 1, y + 1};
            if (dy == 0) box.y1 -= half, box.y2 = box.y1 + thick;
            if (dx == 0) box.x1 -= half, box.x2 = box.x1 + thick;
            bool merged = false;
            if (!boxes.empty()) {
                pixman_box32_t& last = boxes.back();
                if (last.y1 == box.y1 && last.y2 == box.y2 && (last.x2 == box.x1 || last.x1 == box.x2)) {
                    last.x1 = std::min(last.x1, box.x1), last.x2 = std::max(last.x2, box.x2);
                    merged = true;
                } else if (last.x1 == box.x1 && last.x2 == box.x2 && (last.y2 == box.y1 || last.y1 == box.y2)) {
                    last.y1 = std::min(last.y1, box.y1), last.y2 = std::max(last.y2, box.y2);
                    merged = true;
                }
            }
            if (!merged) boxes.push_back(box);
        }
        const int e = error;
        if (e > -dx) error -= dy, x += sx;
        if (e < dy) error += dx, y += sy;
    }
}

// The mix's truth table: bit (2 * pen + dest) of (mode - 1) is the result for those input bits.
template <class Word>
inline Word mix(int mode, Word pen, Word dest) {
    const unsigned table = static_cast<unsigned>(mode - 1);
    Word result = 0;
    if (table & 1) result |= static_cast<Word>(~pen & ~dest);
    if (table & 2) result |= static_cast<Word>(~pen & dest);
    if (table & 4) result |= static_cast<Word>(pen & ~dest);
    if (table & 8) result |= static_cast<Word>(pen & dest);
    return result;
}

// Combines the pen's stored value with each pixel of the boxes. Only the colour bits change, so
// the unused bit of X1R5G5B5 and the X byte stay as they were.
void mixBoxes(Surface& surface, const pixman_box32_t* boxes, int count, int mode, uint32_t penPixel) {
    const PixelFormat& format = *surface.format;
    const uint32_t colourBits = format.redMask | format.greenMask | format.blueMask;
    const int bytes = format.bitsPerPixel / 8;
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& box = boxes[i];
        for (int y = box.y1; y < box.y2; ++y) {
            uint8_t* row = surface.top + static_cast<ptrdiff_t>(y) * surface.stride;
            for (int x = box.x1; x < box.x2; ++x) {
                uint8_t* p = row + static_cast<ptrdiff_t>(x) * bytes;
                uint32_t value = 0;
                std::memcpy(&value, p, static_cast<size_t>(bytes));
                const uint32_t mixed = mix<uint32_t>(mode, penPixel, value);
                value = (value & ~colourBits) | (mixed & colourBits);
                std::memcpy(p, &value, static_cast<size_t>(bytes));
            }
        }
    }
}

bool drawBoxes(DC& dc, std::vector<pixman_box32_t>& boxes, COLORREF color) {
    if (boxes.empty() || dc.rop2 == R2_NOP) return true;
    pixman_region32_t region;
    pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()));
    const pixman_box32_t area = *pixman_region32_extents(&region);
    const bool readsDestination = dc.rop2 != R2_COPYPEN && dc.rop2 != R2_BLACK && dc.rop2 != R2_WHITE &&
                                  dc.rop2 != R2_NOTCOPYPEN;
    Surface* surface = beginDraw(dc, area, readsDestination);
    if (surface == nullptr) {
        pixman_region32_fini(&region);
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    pixman_region32_t clip;
    effectiveClip(dc, *surface, &clip);
    pixman_region32_intersect(&region, &region, &clip);
    pixman_region32_fini(&clip);
    int count = 0;
    const pixman_box32_t* visible = pixman_region32_rectangles(&region, &count);
    if (dc.rop2 == R2_COPYPEN || dc.rop2 == R2_BLACK || dc.rop2 == R2_WHITE || dc.rop2 == R2_NOTCOPYPEN) {
        COLORREF fill = dc.rop2 == R2_BLACK ? RGB(0, 0, 0) : dc.rop2 == R2_WHITE ? RGB(255, 255, 255) : color;
        if (dc.rop2 == R2_NOTCOPYPEN) fill = colorFromPixel(*surface->format, ~pixelFromColor(*surface->format, color));
        const pixman_color_t value = pixmanColor(fill);
        pixman_image_fill_boxes(PIXMAN_OP_SRC, surface->image, &value, count, visible);
    } else {
        mixBoxes(*surface, visible, count, dc.rop2, pixelFromColor(*surface->format, color));
    }
    pixman_region32_fini(&region);
    endDraw(dc, area);
    return true;
}

}  // namespace

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return FALSE;
    const POINT from = dc->position;
    dc->position = POINT{x, y};
    if (dc->pen == nullptr || dc->pen->style == PS_NULL) return TRUE;
    std::vector<pixman_box32_t> boxes;
    lineBoxes(from, POINT{x, y}, *dc->pen, boxes);
    return drawBoxes(*dc, boxes, dc->pen->color) ? TRUE : FALSE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr || points == nullptr || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const POINT saved = dc->position;
    dc->position = points[0];
    bool ok = true;
    for (int i = 1; i < count && ok; ++i) ok = LineTo(handle, points[i].x, points[i].y) != FALSE;
    dc->position = saved;
    return ok ? TRUE : FALSE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (dc->brush != nullptr && dc->brush->style != BS_NULL)
        fillBox(*dc, pixman_box32_t{left, top, right, bottom}, dc->brush->color);
    if (dc->pen == nullptr || dc->pen->style == PS_NULL || right - left < 1 || bottom - top < 1) return TRUE;
    const POINT corners[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    std::vector<pixman_box32_t> boxes;
    for (int i = 0; i < 4; ++i) lineBoxes(corners[i], corners[i + 1], *dc->pen, boxes);
    if (boxes.empty()) boxes.push_back(pixman_box32_t{left, top, left + 1, top + 1});
    return drawBoxes(*dc, boxes, dc->pen->color) ? TRUE : FALSE;
}
