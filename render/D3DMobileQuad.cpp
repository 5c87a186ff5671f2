/*
 * Computes the corner positions, colours and texture coordinates of the quads, without touching a
 * device. A task's array must go through createdQuad first, since placeQuad rewrites only part of
 * each vertex. Corners run from top left through top right and bottom right to bottom left, the
 * order kIndices relies on.
 */
#include "render/D3DMobileQuad.h"

#include "render/GlesMath.h"

namespace d3dm_quad {

// Both triangles share the diagonal 0-2 and have the same winding.
const uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};

void createdQuad(int nScreenWidth, int nScreenHeight, int nTextureWidth, int nTextureHeight, bool bTextureHalf,
                 Vertex aVertices[4]) {
    // The same texture extent as the OpenGL ES quad; only the row order of the texture differs,
    // and the corners below are given top row first.
    float afTexCoords[8];
    // Fills u, v pairs in corner order.
    gles::quadTexCoords(nScreenWidth, nScreenHeight, nTextureWidth, nTextureHeight, bTextureHalf, afTexCoords);
    const float fHalfWidth = static_cast<float>(nScreenWidth) / 2.0f;
    const float fHalfHeight = static_cast<float>(nScreenHeight) / 2.0f;
    const float afX[4] = {-fHalfWidth, fHalfWidth, fHalfWidth, -fHalfWidth};
    // Negative y is the top: a 240x320 screen spans (-120, -160) to (120, 160).
    const float afY[4] = {-fHalfHeight, -fHalfHeight, fHalfHeight, fHalfHeight};
    for (int i = 0; i < 4; ++i)
        aVertices[i] = Vertex{afX[i], afY[i], 0.5f, 1.0f, 0xA0FFFFFFu, afTexCoords[2 * i], afTexCoords[2 * i + 1]};
}

void placeQuad(int nX, int nY, float fScale, float fAlpha, int nScreenWidth, int nScreenHeight, Vertex aVertices[4]) {
    // Width 240 at scale 0.5 gives 60, so a centre at x 120 spans 60 to 180.
    const float fHalfWidth = static_cast<float>(nScreenWidth) * fScale * 0.5f;
    const float fHalfHeight = static_cast<float>(nScreenHeight) * fScale * 0.5f;
    const float fX = static_cast<float>(nX), fY = static_cast<float>(nY);
    const float afX[4] = {fX - fHalfWidth, fX + fHalfWidth, fX + fHalfWidth, fX - fHalfWidth};
    const float afY[4] = {fY - fHalfHeight, fY - fHalfHeight, fY + fHalfHeight, fY + fHalfHeight};
    const uint32_t dwColour = taskColour(fAlpha);
    for (int i = 0; i < 4; ++i) {
        aVertices[i].x = afX[i];
        aVertices[i].y = afY[i];
        aVertices[i].dwColor = dwColour;
    }
}

uint32_t taskColour(float fAlpha) {
    // An alpha outside 0..1 must not spill into the colour bytes.
    float fClamped = fAlpha < 0.0f ? 0.0f : (fAlpha > 1.0f ? 1.0f : fAlpha);
    // Truncates: 0.5 gives 127, hence 0x7FFFFFFF.
    return 0x00FFFFFFu | (static_cast<uint32_t>(fClamped * 255.0f) << 24);
}

void backQuad(int nScreenWidth, int nScreenHeight, uint32_t dwBackColor, Vertex aVertices[4]) {
    const float fWidth = static_cast<float>(nScreenWidth), fHeight = static_cast<float>(nScreenHeight);
    // Starts at the screen's corner, so it needs no placeQuad.
    aVertices[0] = Vertex{0.0f, 0.0f, 0.5f, 1.0f, dwBackColor, 0.0f, 0.0f};
    aVertices[1] = Vertex{fWidth, 0.0f, 0.5f, 1.0f, dwBackColor, 1.0f, 0.0f};
    aVertices[2] = Vertex{fWidth, fHeight, 0.5f, 1.0f, dwBackColor, 1.0f, 1.0f};
    aVertices[3] = Vertex{0.0f, fHeight, 0.5f, 1.0f, dwBackColor, 0.0f, 1.0f};
}

}  // namespace d3dm_quad
