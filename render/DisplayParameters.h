// The display parameters of the pass: written by the frame and the back ends, read by the window
// manager and the window tasks.
#pragma once

// The screen size in pixels, measured in the natural orientation.
extern int s_nScreenWidth;
extern int s_nScreenHeight;

// The size of one window texture of the 3D back ends: powers of two, halved with
// Render/TextureHalf or when the device cannot hold the full size.
extern int s_nTextureWidth;
extern int s_nTextureHeight;
// The 3D back ends' pictures are made at half the screen's size: Render/TextureHalf, or a device
// whose largest texture is smaller than the full size needs. Skins keep Render/TextureHalf's size.
extern bool s_bTextureHalf;

// The smallest power of two strictly greater than n (240 -> 256, 256 -> 512).
int nextPowerOfTwo(int n);

struct WindowTextureSize {
    int nWidth;
    int nHeight;
    bool bHalf;  // the pictures are made at half the screen's size
};

// The window texture size for a screen: powers of two of its sides, halved when `bTextureHalf`,
// and halved all the same when the full size is larger than `nMaxTextureSize` (a device's limit
// may be smaller than a screen of today; half size still fits where the full size does not). A
// limit of 0 is unknown: the setting's size stands, and the back end's check refuses it.
WindowTextureSize chooseWindowTextureSize(int nScreenWidth, int nScreenHeight, bool bTextureHalf, int nMaxTextureSize);

// Sets s_nTextureWidth, s_nTextureHeight and s_bTextureHalf from the screen size, the setting and
// the device's limit, as chooseWindowTextureSize does.
void setWindowTextureSize(bool bTextureHalf, int nMaxTextureSize);
