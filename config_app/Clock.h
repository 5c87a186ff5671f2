// The two clocks of the settings program's animations: seconds from the high-resolution counter
// (blink, auto-scroll, fling and scroll-to steps) and the system tick count in milliseconds (drag
// timing). Both can be replaced, so the animations' arithmetic can be checked step by step.
#pragma once

#include "device/types.h"

double clockSeconds();
DWORD clockTicks();

// Replaces the sources; null restores the system's. For tests.
void setClockSources(double (*pfnSeconds)(), DWORD (*pfnTicks)());
