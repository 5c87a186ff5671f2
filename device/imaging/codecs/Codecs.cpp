// Format detection and the helpers every decoder shares.
#include <cstring>
#include <new>

#include "ImageCodecs.h"

namespace device::codecs {

ImageFormat sniffFormat(const uint8_t* data, size_t size) {
    // The length is passed explicitly because the TIFF signatures contain a zero byte, and it is
    // tested first so that short data is never read past its end.
    auto starts = [&](const char* magic, size_t length) { return size >= length && std::memcmp(data, magic, length) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
    if (starts("\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormat::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageFormat::Tiff;
    if (starts("BM", 2)) return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

bool decodeImage(const uint8_t* data, size_t size, DecodedImage& image) {
    if (data == nullptr) return false;
    // Decoders set the resolution only when the file gives a usable one, so values from an earlier
    // image must be cleared.
    image = DecodedImage{};
    bool ok = false;
    switch (sniffFormat(data, size)) {
    case ImageFormat::Png: ok = decodePng(data, size, image); break;
    case ImageFormat::Jpeg: ok = decodeJpeg(data, size, image); break;
    case ImageFormat::Gif: ok = decodeGif(data, size, image); break;
    case ImageFormat::Tiff: ok = decodeTiff(data, size, image); break;
    case ImageFormat::Bmp: ok = decodeBmp(data, size, image); break;
    case ImageFormat::Unknown: ok = false; break;
    }
    // A decoder can fail after filling some rows; the reset keeps partial pixels from the caller.
    if (!ok) image = DecodedImage{};
    return ok;
}

bool allocatePixels(DecodedImage& image, int64_t width, int64_t height) {
    // The sides are tested before the product: an image 16384 wide may be at most 2048 high.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        return false;
    try {
        // The zero fill is fully transparent, which decodeGif relies on for areas no frame covers.
        image.pixels.assign(static_cast<size_t>(width * height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return true;
}

void premultiply(std::vector<uint32_t>& pixels) {
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101. No result
        // exceeds alpha.
        auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
    }
}

}  // namespace device::codecs
