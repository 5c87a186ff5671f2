#include "render/DisplayParameters.h"

#include <cmath>

int s_nScreenWidth = 0;
int s_nScreenHeight = 0;
int s_nTextureWidth = 0;
int s_nTextureHeight = 0;

// Worked in double precision and passed through float, the way the textures were always sized.
int nextPowerOfTwo(int n) {
    if (n < 1) return 1;  // no logarithm below 1: the smallest texture side
    double k = std::floor(std::log(static_cast<double>(n)) / std::log(2.0)) + 1.0;
    return static_cast<int>(static_cast<float>(std::exp(k * std::log(2.0))));
}

void setWindowTextureSize(bool bTextureHalf) {
    s_nTextureWidth = nextPowerOfTwo(s_nScreenWidth);
    s_nTextureHeight = nextPowerOfTwo(s_nScreenHeight);
    if (bTextureHalf) {
        s_nTextureWidth /= 2;
        s_nTextureHeight /= 2;
    }
}
