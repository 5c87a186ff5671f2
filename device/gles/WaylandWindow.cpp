// The binding's Wayland window surfaces (WaylandWindow.h).
#include "WaylandWindow.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "device/library.h"
#include "device/wayland.h"

struct wl_egl_window;

namespace device::gles::wayland {

namespace {

// EGL_KHR_platform_wayland: the platform of a display given by a wl_display.
constexpr unsigned kPlatformWayland = 0x31D8;

// libwayland-egl's entry points, in the form its header gives them.
struct WaylandEgl {
    wl_egl_window* (*wl_egl_window_create)(wl_surface* surface, int width, int height) = nullptr;
    void (*wl_egl_window_destroy)(wl_egl_window* window) = nullptr;
    void (*wl_egl_window_resize)(wl_egl_window* window, int width, int height, int dx, int dy) = nullptr;
    void bind(device::SystemLibrary& library) {
        library.bind("wl_egl_window_create", wl_egl_window_create);
        library.bind("wl_egl_window_destroy", wl_egl_window_destroy);
        library.bind("wl_egl_window_resize", wl_egl_window_resize);
    }
};

const WaylandEgl* waylandEgl() { return device::bindOnce<WaylandEgl>("libwayland-egl.so.1"); }

// The bridge's hook, looked up once; null in a program without the bridge.
TaskreelWaylandEglHook hook() {
    static const auto found = reinterpret_cast<TaskreelWaylandEglHook>(::dlsym(RTLD_DEFAULT, kTaskreelWaylandEglHook));
    return found;
}

// What the bridge says about a window; false when the host is not Wayland.
bool ask(uint32_t window, TaskreelWaylandEglWindow& answer) {
    TaskreelWaylandEglHook ask = hook();
    answer = TaskreelWaylandEglWindow{};
    return ask != nullptr && ask(window, &answer) != 0;
}

struct WindowSurface {
    uint32_t window = 0;
    wl_egl_window* native = nullptr;
    int width = 0;
    int height = 0;
    bool swapsWithoutWaiting = false;
};

std::mutex g_lock;
std::map<EGLSurface, WindowSurface> g_surfaces;

}  // namespace

bool active() {
    static const bool wayland = [] {
        TaskreelWaylandEglWindow answer;
        return ask(0, answer);
    }();
    return wayland;
}

EGLDisplay display() {
    TaskreelWaylandEglWindow answer;
    if (!ask(0, answer) || answer.display == nullptr) return EGL_NO_DISPLAY;
    const Mesa& m = mesa();
    if (m.eglGetPlatformDisplay) return m.eglGetPlatformDisplay(kPlatformWayland, answer.display, nullptr);
    return m.eglGetDisplay ? m.eglGetDisplay(answer.display) : EGL_NO_DISPLAY;
}

EGLSurface createWindowSurface(EGLDisplay display, EGLConfig config, uint32_t window, const EGLint* attributes) {
    TaskreelWaylandEglWindow answer;
    const WaylandEgl* egl = waylandEgl();
    if (!ask(window, answer) || answer.surface == nullptr) {
        eglRefuse(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    if (egl == nullptr) {
        eglRefuse(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    // Made before the compositor has configured the window (the program makes its surface before
    // it shows the window): the output's size, which the switcher's window is given, else a
    // pixel until the configure says more.
    const int width = answer.width > 0 ? answer.width : 1, height = answer.height > 0 ? answer.height : 1;
    wl_egl_window* native = egl->wl_egl_window_create(answer.surface, width, height);
    if (native == nullptr) {
        eglRefuse(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    // EGL's native window on the Wayland platform is the wl_egl_window; Mesa's signature here is
    // X11's integer, of the same width.
    EGLSurface surface = mesa().eglCreateWindowSurface(display, config, reinterpret_cast<unsigned long>(native), attributes);
    if (surface == EGL_NO_SURFACE) {
        egl->wl_egl_window_destroy(native);
        return EGL_NO_SURFACE;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_surfaces[surface] = WindowSurface{window, native, width, height, false};
    return surface;
}

bool destroyWindowSurface(EGLDisplay display, EGLSurface surface, EGLBoolean& destroyed) {
    WindowSurface known;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto found = g_surfaces.find(surface);
        if (found == g_surfaces.end()) return false;
        known = found->second;
        g_surfaces.erase(found);
    }
    // Mesa's surface first: it lets go of the wl_egl_window it drew into.
    destroyed = mesa().eglDestroySurface ? mesa().eglDestroySurface(display, surface) : EGL_FALSE;
    if (const WaylandEgl* egl = waylandEgl()) egl->wl_egl_window_destroy(known.native);
    return true;
}

bool fitWindow(EGLSurface surface, EGLint& width, EGLint& height) {
    uint32_t window = 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto found = g_surfaces.find(surface);
        if (found == g_surfaces.end()) return false;
        window = found->second.window;
    }
    TaskreelWaylandEglWindow answer;
    const bool configured = ask(window, answer) && answer.configured && answer.width > 0 && answer.height > 0;
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = g_surfaces.find(surface);
    if (found == g_surfaces.end()) return false;
    WindowSurface& known = found->second;
    if (configured && (answer.width != known.width || answer.height != known.height)) {
        if (const WaylandEgl* egl = waylandEgl()) {
            egl->wl_egl_window_resize(known.native, answer.width, answer.height, 0, 0);
            known.width = answer.width;
            known.height = answer.height;
        }
    }
    width = known.width;
    height = known.height;
    return true;
}

void bound(EGLDisplay display, EGLSurface surface) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto found = g_surfaces.find(surface);
        if (found == g_surfaces.end() || found->second.swapsWithoutWaiting) return;
        found->second.swapsWithoutWaiting = true;
    }
    // The interval belongs to the surface bound to the current context, which this one now is.
    if (mesa().eglSwapInterval) mesa().eglSwapInterval(display, 0);
}

bool mayPresent(EGLSurface surface) {
    uint32_t window = 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto found = g_surfaces.find(surface);
        if (found == g_surfaces.end()) return true;
        window = found->second.window;
    }
    TaskreelWaylandEglWindow answer;
    return ask(window, answer) && answer.shown != 0;
}

}  // namespace device::gles::wayland
