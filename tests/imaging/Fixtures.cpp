// Encoders for the test fixtures (see Fixtures.h).
#include "Fixtures.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fixtures {

namespace {

// Turns small pixel lists into complete PNG, JPEG, GIF, TIFF and BMP files held in memory. The
// first four go through libpng, libjpeg, giflib and libtiff; BMP is written byte by byte, with
// numbers laid down low byte first and headers that fix the sizes before the pixels follow. Pixels
// come from one flat array in row order, so a caller must supply width times height entries. The
// TIFF encoder works on a real file in a temporary folder and removes both once the bytes are read
// back.
void put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

// Writes the 14-byte file header and the 40-byte info header; the palette and pixels must be
// appended next, in exactly the sizes announced here. Without a palette the pixels start at 14 +
// 40 = 54, with the 1024-byte palette of bmpIndexed at 1078.
void bmpHeaders(Bytes& out, int width, int height, int bits, size_t paletteBytes, size_t pixelBytes, bool topDown) {
    const uint32_t offset = static_cast<uint32_t>(14 + 40 + paletteBytes);
    out.push_back('B'), out.push_back('M');
    put32(out, static_cast<uint32_t>(offset + pixelBytes));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    // A negative height is how BMP marks rows stored top first; the cast keeps the two's
    // complement bits, so -2 is written as FE FF FF FF.
    put32(out, static_cast<uint32_t>(topDown ? -height : height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0);  // BI_RGB
    put32(out, static_cast<uint32_t>(pixelBytes));
    put32(out, 0), put32(out, 0);
    put32(out, 0), put32(out, 0);
}

// giflib hands over the encoded bytes in pieces, and UserData is the Bytes given to EGifOpen.
// Returning less than length would count as a failed write.
int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

}  // namespace

Bytes png(int width, int height, const std::vector<uint32_t>& pixels, bool alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGRA & ~PNG_FORMAT_FLAG_ALPHA;
    std::vector<uint8_t> rows;
    for (uint32_t p : pixels) {
        rows.push_back(p & 0xFF), rows.push_back((p >> 8) & 0xFF), rows.push_back((p >> 16) & 0xFF);
        if (alpha) rows.push_back(p >> 24);
    }
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size; the second one, given that room, does the
    // writing and updates size to what was used.
    png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
    Bytes out(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr) == 0)
        throw std::runtime_error("png encoding failed");
    out.resize(size);
    return out;
}

Bytes jpeg(int width, int height, const std::vector<uint32_t>& pixels, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the output itself. Buffer and size are
    // final only after jpeg_finish_compress, and jpeg_destroy_compress does not release the
    // memory, hence the free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first, and they would overwrite a
    // quality chosen earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            row[x * 3] = (p >> 16) & 0xFF, row[x * 3 + 1] = (p >> 8) & 0xFF, row[x * 3 + 2] = p & 0xFF;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

Bytes gif(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
          int transparent, bool interlaced) {
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, gifWrite, &error);
    // A GIF colour table holds a power of two entries and GifMakeMapObject refuses other counts,
    // so 3 colours get a table of 4; the spare entries stay black.
    int colours = 2;
    while (colours < static_cast<int>(palette.size())) colours *= 2;
    ColorMapObject* map = GifMakeMapObject(colours, nullptr);
    for (size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                      static_cast<GifByteType>(palette[i])};
    // The graphics control extension belongs to GIF89a, and the version is written together with
    // the screen descriptor, so it must be chosen before that.
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, width, height, 8, 0, map);
    // Index 0 can be the transparent one, so only a negative value means none. The extension
    // applies to the image that follows it and has to precede the image descriptor.
    if (transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    }
    EGifPutImageDesc(file, 0, 0, width, height, interlaced, nullptr);
    // giflib stores lines in the order it receives them, so the interlacing is done here: for
    // height 8 the passes send row 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? starts[pass] : 0; y < height; y += interlaced ? steps[pass] : 1)
            EGifPutLine(file, const_cast<GifPixelType*>(indices.data() + static_cast<size_t>(y) * width), width);
    EGifCloseFile(file, &error);
    // The screen descriptor made its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

Bytes tiff(int width, int height, const std::vector<uint32_t>& pixels, bool associatedAlpha) {
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/fixture.tif";
    TIFF* file = TIFFOpen(path.c_str(), "w");
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    const int samples = associatedAlpha ? 4 : 3;
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
    if (associatedAlpha) {
        uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(file, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<uint8_t> row(static_cast<size_t>(width) * samples);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            uint8_t* out = &row[static_cast<size_t>(x) * samples];
            out[0] = (p >> 16) & 0xFF, out[1] = (p >> 8) & 0xFF, out[2] = p & 0xFF;
            if (associatedAlpha) out[3] = p >> 24;
        }
        TIFFWriteScanline(file, row.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing writes out the directory, so the file is complete only from here on and must not be
    // read sooner.
    TIFFClose(file);
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::remove(folder.c_str());
    return out;
}

Bytes bmp(int width, int height, const std::vector<uint32_t>& pixels, int bits, bool topDown) {
    // Rows are padded to a multiple of four bytes: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32
    // = 2 words, so 8 bytes with 2 of padding.
    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    Bytes out;
    bmpHeaders(out, width, height, bits, 0, rowBytes * height, topDown);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            if (bits == 16) {
                // Keeps the top five bits of each channel, so pure red 0xFFFF0000 becomes 0x1F <<
                // 10 = 0x7C00.
                put16(out, ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F));
            } else {
                out.push_back(p & 0xFF), out.push_back((p >> 8) & 0xFF), out.push_back((p >> 16) & 0xFF);
                if (bits == 32) out.push_back(0);
            }
        }
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    return out;
}

Bytes bmpIndexed(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices) {
    const size_t rowBytes = (static_cast<size_t>(width) + 3) / 4 * 4;
    Bytes out;
    bmpHeaders(out, width, height, 8, 4 * 256, rowBytes * height, false);
    // The header gives 0 as its colour count, which means the full 256 at 8 bits, so a shorter
    // palette is filled up with zeros.
    for (size_t i = 0; i < 256; ++i) put32(out, i < palette.size() ? palette[i] : 0);
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        for (size_t x = 0; x < rowBytes; ++x)
            out.push_back(x < static_cast<size_t>(width) ? indices[static_cast<size_t>(y) * width + x] : 0);
    }
    return out;
}

std::string makeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the XXXXXX in place, so pattern is the real folder name once it returns.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/taskreel-imaging-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
