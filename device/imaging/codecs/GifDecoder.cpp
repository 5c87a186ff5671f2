// GIF through giflib: the first frame, placed on the logical screen, with the frame's
// transparent colour (if any) and everything outside the frame left transparent.
//
// The record-level interface is used rather than DGifSlurp so that the frame's size is checked
// against the logical screen before any row is read, and rows go straight into our own buffer.
// giflib is opened on first use.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageCodecs.h"
#include "device/library.h"

namespace device::codecs {

namespace {

#define DEVICE_GIF_FUNCTIONS(X)                                                                             \
    X(DGifOpen) X(DGifGetRecordType) X(DGifGetExtension) X(DGifGetExtensionNext) X(DGifExtensionToGCB)     \
    X(DGifGetImageDesc) X(DGifGetLine) X(DGifCloseFile)

DEVICE_LIBRARY(LibGif, DEVICE_GIF_FUNCTIONS)

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int readBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const size_t count = std::min(reader->size - reader->position, static_cast<size_t>(wanted < 0 ? 0 : wanted));
    std::memcpy(buffer, reader->data + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

// Reads an extension; a graphics control block sets the transparent colour index.
bool readExtension(const LibGif& lib, GifFileType* gif, int* transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (lib.DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    while (block != nullptr) {
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
            GraphicsControlBlock control{};
            if (lib.DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) *transparent = control.TransparentColor;
        }
        if (lib.DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
    return true;
}

bool readFrame(const LibGif& lib, GifFileType* gif, int transparent, DecodedImage& image) {
    if (lib.DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 ||
        desc.Top < 0 || desc.Width > kMaxImageSide || desc.Height > kMaxImageSide)
        return false;
    std::vector<GifPixelType> row(static_cast<size_t>(desc.Width));
    // Interlaced frames arrive in four passes: every 8th row from 0, every 8th from 4, every
    // 4th from 2, every 2nd from 1.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? starts[pass] : 0, step = desc.Interlace ? steps[pass] : 1;
        for (int y = start; y < desc.Height; y += step) {
            if (lib.DGifGetLine(gif, row.data(), desc.Width) != GIF_OK) return false;
            const int canvasY = desc.Top + y;
            if (canvasY >= image.height) continue;
            for (int x = 0; x < desc.Width; ++x) {
                const int canvasX = desc.Left + x, index = row[static_cast<size_t>(x)];
                if (canvasX >= image.width || index == transparent || index >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[index];
                image.pixels[static_cast<size_t>(canvasY) * image.width + canvasX] =
                    0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
            }
        }
    }
    image.hasAlpha = transparent >= 0 || desc.Left > 0 || desc.Top > 0 || desc.Left + desc.Width < image.width ||
                     desc.Top + desc.Height < image.height;
    return true;
}

}  // namespace

bool decodeGif(const uint8_t* data, size_t size, DecodedImage& image) {
    const LibGif* bound = bindOnce<LibGif>(TASKREEL_GIF_LIBRARY);
    if (bound == nullptr) return false;
    const LibGif& lib = *bound;
    Reader reader{data, size, 0};
    int error = 0;
    GifFileType* gif = lib.DGifOpen(&reader, readBytes, &error);
    if (gif == nullptr) return false;
    bool ok = allocatePixels(image, gif->SWidth, gif->SHeight);
    int transparent = -1;
    bool done = false;
    while (ok && !done) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (lib.DGifGetRecordType(gif, &record) != GIF_OK) {
            ok = false;
            break;
        }
        switch (record) {
        case EXTENSION_RECORD_TYPE: ok = readExtension(lib, gif, &transparent); break;
        case IMAGE_DESC_RECORD_TYPE: ok = readFrame(lib, gif, transparent, image), done = true; break;
        default: ok = false; break;  // the file ended before its first frame
        }
    }
    lib.DGifCloseFile(gif, &error);
    return ok && done;
}

}  // namespace device::codecs
