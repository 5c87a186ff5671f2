// PNG through libpng's simplified reading interface, which keeps its error handling (setjmp)
// inside libpng and reports a failed read as a zero result.
#include <png.h>

#include "ImageCodecs.h"

namespace device::codecs {

bool decodePng(const uint8_t* data, size_t size, DecodedImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) return false;
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Little-endian BGRA bytes are the 0xAARRGGBB values we keep.
    png.format = PNG_FORMAT_BGRA;
    if (!allocatePixels(image, png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    image.hasAlpha = alpha;
    if (alpha) premultiply(image.pixels);
    return true;
}

}  // namespace device::codecs
