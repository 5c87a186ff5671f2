// The images embedded with taskreel_add_config_images: every id the metric table names, in both
// size classes, is a PNG resource holding exactly the drawn file, which the Imaging factory
// decodes from the resource's memory to the file's size, as the settings program loads it; and
// the program icon loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config_app/Metrics.h"
#include "device/gdi.h"
#include "device/imaging.h"
#include "device/kernel.h"

namespace {

// A path that cannot be opened gives an empty vector, not an error, so a caller has to test for
// emptiness before it trusts a comparison.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The stream iterators do not convert to unsigned char, so the braces pick the vector's range
    // constructor rather than a two-element list.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The image ids of the record: the members after the sizes, which all end in "Image". Reading
// them through the filled record (rather than listing them again) checks what the program will
// actually ask for.
std::vector<int> imageIds(const ChMetrics& metrics) {
    // Pointers to members let one list read a record filled for either size class. An image member
    // added to ChMetrics is covered by the embedding test only once its pointer stands here too.
    const int ChMetrics::*ids[] = {
        &ChMetrics::m_nTitleBarImage, &ChMetrics::m_nHeaderImage, &ChMetrics::m_nSwitchOnImage,
        &ChMetrics::m_nSwitchOffImage, &ChMetrics::m_nSwitchOnTrackImage, &ChMetrics::m_nSwitchOffTrackImage,
        &ChMetrics::m_nRadioOnImage, &ChMetrics::m_nRadioOffImage, &ChMetrics::m_nSliderTrackImage,
        &ChMetrics::m_nSliderKnobImage, &ChMetrics::m_nInputPanelImage, &ChMetrics::m_nBarLeftImage,
        &ChMetrics::m_nBarMiddleImage, &ChMetrics::m_nBarRightImage, &ChMetrics::m_nBarLeftPressedImage,
        &ChMetrics::m_nBarMiddlePressedImage, &ChMetrics::m_nBarRightPressedImage, &ChMetrics::m_nNumberFieldImage,
        &ChMetrics::m_nColorFieldImage, &ChMetrics::m_nSwatchImage, &ChMetrics::m_nSwatchPressedImage,
        &ChMetrics::m_nDialogDimImage, &ChMetrics::m_nDialogBodyImage, &ChMetrics::m_nDialogTitleImage,
        &ChMetrics::m_nDialogBottomImage, &ChMetrics::m_nOkPressedImage, &ChMetrics::m_nOkImage,
        &ChMetrics::m_nCancelPressedImage, &ChMetrics::m_nCancelImage, &ChMetrics::m_nColorTrackImage,
        &ChMetrics::m_nDeletePressedImage, &ChMetrics::m_nDeleteImage, &ChMetrics::m_nAddPressedImage,
        &ChMetrics::m_nAddImage, &ChMetrics::m_nPickPressedImage, &ChMetrics::m_nPickImage,
        &ChMetrics::m_nAddFieldImage, &ChMetrics::m_nBrowsePressedImage, &ChMetrics::m_nBrowseImage,
        &ChMetrics::m_nUpPressedImage, &ChMetrics::m_nUpImage, &ChMetrics::m_nDownPressedImage,
        &ChMetrics::m_nDownImage,
    };
    std::vector<int> result;
    for (auto id : ids) result.push_back(metrics.*id);
    return result;
}

// Width and height from the PNG header (IHDR, big-endian, right after the signature).
SIZE pngSize(const std::vector<unsigned char>& file) {
    // Joins four bytes, highest first: 00 00 01 E0 gives 1 * 256 + 224 = 480.
    auto word = [&](size_t at) {
        return static_cast<LONG>(file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]);
    };
    // The 8-byte signature, the chunk's 4-byte length and its 4-byte type put the width at 16 and
    // the height at 20, ending at byte 24. A shorter file gives 0 x 0 without any byte being read.
    return file.size() < 24 ? SIZE{0, 0} : SIZE{word(16), word(20)};
}

// Holds COM and one Imaging factory for the length of a test. The factory has to be released
// before CoUninitialize, and images made from it are released by the tests themselves.
class EmbeddedImages : public testing::Test {
protected:
    void SetUp() override {
        // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on this
        // thread; that call too needs its CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, 0)));
        ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                   reinterpret_cast<void**>(&m_pFactory)),
                  S_OK);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, so there may be no factory to
        // release.
        if (m_pFactory != nullptr) m_pFactory->Release();
        CoUninitialize();
    }
    IImagingFactory* m_pFactory = nullptr;
};

