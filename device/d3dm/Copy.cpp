// CopyRects: rectangles of one surface to points of another, row by row. Both surfaces hold
// R5G6B5 pixels; a rectangle that reaches outside either surface fails the whole call before
// anything is copied, so a caller never gets half a picture.
#include <cstring>

#include "Device.h"

namespace device::d3dm {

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
        const size_t bytes = size_t(r.right - r.left) * 2;
        for (LONG y = r.top; y < r.bottom; ++y) std::memcpy(dst.row(at.y + (y - r.top)) + at.x, src.row(y) + r.left, bytes);
        to->written(RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
    }
    if (to == m_pBackBuffer) m_eSync = Sync::SurfaceNewer;
    return D3DM_OK;
}

}  // namespace device::d3dm
