// The images the build draws, read back from their PNG files: each role of the image table has
// its file in both size classes with exactly the design's pixel size, the id the metric table
// gives it, and see-through pixels where the design blends it over what lies beneath.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config_app/Metrics.h"
#include "resources/ScaledImages.h"

namespace {

// One decoded image, rows from the top, four bytes to a pixel. Test ok before using the pixels: a
// failed header read leaves everything empty, while a failed decode leaves the sizes set and the
// bytes unreliable.
struct Png {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool hasAlphaChannel = false;
    std::vector<uint8_t> rgba;  // always 8-bit RGBA after decoding

    // The index counts pixels row by row from the top left and is not checked against the size.
    uint8_t alpha(size_t pixel) const { return rgba[4 * pixel + 3]; }
    size_t pixels() const { return static_cast<size_t>(width) * height; }
    uint32_t pixel(size_t i) const {
        // Packs the pixel as 0xRRGGBBAA, so comparing two values compares colour and alpha
        // together. Red is widened first because shifting an int of 128 or more by 24 would reach
        // the sign bit.
        return static_cast<uint32_t>(rgba[4 * i]) << 24 | rgba[4 * i + 1] << 16 | rgba[4 * i + 2] << 8 | rgba[4 * i + 3];
    }
};

// Reads a PNG from a file or, when `bytes` is given, from memory.
Png readPng(const std::string& path, const std::vector<unsigned char>* bytes = nullptr) {
    Png png;
    png_image image{};
    // libpng refuses the structure unless its version is filled in before reading begins.
    image.version = PNG_IMAGE_VERSION;
    // The path is ignored when bytes are given, so callers reading from memory may pass an empty
    // one.
    const bool begun = bytes ? png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()) != 0
                             : png_image_begin_read_from_file(&image, path.c_str()) != 0;
    if (!begun) return png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    // The format still describes the stored file here. This has to come before the next line,
    // which asks for RGBA and would make the flag true for every image.
    png.hasAlphaChannel = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE works from the width, the height and the format just set, so it must follow
    // that change: 480 x 74 pixels need 142080 bytes.
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is what the pixel index in Png relies on.
    // No background is given because the RGBA output keeps the alpha.
    png.ok = png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr) != 0;
    return png;
}

// Id 104 becomes 104.png in the image folder; the folder test turns such names back into ids.
std::string imagePath(int id) { return std::string(TASKREEL_IMAGE_DIR) + "/" + std::to_string(id) + ".png"; }

// How the design uses an image: drawn over what is already there with some of it showing
// through, or free to be opaque because it is drawn over a background it already knows.
enum class Blend { Opaque, SeeThrough };

// The resource id of one image with the pixel size its file must have.
struct Size {
    int id, width, height;
};

// One row of the design table: the metric member that must carry the id, and the image expected in
// each size class. The member pointer lets the same row be checked against a record of either
// class.
struct Role {
    const char* name;
    int ChMetrics::*pMember;
    Size large;  // 480 class
    Size small;  // 240 class
    Blend blend;
};

