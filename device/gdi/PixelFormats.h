// The pixel formats the raster engine stores, as one table of data. Everything else (shifts,
// widths, the conversion of a COLORREF to a stored pixel and back) is derived from the channel
// masks, so a new format is one row of the table and nothing more.
#pragma once

#include <pixman.h>

#include <cstdint>

#include "device/gdi.h"

namespace device::gdi {

enum class FormatId { R5G6B5, X1R5G5B5, B8G8R8, X8R8G8B8, A8R8G8B8 };

struct PixelFormat {
    FormatId id;
    const char* name;
    int bitsPerPixel;
    pixman_format_code_t pixman;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

const PixelFormat& pixelFormat(FormatId id);
// The stored format for a bitmap of that depth: device-dependent bitmaps are R5G6B5 at 16 bits,
// DIB sections X1R5G5B5; both are B,G,R(,X) at 24 and 32 bits. NULL for other depths.
const PixelFormat* formatForDepth(int bitsPerPixel, bool dibSection);
// The format whose masks these are, or NULL.
const PixelFormat* formatForMasks(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue);

// A COLORREF as a stored pixel: each 8-bit channel keeps its top bits.
uint32_t pixelFromColor(const PixelFormat& format, COLORREF color);
// A stored pixel as a COLORREF: each channel widens to 8 bits by bit replication.
COLORREF colorFromPixel(const PixelFormat& format, uint32_t pixel);
pixman_color_t pixmanColor(COLORREF color, uint16_t alpha = 0xFFFF);

// Bytes in one row, rows aligned to 4 bytes; 0 when the row would not fit in 31 bits.
int32_t alignedRowBytes(int width, int bitsPerPixel);

}  // namespace device::gdi
