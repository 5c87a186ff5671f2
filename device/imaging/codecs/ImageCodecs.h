// The image decoders of the device layer, each on its format's reference library (BMP is read
// directly). They turn a file held in memory into premultiplied 32-bit pixels; nothing here
// knows about DCs or the Imaging factory, so the icon loader and the factory share them.
//
// Every decoder treats its input as hostile: sizes are checked against the data and against
// kMaxImageSide and kMaxImagePixels before anything is allocated, library errors come back as
// a false result, and no decoder reads outside the buffer it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace device::codecs {

constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{32} << 20;  // 128 MB of pixels

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Tiff, Bmp };

struct DecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;  // the file carries transparency
    double dpiX = 96;
    double dpiY = 96;
    // Premultiplied 0xAARRGGBB values, top row first, width values per row.
    std::vector<uint32_t> pixels;
};

// The format the leading bytes announce.
ImageFormat sniffFormat(const uint8_t* data, size_t size);
// Decodes any format sniffFormat knows. False for anything that is not a complete, sane image.
bool decodeImage(const uint8_t* data, size_t size, DecodedImage& image);

bool decodePng(const uint8_t* data, size_t size, DecodedImage& image);
bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image);
bool decodeGif(const uint8_t* data, size_t size, DecodedImage& image);
bool decodeTiff(const uint8_t* data, size_t size, DecodedImage& image);
bool decodeBmp(const uint8_t* data, size_t size, DecodedImage& image);

// Sizes the pixel buffer after checking the limits; false when the size is not acceptable.
bool allocatePixels(DecodedImage& image, int64_t width, int64_t height);
// Turns straight alpha into premultiplied alpha in place.
void premultiply(std::vector<uint32_t>& pixels);

}  // namespace device::codecs
