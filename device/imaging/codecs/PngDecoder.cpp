// PNG through libpng's simplified reading interface, which keeps its error handling (setjmp)
// inside libpng and reports a failed read as a zero result. libpng is opened on first use.
#include <png.h>

#include "ImageCodecs.h"
#include "device/library.h"

namespace device::codecs {

namespace {

#define DEVICE_PNG_FUNCTIONS(X) X(png_image_begin_read_from_memory) X(png_image_finish_read) X(png_image_free)

DEVICE_LIBRARY(LibPng, DEVICE_PNG_FUNCTIONS)

}  // namespace

bool decodePng(const uint8_t* data, size_t size, DecodedImage& image) {
    const LibPng* lib = bindOnce<LibPng>(TASKREEL_PNG_LIBRARY);
    if (lib == nullptr) return false;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (lib->png_image_begin_read_from_memory(&png, data, size) == 0) return false;
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Little-endian BGRA bytes are the 0xAARRGGBB values we keep.
    png.format = PNG_FORMAT_BGRA;
    if (!allocatePixels(image, png.width, png.height)) {
        lib->png_image_free(&png);
        return false;
    }
    if (lib->png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        lib->png_image_free(&png);
        return false;
    }
    image.hasAlpha = alpha;
    if (alpha) premultiply(image.pixels);
    return true;
}

}  // namespace device::codecs
