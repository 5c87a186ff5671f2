// The bridge's answer to the GLES binding (device/wayland.h, "What the GLES binding asks the
// bridge"). The binding is a library of its own, loaded at run time, with no device library in
// it: it reaches the bridge of its process only through this function, exported from the
// executable (CMakeLists.txt) and found by name.
#include "device/wayland.h"

extern "C" int taskreelWaylandEglWindow(uint32_t window, TaskreelWaylandEglWindow* answer) {
    namespace wl = device::wayland;
    if (!wl::active()) return 0;
    TaskreelWaylandEglWindow found{};
    found.display = wl::connected() ? wl::display() : nullptr;
    if (window != 0 && found.display != nullptr) {
        if (std::shared_ptr<wl::Surface> surface = wl::surfaceOf(window)) {
            found.surface = surface->wlSurface();
            found.shown = surface->shown() ? 1 : 0;
            found.configured = surface->size(found.width, found.height) ? 1 : 0;
        }
    }
    if (!found.configured && !wl::outputSize(found.width, found.height)) found.width = found.height = 0;
    if (answer != nullptr) *answer = found;
    return 1;
}
