// Window and screen DCs on the Wayland host. A window DC draws into the window's shared-memory
// buffer, which the bridge hands out holding what was last shown, and shows the changed rectangle
// after each drawing call. A screen DC is read through a copy of the output (the compositor's
// screen copy); drawing on the screen itself is not something a Wayland client may do, so such a
// drawing goes into a buffer of its own and is never shown.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "Objects.h"
#include "PixelFormats.h"
#include "device/host.h"
#include "device/wayland.h"

namespace device::gdi {

namespace {

// B,G,R,X bytes: what wl_shm's XRGB8888 and the screen copy hold.
const PixelFormat* hostFormat() { return formatForMasks(32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu); }

// Points `surface` at pixels the caller owns, remaking the pixman image only when they moved.
bool wrap(Surface& surface, uint8_t* top, int width, int height, int stride) {
    if (surface.image != nullptr && surface.top == top && surface.width == width && surface.height == height &&
        surface.stride == stride)
        return true;
    if (surface.image != nullptr) pixman_image_unref(surface.image);
    surface.format = hostFormat();
    surface.top = top;
    surface.width = width;
    surface.height = height;
    surface.stride = stride;
    surface.image = pixman_image_create_bits(surface.format->pixman, width, height, reinterpret_cast<uint32_t*>(top), stride);
    return surface.image != nullptr;
}

constexpr int kFramePaceMs = 50;

class WaylandWindowSurface final : public WindowSurface {
public:
    explicit WaylandWindowSurface(std::shared_ptr<wayland::Surface> window) : m_window(std::move(window)) {}
    ~WaylandWindowSurface() override {
        if (m_surface.image != nullptr) pixman_image_unref(m_surface.image);
    }

    Surface* begin(const pixman_box32_t&, bool) override {
        std::lock_guard lock(m_mutex);
        return frame();
    }
    void end(const pixman_box32_t& area) override {
        std::lock_guard lock(m_mutex);
        if (!m_drawing) return;
        m_drawing = false;
        const int x1 = std::max(area.x1, 0), y1 = std::max(area.y1, 0);
        const int x2 = std::min(area.x2, m_surface.width), y2 = std::min(area.y2, m_surface.height);
        m_window->present(x1, y1, std::max(x2 - x1, 0), std::max(y2 - y1, 0));
    }
    // The window's own pixels, as last shown: the frame being drawn holds them.
    Surface* source(const pixman_box32_t&) override {
        std::lock_guard lock(m_mutex);
        return frame();
    }
    const PixelFormat* format() const override { return hostFormat(); }
    bool size(int* width, int* height) override { return m_window->size(*width, *height); }

private:
    // The buffer to draw into: the one already taken for a frame not yet shown, else the next,
    // once the compositor has shown the last one (its frame callback), so that frames follow the
    // screen's pace rather than pile up. A compositor that does not call back (the surface is
    // covered, say) costs at most kFramePaceMs.
    Surface* frame() {
        if (m_drawing) return &m_surface;
        m_window->waitFrame(kFramePaceMs);
        int width = 0, height = 0, stride = 0;
        if (!m_window->size(width, height)) return nullptr;
        uint8_t* pixels = m_window->beginFrame(stride);
        if (pixels == nullptr || !wrap(m_surface, pixels, width, height, stride)) return nullptr;
        m_drawing = true;
        return &m_surface;
    }

    std::shared_ptr<wayland::Surface> m_window;
    std::mutex m_mutex;
    Surface m_surface;
    bool m_drawing = false;  // a buffer is taken and not yet presented
};

class WaylandScreenSurface final : public WindowSurface {
public:
    ~WaylandScreenSurface() override {
        if (m_surface.image != nullptr) pixman_image_unref(m_surface.image);
    }
    // Drawings on the screen land in the copy and stay there.
    Surface* begin(const pixman_box32_t&, bool readsDestination) override {
        std::lock_guard lock(m_mutex);
        if (readsDestination || m_pixels.bytes.empty()) return read();
        return &m_surface;
    }
    void end(const pixman_box32_t&) override {}
    Surface* source(const pixman_box32_t&) override {
        std::lock_guard lock(m_mutex);
        return read();
    }
    const PixelFormat* format() const override { return hostFormat(); }
    bool size(int* width, int* height) override { return wayland::outputSize(*width, *height); }

private:
    Surface* read() {
        if (!wayland::copyScreen(m_pixels)) return nullptr;
        return wrap(m_surface, m_pixels.bytes.data(), m_pixels.width, m_pixels.height, m_pixels.stride) ? &m_surface
                                                                                                        : nullptr;
    }
    std::mutex m_mutex;
    wayland::ScreenPixels m_pixels;
    Surface m_surface;
};

}  // namespace

WindowSurface* openWaylandSurface(HWND window, bool screen) {
    if (!wayland::connected()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (screen) return new WaylandScreenSurface;
    std::shared_ptr<wayland::Surface> surface = wayland::surfaceOf(static_cast<uint32_t>(device::xidOf(window)));
    if (surface == nullptr) {
        // Another application's window: its pixels are the compositor's to show, not ours to draw.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return new WaylandWindowSurface(std::move(surface));
}

bool waylandScreenInfo(int* width, int* height, int* bitsPerPixel) {
    if (!wayland::connected() || !wayland::outputSize(*width, *height)) return false;
    *bitsPerPixel = 32;
    return true;
}

}  // namespace device::gdi
