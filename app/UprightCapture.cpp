// The quarter turn of a landscape capture into the upright picture.
#include "app/UprightCapture.h"

#include "device/shell.h"

// The two buffers must not overlap: pixels are written while others are still to be read.
void turnUpright(const WORD* pLandscape, WORD* pUpright, int nWidth, int nHeight, int nOrientation) {
    bool bFromTheRight = nOrientation == static_cast<int>(DMDO_270);
    for (int j = 0; j < nHeight; ++j) {
        for (int i = 0; i < nWidth; ++i) {
            // With width 2 and height 3, a landscape row holds 3 pixels; the first upright pixel
            // comes from index 2 for DMDO_270, otherwise from index 3.
            size_t nFrom = bFromTheRight ? static_cast<size_t>(i) * nHeight + (nHeight - 1 - j)
                                         : static_cast<size_t>(nWidth - 1 - i) * nHeight + j;
            pUpright[static_cast<size_t>(j) * nWidth + i] = pLandscape[nFrom];
        }
    }
}
