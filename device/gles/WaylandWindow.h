// The binding on a Wayland host: Mesa's EGL on the Wayland platform, on the connection of the
// bridge of the process that loaded this library (device/wayland.h's hook for the binding), and
// window surfaces that wrap the window's wl_surface in a wl_egl_window (libwayland-egl, opened on
// first use like Mesa). Without the hook, or when it says the host is not Wayland, none of this is
// used and the binding draws on X11 as it always did.
//
// Three things differ from X11:
// - The window's size is the compositor's configure, which the bridge keeps; the wl_egl_window
//   follows it when a context is bound (Mesa takes the new size for the next frame it draws).
// - Mesa's swap waits for the compositor's frame callback of the swap before it, and a compositor
//   sends frame callbacks only for a surface on the screen. A window hidden right after a swap
//   would leave that wait for the first swap after it is shown again, before the buffer that
//   puts it back on the screen is attached: the program would hang. The surfaces swap without
//   waiting (interval 0); the program paces its frames itself.
// - A window's surface may be given a buffer only while the window is shown (the bridge takes
//   the surface's role away while it is hidden), so a swap of a hidden window is dropped.
#pragma once

#include <cstdint>

#include "Host.h"

namespace device::gles::wayland {

// Whether the host is Wayland, asked of the bridge once.
bool active();
// Mesa's display on the bridge's connection; EGL_NO_DISPLAY when there is none.
EGLDisplay display();

EGLSurface createWindowSurface(EGLDisplay display, EGLConfig config, uint32_t window, const EGLint* attributes);
// False when the surface is not a Wayland window surface of this library's.
bool destroyWindowSurface(EGLDisplay display, EGLSurface surface, EGLBoolean& destroyed);

// Before a context is bound to `surface`: fits its wl_egl_window to the window's configured size.
// False when the surface is not one of these; otherwise the size it now has.
bool fitWindow(EGLSurface surface, EGLint& width, EGLint& height);
// After the first binding of a context to `surface`: its swaps do not wait for the compositor.
void bound(EGLDisplay display, EGLSurface surface);
// Whether a frame swapped into `surface` may reach the window now (true for a surface not one of these).
bool mayPresent(EGLSurface surface);

}  // namespace device::gles::wayland
