// The a8r8g8b8 copy of a texture's texels that pixman's fast paths draw from. It covers only the
// part of the texture that was ever written, plus one more column and row when the texture is
// wider or taller than that: a picture in the corner of a power-of-two texture (a 1080x2160
// screenshot in a 2048x4096 texture) takes 9 MB instead of 32. The texels beyond the written
// part are still the zero the texture was created with, so the extra column and row, opaque
// black like every zero texel, are all a bilinear edge or a clamped coordinate can reach; a
// quad that reaches further grows the copy as far as it reads (drawQuadFast). The copy is brought up to
// date when the texels change (an unlock, a DC released, CopyRects), not in the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "Raster.h"

namespace device::d3dm {

class ArgbCopy {
public:
    // The texels in area (within the texture) changed. Converted at once while the fast paths
    // are on, kept for the next view otherwise.
    void changed(const Image565& texels, const RECT& area);
    // The copy as it stands, every change converted.
    ImageArgb view(const Image565& texels);
    // The copy grown to at least width x height texels (at most the texture's).
    ImageArgb covering(const Image565& texels, int width, int height);

private:
    void convertPending(const Image565& texels);
    void convert(const Image565& texels, const RECT& area);
    std::vector<uint32_t> m_pixels;
    int m_nWidth = 0, m_nHeight = 0;
    // What the copy must cover and what has changed since the last conversion.
    int m_nNeededWidth = 0, m_nNeededHeight = 0;
    RECT m_pending{0, 0, 0, 0};
};

}  // namespace device::d3dm
