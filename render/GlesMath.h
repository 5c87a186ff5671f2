// The arithmetic of the OpenGL ES back end, apart from any GL call: screenshots placed in
// texels, a task's quad in normalised device coordinates with its texture coordinates, and the
// back-colour quad. Pure functions, so that each rule can be checked without a display.
#pragma once

#include <cstdint>

namespace gles {

// The row stride, in pixels, of a 16-bit DIB of that width: rows are aligned to 4 bytes.
inline int dibRowStride(int nImageWidth) { return (nImageWidth + 1) & ~1; }

// Copies a bottom-up R5G6B5 image of nImageWidth x nImageHeight, rows at the DIB stride, into the
// texels of a texture nTextureWidth texels wide, row for row: the image is already in the texels'
// form, so this is what a sub-image upload of it gives. Texels outside the image are left as they are.
void placeTexels(const uint16_t* pImage, int nImageWidth, int nImageHeight, uint16_t* pTexels, int nTextureWidth);

// The four corners (x, y, z, w) of a task's quad centred at (nX, nY) screen pixels (y down) with
// the given scale of the screen, in normalised device coordinates (y up): bottom-left,
// bottom-right, top-right, top-left.
void quadVertices(int nX, int nY, float fScale, int nScreenWidth, int nScreenHeight, float afVertices[16]);

// The texture coordinates of those corners: the screenshot fills the lower-left part of the
// texture. With TextureHalf the texture size given is already halved and the screenshot is half
// the screen's size.
void quadTexCoords(int nScreenWidth, int nScreenHeight, int nTextureWidth, int nTextureHeight, bool bTextureHalf,
                   float afTexCoords[8]);

// The six indices of the two triangles of every quad.
extern const uint16_t kQuadIndices[6];

// The back-colour quad covers the whole screen; it exists only when the alpha byte of
// Render/BackColor (0xAARRGGBB) is not zero.
inline bool hasBackQuad(unsigned int dwBackColor) { return (dwBackColor >> 24) != 0; }
void backQuad(float afVertices[16], float afTexCoords[8]);
// Red, green, blue and alpha of Render/BackColor, each byte / 255.
void backColour(unsigned int dwBackColor, float afColour[4]);

}  // namespace gles
