/*
 * Turns screen positions and sizes into the vertex, texture-coordinate and colour arrays that the
 * OpenGL ES drawing takes, and copies captured pixels into texel rows. The corner arrays all run
 * counter-clockwise from the bottom-left, so one index list serves every quad. The functions keep
 * no state and write only into the caller's arrays, which must have the stated lengths.
 */
#include "render/GlesMath.h"

#include <cstring>

namespace gles {

// Both triangles share the diagonal from corner 0 (bottom-left) to corner 2 (top-right).
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

void placeTexels(const uint16_t* pImage, int nImageWidth, int nImageHeight, uint16_t* pTexels, int nTextureWidth) {
    int nStride = dibRowStride(nImageWidth);
    // Only the image's own pixels are copied, not the row padding: a width of 241 has a stride of
    // 242, and the odd pixel stays behind. The texture must be at least as wide and as high as the
    // image.
    size_t nRowBytes = static_cast<size_t>(nImageWidth) * sizeof(uint16_t);
    for (int nRow = 0; nRow < nImageHeight; ++nRow)
        std::memcpy(pTexels + static_cast<long>(nRow) * nTextureWidth, pImage + static_cast<long>(nRow) * nStride, nRowBytes);
}

void quadVertices(int nX, int nY, float fScale, int nScreenWidth, int nScreenHeight, float afVertices[16]) {
    float fWidth = static_cast<float>(nScreenWidth);
    float fHeight = static_cast<float>(nScreenHeight);
    float fHalfWidth = fWidth * fScale * 0.5f;
    float fHalfHeight = fHeight * fScale * 0.5f;
    // Screen rows run down, device coordinates up.
    float fFlippedY = fHeight - static_cast<float>(nY);
    // Pixels 0 to width map to -1 to 1. On a 240 x 320 screen, centre (120, 80) at scale 0.5 gives
    // x from -0.5 to 0.5 and, with y flipped to 240, y from 0 to 1.
    float fLeft = (static_cast<float>(nX) - fHalfWidth) * 2.0f / fWidth - 1.0f;
    float fRight = (static_cast<float>(nX) + fHalfWidth) * 2.0f / fWidth - 1.0f;
    float fBottom = (fFlippedY - fHalfHeight) * 2.0f / fHeight - 1.0f;
    float fTop = (fFlippedY + fHalfHeight) * 2.0f / fHeight - 1.0f;
    const float afCorners[16] = {fLeft, fBottom, 0.0f, 1.0f, fRight, fBottom, 0.0f, 1.0f,
                                 fRight, fTop, 0.0f, 1.0f, fLeft, fTop, 0.0f, 1.0f};
    for (int i = 0; i < 16; ++i) afVertices[i] = afCorners[i];
}

void quadTexCoords(int nScreenWidth, int nScreenHeight, int nTextureWidth, int nTextureHeight, bool bTextureHalf,
                   float afTexCoords[8]) {
    // A halved texture holds a halved screenshot: the share of the texture it fills is the same.
    int nFactor = bTextureHalf ? 2 : 1;
    // 240 pixels in a 256 texture end at 0.9375; halved, 240 / (128 x 2) gives the same.
    float fMaxU = static_cast<float>(nScreenWidth) / static_cast<float>(nTextureWidth * nFactor);
    float fMaxV = static_cast<float>(nScreenHeight) / static_cast<float>(nTextureHeight * nFactor);
    // V = 0 goes to the bottom corners because the image's first row in memory is its bottom one.
    const float afCorners[8] = {0.0f, 0.0f, fMaxU, 0.0f, fMaxU, fMaxV, 0.0f, fMaxV};
    for (int i = 0; i < 8; ++i) afTexCoords[i] = afCorners[i];
}

void backQuad(float afVertices[16], float afTexCoords[8]) {
    const float afCorners[16] = {-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f};
    const float afCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 16; ++i) afVertices[i] = afCorners[i];
    for (int i = 0; i < 8; ++i) afTexCoords[i] = afCoords[i];
}

void backColour(unsigned int dwBackColor, float afColour[4]) {
    // 0x80FF0000 becomes red 1, green 0, blue 0 and alpha 128 / 255, about 0.5.
    const float fUnit = 1.0f / 255.0f;
    afColour[0] = static_cast<float>((dwBackColor >> 16) & 0xFF) * fUnit;
    afColour[1] = static_cast<float>((dwBackColor >> 8) & 0xFF) * fUnit;
    afColour[2] = static_cast<float>(dwBackColor & 0xFF) * fUnit;
    afColour[3] = static_cast<float>((dwBackColor >> 24) & 0xFF) * fUnit;
}

}  // namespace gles
