// JPEG through libjpeg-turbo. libjpeg reports errors by calling error_exit, which must not
// return: ours jumps back to the decoder, which then fails. Everything that must survive the jump
// is created before setjmp. libjpeg is opened on first use.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "ImageCodecs.h"
#include "device/library.h"

namespace device::codecs {

namespace {

// jpeg_create_decompress is a macro over jpeg_CreateDecompress, which is the function bound.
#define DEVICE_JPEG_FUNCTIONS(X)                                                                              \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_mem_src) X(jpeg_read_header) X(jpeg_start_decompress) \
    X(jpeg_read_scanlines) X(jpeg_finish_decompress) X(jpeg_destroy_decompress)

DEVICE_LIBRARY(LibJpeg, DEVICE_JPEG_FUNCTIONS)

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Messages are counted, never printed: a warning (level -1) means corrupt or truncated data.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) info->err->num_warnings++;
}

bool readInto(const LibJpeg& lib, jpeg_decompress_struct& jpeg, ErrorManager& errors, const uint8_t* data,
              size_t size, DecodedImage& image) {
    if (setjmp(errors.jump) != 0) return false;
    lib.jpeg_CreateDecompress(&jpeg, JPEG_LIB_VERSION, sizeof(jpeg));
    lib.jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
    if (lib.jpeg_read_header(&jpeg, TRUE) != JPEG_HEADER_OK) return false;
    // CMYK files have no direct conversion to BGRA; they are not offered by the programs.
    if (jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK) return false;
    jpeg.out_color_space = JCS_EXT_BGRA;
    if (!allocatePixels(image, jpeg.image_width, jpeg.image_height)) return false;
    lib.jpeg_start_decompress(&jpeg);
    if (jpeg.output_width != static_cast<JDIMENSION>(image.width) ||
        jpeg.output_height != static_cast<JDIMENSION>(image.height) || jpeg.output_components != 4)
        return false;
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(image.pixels.data() + static_cast<size_t>(jpeg.output_scanline) * image.width);
        if (lib.jpeg_read_scanlines(&jpeg, &row, 1) != 1) return false;
    }
    // A truncated file decodes with a warning and grey rows: refuse it.
    if (jpeg.err->num_warnings > 0) return false;
    lib.jpeg_finish_decompress(&jpeg);
    if (jpeg.density_unit == 1 && jpeg.X_density > 0 && jpeg.Y_density > 0) {
        image.dpiX = jpeg.X_density;
        image.dpiY = jpeg.Y_density;
    }
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image) {
    const LibJpeg* lib = bindOnce<LibJpeg>(TASKREEL_JPEG_LIBRARY);
    if (lib == nullptr) return false;
    jpeg_decompress_struct jpeg{};
    ErrorManager errors{};
    jpeg.err = lib->jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    const bool ok = readInto(*lib, jpeg, errors, data, size, image);
    lib->jpeg_destroy_decompress(&jpeg);
    image.hasAlpha = false;
    return ok;
}

}  // namespace device::codecs
