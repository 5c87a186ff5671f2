// Present and the back buffer. The back buffer is a DIB section; presenting BitBlts it into the
// focus window's GDI DC, so a Direct3D Mobile frame reaches the screen exactly the way a GDI
// frame does (shared memory and a put of the changed area, done before the call returns).
#include "Device.h"

namespace device::d3dm {

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirtyRegion) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (source != nullptr || dest != nullptr || overrideWindow != nullptr || dirtyRegion != nullptr ||
        m_hWnd == nullptr || !m_pBackBuffer->idle())
        return D3DMERR_INVALIDCALL;
    if (m_hWindowDC == nullptr) m_hWindowDC = ::GetDC(m_hWnd);
    if (m_hWindowDC == nullptr) return D3DMERR_DRIVERINTERNALERROR;
    HDC backBuffer = nullptr;
    if (FAILED(m_pBackBuffer->GetDC(&backBuffer))) return D3DMERR_DRIVERINTERNALERROR;
    const Image565& image = m_pBackBuffer->image();
    const BOOL shown = BitBlt(m_hWindowDC, 0, 0, image.width, image.height, backBuffer, 0, 0, SRCCOPY);
    m_pBackBuffer->ReleaseDC(backBuffer);
    return shown ? D3DM_OK : D3DMERR_DRIVERINTERNALERROR;
}

HRESULT Device::GetBackBuffer(UINT index, int type, IDirect3DMobileSurface** surface) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index != 0 || type != D3DMBACKBUFFER_TYPE_MONO || surface == nullptr) return D3DMERR_INVALIDCALL;
    m_pBackBuffer->AddRef();
    *surface = m_pBackBuffer;
    return D3DM_OK;
}

}  // namespace device::d3dm
