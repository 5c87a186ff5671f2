// Drawing pixels that come from outside the raster engine (decoded images) into a DC. The
// pixels are wrapped, not copied: pixman reads them straight from the caller's buffer.
#include "Composite.h"
#include "device/raster.h"

namespace device {

bool drawPixels(HDC handle, const RECT& destination, const uint32_t* pixels, int width, int height, const RECT& source,
                bool blend) {
    gdi::DC* dc = gdi::lookupDC(handle);
    if (dc == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
    pixman_image_t* image = pixman_image_create_bits(blend ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, width, height,
                                                     const_cast<uint32_t*>(pixels), width * 4);
    if (image == nullptr) return false;
    gdi::ScaledDraw how;
    how.op = blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    how.bilinear = true;
    const bool ok = gdi::drawScaled(*dc, image, width, height, source.left, source.top, source.right - source.left,
                                    source.bottom - source.top, destination.left, destination.top,
                                    destination.right - destination.left, destination.bottom - destination.top, how);
    pixman_image_unref(image);
    return ok;
}

}  // namespace device
