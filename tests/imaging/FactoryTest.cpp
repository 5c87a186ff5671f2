// The Imaging factory through COM, as the programs use it: create from a file and from a buffer,
// ask the size, and draw into a DC.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "Fixtures.h"
#include "device/host.h"
#include "device/imaging.h"

namespace {

// Runs each test against a real factory object obtained through COM. SetUp initialises COM and
// creates the factory, and the tests then turn encoded bytes into images, either through a
// temporary file or straight from memory. Drawing goes into a Canvas, whose pixels are read back
// directly and compared with values worked out by hand. COM has to be initialised before the
// factory is created, and the factory released before COM is shut down. The last test manages COM
// itself, so it stays outside the fixture.
class Factory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, 0)));
        ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                   reinterpret_cast<void**>(&m_factory)),
                  S_OK);
        m_folder = fixtures::makeTempFolder();
    }
    // Runs even when an assertion in SetUp failed, hence the null check on the factory. The files
    // go before the folder because std::remove deletes only an empty directory.
    void TearDown() override {
        for (const std::string& file : m_files) std::remove(file.c_str());
        std::remove(m_folder.c_str());
        if (m_factory != nullptr) m_factory->Release();
        CoUninitialize();
    }
    // Returns the device form of the path for the factory, while m_files keeps the host form that
    // TearDown needs for std::remove.
    std::wstring writeFile(const char* name, const fixtures::Bytes& bytes) {
        const std::string path = m_folder + "/" + name;
        fixtures::writeFile(path, bytes);
        m_files.push_back(path);
        return device::devicePath(path);
    }
    IImagingFactory* m_factory = nullptr;
    std::string m_folder;
    std::vector<std::string> m_files;
};

// A memory DC with a top-down 32-bit DIB section.
struct Canvas {
    Canvas(int canvasWidth, int height, uint32_t fill) : width(canvasWidth) {
        BITMAPINFO info{};
        // The negative height makes row 0 the top row, and 32-bit rows need no padding, so at()
        // can index with y * width + x.
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < width * height; ++i) pixels[i] = fill;
    }
    ~Canvas() {
        // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
        // first. The pixels pointer dies with the bitmap.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Drops the high byte, which carries no colour in a BI_RGB bitmap.
    uint32_t at(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
    int width;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* pixels;
};

TEST_F(Factory, ImageFromFileReportsItsSize) {
    IImage* image = nullptr;
    ASSERT_EQ(m_factory->CreateImageFromFile(writeFile("a.png", fixtures::png(3, 2, std::vector<uint32_t>(6, 0xFF000000), false)).c_str(), &image), S_OK);
    ImageInfo info{};
    ASSERT_EQ(image->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Flags & ImageFlagsHasAlpha, 0u);
    EXPECT_TRUE(info.RawDataFormat == IMGFMT_PNG);
    SIZE physical{};
    ASSERT_EQ(image->GetPhysicalDimension(&physical), S_OK);
    // 3 and 2 pixels at 96 dots per inch, in 0.01 mm: 79.375 and 52.92.
    EXPECT_EQ(physical.cx, 79);
    // 2 * 2540 / 96 is 52.92, so 53 requires rounding to nearest; truncation would give 52.
    EXPECT_EQ(physical.cy, 53);
    EXPECT_EQ(image->Release(), 0u);
}

TEST_F(Factory, FailuresAreResults) {
    // Starts as a non-null value so that the null check below proves the failed call cleared it.
    IImage* image = reinterpret_cast<IImage*>(1);
    EXPECT_EQ(m_factory->CreateImageFromFile(writeFile("missing.png", {}).c_str(), &image), E_FAIL) << "empty file";
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(m_factory->CreateImageFromFile(L"\\no\\such\\file.png", &image), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    const fixtures::Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_EQ(m_factory->CreateImageFromFile(writeFile("text.jpg", text).c_str(), &image), E_FAIL);
    EXPECT_EQ(m_factory->CreateImageFromBuffer(text.data(), static_cast<UINT>(text.size()), BufferDisposalFlagNone, &image), E_FAIL);
    EXPECT_EQ(m_factory->CreateImageFromBuffer(nullptr, 4, BufferDisposalFlagNone, &image), E_INVALIDARG);
}

TEST_F(Factory, DrawScalesAnOpaqueImage) {
    // A 2x1 image of black and 0x808080 drawn into 4x1: bilinear with the edges repeated.
    const fixtures::Bytes bytes = fixtures::png(2, 1, {0xFF000000, 0xFF808080}, false);
    IImage* image = nullptr;
    ASSERT_EQ(m_factory->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()), BufferDisposalFlagNone, &image), S_OK);
    // One pixel wider than the destination, so the fifth pixel must keep the fill colour.
    Canvas canvas(5, 1, 0x0000FF);
    SIZE physical{};
    image->GetPhysicalDimension(&physical);
    // The source rectangle is in 0.01 mm, not pixels, so the physical size selects the whole
    // image.
    RECT destination{0, 0, 4, 1}, source{0, 0, physical.cx, physical.cy};
    ASSERT_EQ(image->Draw(canvas.dc, &destination, &source), S_OK);
    // Destination centres map to source positions (x + 0.5) * 2 / 4 - 0.5, that is -0.25, 0.25,
    // 0.75 and 1.25. The outer two clamp to the edge pixels; the inner two give 0.25 * 0x80 = 0x20
    // and 0.75 * 0x80 = 0x60.
    const uint32_t expected[] = {0x000000, 0x202020, 0x606060, 0x808080, 0x0000FF};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.at(x, 0), expected[x]) << "x=" << x;
    image->Release();
}

