// 8-bit unsigned normalised arithmetic, shared by the raster engine and the Direct3D Mobile
// device: where they compute a pixel themselves, it must match what pixman computes.
#pragma once

#include <cstdint>

namespace device {

// a * b / 255 for 8-bit values, rounded exactly as pixman rounds when it applies a mask's alpha
// (exact for b = 255).
inline uint32_t mulUn8(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

}  // namespace device
