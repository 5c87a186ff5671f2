// Window and screen DCs on a device of the test's own (a bare 480x800, 16-bit X server): drawing
// through GetDC(window) reaches the X window, GetDC(NULL) reads back what the screen shows, and
// the screen's capabilities are the display's. The test checks the window with its own X
// connection, as another client (the user's eyes) would see it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include <png.h>

#include "device/gdi.h"
#include "device/kernel.h"
#include "RasterFixture.h"
#include "support/BareWindow.h"
#include "support/DeviceSession.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

using taskreel::test::DeviceOptions;
using taskreel::test::DeviceSession;

using raster_test::Format;
using raster_test::TestBitmap;

// Copies the area at (x, y) of `source` into `copy` (an R5G6B5 bitmap, what a screen read lands
// in). Its first pixel is marked first, so a copy that did not happen shows.
bool readInto(const TestBitmap& copy, HDC source, int x, int y, int nWidth, int nHeight) {
    copy.set(0, 0, 0x1234);
    return BitBlt(copy.dc(), 0, 0, nWidth, nHeight, source, x, y, SRCCOPY);
}

// A build of this program may ask scripts/device for more (a server without shared memory).
#ifndef TASKREEL_GDI_DEVICE_OPTIONS
#define TASKREEL_GDI_DEVICE_OPTIONS ""
#endif

class WindowDc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DeviceOptions options;
        options.shell = false;
        options.apps = false;
        options.moreOptions = TASKREEL_GDI_DEVICE_OPTIONS;
        s_session = new DeviceSession(options);
    }
    static void TearDownTestSuite() {
        delete s_session;
        s_session = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_session->started()) << s_session->output();
        m_display = XOpenDisplay(s_session->display().c_str());
        ASSERT_NE(m_display, nullptr);
        m_window = taskreel::test::mapBareWindow(m_display, 10, 20, 200, 100);
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override {
        if (m_display == nullptr) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    HWND hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(m_window)); }
    // The stored value of one pixel of the window, read by this test's own connection.
    unsigned long windowPixel(int x, int y) const {
        XImage* image = XGetImage(m_display, m_window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xDEADBEEF;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }

    static DeviceSession* s_session;
    Display* m_display = nullptr;
    Window m_window = 0;
};
DeviceSession* WindowDc::s_session = nullptr;

TEST_F(WindowDc, ScreenCapabilities) {
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 480);
    EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 800);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    HBITMAP compatible = CreateCompatibleBitmap(screen, 2, 2);
    BITMAP info{};
    GetObject(compatible, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 16);
    DeleteObject(compatible);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(WindowDc, DrawingReachesTheWindowAndTheScreenShowsIt) {
    HDC dc = GetDC(hwnd());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), hwnd());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT square{0, 0, 50, 40};
    ASSERT_TRUE(FillRect(dc, &square, red));
    DeleteObject(red);
    EXPECT_EQ(windowPixel(5, 5), 0xF800u);
    EXPECT_EQ(windowPixel(60, 50), 0x0000u);

    // Transparent text blends with what the window shows: the red around the glyphs stays red.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT text{0, 0, 50, 40};
    DrawTextW(dc, L"Hi", 2, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(windowPixel(1, 1), 0xF800u);
    int white = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) white += windowPixel(x, y) == 0xFFFF;
    EXPECT_GT(white, 5);

    // The screen DC reads the root window: the square shows at the window's place.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    {
        TestBitmap copy(Format::R5G6B5, 4, 4, false);
        ASSERT_TRUE(readInto(copy, screen, 10 + 1, 20 + 1, 4, 4));
        EXPECT_EQ(copy.get(0, 0), 0xF800u);
    }
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "released with the wrong window";
    EXPECT_EQ(ReleaseDC(hwnd(), dc), 1);
}

