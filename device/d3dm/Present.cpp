// Present and the back buffer. The device draws into a 32-bit working copy; the R5G6B5 back
// buffer (a DIB section) receives it when the frame is presented or the program reads the back
// buffer. Presenting BitBlts the back buffer into the focus window's GDI DC, so a Direct3D
// Mobile frame reaches the screen exactly the way a GDI frame does (shared memory and a put of
// the changed area, done before the call returns).
#include <pixman.h>

#include "Device.h"

namespace device::d3dm {

namespace {

// Copies between the two forms with pixman: narrowing truncates, widening replicates bits.
void convert(pixman_format_code_t fromFormat, void* from, int fromStride, pixman_format_code_t toFormat, void* to,
             int toStride, int width, int height) {
    pixman_image_t* source = pixman_image_create_bits(fromFormat, width, height, static_cast<uint32_t*>(from), fromStride);
    pixman_image_t* dest = pixman_image_create_bits(toFormat, width, height, static_cast<uint32_t*>(to), toStride);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, dest, 0, 0, 0, 0, 0, 0, width, height);
    pixman_image_unref(source);
    pixman_image_unref(dest);
}

}  // namespace

void Device::storeWorking() {
    if (m_eSync != Sync::WorkingNewer) return;
    const Image565& back = m_pBackBuffer->image();
    convert(PIXMAN_x8r8g8b8, m_working.data(), back.width * 4, PIXMAN_r5g6b5, back.pixels, back.stride, back.width,
            back.height);
    m_eSync = Sync::Same;
}

void Device::loadWorking() {
    if (m_eSync != Sync::SurfaceNewer) return;
    const Image565& back = m_pBackBuffer->image();
    convert(PIXMAN_r5g6b5, back.pixels, back.stride, PIXMAN_x8r8g8b8, m_working.data(), back.width * 4, back.width,
            back.height);
    m_eSync = Sync::Same;
}

void Device::beforeAccess() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    storeWorking();
}

void Device::afterWrite() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_eSync = Sync::SurfaceNewer;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirtyRegion) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (source != nullptr || dest != nullptr || overrideWindow != nullptr || dirtyRegion != nullptr ||
        m_hWnd == nullptr || !m_pBackBuffer->idle())
        return D3DMERR_INVALIDCALL;
    if (m_hWindowDC == nullptr) m_hWindowDC = ::GetDC(m_hWnd);
    if (m_hWindowDC == nullptr) return D3DMERR_DRIVERINTERNALERROR;
    storeWorking();
    // A DC of our own on the back buffer: the surface's GetDC would count as a write.
    HDC backBuffer = CreateCompatibleDC(nullptr);
    HGDIOBJ old = backBuffer != nullptr ? SelectObject(backBuffer, m_pBackBuffer->bitmap()) : nullptr;
    BOOL shown = FALSE;
    if (old != nullptr) {
        const Image565& image = m_pBackBuffer->image();
        shown = BitBlt(m_hWindowDC, 0, 0, image.width, image.height, backBuffer, 0, 0, SRCCOPY);
        SelectObject(backBuffer, old);
    }
    if (backBuffer != nullptr) DeleteDC(backBuffer);
    return shown ? D3DM_OK : D3DMERR_DRIVERINTERNALERROR;
}

HRESULT Device::GetBackBuffer(UINT index, int type, IDirect3DMobileSurface** surface) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (index != 0 || type != D3DMBACKBUFFER_TYPE_MONO || surface == nullptr) return D3DMERR_INVALIDCALL;
    m_pBackBuffer->AddRef();
    *surface = m_pBackBuffer;
    return D3DM_OK;
}

}  // namespace device::d3dm