// Both sizes are written out because the small one is not always half the large: the slider knob
// goes from 27 to 18 and the left cap from 14 to 6. The ids follow no fixed order either: the
// title bar has 104 large and 105 small, the switch 115 large and 114 small. The metric, scaling
// and folder tests all walk this table, so a new image needs a row here.
const Role kRoles[] = {
    {"title bar background", &ChMetrics::m_nTitleBarImage, {104, 480, 74}, {105, 240, 37}, Blend::Opaque},
    {"section header background", &ChMetrics::m_nHeaderImage, {106, 480, 57}, {107, 240, 29}, Blend::Opaque},
    {"switch on", &ChMetrics::m_nSwitchOnImage, {115, 79, 27}, {114, 40, 14}, Blend::SeeThrough},
    {"switch off", &ChMetrics::m_nSwitchOffImage, {111, 79, 27}, {110, 40, 14}, Blend::SeeThrough},
    {"switch on without knob", &ChMetrics::m_nSwitchOnTrackImage, {113, 79, 27}, {112, 40, 14}, Blend::SeeThrough},
    {"switch off without knob", &ChMetrics::m_nSwitchOffTrackImage, {109, 79, 27}, {108, 40, 14}, Blend::SeeThrough},
    {"radio button selected", &ChMetrics::m_nRadioOnImage, {119, 31, 32}, {118, 16, 17}, Blend::SeeThrough},
    {"radio button not selected", &ChMetrics::m_nRadioOffImage, {117, 31, 32}, {116, 16, 17}, Blend::SeeThrough},
    {"slider track", &ChMetrics::m_nSliderTrackImage, {122, 220, 20}, {120, 110, 10}, Blend::SeeThrough},
    {"slider knob", &ChMetrics::m_nSliderKnobImage, {124, 27, 27}, {123, 18, 18}, Blend::SeeThrough},
    {"input panel button", &ChMetrics::m_nInputPanelImage, {102, 32, 21}, {103, 16, 12}, Blend::SeeThrough},
    {"bar button left cap, normal", &ChMetrics::m_nBarLeftImage, {128, 14, 72}, {127, 6, 36}, Blend::Opaque},
    {"bar button middle, normal", &ChMetrics::m_nBarMiddleImage, {126, 348, 72}, {125, 174, 36}, Blend::Opaque},
    {"bar button right cap, normal", &ChMetrics::m_nBarRightImage, {136, 12, 72}, {135, 6, 36}, Blend::Opaque},
    {"bar button left cap, pressed", &ChMetrics::m_nBarLeftPressedImage, {132, 14, 72}, {131, 6, 36}, Blend::Opaque},
    {"bar button middle, pressed", &ChMetrics::m_nBarMiddlePressedImage, {130, 348, 72}, {129, 174, 36}, Blend::Opaque},
    {"bar button right cap, pressed", &ChMetrics::m_nBarRightPressedImage, {134, 12, 72}, {133, 6, 36}, Blend::Opaque},
    {"number field background", &ChMetrics::m_nNumberFieldImage, {138, 220, 42}, {137, 110, 21}, Blend::Opaque},
    {"colour and image field background", &ChMetrics::m_nColorFieldImage, {143, 160, 42}, {141, 80, 21}, Blend::Opaque},
    {"colour swatch frame, normal", &ChMetrics::m_nSwatchImage, {140, 42, 42}, {139, 21, 21}, Blend::Opaque},
    {"colour swatch frame, pressed", &ChMetrics::m_nSwatchPressedImage, {145, 42, 42}, {144, 21, 21}, Blend::Opaque},
    {"dialog dim overlay", &ChMetrics::m_nDialogDimImage, {151, 480, 800}, {150, 240, 400}, Blend::SeeThrough},
    {"dialog body", &ChMetrics::m_nDialogBodyImage, {149, 480, 800}, {148, 240, 400}, Blend::SeeThrough},
    {"dialog title bar", &ChMetrics::m_nDialogTitleImage, {153, 480, 74}, {152, 240, 37}, Blend::SeeThrough},
    {"dialog bottom edge", &ChMetrics::m_nDialogBottomImage, {147, 480, 32}, {146, 240, 16}, Blend::SeeThrough},
    {"OK button, pressed", &ChMetrics::m_nOkPressedImage, {159, 38, 38}, {158, 19, 19}, Blend::SeeThrough},
    {"OK button, normal", &ChMetrics::m_nOkImage, {161, 38, 38}, {160, 19, 19}, Blend::SeeThrough},
    {"cancel button, pressed", &ChMetrics::m_nCancelPressedImage, {155, 38, 38}, {154, 19, 19}, Blend::SeeThrough},
    {"cancel button, normal", &ChMetrics::m_nCancelImage, {157, 38, 38}, {156, 19, 19}, Blend::SeeThrough},
    {"colour chooser track", &ChMetrics::m_nColorTrackImage, {165, 400, 20}, {164, 200, 10}, Blend::SeeThrough},
    {"delete button, pressed", &ChMetrics::m_nDeletePressedImage, {171, 42, 42}, {170, 21, 21}, Blend::Opaque},
    {"delete button, normal", &ChMetrics::m_nDeleteImage, {173, 42, 42}, {172, 21, 21}, Blend::Opaque},
    {"add button, pressed", &ChMetrics::m_nAddPressedImage, {175, 42, 42}, {174, 21, 21}, Blend::Opaque},
    {"add button, normal", &ChMetrics::m_nAddImage, {177, 42, 42}, {176, 21, 21}, Blend::Opaque},
    {"pick button, pressed", &ChMetrics::m_nPickPressedImage, {167, 42, 42}, {166, 21, 21}, Blend::Opaque},
    {"pick button, normal", &ChMetrics::m_nPickImage, {169, 42, 42}, {168, 21, 21}, Blend::Opaque},
    {"add row field background", &ChMetrics::m_nAddFieldImage, {179, 318, 42}, {178, 159, 21}, Blend::Opaque},
    {"browse button, pressed", &ChMetrics::m_nBrowsePressedImage, {181, 42, 42}, {180, 21, 21}, Blend::Opaque},
    {"browse button, normal", &ChMetrics::m_nBrowseImage, {184, 42, 42}, {182, 21, 21}, Blend::Opaque},
    {"previous-section button, pressed", &ChMetrics::m_nUpPressedImage, {190, 42, 42}, {189, 21, 21}, Blend::Opaque},
    {"previous-section button, normal", &ChMetrics::m_nUpImage, {192, 42, 42}, {191, 21, 21}, Blend::Opaque},
    {"next-section button, pressed", &ChMetrics::m_nDownPressedImage, {186, 42, 42}, {185, 21, 21}, Blend::Opaque},
    {"next-section button, normal", &ChMetrics::m_nDownImage, {188, 42, 42}, {187, 21, 21}, Blend::Opaque},
};

