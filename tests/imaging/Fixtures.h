// Image files written by the tests themselves, with the formats' own libraries, so every decoder
// meets files made by the reference encoder and nothing is downloaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Pixels are straight (not premultiplied) 0xAARRGGBB, top row first.
Bytes png(int width, int height, const std::vector<uint32_t>& pixels, bool alpha);
Bytes jpeg(int width, int height, const std::vector<uint32_t>& pixels, int quality);
// Indexed: palette of 0xRRGGBB, one index per pixel; transparent < 0 for none.
Bytes gif(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
          int transparent, bool interlaced);
Bytes tiff(int width, int height, const std::vector<uint32_t>& pixels, bool associatedAlpha = false);
// A BMP with a 40-byte header: bits 24 or 32 (BI_RGB), or 16 (X1R5G5B5 BI_RGB); rows bottom-up
// unless topDown.
Bytes bmp(int width, int height, const std::vector<uint32_t>& pixels, int bits, bool topDown);
// An 8-bit palette BMP.
Bytes bmpIndexed(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices);

// A fresh folder under the system's temporary folder, removed by the caller.
std::string makeTempFolder();
void writeFile(const std::string& path, const Bytes& bytes);

}  // namespace fixtures
