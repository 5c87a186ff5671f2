/*
 * Chooses the size of the window textures: each screen side goes up to a power of two, and both
 * are halved on request or when the device's limit demands it. The result is kept in globals, so
 * the screen size must be set before setWindowTextureSize runs.
 */
#include "render/DisplayParameters.h"

#include <cmath>

int s_nScreenWidth = 0;
int s_nScreenHeight = 0;
int s_nTextureWidth = 0;
int s_nTextureHeight = 0;
bool s_bTextureHalf = false;

// Worked in double precision and passed through float, the way the textures were always sized.
int nextPowerOfTwo(int n) {
    if (n < 1) return 1;  // no logarithm below 1: the smallest texture side
    double k = std::floor(std::log(static_cast<double>(n)) / std::log(2.0)) + 1.0;
    // The float cast rounds a result a hair under 256 up to 256, where truncating the double would
    // give 255.
    return static_cast<int>(static_cast<float>(std::exp(k * std::log(2.0))));
}

WindowTextureSize chooseWindowTextureSize(int nScreenWidth, int nScreenHeight, bool bTextureHalf, int nMaxTextureSize) {
    WindowTextureSize size{nextPowerOfTwo(nScreenWidth), nextPowerOfTwo(nScreenHeight), false};
    // A 480 x 800 screen starts at 512 x 1024; with a limit of 512 the height does not fit, so
    // both sides halve to 256 x 512.
    const bool bFullFits = nMaxTextureSize <= 0 || (size.nWidth <= nMaxTextureSize && size.nHeight <= nMaxTextureSize);
    if (bTextureHalf || !bFullFits) {
        size.nWidth /= 2;
        size.nHeight /= 2;
        size.bHalf = true;
    }
    return size;
}

void setWindowTextureSize(bool bTextureHalf, int nMaxTextureSize) {
    WindowTextureSize size = chooseWindowTextureSize(s_nScreenWidth, s_nScreenHeight, bTextureHalf, nMaxTextureSize);
    s_nTextureWidth = size.nWidth;
    s_nTextureHeight = size.nHeight;
    s_bTextureHalf = size.bHalf;
}