// A screen DC keeps its buffer from one read to the next, and the next screen DC takes it over:
// each read after the screen changed size (a turn of the display, RandR) must see the whole
// screen at its new size, whether the screen grew, shrank or both. The pixel read is near the
// new bottom-right corner, outside the old screen in every step.
TEST_F(WindowDc, AScreenReadAfterTheScreenChangedSizeSeesTheWholeNewScreen) {
    Window root = DefaultRootWindow(m_display);
    TestBitmap copy(Format::R5G6B5, 1, 1, false);
    auto screenPixel = [&](HDC screen, int x, int y) {
        EXPECT_TRUE(readInto(copy, screen, x, y, 1, 1));
        return copy.get(0, 0);
    };
    HDC kept = GetDC(nullptr);
    ASSERT_NE(kept, nullptr);
    screenPixel(kept, 0, 0);  // the buffer now has the screen's first size
    struct Step {
        int nWidth, nHeight;
        unsigned long colour;
    };
    // Turned, then smaller both ways, then larger both ways (back to the device's own size).
    const Step steps[] = {{800, 480, 0xF800}, {400, 600, 0x07E0}, {480, 800, 0x001F}};
    for (const Step& step : steps) {
        XRRSetScreenSize(m_display, root, step.nWidth, step.nHeight, step.nWidth * 254 / 960, step.nHeight * 254 / 960);
        // The window moved into the new bottom-right corner and painted, by this test's connection.
        XMoveWindow(m_display, m_window, step.nWidth - 200, step.nHeight - 100);
        XSetWindowBackground(m_display, m_window, step.colour);
        XClearWindow(m_display, m_window);
        XSync(m_display, False);
        const std::string size = std::to_string(step.nWidth) + "x" + std::to_string(step.nHeight);
        EXPECT_EQ(screenPixel(kept, step.nWidth - 2, step.nHeight - 2), step.colour) << "the kept screen DC at " << size;
        HDC fresh = GetDC(nullptr);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(screenPixel(fresh, step.nWidth - 2, step.nHeight - 2), step.colour) << "a new screen DC at " << size;
        EXPECT_EQ(ReleaseDC(nullptr, fresh), 1);
    }
    EXPECT_EQ(ReleaseDC(nullptr, kept), 1);
    XMoveWindow(m_display, m_window, 10, 20);
    XSync(m_display, False);
}

