// CopyRects: rectangles of one surface to points of another, row by row. Both surfaces hold
// R5G6B5 pixels; a rectangle that reaches outside either surface fails the whole call before
// anything is copied, so a caller never gets half a picture.
#include <cstring>

#include "Device.h"

namespace device::d3dm {

namespace {

// Copies the rows of area that differ from what the destination holds: a screenshot that
// changed in a band changes only that band of a texture, and the texture's widened copy is
// brought up to date for those rows alone. Returns the destination's rows that changed (an
// empty rectangle when none did).
RECT copyChangedRows(const Image565& src, const RECT& area, const Image565& dst, POINT at) {
    const size_t bytes = size_t(area.right - area.left) * 2;
    RECT changed{at.x, 0, at.x + (area.right - area.left), 0};
    for (LONG y = area.top; y < area.bottom; ++y) {
        uint16_t* to = dst.row(at.y + (y - area.top)) + at.x;
        const uint16_t* from = src.row(y) + area.left;
        if (std::memcmp(to, from, bytes) == 0) continue;
        std::memcpy(to, from, bytes);
        const LONG row = at.y + (y - area.top);
        if (changed.top == changed.bottom) changed.top = row;
        changed.bottom = row + 1;
    }
    return changed;
}

}  // namespace

HRESULT Device::CopyRects(IDirect3DMobileSurface* source, const RECT* rects, UINT count,
                          IDirect3DMobileSurface* dest, const POINT* points) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto* from = static_cast<Surface*>(source);
    auto* to = static_cast<Surface*>(dest);
    if (from == nullptr || to == nullptr || from == to || !from->idle() || !to->idle()) return D3DMERR_INVALIDCALL;
    if (from == m_pBackBuffer) storeWorking();
    if (to == m_pBackBuffer) storeWorking();
    const Image565& src = from->image();
    const Image565& dst = to->image();
    const RECT whole{0, 0, src.width, src.height};
    const UINT n = rects == nullptr ? 1 : count;
    for (UINT i = 0; i < n; ++i) {
        const RECT& r = rects == nullptr ? whole : rects[i];
        const POINT at = points == nullptr ? POINT{r.left, r.top} : points[i];
        if (r.left < 0 || r.top < 0 || r.right > src.width || r.bottom > src.height || r.left >= r.right ||
            r.top >= r.bottom || at.x < 0 || at.y < 0 || at.x + (r.right - r.left) > dst.width ||
            at.y + (r.bottom - r.top) > dst.height)
            return D3DMERR_INVALIDCALL;
    }
    for (UINT i = 0; i < n; ++i) {
        const RECT& r = rects == nullptr ? whole : rects[i];
        const POINT at = points == nullptr ? POINT{r.left, r.top} : points[i];
        to->written(copyChangedRows(src, r, dst, at));
    }
    if (to == m_pBackBuffer) m_eSync = Sync::SurfaceNewer;
    return D3DM_OK;
}

}  // namespace device::d3dm
