// The portrait picture of a landscape screen: a capture taken while the display is turned by a
// quarter is turned back into the upright picture the wheel shows. Pure, so that it can be
// checked pixel by pixel.
#pragma once

#include <cstddef>

#include "device/types.h"

// Fills the nWidth x nHeight upright picture from the landscape capture, both handled as flat
// arrays of 16-bit pixels (the landscape one of nHeight x nWidth pixels). `nOrientation` is the
// display's current orientation: DMDO_270 reads the columns from the other side than DMDO_90.
void turnUpright(const WORD* pLandscape, WORD* pUpright, int nWidth, int nHeight, int nOrientation);
