// The texture stage (one stage, the operations and arguments the header lists) and the blend
// unit, per pixel in 8-bit integers. The rounding follows pixman's (a * b / 255 rounded, sums
// saturated), so that the fast path's composites and this code give the same numbers.
#include "TextureStage.h"

#include <algorithm>

namespace device::d3dm {

namespace {

uint32_t argument(DWORD arg, uint32_t diffuse, uint32_t texel, uint32_t factor) {
    uint32_t value = diffuse;
    switch (arg & D3DMTA_SELECTMASK) {
    case D3DMTA_TEXTURE: value = texel; break;
    case D3DMTA_TFACTOR: value = factor; break;
    default: break;  // DIFFUSE, and CURRENT, which is the diffuse colour at the first stage
    }
    if (arg & D3DMTA_ALPHAREPLICATE) value = (value >> 24) * 0x01010101u;
    if (arg & D3DMTA_COMPLEMENT) value = ~value;
    return value;
}

uint32_t lerp(uint32_t a, uint32_t b, uint32_t weight) {
    return std::min<uint32_t>(255, mulUn8(a, weight) + mulUn8(b, 255 - weight));
}

// One channel of one operation; the three alphas are the weights of the BLEND operations.
uint32_t operate(DWORD op, uint32_t a, uint32_t b, uint32_t current, uint32_t diffuseAlpha, uint32_t texelAlpha,
                 uint32_t factorAlpha) {
    switch (op) {
    case D3DMTOP_SELECTARG1: return a;
    case D3DMTOP_SELECTARG2: return b;
    case D3DMTOP_MODULATE: return mulUn8(a, b);
    case D3DMTOP_MODULATE2X: return std::min<uint32_t>(255, mulUn8(a, b) * 2);
    case D3DMTOP_MODULATE4X: return std::min<uint32_t>(255, mulUn8(a, b) * 4);
    case D3DMTOP_ADD: return std::min<uint32_t>(255, a + b);
    case D3DMTOP_SUBTRACT: return a > b ? a - b : 0;
    case D3DMTOP_BLENDDIFFUSEALPHA: return lerp(a, b, diffuseAlpha);
    case D3DMTOP_BLENDTEXTUREALPHA: return lerp(a, b, texelAlpha);
    case D3DMTOP_BLENDFACTORALPHA: return lerp(a, b, factorAlpha);
    case D3DMTOP_BLENDCURRENTALPHA: return lerp(a, b, diffuseAlpha);
    default: return current;  // DISABLE: the stage passes the diffuse colour on
    }
}

uint32_t blendFactor(DWORD blend, uint32_t sourceChannel, uint32_t sourceAlpha, uint32_t destChannel) {
    switch (blend) {
    case D3DMBLEND_ZERO: return 0;
    case D3DMBLEND_SRCCOLOR: return sourceChannel;
    case D3DMBLEND_INVSRCCOLOR: return 255 - sourceChannel;
    case D3DMBLEND_SRCALPHA: return sourceAlpha;
    case D3DMBLEND_INVSRCALPHA: return 255 - sourceAlpha;
    case D3DMBLEND_INVDESTALPHA: return 0;  // the back buffer's alpha is one
    case D3DMBLEND_DESTCOLOR: return destChannel;
    case D3DMBLEND_INVDESTCOLOR: return 255 - destChannel;
    default: return 255;  // ONE, DESTALPHA
    }
}

}  // namespace

uint32_t evaluateStage(const StageState& stage, uint32_t diffuse, uint32_t texel) {
    const uint32_t factor = stage.textureFactor;
    const uint32_t c1 = argument(stage.colorArg1, diffuse, texel, factor);
    const uint32_t c2 = argument(stage.colorArg2, diffuse, texel, factor);
    const uint32_t a1 = argument(stage.alphaArg1, diffuse, texel, factor);
    const uint32_t a2 = argument(stage.alphaArg2, diffuse, texel, factor);
    const uint32_t diffuseAlpha = diffuse >> 24, texelAlpha = texel >> 24, factorAlpha = factor >> 24;
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        result |= operate(stage.colorOp, channel(c1, shift), channel(c2, shift), channel(diffuse, shift), diffuseAlpha,
                          texelAlpha, factorAlpha)
                  << shift;
    }
    result |= operate(stage.alphaOp, a1 >> 24, a2 >> 24, diffuseAlpha, diffuseAlpha, texelAlpha, factorAlpha) << 24;
    return result;
}

uint32_t blendPixel(const DrawState& state, uint32_t source, uint32_t destination) {
    if (!state.blend) return source | 0xFF000000u;
    const uint32_t sourceAlpha = source >> 24;
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = channel(source, shift), d = channel(destination, shift);
        const uint32_t value = mulUn8(s, blendFactor(state.srcBlend, s, sourceAlpha, d)) +
                               mulUn8(d, blendFactor(state.destBlend, s, sourceAlpha, d));
        result |= std::min<uint32_t>(255, value) << shift;
    }
    return result;
}

}  // namespace device::d3dm
