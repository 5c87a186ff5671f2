// The arithmetic of the Direct3D Mobile back end, apart from any device call: the vertex format
// of every quad, a task's quad in screen pixels with its colour, and the back-colour quad. Pure
// functions, so that each rule can be checked without a device.
#pragma once

#include <cstdint>

namespace d3dm_quad {

// One vertex: a pre-transformed screen position (x, y in pixels, z 0.5, rhw 1.0), the diffuse
// colour 0xAARRGGBB and one set of texture coordinates. Flexible vertex format 0x143.
struct Vertex {
    float x, y, z, rhw;
    uint32_t dwColor;
    float u, v;
};
static_assert(sizeof(Vertex) == 28, "the vertex stride the device is given");

constexpr uint32_t kFvf = 0x143;
constexpr unsigned int kStride = 28;
constexpr unsigned int kVertexBytes = 4 * kStride;  // 112
constexpr unsigned int kIndexBytes = 6 * 4;         // 24: six 32-bit indices
// Two triangles, 0-1-2 and 0-2-3, as 32-bit indices.
extern const uint32_t kIndices[6];

// A task's quad as it is created: the full screen centred on (0, 0), colour 0xA0FFFFFF, and
// texture coordinates that take the screenshot from the texture's upper-left part (its first row
// is the screenshot's top row). With TextureHalf the texture size given is already halved.
void createdQuad(int nScreenWidth, int nScreenHeight, int nTextureWidth, int nTextureHeight, bool bTextureHalf,
                 Vertex aVertices[4]);

// Moves a quad: x, y and the colour of the four corners for a centre (nX, nY) in screen pixels
// (y down) and that scale of the screen; z, rhw and the texture coordinates stay as created.
void placeQuad(int nX, int nY, float fScale, float fAlpha, int nScreenWidth, int nScreenHeight, Vertex aVertices[4]);

// White with the task's alpha as its alpha byte: trunc(alpha * 255).
uint32_t taskColour(float fAlpha);

// The back-colour quad over the whole screen in Render/BackColor (0xAARRGGBB).
void backQuad(int nScreenWidth, int nScreenHeight, uint32_t dwBackColor, Vertex aVertices[4]);

}  // namespace d3dm_quad
