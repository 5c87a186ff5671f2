// Resources compiled into this test program by taskreel_add_resources (see CMakeLists.txt): the
// fixture PNG as PNG 102, as the icon 101, and under the name "Fixture" of type "RAW".
#include <gtest/gtest.h>

#include <cstring>

#include "device/fileinfo.h"
#include "device/gdi.h"
#include "device/kernel.h"

namespace {

TEST(Resources, FoundByIdNameAndType) {
    struct Case {
        const char* name;
        LPCWSTR resource;
        LPCWSTR type;
    };
    const Case cases[] = {
        {"id", MAKEINTRESOURCEW(102), L"PNG"},
        {"id as text", L"#102", L"PNG"},
        {"type in lower case", MAKEINTRESOURCEW(102), L"png"},
        {"name", L"fixture", L"RAW"},
        {"icon", MAKEINTRESOURCEW(101), RT_GROUP_ICON},
    };
    for (const Case& c : cases) {
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC resource = FindResourceW(module, c.resource, c.type);
        ASSERT_NE(resource, nullptr) << c.name;
        HGLOBAL loaded = LoadResource(module, resource);
        const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
        ASSERT_NE(bytes, nullptr) << c.name;
        EXPECT_GT(SizeofResource(module, resource), 8u) << c.name;
        EXPECT_EQ(std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0) << c.name;
    }
}

TEST(Resources, MissingOnesFailWithTheirReason) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(103), L"PNG"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(102), L"JPEG"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&errno)), 0u);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
}

// A 32-bit top-down DIB section in a memory DC, filled with one colour.
struct Canvas {
    explicit Canvas(int size, uint32_t fill) : side(size) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < size * size; ++i) pixels[i] = fill;
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t at(int x, int y) const { return pixels[y * side + x] & 0xFFFFFF; }
    int side;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* pixels;
};

TEST(Icons, LoadedFromResourcesAndBlended) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    ASSERT_EQ(GetObject(info.hbmColor, sizeof colour, &colour), static_cast<int>(sizeof colour));
    EXPECT_EQ(colour.bmWidth, 2);
    EXPECT_EQ(colour.bmHeight, 2);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    EXPECT_TRUE(DeleteObject(info.hbmColor));
    EXPECT_TRUE(DeleteObject(info.hbmMask));

    Canvas canvas(3, 0x000000);
    ASSERT_TRUE(DrawIconEx(canvas.dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Red, half white over black, transparent, blue; the first row and column stay black.
    const uint32_t expected[] = {0, 0, 0, 0, 0xFF0000, 0x808080, 0, 0, 0x0000FF};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(canvas.at(i % 3, i / 3), expected[i]) << "x=" << i % 3 << " y=" << i / 3;
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
}

// A program that loads its window class's icon at every start of a pass and never destroys it
// (the switcher's restart loop) must hold one icon, not one per pass.
TEST(Icons, LoadingAResourceIconAgainGivesTheSameIconUntilItIsDestroyed) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    HICON first = LoadIconW(program, MAKEINTRESOURCEW(101));
    ASSERT_NE(first, nullptr);
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(101)), first) << pass;
    EXPECT_TRUE(DestroyIcon(first));

    HICON again = LoadIconW(program, MAKEINTRESOURCEW(101));
    ASSERT_NE(again, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(again, &info)) << "a live icon, not the destroyed one's handle";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(again));
}

TEST(Icons, FileInfoFallsBackToAGenericIcon) {
    // Without a display and without a desktop entry the generic application icon answers, at the
    // size of a 240-pixel screen's icons. The programs pass the handheld's structure size.
    unsetenv("DISPLAY");
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(L"\\opt\\nowhere\\NoSuchProgram.exe", 0, &info, 692, SHGFI_ICON), 0u);
    ASSERT_NE(info.hIcon, nullptr);
    ICONINFO icon{};
    ASSERT_TRUE(GetIconInfo(info.hIcon, &icon));
    BITMAP colour{};
    GetObject(icon.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    const auto* pixels = static_cast<const uint32_t*>(colour.bmBits);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the corner is transparent";
    EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu) << "the middle is opaque";
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
    DestroyIcon(info.hIcon);
    EXPECT_EQ(SHGetFileInfoW(L"\\x.exe", 0, &info, 692, 0), 0u);
}

}  // namespace
