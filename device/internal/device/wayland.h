// The device layer's bridge to a Wayland compositor (phoc, or any wlroots compositor that offers
// the same protocols), the second host beside X11 (device/x11.h). Private to the device layer.
//
// One connection per process, opened on first use to the compositor WAYLAND_DISPLAY names. A
// thread of the bridge reads and dispatches every event and keeps what they say (the output's
// size, the other applications' toplevels, the seat) under one lock; the calls below may come from
// any thread. A call that needs the compositor's answer (a screen copy, a round trip) waits for it
// with a bound, so a compositor that stops answering costs a time-out, never a hang. A compositor
// that goes away ends the program with one line on standard error, as a lost X display does.
//
// What a Wayland compositor tells a client is less than what X11 told every client: another
// application's toplevel has a title, an application id and states (activated, minimised,
// maximised, full screen), but no process, no position and no stacking order. Callers take the
// "unknown" path for what is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_display;
struct wl_surface;

namespace device::wayland {

// ---- The host ----
// Whether the device runs on a Wayland host, decided once per process: TASKREEL_HOST=wayland or
// x11 forces one; otherwise Wayland when WAYLAND_DISPLAY is set, else X11.
bool active();

// Connects on first use; false when no compositor answers or it lacks a protocol the device needs
// (wl_compositor, wl_shm, zwlr_layer_shell_v1, zwlr_foreign_toplevel_manager_v1,
// zwlr_screencopy_manager_v1; said once on standard error, with the name of what is missing).
bool connected();

// The compositor's display, for Mesa's EGL on the Wayland platform. Null when not connected.
wl_display* display();

// The first output's size in pixels (its current mode, after its transform); false before the
// compositor has said it.
bool outputSize(int& width, int& height);

// ---- Other applications' windows (zwlr_foreign_toplevel_manager_v1) ----
// Handles for toplevels are numbers of the bridge, at least kToplevelBase, handed out in the order
// the compositor announced the toplevels and never reused in the process.
constexpr uint32_t kToplevelBase = 0x40000000u;

struct Toplevel {
    uint32_t handle = 0;
    std::wstring title;
    std::string appId;
    bool activated = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
};
// Every toplevel whose first "done" has arrived, the most recently activated first (Wayland has no
// stacking order; the order of activation is the nearest thing to it).
std::vector<Toplevel> toplevels();
std::optional<Toplevel> toplevel(uint32_t handle);
// The activated toplevel, 0 when none is.
uint32_t activeToplevel();
// Requests; false when the handle names no toplevel (any more) or there is no seat to activate on.
bool activate(uint32_t handle);
bool close(uint32_t handle);
bool setMinimized(uint32_t handle, bool minimized);
// Called on the bridge's thread, without its lock held, each time the activated toplevel changes
// (including to none). One watcher per process; null removes it.
void watchActivation(std::function<void(uint32_t handle)> watcher);

// ---- The screen (zwlr_screencopy_manager_v1) ----
// A copy of the whole output, 32 bits per pixel as B,G,R,X bytes (XRGB8888 in little-endian
// memory), rows `stride` bytes apart, top row first. False when the compositor refuses or does not
// answer within `timeoutMs`.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;
};
bool copyScreen(ScreenPixels& pixels, int timeoutMs = 1000);

// ---- Surfaces of this process's windows ----
// Input and state changes for one of this process's surfaces, delivered on the bridge's thread to
// the surface's sink (which must not call back into the surface). Positions are in the surface's
// pixels. Keys are Linux input event codes (KEY_*, as wl_keyboard sends them).
struct SurfaceEvent {
    enum class Kind {
        Configured,    // the compositor gave the surface a size (width, height); draw at that size
        PointerDown,   // first button or touch point down at (x, y)
        PointerMove,   // moved, pressed or not
        PointerUp,     // released at (x, y)
        KeyDown,
        KeyUp,
        FocusGained,   // keyboard focus came to the surface (not FocusIn: X11 has a macro of that name)
        FocusLost,
        Closed,        // the compositor took the surface away (output gone, close asked)
    };
    Kind kind = Kind::Configured;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t key = 0;
    uint32_t timeMs = 0;  // the compositor's time stamp
};
using SurfaceSink = std::function<void(const SurfaceEvent&)>;

