// One image decoder (chosen when the target is built) on arbitrary bytes: it must refuse or
// decode without reading outside the buffer, and a decoded image must be as large as it says.
#include <cstdint>
#include <cstdlib>

#include "ImageCodecs.h"

namespace codecs = device::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codecs::DecodedImage image;
    if (!codecs::TASKREEL_FUZZ_DECODER(data, size, image)) return 0;
    bool sane = image.width > 0 && image.height > 0 && image.width <= codecs::kMaxImageSide && image.height <= codecs::kMaxImageSide &&
                image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (!sane) std::abort();
    // Premultiplied pixels never have a colour channel above their alpha.
    for (uint32_t pixel : image.pixels) {
        uint32_t alpha = pixel >> 24;
        if (((pixel >> 16) & 0xFF) > alpha || ((pixel >> 8) & 0xFF) > alpha || (pixel & 0xFF) > alpha) std::abort();
    }
    return 0;
}