ChMetrics filled(int sizeClass) {
    ChMetrics metrics;
    metrics.fill(sizeClass);
    return metrics;
}

// Checks the table against both the metric record and the files. The file is found by the table's
// id, so a wrong id in the record is reported without hiding what is wrong with the image.
TEST(ResourceImages, EveryRoleHasItsImageInBothClasses) {
    for (int sizeClass : {kSizeClass480, kSizeClass240}) {
        const ChMetrics metrics = filled(sizeClass);
        for (const Role& role : kRoles) {
            const Size& size = sizeClass == kSizeClass480 ? role.large : role.small;
            const std::string where = std::string(role.name) + ", id " + std::to_string(size.id);
            EXPECT_EQ(metrics.*role.pMember, size.id) << where;
            const Png png = readPng(imagePath(size.id));
            // The pixel checks below make sense only for a decoded image, so a failure ends the
            // test here.
            ASSERT_TRUE(png.ok) << where << " does not decode";
            EXPECT_EQ(png.width, size.width) << where;
            EXPECT_EQ(png.height, size.height) << where;
            // The limits start the wrong way round so that the first pixel sets both; an image
            // without pixels would keep highest at 0 and fail below.
            uint8_t lowest = 255, highest = 0;
            for (size_t i = 0; i < png.pixels(); ++i) {
                lowest = std::min(lowest, png.alpha(i));
                highest = std::max(highest, png.alpha(i));
            }
            EXPECT_GT(highest, 0) << where << " is fully transparent";
            // Both checks are needed, since a file may have an alpha channel in which every pixel
            // is opaque. Opaque roles are not held to full opacity.
            if (role.blend == Blend::SeeThrough) {
                EXPECT_TRUE(png.hasAlphaChannel) << where;
                EXPECT_LT(lowest, 255) << where << " has nothing to let through";
            }
        }
    }
}

// Screens of other widths draw the 240 class's designs at width / 240: each image of the size the
// scaled metric table expects, blended where the design blends it, and at scale 1 exactly the
// build's own 240-class file, since it is the same drawing code.
TEST(ResourceImages, ImagesDrawnAtAScaleAreThe240DesignsAtThatSize) {
    // On the 240-wide design these scales stand for screens 240, 360, 720 and 1080 pixels wide.
    for (double scale : {1.0, 1.5, 3.0, 4.5}) {
        for (const Role& role : kRoles) {
            const std::string where = std::string(role.name) + " at scale " + std::to_string(scale);
            // Drawing always starts from the 240-class id; the large sizes play no part in this
            // test.
            const std::vector<unsigned char> bytes = images::drawScaledPng(role.small.id, scale);
            const Png drawn = readPng("", &bytes);
            ASSERT_TRUE(drawn.ok) << where << " does not decode";
            // The size is rounded to the nearest pixel with halves going up: the header's 29 rows
            // at 1.5 make 43.5, so 44.
            EXPECT_EQ(drawn.width, static_cast<int>(std::lround(role.small.width * scale))) << where;
            EXPECT_EQ(drawn.height, static_cast<int>(std::lround(role.small.height * scale))) << where;
            uint8_t lowest = 255, highest = 0;
            for (size_t i = 0; i < drawn.pixels(); ++i) {
                lowest = std::min(lowest, drawn.alpha(i));
                highest = std::max(highest, drawn.alpha(i));
            }
            EXPECT_GT(highest, 0) << where << " is fully transparent";
            if (role.blend == Blend::SeeThrough) {
                EXPECT_LT(lowest, 255) << where << " has nothing to let through";
            }
            if (scale == 1.0) {
                // Decoded pixels are compared, not file bytes, so a difference in compression
                // alone does not matter.
                EXPECT_EQ(drawn.rgba, readPng(imagePath(role.small.id)).rgba) << where;
            }
        }
    }
    // 104 and 105 are the title bar's large and small ids. The first call fails for its id
    // although the scale is good, the second for its scale although the id is good.
    EXPECT_TRUE(images::drawScaledPng(104, 3.0).empty()) << "a 480-class id has no 240 design";
    EXPECT_TRUE(images::drawScaledPng(105, 0.0).empty()) << "no image at scale 0";
}