// A window of this process on the compositor. Full screen: a layer-shell surface on the overlay
// layer of the output, anchored to all edges, that takes keyboard focus while shown (the switcher).
// Otherwise an xdg toplevel of the given size. Its wl_surface is made with it and lasts as long as
// it; it has no role, no buffer (and is not on screen) until shown and configured.
class Surface {
public:
    static std::unique_ptr<Surface> create(bool fullScreen, int width, int height, const std::wstring& title,
                                           const std::string& appId, SurfaceSink sink);
    virtual ~Surface() = default;

    // Maps the surface: it gets its role on the compositor (and is configured, announced by a
    // Configured event); hide unmaps it, takes the role away and lets its buffers go, keeping the
    // wl_surface. Both return at once.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool shown() const = 0;
    // Waits (at most timeoutMs) until the compositor has configured the shown surface; false when
    // it did not or the surface is hidden.
    virtual bool waitConfigured(int timeoutMs) = 0;
    virtual void setTitle(const std::wstring& title) = 0;

    // The configured size; false before the first configure or while hidden.
    virtual bool size(int& width, int& height) const = 0;

    // Software presentation through wl_shm, double buffered. beginFrame gives a buffer of the
    // configured size (B,G,R,X bytes, rows `stride` apart) holding what was last presented, waiting
    // (at most timeoutMs) for the compositor to release it; null when hidden, unconfigured or the
    // wait ran out. present attaches it with the damaged rectangle and commits; the next frame may
    // be drawn at once into the other buffer.
    virtual uint8_t* beginFrame(int& stride, int timeoutMs = 1000) = 0;
    virtual void present(int x, int y, int width, int height) = 0;
    // Waits for the compositor's frame callback of the last presented frame (the pace of the
    // screen), at most timeoutMs; false when it did not come.
    virtual bool waitFrame(int timeoutMs) = 0;

    // For EGL on the Wayland platform (wl_egl_window): the surface, the same one shown or hidden.
    // Only a shown surface may be given a buffer.
    virtual wl_surface* wlSurface() const = 0;
};

// ---- This process's windows' surfaces, by window handle ----
// The user area makes a window's surface and registers it; the areas that draw into a window (gdi,
// gles) find it here, as they find an X window by its id on the X11 host.
void registerSurface(uint32_t window, std::shared_ptr<Surface> surface);
void unregisterSurface(uint32_t window);
std::shared_ptr<Surface> surfaceOf(uint32_t window);

}  // namespace device::wayland

// ---- What the GLES binding asks the bridge ----
// The binding library (device/gles) is loaded at run time and links none of the device layer, yet
// must draw into the surfaces of the bridge of the process that loaded it. Every executable that
// links the bridge exports this C function dynamically (device/wayland/CMakeLists.txt); the binding
// finds it with dlsym(RTLD_DEFAULT, kTaskreelWaylandEglHook). Without it the binding is on X11.
extern "C" {

struct TaskreelWaylandEglWindow {
    wl_display* display;  // the bridge's connection; null when no compositor answers
    wl_surface* surface;  // the window's; null when `window` names no window of this process
    // The size to draw at: the compositor's configure while the window is shown and configured
    // (`configured` nonzero), otherwise the output's, what a full-screen window will be given (0
    // while the output is not known).
    int width;
    int height;
    int configured;
    int shown;  // nonzero while the window is shown: only then may its surface be given a buffer
};

// 0 when the host is not Wayland (`answer` untouched); otherwise 1 with `answer` filled. Window 0
// asks for the display alone. Any thread.
int taskreelWaylandEglWindow(uint32_t window, TaskreelWaylandEglWindow* answer);
using TaskreelWaylandEglHook = int (*)(uint32_t window, TaskreelWaylandEglWindow* answer);
}
constexpr char kTaskreelWaylandEglHook[] = "taskreelWaylandEglWindow";
