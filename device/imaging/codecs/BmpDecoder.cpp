// BMP, read directly: the file header, any of the info headers (12, 40, 52, 56, 108 or 124 bytes),
// 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB and BI_BITFIELDS, bottom-up and top-down.
// Run-length compressed files are refused. Every offset is checked against the file's size in
// 64-bit arithmetic before it is read.
#include <bit>
#include <cstring>

#include "ImageCodecs.h"

namespace device::codecs {

namespace {

constexpr uint32_t kRgb = 0, kBitfields = 3, kAlphaBitfields = 6;

struct Bytes {
    const uint8_t* data;
    size_t size;
    // Subtracting from size after the first test avoids the sum offset + count, which could wrap
    // around for a huge count and appear to fit.
    bool has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    // Neither reader checks bounds, so has() must have covered the bytes first. Building the value
    // byte by byte gives little-endian order on any host.
    uint32_t u16(size_t at) const { return data[at] | (uint32_t{data[at + 1]} << 8); }
    uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
};

// One channel of a bitfield pixel widened to 8 bits by repeating its bits (a 5-bit 10000
// becomes 0x84), as the raster engine widens its own formats.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    // Must come first: countr_zero of 0 is 32, and shifting a 32-bit value by that much is
    // undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    uint32_t value = (pixel & mask) >> shift;
    if (width >= 8) return value >> (width - 8);
    uint32_t wide = 0;
    int filled = 0;
    // Copies are appended until at least 8 bits are filled, then the surplus is dropped from the
    // bottom. A 3-bit 101 grows to 101101101, 9 bits, and loses one to give 0xB6.
    for (; filled < 8; filled += width) wide = (wide << width) | value;
    return (wide >> (filled - 8)) & 0xFF;
}

// Shifted down to bit 0, an unbroken run of ones plus one is a power of two: 0x7C00 gives 0x1F + 1
// = 0x20, while 101 gives 110 and fails. channel relies on this, as it takes the field's width
// from the number of set bits.
bool contiguous(uint32_t mask) { return mask == 0 || std::popcount((mask >> std::countr_zero(mask)) + 1) == 1; }

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, DecodedImage& image) {
    const Bytes file{data, size};
    if (!file.has(0, 18) || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = file.u32(10);
    const uint32_t headerSize = file.u32(14);
    // With the whole header known to be in the file, the fixed offsets read below need no checks
    // of their own.
    if (!file.has(14, headerSize) || headerSize < 12) return false;
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kRgb, colours = 0;
    size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = file.u16(18), height = static_cast<int16_t>(file.u16(20)), bits = file.u16(24);
        paletteEntry = 3;
    } else if (headerSize >= 40) {
        // The casts to a signed 32-bit type keep the sign when widened. A negative height marks a
        // top-down file; a negative width is refused later by allocatePixels.
        width = static_cast<int32_t>(file.u32(18)), height = static_cast<int32_t>(file.u32(22));
        bits = file.u16(28), compression = file.u32(30), colours = file.u32(46);
    } else {
        return false;
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // Masks: the defaults of BI_RGB, or those after a 40-byte header, or inside a larger one.
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    if (bits == 16) red = 0x7C00, green = 0x03E0, blue = 0x001F;
    if (bits == 24 || bits == 32) red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    if (compression == kBitfields || compression == kAlphaBitfields) {
        if (bits != 16 && bits != 32) return false;
        // One offset serves both layouts: 54 is just past a 40-byte header and is also where
        // larger headers hold their red mask.
        const size_t at = 14 + 40;
        const size_t count = compression == kAlphaBitfields ? 16 : 12;
        if (!file.has(at, count)) return false;
        red = file.u32(at), green = file.u32(at + 4), blue = file.u32(at + 8);
        if (compression == kAlphaBitfields) alpha = file.u32(at + 12);
    } else if (compression != kRgb) {
        return false;
    }
    if (headerSize >= 56 && compression == kBitfields && file.has(14 + 52, 4)) alpha = file.u32(14 + 52);
    if (!contiguous(red) || !contiguous(green) || !contiguous(blue) || !contiguous(alpha)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // The palette follows the header.
    const uint64_t paletteCount = bits <= 8 ? (colours != 0 ? colours : (uint64_t{1} << bits)) : 0;
    // Keeps a colour count taken from the file within the fixed palette array below.
    if (paletteCount > 256) return false;
    const size_t paletteAt = 14 + headerSize + (compression == kBitfields && headerSize == 40 ? 12 : 0) +
                             (compression == kAlphaBitfields && headerSize == 40 ? 16 : 0);
    if (!file.has(paletteAt, paletteCount * paletteEntry)) return false;
    uint32_t palette[256] = {};
    for (uint64_t i = 0; i < paletteCount; ++i) {
        const size_t at = paletteAt + i * paletteEntry;
        // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored and
        // the colour made opaque.
        palette[i] = 0xFF000000u | (uint32_t{data[at + 2]} << 16) | (uint32_t{data[at + 1]} << 8) | data[at];
    }
    // Must precede the row arithmetic: it limits both sides to positive, bounded values, so the
    // products below cannot overflow.
    if (!allocatePixels(image, width, height)) return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
    const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    // This single check covers every row, so the loop reads without further tests.
    if (!file.has(pixelOffset, rowBytes * static_cast<uint64_t>(height))) return false;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + pixelOffset + rowBytes * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        uint32_t* out = image.pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            if (bits <= 8) {
                const uint64_t bit = static_cast<uint64_t>(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 for
                // the upper half of the byte and x = 1 by 0 for the lower.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A file may declare fewer colours than its bit depth can index; an index past
                // them becomes opaque black.
                out[x] = index < paletteCount ? palette[index] : 0xFF000000u;
                continue;
            }
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * (bits / 8), bits / 8);
            out[x] = (alpha != 0 ? channel(pixel, alpha) << 24 : 0xFF000000u) | (channel(pixel, red) << 16) |
                     (channel(pixel, green) << 8) | channel(pixel, blue);
        }
    }
    image.hasAlpha = alpha != 0;
    if (image.hasAlpha) premultiply(image.pixels);
    if (headerSize >= 40) {
        const int32_t xPerMetre = static_cast<int32_t>(file.u32(38)), yPerMetre = static_cast<int32_t>(file.u32(42));
        // Pixels per metre to dpi: 2835 * 0.0254 is about 72. Unless both values exceed 100, the
        // default of 96 stays on both axes.
        if (xPerMetre > 100 && yPerMetre > 100) image.dpiX = xPerMetre * 0.0254, image.dpiY = yPerMetre * 0.0254;
    }
    return true;
}

}  // namespace device::codecs