// Goes from the metric record to the id, from the id to the resource, and compares that with the
// file on disk before decoding it. The assertions guard the steps that later lines depend on; the
// expectations let the remaining ids be checked.
TEST_F(EmbeddedImages, EveryMetricImageIsAResourceHoldingItsFile) {
    // A null name means the running program, so the images must be linked into the test executable
    // itself.
    HMODULE module = GetModuleHandleW(nullptr);
    for (int sizeClass : {kSizeClass480, kSizeClass240}) {
        ChMetrics metrics;
        ASSERT_TRUE(metrics.fill(sizeClass));
        for (int id : imageIds(metrics)) {
            HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
            ASSERT_NE(resource, nullptr) << "id " << id;
            // The pointer leads into the loaded module's own data: it stays valid while the module
            // is loaded and is not freed here.
            const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
            const std::vector<unsigned char> file = fileBytes(std::string(TASKREEL_IMAGE_DIR) + "/" + std::to_string(id) + ".png");
            ASSERT_FALSE(file.empty()) << "id " << id;
            // Equal sizes are asserted first because memcmp reads file.size() bytes from both
            // sides and would run past a shorter resource.
            ASSERT_EQ(SizeofResource(module, resource), file.size()) << "id " << id;
            EXPECT_EQ(std::memcmp(bytes, file.data(), file.size()), 0) << "id " << id;

            IImage* image = nullptr;
            // BufferDisposalFlagNone leaves the buffer with the caller; the factory must not free
            // memory that belongs to the module.
            ASSERT_EQ(m_pFactory->CreateImageFromBuffer(bytes, static_cast<UINT>(file.size()), BufferDisposalFlagNone, &image), S_OK)
                << "id " << id;
            ImageInfo info{};
            EXPECT_EQ(image->GetImageInfo(&info), S_OK) << "id " << id;
            EXPECT_EQ(static_cast<LONG>(info.Width), pngSize(file).cx) << "id " << id;
            EXPECT_EQ(static_cast<LONG>(info.Height), pngSize(file).cy) << "id " << id;
            image->Release();
        }
    }
}

// A white 32-bit top-down DIB section in a memory DC: the page an image is blended over.
struct WhitePage {
    // The negative height puts row 0 at the top, and 32-bit rows need no padding, so pixel (x, y)
    // is simply at y * side + x.
    explicit WhitePage(int size) : side(size) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
        // A BI_RGB pixel is 0x00RRGGBB with an unused top byte, so this is plain white.
        for (int i = 0; i < size * size; ++i) pixels[i] = 0xFFFFFF;
    }
    ~WhitePage() {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first, then the bitmap and the DC are deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Green is bits 8 to 15: 0x323232 gives 0x32, which is 50. One channel is enough to tell how
    // far a white page has been darkened.
    int green(int x, int y) const { return (pixels[y * side + x] >> 8) & 0xFF; }
    int side;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* pixels;
};

// Drawn the way the settings program draws them, the dim overlay greys the page without hiding
// it, and a switch leaves the page white around its rounded ends.
TEST_F(EmbeddedImages, BlendedImagesLetThePageShowThrough) {
    HMODULE module = GetModuleHandleW(nullptr);
    // Gives null when the resource is missing or does not decode, so callers assert on the result;
    // they also own the image and must release it.
    auto decode = [&](int id) {
        HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
        IImage* image = nullptr;
        if (resource != nullptr)
            m_pFactory->CreateImageFromBuffer(LockResource(LoadResource(module, resource)), SizeofResource(module, resource),
                                              BufferDisposalFlagNone, &image);
        return image;
    };
    for (int sizeClass : {kSizeClass480, kSizeClass240}) {
        ChMetrics metrics;
        ASSERT_TRUE(metrics.fill(sizeClass));
        WhitePage page(100);
        IImage* dim = decode(metrics.m_nDialogDimImage);
        ASSERT_NE(dim, nullptr);
        // The whole overlay is drawn into a 100 x 10 strip at the top of the page, and (50, 5)
        // samples its middle. Half-covering black over white would leave about 127, well inside
        // the bounds of 24 and 200.
        const RECT band{0, 0, 100, 10};
        EXPECT_EQ(dim->Draw(page.dc, &band, nullptr), S_OK);
        dim->Release();
        EXPECT_GT(page.green(50, 5), 24) << "the dim hides the page, class " << sizeClass;
        EXPECT_LT(page.green(50, 5), 200) << "the dim does not show, class " << sizeClass;

        IImage* on = decode(metrics.m_nSwitchOnImage);
        ASSERT_NE(on, nullptr);
        ImageInfo info{};
        ASSERT_EQ(on->GetImageInfo(&info), S_OK);
        // Row 20 lies below the strip the overlay darkened, so the switch is drawn over page that
        // is still white.
        const RECT at{0, 20, static_cast<LONG>(info.Width), 20 + static_cast<LONG>(info.Height)};
        EXPECT_EQ(on->Draw(page.dc, &at, nullptr), S_OK);
        on->Release();
        EXPECT_EQ(page.green(0, 20), 0xFF) << "rounded corner, class " << sizeClass;
        // A quarter of the way in and down lies on the face: for a 79 x 27 switch that is 19
        // across and 6 down, page pixel (19, 26).
        EXPECT_LT(page.green(static_cast<int>(info.Width) / 4, 20 + static_cast<int>(info.Height) / 4), 0xFF)
            << "the switch's face, class " << sizeClass;
    }
}

TEST_F(EmbeddedImages, ProgramIconLoads) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    // GetObject returns the number of bytes it stored, which for a bitmap handle is the size of
    // BITMAP.
    ASSERT_EQ(GetObject(info.hbmColor, sizeof colour, &colour), static_cast<int>(sizeof colour));
    EXPECT_EQ(colour.bmWidth, colour.bmHeight);
    EXPECT_GE(colour.bmWidth, 32);
    // GetIconInfo hands out new copies of the bitmaps, which the caller has to delete apart from
    // the icon.
    DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

}  // namespace
