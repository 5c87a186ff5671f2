// TIFF through libtiff, reading from memory with client procedures. libtiff's RGBA interface
// converts every photometric interpretation it knows to 8-bit RGBA and premultiplies unassociated
// alpha, which is the form we keep. libtiff is opened on first use.
#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "ImageCodecs.h"
#include "device/library.h"

namespace device::codecs {

namespace {

struct Memory {
    const uint8_t* data;
    toff_t size;
    toff_t position;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t wanted) {
    auto* m = static_cast<Memory*>(handle);
    if (wanted <= 0 || m->position >= m->size) return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(wanted), m->size - m->position);
    std::memcpy(buffer, m->data + m->position, static_cast<size_t>(count));
    m->position += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(handle);
    const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(m->position)
                         : whence == SEEK_END ? static_cast<int64_t>(m->size)
                                              : 0;
    // libtiff passes negative relative offsets as wrapped unsigned values.
    const int64_t target = base + static_cast<int64_t>(offset);
    if (target < 0) return static_cast<toff_t>(-1);
    m->position = static_cast<toff_t>(target);
    return m->position;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<Memory*>(handle)->size; }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

#define DEVICE_TIFF_FUNCTIONS(X)                                                                             \
    X(TIFFSetErrorHandler) X(TIFFSetWarningHandler) X(TIFFClientOpen) X(TIFFGetField) X(TIFFGetFieldDefaulted) \
    X(TIFFRGBAImageOK) X(TIFFReadRGBAImageOriented) X(TIFFClose)

struct LibTiff {
    DEVICE_TIFF_FUNCTIONS(DEVICE_LIBRARY_FUNCTION)
    // libtiff prints its complaints to stderr by default; a decoder only answers yes or no. The
    // handlers are the library's own state, so they are set once, as it is bound.
    void bind(SystemLibrary& library) {
        DEVICE_TIFF_FUNCTIONS(DEVICE_LIBRARY_BIND)
        if (!library.complete()) return;
        this->TIFFSetErrorHandler(nullptr);
        this->TIFFSetWarningHandler(nullptr);
    }
};

}  // namespace

bool decodeTiff(const uint8_t* data, size_t size, DecodedImage& image) {
    const LibTiff* bound = bindOnce<LibTiff>(TASKREEL_TIFF_LIBRARY);
    if (bound == nullptr) return false;
    const LibTiff& lib = *bound;
    Memory memory{data, static_cast<toff_t>(size), 0};
    TIFF* tiff = lib.TIFFClientOpen("memory", "rm", &memory, readProc, writeProc, seekProc, closeProc, sizeProc,
                                    mapProc, unmapProc);
    if (tiff == nullptr) return false;
    uint32_t width = 0, height = 0;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    char message[1024] = {};
    bool ok = lib.TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
              lib.TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 && lib.TIFFRGBAImageOK(tiff, message) == 1 && allocatePixels(image, width, height);
    if (ok) {
        ok = lib.TIFFReadRGBAImageOriented(tiff, width, height, image.pixels.data(), ORIENTATION_TOPLEFT, 1) == 1;
    }
    if (ok) {
        // libtiff packs A,B,G,R from the top byte down; we keep A,R,G,B. A file with associated
        // alpha is passed through as it is, and may hold colours brighter than their alpha, which
        // premultiplied pixels cannot be (blending them would overflow): they are held at it.
        for (uint32_t& p : image.pixels) {
            uint32_t alpha = p >> 24;
            uint32_t red = std::min(p & 0xFFu, alpha), green = std::min((p >> 8) & 0xFFu, alpha), blue = std::min((p >> 16) & 0xFFu, alpha);
            p = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
        image.hasAlpha = lib.TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 1 && extraCount > 0;
        float xResolution = 0, yResolution = 0;
        uint16_t unit = RESUNIT_INCH;
        lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (unit == RESUNIT_INCH && lib.TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution) == 1 &&
            lib.TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution) == 1 && xResolution > 1 && yResolution > 1) {
            image.dpiX = xResolution;
            image.dpiY = yResolution;
        }
    }
    lib.TIFFClose(tiff);
    return ok;
}

}  // namespace device::codecs
