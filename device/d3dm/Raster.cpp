// The entry of the drawing side: hands quads to the pixman path when it can take them and
// everything else to the general triangle path, and holds the rules both paths share.
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "Raster.h"

namespace device::d3dm {

namespace {

std::atomic<int> g_fastPaths{-1};  // -1: not yet read from the environment

// Triangles with a corner beyond these are not drawn: the edge functions and the texel indices
// must not overflow (and NaN fails every comparison, so it is refused too).
constexpr float kGuardBand = float(1 << 20);
constexpr float kTextureRange = 65536.0f;

bool drawable(const RasterVertex* v) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i].x) <= kGuardBand) || !(std::fabs(v[i].y) <= kGuardBand)) return false;
        if (!(std::fabs(v[i].u) <= kTextureRange) || !(std::fabs(v[i].v) <= kTextureRange)) return false;
    }
    return true;
}

}  // namespace

void setFastPathsEnabled(bool enabled) { g_fastPaths = enabled ? 1 : 0; }

bool fastPathsEnabled() {
    int value = g_fastPaths.load();
    if (value < 0) {
        const char* disable = std::getenv("TASKREEL_D3DM_DISABLE_FAST_PATHS");
        value = disable == nullptr || *disable == 0 || *disable == '0' ? 1 : 0;
        int expected = -1;
        g_fastPaths.compare_exchange_strong(expected, value);
        value = g_fastPaths.load();
    }
    return value == 1;
}

bool survivesCull(int64_t doubleArea, DWORD cull) {
    if (cull == D3DMCULL_CW) return doubleArea < 0;
    if (cull == D3DMCULL_CCW) return doubleArea > 0;
    return true;
}

int firstPixelAtOrAfter(int64_t snapped) {
    // The pixel centre px + 0.5 is at or after the coordinate: px >= coordinate - 0.5.
    const int64_t unit = int64_t{1} << kSubpixelBits;
    const int64_t shifted = snapped - unit / 2;
    return static_cast<int>(shifted >= 0 ? (shifted + unit - 1) / unit : -((-shifted) / unit));
}

bool minifies(double texelsPerPixelArea) { return texelsPerPixelArea > 1.001; }

void drawTriangles(const DrawState& state, const RasterVertex* vertices, size_t count) {
    const bool fast = fastPathsEnabled();
    size_t i = 0;
    while (i < count) {
        const RasterVertex* v = vertices + 3 * i;
        if (fast && i + 1 < count && drawable(v) && drawable(v + 3) && drawQuadFast(state, v)) {
            i += 2;
            continue;
        }
        if (drawable(v)) drawTriangleGeneral(state, v[0], v[1], v[2]);
        ++i;
    }
}

}  // namespace device::d3dm
