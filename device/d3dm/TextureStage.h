// The texture stage and the blend unit in 8-bit integer arithmetic, shared by the general path
// (per pixel) and the fast path (which evaluates the stage once to see whether the result is
// the texture itself or a constant colour). Colours are 0xAARRGGBB.
#pragma once

#include <cstdint>

#include "Raster.h"
#include "device/unorm8.h"

namespace device::d3dm {

inline uint32_t channel(uint32_t color, int shift) { return (color >> shift) & 0xFF; }

// The stage's output (colour and alpha) for one pixel.
uint32_t evaluateStage(const StageState& stage, uint32_t diffuse, uint32_t texel);

// The blend unit: source over what the target holds, as the render states say. destination is
// 0xFFRRGGBB (the back buffer has no alpha).
uint32_t blendPixel(const DrawState& state, uint32_t source, uint32_t destination);

// R5G6B5 <-> 0xFFRRGGBB: widening replicates the top bits, narrowing truncates.
inline uint32_t expand565(uint16_t p) {
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}
inline uint16_t narrow565(uint32_t c) {
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

}  // namespace device::d3dm
