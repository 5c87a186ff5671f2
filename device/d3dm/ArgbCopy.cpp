/*
 * Gathers the changed rectangles of an R5G6B5 texture into one pending area and has pixman widen
 * that area to 32 bits, at once or when a view is asked for. The needed size is raised first;
 * convertPending then enlarges the pixel store to match, converts, and empties the pending area. A
 * returned view points into that store, so it holds only until the copy next grows.
 */
#include "ArgbCopy.h"

#include <pixman.h>

#include <algorithm>

namespace device::d3dm {

namespace {

bool empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT unite(const RECT& a, const RECT& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    // The bounding box of both, so two small changes in opposite corners also convert what lies
    // between them.
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

void ArgbCopy::changed(const Image565& texels, const RECT& area) {
    if (empty(area)) return;
    m_pending = unite(m_pending, area);
    // An area ending at column 1080 needs 1081 columns in a 2048-wide texture, but 1080 in a
    // 1080-wide one.
    m_nNeededWidth = std::max<int>(m_nNeededWidth, std::min<int>(texels.width, area.right + 1));
    m_nNeededHeight = std::max<int>(m_nNeededHeight, std::min<int>(texels.height, area.bottom + 1));
    if (fastPathsEnabled()) convertPending(texels);
}

ImageArgb ArgbCopy::view(const Image565& texels) {
    // A texture never written is zero throughout: one zero texel stands for all of it.
    m_nNeededWidth = std::max(m_nNeededWidth, 1);
    m_nNeededHeight = std::max(m_nNeededHeight, 1);
    convertPending(texels);
    return ImageArgb{m_pixels.data(), m_nWidth, m_nHeight, m_nWidth * 4};
}

ImageArgb ArgbCopy::covering(const Image565& texels, int width, int height) {
    // The present need is the lower bound, so a smaller request never shrinks the copy.
    m_nNeededWidth = std::clamp(width, m_nNeededWidth, texels.width);
    m_nNeededHeight = std::clamp(height, m_nNeededHeight, texels.height);
    return view(texels);
}

void ArgbCopy::convertPending(const Image565& texels) {
    if (m_nNeededWidth > m_nWidth || m_nNeededHeight > m_nHeight) {
        // Grown: every texel of the new size is converted again, the zero edge included.
        m_nWidth = std::max(m_nWidth, m_nNeededWidth);
        m_nHeight = std::max(m_nHeight, m_nNeededHeight);
        m_pixels.assign(size_t(m_nWidth) * m_nHeight, 0);
        m_pending = RECT{0, 0, m_nWidth, m_nHeight};
    }
    const RECT area{m_pending.left, m_pending.top, std::min<LONG>(m_pending.right, m_nWidth),
                    std::min<LONG>(m_pending.bottom, m_nHeight)};
    if (!empty(area)) convert(texels, area);
    m_pending = RECT{0, 0, 0, 0};
}

void ArgbCopy::convert(const Image565& texels, const RECT& area) {
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_r5g6b5, texels.width, texels.height,
                                                    reinterpret_cast<uint32_t*>(texels.pixels), texels.stride);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, m_nWidth, m_nHeight, m_pixels.data(), m_nWidth * 4);
    const int x = area.left, y = area.top;
    // Both images use the same x and y, because texel (0, 0) of the copy is texel (0, 0) of the
    // texture.
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, x, y, 0, 0, x, y, area.right - x, area.bottom - y);
    pixman_image_unref(from);
    pixman_image_unref(to);
}

}  // namespace device::d3dm