TEST_F(Factory, DrawBlendsAnImageWithAlpha) {
    const fixtures::Bytes bytes = fixtures::png(2, 1, {0x80FFFFFF, 0x00000000}, true);
    IImage* image = nullptr;
    ASSERT_EQ(m_factory->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()), BufferDisposalFlagNone, &image), S_OK);
    ImageInfo info{};
    image->GetImageInfo(&info);
    EXPECT_NE(info.Flags & ImageFlagsHasAlpha, 0u);
    Canvas canvas(2, 1, 0x000000);
    // Same size as the image, so no scaling mixes the two pixels. Applying alpha twice would show
    // as about 0x40 instead of 0x80.
    RECT destination{0, 0, 2, 1};
    ASSERT_EQ(image->Draw(canvas.dc, &destination, nullptr), S_OK);
    // Premultiplied 0x80 white over black gives 0x80; the transparent pixel leaves black.
    EXPECT_EQ(canvas.at(0, 0), 0x808080u);
    EXPECT_EQ(canvas.at(1, 0), 0x000000u);
    image->Release();
}

TEST(Com, CreateNeedsInitialisationOnTheThread) {
    HRESULT result = S_OK;
    void* object = reinterpret_cast<void*>(1);
    // Initialisation counts per thread, so a new thread starts without it. The join comes before
    // result and object are read, as the lambda writes them by reference.
    std::thread([&] { result = CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory, &object); }).join();
    EXPECT_EQ(result, CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoInitializeEx(nullptr, 0), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, 0), S_FALSE);
    GUID other = CLSID_ImagingFactory;
    other.Data1 ^= 1;
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory, &object), REGDB_E_CLASSNOTREG);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    void* image = nullptr;
    EXPECT_EQ(unknown->QueryInterface(IID_IImage, &image), E_NOINTERFACE);
    // A count of zero also shows that the refused QueryInterface added no reference.
    EXPECT_EQ(unknown->Release(), 0u);
    // The call that returned S_FALSE counts too, so two initialisations need two shutdowns.
    CoUninitialize();
    CoUninitialize();
}

}  // namespace
