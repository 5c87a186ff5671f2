// The table of stored pixel formats and the conversions derived from its masks.
#include "PixelFormats.h"

#include <bit>
#include <cstddef>

namespace device::gdi {

namespace {

// pixman names formats from the most significant bit of the pixel value down, so PIXMAN_r8g8b8
// is the 24-bit value 0xRRGGBB stored little-endian: the bytes B,G,R that DIBs hold.
constexpr PixelFormat kFormats[] = {
    {FormatId::R5G6B5, "R5G6B5", 16, PIXMAN_r5g6b5, 0xF800, 0x07E0, 0x001F, 0},
    {FormatId::X1R5G5B5, "X1R5G5B5", 16, PIXMAN_x1r5g5b5, 0x7C00, 0x03E0, 0x001F, 0},
    {FormatId::B8G8R8, "B8G8R8", 24, PIXMAN_r8g8b8, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {FormatId::X8R8G8B8, "X8R8G8B8", 32, PIXMAN_x8r8g8b8, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {FormatId::A8R8G8B8, "A8R8G8B8", 32, PIXMAN_a8r8g8b8, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
};

// Keeps the top bits of an 8-bit channel that fit the mask, moved into place.
uint32_t packChannel(uint32_t value8, uint32_t mask) {
    const int width = std::popcount(mask);
    const int shift = std::countr_zero(mask);
    return ((value8 >> (8 - width)) << shift) & mask;
}

// Widens a channel to 8 bits by repeating its bits, so full scale stays full scale.
uint32_t unpackChannel(uint32_t pixel, uint32_t mask) {
    const int width = std::popcount(mask);
    uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    uint32_t wide = 0;
    for (int filled = 0; filled < 8; filled += width) wide = (wide << width) | value;
    const int excess = ((8 + width - 1) / width) * width - 8;
    return (wide >> excess) & 0xFF;
}

}  // namespace

const PixelFormat& pixelFormat(FormatId id) {
    for (const PixelFormat& format : kFormats)
        if (format.id == id) return format;
    return kFormats[0];
}

const PixelFormat* formatForDepth(int bitsPerPixel, bool dibSection) {
    switch (bitsPerPixel) {
    case 16: return &pixelFormat(dibSection ? FormatId::X1R5G5B5 : FormatId::R5G6B5);
    case 24: return &pixelFormat(FormatId::B8G8R8);
    case 32: return &pixelFormat(FormatId::X8R8G8B8);
    default: return nullptr;
    }
}

const PixelFormat* formatForMasks(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue) {
    for (const PixelFormat& format : kFormats) {
        if (format.bitsPerPixel == bitsPerPixel && format.alphaMask == 0 && format.redMask == red &&
            format.greenMask == green && format.blueMask == blue)
            return &format;
    }
    return nullptr;
}

uint32_t pixelFromColor(const PixelFormat& format, COLORREF color) {
    uint32_t pixel = packChannel(GetRValue(color), format.redMask) | packChannel(GetGValue(color), format.greenMask) |
                     packChannel(GetBValue(color), format.blueMask);
    return pixel | format.alphaMask;
}

COLORREF colorFromPixel(const PixelFormat& format, uint32_t pixel) {
    return RGB(unpackChannel(pixel, format.redMask), unpackChannel(pixel, format.greenMask),
               unpackChannel(pixel, format.blueMask));
}

pixman_color_t pixmanColor(COLORREF color, uint16_t alpha) {
    // pixman colours are 16 bits per channel, premultiplied.
    auto channel = [alpha](uint32_t value8) {
        return static_cast<uint16_t>((value8 * 0x101u * alpha + 0x7FFFu) / 0xFFFFu);
    };
    return pixman_color_t{channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)), alpha};
}

int32_t alignedRowBytes(int width, int bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0) return 0;
    const int64_t bytes = ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    return bytes > 0x7FFFFFFF ? 0 : static_cast<int32_t>(bytes);
}

}  // namespace device::gdi
