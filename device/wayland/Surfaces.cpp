// This process's windows on the compositor. The switcher's full-screen window is a layer-shell
// surface on the overlay layer (above every application, the whole output, keyboard focus while
// shown); any other window is an xdg toplevel. A window's wl_surface lives as long as the window,
// because EGL on the Wayland platform wraps it once, when the program makes its window surface
// (before it first shows the window), and keeps drawing into it after every hide and show. Its
// role object is what comes and goes: show gives the surface a new layer surface or toplevel, hide
// takes the buffer off (a null buffer committed: the compositor unmaps it) and then destroys the
// role object, so a hidden window is gone from the screen and from every task list, and the next
// show starts as the first did, with a commit without a buffer that asks for a configure.
//
// Frames are drawn in software into two wl_shm buffers. beginFrame hands out the one the
// compositor is not reading, after copying the last presented frame into it, so a caller that
// redraws only a damaged rectangle still presents a whole, right picture.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "Bridge.h"
#include "ShmBuffer.h"
#include "device/host.h"
#include "LayerShellProtocol.h"
#include "xdg-shell-client-protocol.h"

namespace device::wayland {
namespace bridge {
namespace {

std::atomic<uint64_t> g_lastSurfaceId{0};

class ShellSurface final : public Surface {
public:
    ShellSurface(bool fullScreen, int width, int height, std::wstring title, std::string appId, SurfaceSink sink)
        : m_fullScreen(fullScreen),
          m_width(width),
          m_height(height),
          m_title(std::move(title)),
          m_appId(std::move(appId)),
          m_id(++g_lastSurfaceId) {
        State& s = state();
        {
            std::lock_guard delivering(s.delivery);
            s.sinks[m_id] = std::move(sink);
        }
        std::lock_guard held(s.lock);
        m_surface = wl_compositor_create_surface(s.compositor);
        wl_surface_add_listener(m_surface, &kSurfaceListener, this);
        s.surfaceIds[m_surface] = m_id;
        flush(s);
    }

    ~ShellSurface() override {
        State& s = state();
        // Delivery first (the lock order), so that no event is being handed to the sink when it goes.
        std::lock_guard delivering(s.delivery);
        hide();
        {
            std::lock_guard held(s.lock);
            s.surfaceIds.erase(m_surface);
            wl_surface_destroy(m_surface);
            m_surface = nullptr;
            flush(s);
        }
        s.sinks.erase(m_id);
    }

    void show() override {
        State& s = state();
        std::lock_guard held(s.lock);
        if (m_shown) return;
        m_shown = true;
        if (m_fullScreen) {
            makeLayerSurface(s);
        } else {
            makeToplevel(s);
        }
        // The first commit carries no buffer: it asks the compositor for a configure.
        wl_surface_commit(m_surface);
        flush(s);
    }

    void hide() override {
        State& s = state();
        std::lock_guard held(s.lock);
        if (!m_shown) return;
        m_shown = false;
        forgetInput(s);
        for (auto& [callback, number] : m_frameCallbacks) wl_callback_destroy(callback);
        m_frameCallbacks.clear();
        // Without its buffer first: a role object may be given only to a surface that has none,
        // and the compositor unmaps a surface whose buffer is taken off, whatever its role.
        wl_surface_attach(m_surface, nullptr, 0, 0);
        wl_surface_commit(m_surface);
        if (m_layerSurface) zwlr_layer_surface_v1_destroy(m_layerSurface);
        if (m_toplevel) xdg_toplevel_destroy(m_toplevel);
        if (m_xdgSurface) xdg_surface_destroy(m_xdgSurface);
        m_layerSurface = nullptr;
        m_toplevel = nullptr;
        m_xdgSurface = nullptr;
        for (auto& buffer : m_buffers) buffer.reset();
        m_configured = false;
        m_drawing = m_lastPresented = -1;
        m_presented = m_framesDone = 0;
        flush(s);
    }

    bool shown() const override {
        std::lock_guard held(state().lock);
        return m_shown;
    }

    bool waitConfigured(int timeoutMs) override {
        State& s = state();
        std::unique_lock held(s.lock);
        return waitFor(s, held, timeoutMs, [&] { return !m_shown || m_configured; }) && m_shown;
    }

    void setTitle(const std::wstring& title) override {
        State& s = state();
        std::lock_guard held(s.lock);
        m_title = title;
        if (m_toplevel) {
            xdg_toplevel_set_title(m_toplevel, toUtf8(m_title).c_str());
            flush(s);
        }
    }

