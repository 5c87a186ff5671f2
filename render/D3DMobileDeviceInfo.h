// What the Direct3D Mobile adapter says about itself, read once per pass before the device is
// made: its display mode (which fixes the screen size, the display and texture formats of the
// pass), the memory its resources may live in, the surface and texture formats it takes, and the
// largest texture. Everything it reads is written to the report log as the device information.
#pragma once

#include "device/d3dm.h"

// The name of a D3DMFORMAT value for the device information, "D3DMFMT_UNKNOWN" outside the table.
const wchar_t* d3dmFormatName(int nFormat);

// The display parameters of the pass as the adapter gives them: the screen size and display
// format of its mode, R5G6B5 textures, whether textures may live in video memory.
extern D3DMFORMAT s_eDisplayFormat;
extern D3DMFORMAT s_eTextureFormat;
extern bool s_bVideoMemTextures;

// Reads the adapter, sets the display parameters and the window texture size, and logs the device
// information (with Debug/Log). `pnMaxTextureSize` receives the largest texture width; it is left
// as it was when the capabilities cannot be read.
void dumpDeviceInfo(IDirect3DMobile* pD3D, int* pnMaxTextureSize);
