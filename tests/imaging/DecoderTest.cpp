// Each decoder on small files written by the formats' own encoders, and every decoder against
// truncated, corrupted and hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "Fixtures.h"
#include "ImageCodecs.h"

using device::codecs::DecodedImage;
using device::codecs::decodeImage;
using fixtures::Bytes;

namespace {

// Reports each wrong pixel with the case, position and both values in hex.
::testing::AssertionResult pixelsAre(const char* name, const DecodedImage& image, const std::vector<uint32_t>& expected) {
    std::string failures;
    for (size_t i = 0; i < expected.size() && i < image.pixels.size(); ++i) {
        if (image.pixels[i] == expected[i]) continue;
        char line[128];
        std::snprintf(line, sizeof line, "%s x=%d y=%d expected 0x%08X obtained 0x%08X\n", name,
                      static_cast<int>(i % static_cast<size_t>(image.width)), static_cast<int>(i / static_cast<size_t>(image.width)),
                      expected[i], image.pixels[i]);
        failures += line;
    }
    if (image.pixels.size() != expected.size()) failures += std::string(name) + ": wrong pixel count\n";
    return failures.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << failures;
}

// Opaque colours every lossless format stores exactly.
const std::vector<uint32_t> kSix = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456};

struct Sample {
    const char* name;
    std::function<Bytes()> write;
    int width, height;
    bool hasAlpha;
    std::vector<uint32_t> expected;  // premultiplied
};

std::vector<Sample> samples() {
    return {
        {"png opaque", [] { return fixtures::png(3, 2, kSix, false); }, 3, 2, false, kSix},
        // Half-transparent white premultiplies to 0x80808080; fully transparent pixels become 0.
        {"png alpha", [] { return fixtures::png(2, 1, {0x80FFFFFF, 0x00FF0000}, true); }, 2, 1, true,
         {0x80808080, 0x00000000}},
        {"gif", [] { return fixtures::gif(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}, {0, 1, 2, 3, 3, 0}, -1, false); },
         3, 2, false, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0xFF123456, 0xFFFF0000}},
        {"gif transparent interlaced",
         [] { return fixtures::gif(1, 9, {0xFF0000, 0x00FF00}, {0, 1, 0, 1, 0, 1, 0, 1, 0}, 1, true); }, 1, 9, true,
         {0xFFFF0000, 0, 0xFFFF0000, 0, 0xFFFF0000, 0, 0xFFFF0000, 0, 0xFFFF0000}},
        {"tiff", [] { return fixtures::tiff(3, 2, kSix); }, 3, 2, false, kSix},
        // Associated alpha is stored premultiplied already; a colour brighter than its alpha (a
        // broken file) is held at the alpha, as premultiplied pixels must be to blend.
        {"tiff associated alpha", [] { return fixtures::tiff(2, 1, {0x80404020, 0x40FF8010}, true); }, 2, 1, true,
         {0x80404020, 0x40404010}},
        {"bmp 24 bottom-up", [] { return fixtures::bmp(3, 2, kSix, 24, false); }, 3, 2, false, kSix},
        {"bmp 32 top-down", [] { return fixtures::bmp(3, 2, kSix, 32, true); }, 3, 2, false, kSix},
        // 0x123456 keeps 00010 00110 01010 in X1R5G5B5, widened again by bit replication.
        {"bmp 16", [] { return fixtures::bmp(3, 2, kSix, 16, false); }, 3, 2, false,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF103152}},
        {"bmp 8 palette", [] { return fixtures::bmpIndexed(3, 1, {0x00FF0000, 0x0000FF00}, {1, 0, 1}); }, 3, 1, false,
         {0xFF00FF00, 0xFFFF0000, 0xFF00FF00}},
        // A flat grey block is pure DC at quality 100, which JPEG keeps exactly.
        {"jpeg grey", [] { return fixtures::jpeg(16, 8, std::vector<uint32_t>(128, 0xFF808080), 100); }, 16, 8, false,
         std::vector<uint32_t>(128, 0xFF808080)},
    };
}

TEST(Decoders, EachFormatDecodesExactly) {
    for (const Sample& s : samples()) {
        const Bytes bytes = s.write();
        DecodedImage image;
        ASSERT_TRUE(decodeImage(bytes.data(), bytes.size(), image)) << s.name;
        EXPECT_EQ(image.width, s.width) << s.name;
        EXPECT_EQ(image.height, s.height) << s.name;
        EXPECT_EQ(image.hasAlpha, s.hasAlpha) << s.name;
        EXPECT_TRUE(pixelsAre(s.name, image, s.expected));
    }
}

TEST(Decoders, JpegColourIsClose) {
    // Colour goes through YCbCr and chroma subsampling, so a flat colour comes back within a
    // couple of steps per channel, not exactly.
    const Bytes bytes = fixtures::jpeg(16, 16, std::vector<uint32_t>(256, 0xFFC04020), 95);
    DecodedImage image;
    ASSERT_TRUE(decodeImage(bytes.data(), bytes.size(), image));
    for (uint32_t p : image.pixels) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC0, 3);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x40, 3);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x20, 3);
    }
}

TEST(Decoders, TruncatedFilesFail) {
    for (const Sample& s : samples()) {
        const Bytes bytes = s.write();
        // Cut before the pixel data is complete: every prefix up to half the file, and the file
        // without its last quarter.
        for (size_t length : {size_t{0}, size_t{1}, size_t{8}, bytes.size() / 2, bytes.size() * 3 / 4}) {
            Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes.size() - 1)));
            DecodedImage image;
            EXPECT_FALSE(decodeImage(cut.data(), cut.size(), image)) << s.name << " cut to " << cut.size();
            EXPECT_TRUE(image.pixels.empty()) << s.name;
        }
    }
}

TEST(Decoders, CorruptedBytesNeverCrash) {
    // Every byte of every sample, in turn, set to values that break sizes, counts and codes. The
    // result may be a failure or some image; what matters is that decoding returns, and that a
    // success is a consistent image. Run it under AddressSanitizer to see reads out of bounds.
    for (const Sample& s : samples()) {
        const Bytes bytes = s.write();
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}, static_cast<uint8_t>(bytes[at] ^ 0x01)}) {
                Bytes broken = bytes;
                broken[at] = value;
                DecodedImage image;
                if (decodeImage(broken.data(), broken.size(), image)) {
                    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height) << s.name << " @" << at;
                }
            }
        }
    }
}

TEST(Decoders, HostileSizesAreRefusedBeforeAllocating) {
    // A BMP header claiming 60000 x 60000 pixels in a 60-byte file.
    Bytes bmp = fixtures::bmp(1, 1, {0xFF000000}, 24, false);
    const uint32_t huge = 60000;
    std::memcpy(&bmp[18], &huge, 4);
    std::memcpy(&bmp[22], &huge, 4);
    // A GIF logical screen of 65535 x 65535.
    Bytes gif = fixtures::gif(1, 1, {0, 0}, {0}, -1, false);
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    // A BMP whose pixel offset points far past the end.
    Bytes offset = fixtures::bmp(2, 2, {0, 0, 0, 0}, 24, false);
    offset[10] = offset[11] = offset[12] = 0xFF, offset[13] = 0x7F;
    // Not an image at all.
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&bmp, &gif, &offset, &text}) {
        DecodedImage image;
        EXPECT_FALSE(decodeImage(bytes->data(), bytes->size(), image));
    }
    DecodedImage image;
    EXPECT_FALSE(decodeImage(nullptr, 10, image));
}

}  // namespace
