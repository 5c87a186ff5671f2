/*
 * Pure integer and float arithmetic on screen size, offset and task position, with no stored
 * state, so each result depends on the arguments alone.
 */
#include "tasks/WheelGeometry.h"

namespace wheel {

int pitch(int nScreenHeight) { return static_cast<int>(nScreenHeight * 0.8 + 40.0); }

bool showsCopyBefore(int nOffset, int nScreenHeight) { return nOffset > pitch(nScreenHeight) / 2; }

bool showsCopyAfter(int nOffset, int nTasks, int nScreenHeight) {
    // For a height of 320 the limit is 320 - 128 = 192: a last task centred above that, 256 pixels
    // tall at scale 0.8, ends above the bottom edge.
    int nLimit = nScreenHeight + static_cast<int>(static_cast<int>(-0.8 * nScreenHeight) / 2);
    return nOffset + pitch(nScreenHeight) * (nTasks - 1) < nLimit;
}

bool isVisible(int nX, int nY, float fScale, int nScreenWidth, int nScreenHeight) {
    float fHalfWidth = static_cast<float>(nScreenWidth) * fScale * 0.5f;
    float fHalfHeight = static_cast<float>(nScreenHeight) * fScale * 0.5f;
    return static_cast<float>(nX) - fHalfWidth < static_cast<float>(nScreenWidth) && static_cast<float>(nX) + fHalfWidth > 0.0f &&
           static_cast<float>(nY) - fHalfHeight < static_cast<float>(nScreenHeight) && static_cast<float>(nY) + fHalfHeight > 0.0f;
}

bool isPastRemoveLine(int nX, int nScreenWidth) { return nX > nScreenWidth * 3 / 4 || nX < nScreenWidth / 4; }

bool isOffScreen(int nX, float fScale, int nScreenWidth) {
    float fWidth = static_cast<float>(nScreenWidth);
    return static_cast<float>(nX) > (0.5f * fScale + 1.0f) * fWidth || static_cast<float>(nX) < fWidth * fScale * -0.5f;
}

// Must land exactly on the centre, since isAnimating() compares for equality. With centre 120, 126
// goes to 121, then to 120.
int springBackStep(int nX, int nScreenWidth) {
    int nCentre = nScreenWidth / 2;
    if (nX > nCentre + 4) return nX - 5;
    if (nX < nCentre - 4) return nX + 5;
    return nCentre;
}

// The factor 0.05 spreads the rest over scales 0.8 to 1: opacity 60 gives 0.6, then 0.6 + 0.4 = 1.
float taskAlpha(int nOpacityPercent, float fScale) {
    float fOpacity = static_cast<float>(nOpacityPercent);
    return (100.0f - fOpacity) * (fScale - 0.8f) * 0.05f + fOpacity * 0.01f;
}

}  // namespace wheel
