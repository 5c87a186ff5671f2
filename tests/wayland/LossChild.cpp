// A program of the device layer whose compositor the test kills: it shows the switcher's kind of
// surface, says "ready" and waits for nothing in particular. The bridge's own thread must notice
// the compositor's end and end the program with one line and status 1.
// Usage: wayland_loss_child RUNTIME_DIR WAYLAND_DISPLAY
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "device/wayland.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    ::setenv("XDG_RUNTIME_DIR", argv[1], 1);
    ::setenv("WAYLAND_DISPLAY", argv[2], 1);
    if (!device::wayland::connected()) return 3;
    auto surface = device::wayland::Surface::create(true, 0, 0, L"Lost", "taskreel.loss-test",
                                                    [](const device::wayland::SurfaceEvent&) {});
    if (!surface) return 4;
    surface->show();
    if (!surface->waitConfigured(10000)) return 5;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) ::pause();
}
