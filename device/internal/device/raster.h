// What the device layer's other areas (the Imaging factory, the shell's file icons) need from the
// raster engine beyond the GDI calls. Private to the device layer: the programs' targets do not
// even have this folder on their include path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/gdi.h"
#include "device/resource_table.h"

namespace device {

// Draws the source rectangle (in pixels) of a premultiplied 0xAARRGGBB image, top row first,
// into the DC's destination rectangle, scaling bilinearly. With blend the image is composited
// over what the DC holds; without, it replaces it. False when the DC cannot be drawn into.
bool drawPixels(HDC dc, const RECT& destination, const uint32_t* pixels, int width, int height, const RECT& source,
                bool blend);

// A bitmap over pixels the caller owns (a Direct3D Mobile image surface, for instance): a memory
// DC that selects it draws straight into those pixels, so nothing needs writing back. 16 bits
// are R5G6B5, 24 and 32 bits B,G,R(,X); rows run top first, stride bytes apart (a multiple of
// 4). The pixels must outlive the bitmap; DeleteObject leaves them alone. NULL on bad arguments.
HBITMAP createBitmapOnPixels(void* pixels, int width, int height, int stride, int bitsPerPixel);

// An icon holding a copy of premultiplied 0xAARRGGBB pixels, top row first. NULL on failure.
HICON createIcon(const uint32_t* pixels, int width, int height);

// An icon from an image file in memory (PNG, or any format the decoders know). NULL on failure.
HICON createIconFromImage(const uint8_t* data, size_t size);

}  // namespace device
