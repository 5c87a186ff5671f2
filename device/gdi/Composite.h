// The one place where pixels of one surface reach another: every blit, stretch, blend, icon and
// decoded image goes through drawScaled, which clips to the DC, sets pixman's transform and
// filter, composites, and shows the result on a window DC.
#pragma once

#include "Objects.h"

namespace device::gdi {

struct ScaledDraw {
    pixman_op_t op = PIXMAN_OP_SRC;
    bool bilinear = false;
    // A constant alpha (0..255) applied to the source; 255 applies none.
    uint8_t constantAlpha = 255;
};

// Draws source's rectangle (sx, sy, sw, sh) into the DC's rectangle (x, y, w, h), scaling when the
// sizes differ. The source rectangle is limited to the source image; scaling pads at its edges.
// False (with a last error) when the DC has nothing to draw into.
bool drawScaled(DC& dc, pixman_image_t* source, int sourceWidth, int sourceHeight, int sx, int sy, int sw, int sh,
                int x, int y, int w, int h, const ScaledDraw& how);

// Fills a box of the DC with a colour (clipped), or composites a solid colour through an a8 mask
// placed at (maskX, maskY) in device coordinates when mask is given.
bool fillBox(DC& dc, const pixman_box32_t& box, COLORREF color);
bool fillThroughMask(DC& dc, COLORREF color, pixman_image_t* mask, int maskX, int maskY, int maskWidth,
                     int maskHeight);

}  // namespace device::gdi
