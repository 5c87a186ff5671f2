// The animation clocks. The counter's frequency is read once, as the program reads it at start.
#include "config_app/Clock.h"

#include "device/kernel.h"

namespace {

// Reads both clocks through function pointers that start at the system's counters and that
// setClockSources can redirect.
double systemSeconds() {
    static const double s_dFrequency = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        // A frequency of 0 becomes 1.0, so the division below stays defined.
        return frequency.QuadPart > 0 ? static_cast<double>(frequency.QuadPart) : 1.0;
    }();
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / s_dFrequency;
}

DWORD systemTicks() { return GetTickCount(); }

double (*s_pfnSeconds)() = systemSeconds;
DWORD (*s_pfnTicks)() = systemTicks;

}  // namespace

double clockSeconds() { return s_pfnSeconds(); }
DWORD clockTicks() { return s_pfnTicks(); }

void setClockSources(double (*pfnSeconds)(), DWORD (*pfnTicks)()) {
    // Each pointer falls back by itself, so a caller can replace one clock and keep the system's
    // other one.
    s_pfnSeconds = pfnSeconds != nullptr ? pfnSeconds : systemSeconds;
    s_pfnTicks = pfnTicks != nullptr ? pfnTicks : systemTicks;
}
