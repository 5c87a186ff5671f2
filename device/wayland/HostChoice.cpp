// Which host the device runs on: the kernel area decides it once per process (hostIsWayland, see
// device/host.h), so that every area, the runtime folder's name among them, agrees.
#include "device/host.h"
#include "device/wayland.h"

namespace device::wayland {

bool active() { return hostIsWayland(); }

}  // namespace device::wayland
