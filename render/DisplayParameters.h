// The display parameters of the pass: written by the frame and the back ends, read by the window
// manager and the window tasks.
#pragma once

// The screen size in pixels, measured in the natural orientation.
extern int s_nScreenWidth;
extern int s_nScreenHeight;

// The size of one window texture of the 3D back ends: powers of two, halved with
// Render/TextureHalf.
extern int s_nTextureWidth;
extern int s_nTextureHeight;

// The smallest power of two strictly greater than n (240 -> 256, 256 -> 512).
int nextPowerOfTwo(int n);

// Sets the window texture size from the screen size: powers of two, halved when `bTextureHalf`.
void setWindowTextureSize(bool bTextureHalf);