// The dim overlay is stretched over the page around a centred dialog: one translucent colour.
TEST(ResourceImages, DimOverlayIsOneTranslucentColour) {
    // The ids of the dim overlay in the 480 and the 240 class.
    for (int id : {151, 150}) {
        const Png png = readPng(imagePath(id));
        ASSERT_TRUE(png.ok) << id;
        for (size_t i = 0; i < png.pixels(); ++i) {
            // Asserting stops at the first odd pixel; the large overlay has 384000 of them, and
            // each could otherwise report a failure.
            ASSERT_EQ(png.pixel(i), png.pixel(0)) << id << " pixel " << i;
        }
        // Every pixel equals the first by now, so its alpha speaks for the whole image: more than
        // a quarter covering, yet not opaque.
        EXPECT_GT(png.alpha(0), 64) << id;
        EXPECT_LT(png.alpha(0), 255) << id;
    }
}

// A press must be visible: the pressed and normal faces of every button differ.
TEST(ResourceImages, PressedFacesDifferFromNormalOnes) {
    // Each face is listed for both size classes. The switch pairs on with off and the radio button
    // selected with not selected, since these have no pressed image; 115 and 111 are the large
    // switch on and off.
    const struct {
        int normal, pressed;
    } pairs[] = {{115, 111}, {114, 110}, {119, 117}, {118, 116}, {128, 132}, {126, 130}, {136, 134}, {127, 131},
                 {125, 129}, {135, 133}, {140, 145}, {139, 144}, {161, 159}, {160, 158}, {157, 155}, {156, 154},
                 {173, 171}, {172, 170}, {177, 175}, {176, 174}, {169, 167}, {168, 166}, {184, 181}, {182, 180},
                 {192, 190}, {191, 189}, {188, 186}, {187, 185}};
    for (const auto& pair : pairs) {
        const Png normal = readPng(imagePath(pair.normal)), pressed = readPng(imagePath(pair.pressed));
        ASSERT_TRUE(normal.ok && pressed.ok) << pair.normal << ", " << pair.pressed;
        // One differing pixel is enough to pass; how visible the difference is does not get
        // measured.
        EXPECT_NE(normal.rgba, pressed.rgba) << pair.normal << " and " << pair.pressed << " look the same";
    }
}

// The folder holds exactly the table's images: nothing missing, nothing left over.
TEST(ResourceImages, FolderHoldsExactlyTheTable) {
    // Built from the table's ids of both classes, so an image added to the folder without a row in
    // kRoles makes the final comparison fail.
    std::set<int> expected;
    for (const Role& role : kRoles) {
        expected.insert(role.large.id);
        expected.insert(role.small.id);
    }
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator(TASKREEL_IMAGE_DIR)) {
        const std::string stem = entry.path().stem().string();
        // Only names made of digits count, which passes over Taskreel.png and TaskreelConfig.png
        // in the same folder. The test for an empty stem matters because all_of holds for an empty
        // range and stoi throws on empty text.
        if (entry.path().extension() == ".png" && !stem.empty() &&
            std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.insert(std::stoi(stem));
    }
    EXPECT_EQ(found, expected);
}

// Both icons are kept until the loop ends so that they can be compared with each other as well.
TEST(ResourceImages, ProgramIconsAreSquareWithTransparentCorners) {
    Png icons[2];
    const char* names[] = {"Taskreel.png", "TaskreelConfig.png"};
    for (int i = 0; i < 2; ++i) {
        icons[i] = readPng(std::string(TASKREEL_IMAGE_DIR) + "/" + names[i]);
        ASSERT_TRUE(icons[i].ok) << names[i];
        EXPECT_GE(icons[i].width, 32) << names[i];
        EXPECT_EQ(icons[i].width, icons[i].height) << names[i];
        EXPECT_TRUE(icons[i].hasAlphaChannel) << names[i];
        // Pixel 0 is the top left corner, the only corner sampled.
        EXPECT_EQ(icons[i].alpha(0), 0) << names[i] << " corner";
        // Half the pixels lead to the start of the middle row and half the width to its middle:
        // with a side of 32, 512 + 16 = 528 is row 16, column 16.
        EXPECT_EQ(icons[i].alpha(icons[i].pixels() / 2 + icons[i].width / 2), 255) << names[i] << " centre";
    }
    EXPECT_NE(icons[0].rgba, icons[1].rgba) << "the two programs need icons of their own";
}

}  // namespace
