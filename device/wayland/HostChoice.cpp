// Which host the device runs on, decided once per process so that every area agrees: the
// TASKREEL_HOST variable when it names one (for tests and for a desktop that offers both), else
// Wayland when the environment names a compositor, else X11.
#include <cstdlib>
#include <string_view>

#include "device/wayland.h"

namespace device::wayland {

bool active() {
    static const bool wayland = [] {
        const char* forced = std::getenv("TASKREEL_HOST");
        if (forced && std::string_view(forced) == "wayland") return true;
        if (forced && std::string_view(forced) == "x11") return false;
        const char* compositor = std::getenv("WAYLAND_DISPLAY");
        return compositor != nullptr && *compositor != '\0';
    }();
    return wayland;
}

}  // namespace device::wayland
