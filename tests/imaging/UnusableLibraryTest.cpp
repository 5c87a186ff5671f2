// The decoders when their library cannot be loaded (this executable builds them naming libraries
// that are not installed): a sound file of each such format does not decode, exactly as a broken
// one, nothing crashes, and standard error holds one line per library however often it was asked
// for. BMP needs no library and still decodes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "ImageCodecs.h"
#include "support/CapturedStderr.h"
#include "support/TextCount.h"

using device::codecs::DecodedImage;
using fixtures::Bytes;
using taskreel::test::CapturedStderr;
using taskreel::test::countOf;

namespace {

const std::vector<uint32_t> kFour = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

struct Case {
    const char* library;  // the name this executable's decoders were built with
    std::function<Bytes()> write;
};

const std::vector<Case> kCases = {
    {"libtaskreel-absent-png.so.1", [] { return fixtures::png(2, 2, kFour, false); }},
    {"libtaskreel-absent-jpeg.so.1", [] { return fixtures::jpeg(2, 2, kFour, 90); }},
    {"libtaskreel-absent-gif.so.1", [] { return fixtures::gif(2, 2, {0xFF0000, 0x00FF00}, {0, 1, 1, 0}, -1, false); }},
    {"libtaskreel-absent-tiff.so.1", [] { return fixtures::tiff(2, 2, kFour); }},
};

bool decodes(const Bytes& file) {
    DecodedImage image;
    return device::codecs::decodeImage(file.data(), file.size(), image) && !image.pixels.empty();
}

TEST(UnusableCodecLibrary, SoundFilesDoNotDecodeAndEachLibraryIsNamedOnce) {
    std::vector<Bytes> files;
    for (const Case& c : kCases) files.push_back(c.write());
    CapturedStderr captured;
    // Twice each, and from two threads at once, as the texture thread and the main thread may.
    auto decodeAll = [&files] {
        int decoded = 0;
        for (int round = 0; round < 2; ++round)
            for (const Bytes& file : files) decoded += decodes(file) ? 1 : 0;
        return decoded;
    };
    int decodedOnThread = -1;
    std::thread other([&] { decodedOnThread = decodeAll(); });
    const int decodedHere = decodeAll();
    other.join();
    const std::string text = captured.text();

    EXPECT_EQ(decodedHere, 0);
    EXPECT_EQ(decodedOnThread, 0);
    for (const Case& c : kCases)
        EXPECT_EQ(countOf(text, std::string("cannot load ") + c.library + ": "), 1u) << c.library << " in:\n" << text;
    EXPECT_EQ(countOf(text, "\n"), kCases.size()) << text;
}

TEST(UnusableCodecLibrary, BmpNeedsNoLibraryAndStillDecodes) {
    DecodedImage image;
    const Bytes file = fixtures::bmp(2, 2, kFour, 32, false);
    ASSERT_TRUE(device::codecs::decodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.pixels, kFour);
}

}  // namespace
