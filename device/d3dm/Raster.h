// The drawing side of the software device: what one draw call needs (the target, the texture, the
// stage and blend states, the clip) and the two ways of drawing it. The target is the device's
// 32-bit working copy of its R5G6B5 back buffer (x8r8g8b8: pixman's fast scaling and blending
// paths exist for 32-bit images only); the device stores it as R5G6B5 when the frame is shown. Device.cpp turns buffers and
// primitive types into a plain list of triangles and hands it to drawTriangles, which gives a
// quad that pixman can composite in one call to FastPath.cpp and everything else to the general
// triangle path in TrianglePath.cpp. Both follow the same rules (pixel centres at +0.5, texel
// coordinate = u * width, top-left fill rule on a 1/256-pixel grid, 7-bit bilinear weights,
// 8-bit blending with rounding), so they agree to a level or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "device/d3dm.h"

namespace device::d3dm {

// R5G6B5 pixels, top row first; stride in bytes.
struct Image565 {
    uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    uint16_t* row(int y) const { return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + ptrdiff_t(y) * stride); }
};

// 0xXXRRGGBB pixels (the top byte is ignored), top row first; stride in bytes.
struct ImageArgb {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + ptrdiff_t(y) * stride); }
};

// A texture as both paths read it: its R5G6B5 texels, and the same texels widened to opaque
// a8r8g8b8 for pixman (argb.pixels NULL when the fast paths are off). The widened copy may cover
// only the written corner of the texels (ArgbCopy.h); covering gives one grown to at least the
// width and height asked for.
struct TextureView {
    Image565 texels;
    ImageArgb argb;
    std::function<ImageArgb(int width, int height)> covering;
};

// One vertex as the rasteriser sees it: screen position, diffuse 0xAARRGGBB, first texture set.
struct RasterVertex {
    float x = 0, y = 0;
    uint32_t diffuse = 0xFFFFFFFFu;
    float u = 0, v = 0;
};

struct StageState {
    DWORD colorOp = D3DMTOP_MODULATE;
    DWORD colorArg1 = D3DMTA_TEXTURE;
    DWORD colorArg2 = D3DMTA_CURRENT;
    DWORD alphaOp = D3DMTOP_SELECTARG1;
    DWORD alphaArg1 = D3DMTA_TEXTURE;
    DWORD alphaArg2 = D3DMTA_CURRENT;
    DWORD addressU = D3DMTADDRESS_WRAP;
    DWORD addressV = D3DMTADDRESS_WRAP;
    DWORD magFilter = D3DMTEXF_POINT;
    DWORD minFilter = D3DMTEXF_POINT;
    uint32_t textureFactor = 0xFFFFFFFFu;
};

struct DrawState {
    ImageArgb target;
    // The pixels that may change: the viewport within the target (left, top inclusive).
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    const TextureView* texture = nullptr;  // NULL: the TEXTURE argument is opaque white
    StageState stage;
    bool blend = false;
    DWORD srcBlend = D3DMBLEND_ONE;
    DWORD destBlend = D3DMBLEND_ZERO;
    DWORD cull = D3DMCULL_CCW;
};

// Draws count triangles, three vertices each.
void drawTriangles(const DrawState& state, const RasterVertex* vertices, size_t count);

// ---- Shared by both paths ----
// Vertex positions snap to this grid (1/256 of a pixel) before coverage is decided.
constexpr int kSubpixelBits = 8;
inline int64_t snap(float coordinate) { return static_cast<int64_t>(coordinate * (1 << kSubpixelBits) + (coordinate < 0 ? -0.5f : 0.5f)); }

// Whether a triangle with this signed area (twice the area, in snapped units, positive when it
// runs clockwise on the screen) survives the cull mode.
bool survivesCull(int64_t doubleArea, DWORD cull);

// The first pixel whose centre lies at or after the snapped coordinate: the left and top edges
// of a quad are inclusive, the right and bottom exclusive.
int firstPixelAtOrAfter(int64_t snapped);

// Minification when a pixel covers more than one texel.
bool minifies(double texelsPerPixelArea);

// True when this pixman path drew the triangles (two triangles making one rectangle).
bool drawQuadFast(const DrawState& state, const RasterVertex* vertices);
// The general path: one triangle.
void drawTriangleGeneral(const DrawState& state, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);

}  // namespace device::d3dm
