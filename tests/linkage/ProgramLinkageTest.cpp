// The programs do not link the image codecs or the font libraries: the device layer opens them when
// an image is decoded or text drawn. The libraries a program needs (its ELF NEEDED entries, read
// with readelf) and those the loader maps before main (as ldd lists them) must hold none of them,
// or a second start of the switcher pays for mapping them again.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string output(const std::string& command) {
    std::string all;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) all.append(buffer, n);
        ::pclose(pipe);
    }
    return all;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// The NEEDED entries of an ELF file: "0x...1 (NEEDED)  Shared library: [libX11.so.6]".
std::vector<std::string> neededLibraries(const std::string& file) {
    std::vector<std::string> needed;
    for (const std::string& line : split(output(std::string(TASKREEL_READELF) + " -d '" + file + "'"), '\n')) {
        const size_t open = line.find('['), close = line.rfind(']');
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos && close > open)
            needed.push_back(line.substr(open + 1, close - open - 1));
    }
    return needed;
}

// Every library the loader maps for the program before its main, by file name, as ldd lists them
// ("\tlibX11.so.6 => /usr/lib/.../libX11.so.6 (0x...)"); the program itself does not run.
std::vector<std::string> loadedLibraries(const std::string& file) {
    std::vector<std::string> loaded;
    for (const std::string& line : split(output("LD_TRACE_LOADED_OBJECTS=1 '" + file + "' 2>&1"), '\n')) {
        std::istringstream words(line);
        std::string name;
        if (words >> name) loaded.push_back(name.substr(name.rfind('/') + 1));
    }
    return loaded;
}

bool startsWithAny(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& name : names)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

const std::vector<std::string> kLazyLibraries = split(TASKREEL_LAZY_LIBRARIES, ',');

TEST(LazyLibraries, TheBuildListsEveryCodecAndFontLibrary) {
    for (const char* family : {"libpng", "libjpeg", "libtiff", "libgif", "libfreetype", "libfontconfig"})
        EXPECT_TRUE(startsWithAny(kLazyLibraries, family)) << family << " in " << TASKREEL_LAZY_LIBRARIES;
}

class ProgramLinkage : public testing::TestWithParam<const char*> {};

TEST_P(ProgramLinkage, NeedsNoLibraryOpenedOnFirstUse) {
    const std::vector<std::string> needed = neededLibraries(GetParam());
    ASSERT_TRUE(startsWithAny(needed, "libX11.so")) << "readelf's NEEDED entries were read";
    for (const std::string& lazy : kLazyLibraries)
        EXPECT_FALSE(startsWithAny(needed, lazy)) << GetParam() << " needs " << lazy;
}

TEST_P(ProgramLinkage, LoaderMapsNoLibraryOpenedOnFirstUse) {
    const std::vector<std::string> loaded = loadedLibraries(GetParam());
    ASSERT_TRUE(startsWithAny(loaded, "libX11.so")) << "the loader's list was read";
    for (const std::string& lazy : kLazyLibraries)
        EXPECT_FALSE(startsWithAny(loaded, lazy)) << GetParam() << " maps " << lazy << " at start";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramLinkage, testing::Values(TASKREEL_BINARY, TASKREEL_CONFIG_BINARY),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return param.index == 0 ? std::string("Taskreel") : std::string("TaskreelConfig");
                         });

}  // namespace