    bool size(int& width, int& height) const override {
        std::lock_guard held(state().lock);
        if (!m_shown || !m_configured) return false;
        width = m_configuredWidth;
        height = m_configuredHeight;
        return true;
    }

    uint8_t* beginFrame(int& stride, int timeoutMs) override {
        State& s = state();
        std::unique_lock held(s.lock);
        if (!m_shown || !m_configured || !makeBuffers(s)) return nullptr;
        int next = m_lastPresented == 0 ? 1 : 0;
        if (!waitFor(s, held, timeoutMs, [&] { return !m_shown || !m_buffers[next] || !m_buffers[next]->busy(); }) ||
            !m_shown || !m_buffers[next]) {
            return nullptr;
        }
        ShmBuffer& buffer = *m_buffers[next];
        if (m_lastPresented >= 0 && m_buffers[m_lastPresented]) {
            std::memcpy(buffer.pixels(), m_buffers[m_lastPresented]->pixels(), buffer.size());
        }
        m_drawing = next;
        stride = buffer.stride();
        return buffer.pixels();
    }

    void present(int x, int y, int width, int height) override {
        State& s = state();
        std::lock_guard held(s.lock);
        if (!m_shown || m_drawing < 0 || !m_buffers[m_drawing]) return;
        ShmBuffer& buffer = *m_buffers[m_drawing];
        int left = std::clamp(x, 0, buffer.width()), top = std::clamp(y, 0, buffer.height());
        int right = std::clamp(x + width, left, buffer.width()), bottom = std::clamp(y + height, top, buffer.height());
        wl_surface_attach(m_surface, buffer.buffer(), 0, 0);
        if (s.compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
            wl_surface_damage_buffer(m_surface, left, top, right - left, bottom - top);
        } else {
            wl_surface_damage(m_surface, left, top, right - left, bottom - top);
        }
        wl_callback* callback = wl_surface_frame(m_surface);
        wl_callback_add_listener(callback, &kFrameListener, this);
        m_frameCallbacks[callback] = ++m_presented;
        wl_surface_commit(m_surface);
        buffer.setBusy();
        m_lastPresented = m_drawing;
        m_drawing = -1;
        flush(s);
    }

    bool waitFrame(int timeoutMs) override {
        State& s = state();
        std::unique_lock held(s.lock);
        if (!m_shown || m_presented == 0) return false;
        uint64_t presented = m_presented;
        return waitFor(s, held, timeoutMs, [&] { return !m_shown || m_framesDone >= presented; }) && m_shown;
    }

    wl_surface* wlSurface() const override {
        std::lock_guard held(state().lock);
        return m_surface;
    }

private:
    void makeLayerSurface(State& s) {
        m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(s.layerShell, m_surface, s.output.proxy,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "taskreel");
        zwlr_layer_surface_v1_add_listener(m_layerSurface, &kLayerListener, this);
        zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
        zwlr_layer_surface_v1_set_anchor(m_layerSurface,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // -1: over any panel's reserved zone too, the whole output.
        zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, 1);
    }

    void makeToplevel(State& s) {
        m_xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, m_surface);
        xdg_surface_add_listener(m_xdgSurface, &kXdgSurfaceListener, this);
        m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
        xdg_toplevel_add_listener(m_toplevel, &kToplevelListener, this);
        xdg_toplevel_set_title(m_toplevel, toUtf8(m_title).c_str());
        if (!m_appId.empty()) xdg_toplevel_set_app_id(m_toplevel, m_appId.c_str());
        m_suggestedWidth = m_suggestedHeight = 0;
    }

    // The buffers at the configured size; a new size drops the old ones (their content too).
    bool makeBuffers(State& s) {
        for (int i = 0; i < 2; ++i) {
            auto& buffer = m_buffers[i];
            if (buffer && (buffer->width() != m_configuredWidth || buffer->height() != m_configuredHeight)) {
                buffer.reset();
                if (m_lastPresented == i) m_lastPresented = -1;
            }
            if (!buffer) {
                buffer = ShmBuffer::create(s.shm, m_configuredWidth, m_configuredHeight, m_configuredWidth * 4,
                                           WL_SHM_FORMAT_XRGB8888);
                if (!buffer) return false;
            }
        }
        return true;
    }

    // The compositor gave the surface a size: the bridge acknowledges it at once (the next commit
    // answers it) and tells the sink when the size is new.
    void configured(int width, int height) {
        if (width <= 0) width = m_width;
        if (height <= 0) height = m_height;
        bool news = !m_configured || width != m_configuredWidth || height != m_configuredHeight;
        m_configured = true;
        m_configuredWidth = width;
        m_configuredHeight = height;
        if (!news) return;
        SurfaceEvent event;
        event.kind = SurfaceEvent::Kind::Configured;
        event.width = width;
        event.height = height;
        queueSurfaceEvent(state(), m_id, event);
    }