// A screen DC's buffer outlives the DC for the thread's next one: each screen DC, one after the
// other or two at once, still reads what the screen shows at the moment it is read.
TEST_F(WindowDc, EachScreenDcReadsTheScreenAsItIsNow) {
    // The pixel of the window's corner as a screen DC sees it.
    TestBitmap copy(Format::R5G6B5, 1, 1, false);
    auto screenPixel = [&](HDC screen) {
        EXPECT_TRUE(readInto(copy, screen, 10 + 2, 20 + 2, 1, 1));
        return copy.get(0, 0);
    };
    // The window painted by this test's own connection, as another application would.
    auto paintWindow = [&](unsigned long pixel) {
        XSetWindowBackground(m_display, m_window, pixel);
        XClearWindow(m_display, m_window);
        XSync(m_display, False);
    };
    const unsigned long kColours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (unsigned long colour : kColours) {
        paintWindow(colour);
        HDC screen = GetDC(nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screenPixel(screen), colour);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    }
    HDC first = GetDC(nullptr);
    HDC second = GetDC(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    paintWindow(0x07E0);
    EXPECT_EQ(screenPixel(first), 0x07E0u);
    paintWindow(0x001F);
    EXPECT_EQ(screenPixel(second), 0x001Fu);
    EXPECT_EQ(screenPixel(first), 0x001Fu);
    EXPECT_EQ(ReleaseDC(nullptr, first), 1);
    EXPECT_EQ(ReleaseDC(nullptr, second), 1);
}

// Draws what the programs draw (a dark fill, a stretched picture, a blended panel, Courier text,
// a dashed separator, an XOR caret) into a window, captures the screen through GetDC(NULL) and
// saves it as a PNG for a person to look at (GDI_SCREENSHOT, in the build folder). The pixels
// checked are the ones whose colour follows from the drawing alone.
TEST_F(WindowDc, ScreenshotOfADrawnWindow) {
    HDC dc = GetDC(hwnd());
    ASSERT_NE(dc, nullptr);
    HBRUSH dark = CreateSolidBrush(RGB(50, 50, 50));
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, dark);
    DeleteObject(dark);

    // A 2x2 picture stretched bilinearly into 60x60: a smooth blend of four corners.
    struct {
        BITMAPINFOHEADER header;
    } info{{sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0}};
    void* bits = nullptr;
    HDC picture = CreateCompatibleDC(nullptr);
    HBITMAP pictureBitmap = CreateDIBSection(picture, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldPicture = SelectObject(picture, pictureBitmap);
    const uint32_t corners[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::memcpy(bits, corners, sizeof corners);
    SetStretchBltMode(dc, BILINEAR);
    ASSERT_TRUE(StretchBlt(dc, 10, 10, 60, 60, picture, 0, 0, 2, 2, SRCCOPY));
    // Half of the picture again, blended over the fill at half strength.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dc, 80, 64, 40, 26, picture, 0, 0, 2, 2, half));
    SelectObject(picture, oldPicture);
    DeleteObject(pictureBitmap);
    DeleteDC(picture);

    LOGFONTW logFont{};
    logFont.lfHeight = 20;
    logFont.lfWeight = 300;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    std::wcscpy(logFont.lfFaceName, L"Courier");
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT label{80, 2, 195, 62};
    DrawTextW(dc, L"Taskreel\nxclock 120 KB", -1, &label, DT_WORDBREAK);
    SelectObject(dc, oldFont);
    DeleteObject(font);

    HPEN dashed = CreatePen(PS_DASH, 1, RGB(160, 160, 160));
    HGDIOBJ oldPen = SelectObject(dc, dashed);
    MoveToEx(dc, 0, 95, nullptr);
    LineTo(dc, 200, 95);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 190, 60, nullptr);
    LineTo(dc, 190, 90);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, oldPen);
    DeleteObject(dashed);
    ReleaseDC(hwnd(), dc);

    // Capture the window's place on the screen, as the switcher captures applications.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } shot{{sizeof(BITMAPINFOHEADER), 200, -100, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
    HDC memory = CreateCompatibleDC(screen);
    void* shotBits = nullptr;
    HBITMAP capture = CreateDIBSection(memory, reinterpret_cast<BITMAPINFO*>(&shot), DIB_RGB_COLORS, &shotBits, nullptr, 0);
    HGDIOBJ oldCapture = SelectObject(memory, capture);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 200, 100, screen, 10, 20, SRCCOPY));
    ReleaseDC(nullptr, screen);
    const auto* pixels = static_cast<const uint16_t*>(shotBits);
    auto at = [&](int x, int y) { return pixels[y * 200 + x]; };
    EXPECT_EQ(at(2, 2), 0x3186) << "the fill, RGB(50, 50, 50)";
    EXPECT_EQ(at(10, 10), 0xF800) << "the picture's red corner";
    EXPECT_EQ(at(69, 69), 0xFFFF) << "the picture's white corner";
    EXPECT_EQ(at(0, 95), 0xA514) << "the dashed separator";
    EXPECT_EQ(at(20, 95), 0x3186) << "a gap of the dash";
    EXPECT_EQ(at(190, 70), 0x3186 ^ 0xFFFF) << "the XOR caret";

    std::vector<uint8_t> rgb;
    for (int i = 0; i < 200 * 100; ++i) {
        const uint16_t p = pixels[i];
        rgb.push_back(static_cast<uint8_t>(((p >> 11) << 3) | (p >> 13)));
        rgb.push_back(static_cast<uint8_t>((((p >> 5) & 63) << 2) | ((p >> 9) & 3)));
        rgb.push_back(static_cast<uint8_t>(((p & 31) << 3) | ((p >> 2) & 7)));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 200;
    image.height = 100;
    image.format = PNG_FORMAT_RGB;
    EXPECT_NE(png_image_write_to_file(&image, GDI_SCREENSHOT, 0, rgb.data(), 0, nullptr), 0);
    SelectObject(memory, oldCapture);
    DeleteObject(capture);
    DeleteDC(memory);
}

TEST_F(WindowDc, AWindowThatIsGoneGivesNoDc) {
    SetLastError(0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF))), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
