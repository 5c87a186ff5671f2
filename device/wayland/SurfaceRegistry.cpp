// Which surface belongs to which of this process's windows, for the areas that draw into them.
#include <map>
#include <mutex>

#include "device/wayland.h"

namespace device::wayland {

namespace {

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::map<uint32_t, std::shared_ptr<Surface>>& registry() {
    static std::map<uint32_t, std::shared_ptr<Surface>> surfaces;
    return surfaces;
}

}  // namespace

void registerSurface(uint32_t window, std::shared_ptr<Surface> surface) {
    std::lock_guard lock(registryLock());
    registry()[window] = std::move(surface);
}

void unregisterSurface(uint32_t window) {
    std::lock_guard lock(registryLock());
    registry().erase(window);
}

std::shared_ptr<Surface> surfaceOf(uint32_t window) {
    std::lock_guard lock(registryLock());
    auto found = registry().find(window);
    return found != registry().end() ? found->second : nullptr;
}

}  // namespace device::wayland