    void closed() {
        SurfaceEvent event;
        event.kind = SurfaceEvent::Kind::Closed;
        queueSurfaceEvent(state(), m_id, event);
    }

    void forgetInput(State& s) {
        if (s.seat.pointerFocus == m_id) s.seat.pointerFocus = 0;
        if (s.seat.touchFocus == m_id) s.seat.touchFocus = 0;
        if (s.seat.keyboardFocus == m_id) s.seat.keyboardFocus = 0;
    }

    static ShellSurface& of(void* data) { return *static_cast<ShellSurface*>(data); }

    // ---- Listener tables ----
    static void surfaceEnter(void*, wl_surface*, wl_output*) {}
    static void surfaceLeave(void*, wl_surface*, wl_output*) {}
    static constexpr wl_surface_listener kSurfaceListener = {surfaceEnter, surfaceLeave};

    static void frameDone(void* data, wl_callback* callback, uint32_t) {
        ShellSurface& surface = of(data);
        auto found = surface.m_frameCallbacks.find(callback);
        if (found != surface.m_frameCallbacks.end()) {
            surface.m_framesDone = std::max(surface.m_framesDone, found->second);
            surface.m_frameCallbacks.erase(found);
        }
        wl_callback_destroy(callback);
    }
    static constexpr wl_callback_listener kFrameListener = {frameDone};

    static void layerConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t width,
                               uint32_t height) {
        zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
        of(data).configured(static_cast<int>(width), static_cast<int>(height));
    }
    static void layerClosed(void* data, zwlr_layer_surface_v1*) { of(data).closed(); }
    static constexpr zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

    static void xdgSurfaceConfigure(void* data, xdg_surface* xdgSurface, uint32_t serial) {
        ShellSurface& surface = of(data);
        xdg_surface_ack_configure(xdgSurface, serial);
        surface.configured(surface.m_suggestedWidth, surface.m_suggestedHeight);
    }
    static constexpr xdg_surface_listener kXdgSurfaceListener = {xdgSurfaceConfigure};

    static void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
        // Applied with the xdg_surface's configure that follows; 0 leaves the size to the client.
        of(data).m_suggestedWidth = width;
        of(data).m_suggestedHeight = height;
    }
    static void toplevelClose(void* data, xdg_toplevel*) { of(data).closed(); }
    static void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
    static void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
    static constexpr xdg_toplevel_listener kToplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                                toplevelCapabilities};

    const bool m_fullScreen;
    const int m_width;
    const int m_height;
    std::wstring m_title;
    const std::string m_appId;
    const uint64_t m_id;

    // Under the bridge's lock. The surface is made with the object and destroyed with it.
    wl_surface* m_surface = nullptr;
    bool m_shown = false;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    xdg_surface* m_xdgSurface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    int m_suggestedWidth = 0;
    int m_suggestedHeight = 0;
    bool m_configured = false;
    int m_configuredWidth = 0;
    int m_configuredHeight = 0;
    std::unique_ptr<ShmBuffer> m_buffers[2];
    int m_drawing = -1;        // the buffer beginFrame handed out
    int m_lastPresented = -1;  // the buffer holding the last presented frame
    std::map<wl_callback*, uint64_t> m_frameCallbacks;  // each pending callback and its frame's number
    uint64_t m_presented = 0;
    uint64_t m_framesDone = 0;
};

}  // namespace

uint64_t surfaceIdOf(State& s, wl_surface* surface) {
    auto found = surface ? s.surfaceIds.find(surface) : s.surfaceIds.end();
    return found != s.surfaceIds.end() ? found->second : 0;
}

void queueSurfaceEvent(State& s, uint64_t surfaceId, const SurfaceEvent& event) {
    if (surfaceId != 0) s.pendingEvents.emplace_back(surfaceId, event);
}

}  // namespace bridge

std::unique_ptr<Surface> Surface::create(bool fullScreen, int width, int height, const std::wstring& title,
                                         const std::string& appId, SurfaceSink sink) {
    if (!connected()) return nullptr;
    {
        bridge::State& s = bridge::state();
        std::lock_guard held(s.lock);
        // Full screen needs the layer shell (checked at connection); a window needs xdg-shell.
        if (!fullScreen && !s.wmBase) return nullptr;
    }
    return std::make_unique<bridge::ShellSurface>(fullScreen, width, height, title, appId, std::move(sink));
}

}  // namespace device::wayland
