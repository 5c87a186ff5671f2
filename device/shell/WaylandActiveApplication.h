// The "Active Application" notification on a Wayland host (see WaylandActiveApplication.cpp).
#pragma once

#include "device/shell.h"

namespace device::shell {

// Null when there is no compositor.
HREGNOTIFY startWaylandWatch(REGISTRYNOTIFYCALLBACK callback, DWORD userData);
// False when `notify` is not a watch of this kind.
bool stopWaylandWatch(HREGNOTIFY notify);

}  // namespace device::shell
