// The device's toolkit applications (galculator, mousepad) on the wheel: their UTF-8 titles reach
// the programs whole, and the switcher draws each one's own icon and its name. The Realtime back
// end draws every task as a box with the name at its top and the icon in its middle, so the
// centre box (the application the user came from) can be checked on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceInput.h"
#include "InstalledCopy.h"
#include "device/fileinfo.h"
#include "device/gdi.h"
#include "device/user.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/LayerHelpers.h"
#include "support/ScreenReadBack.h"

namespace taskreel::test {
namespace {

const char* const kSettings = "[Debug]\nLog = On\n[Config]\nRender = Realtime\n";
const COLORREF kBoxGrey = RGB(50, 50, 50);

struct ToolkitApp {
    const char* name;
    const wchar_t* title;
    const wchar_t* program;
};

void PrintTo(const ToolkitApp& app, std::ostream* out) { *out << app.name; }

HWND visibleWindowTitled(const std::wstring& title) {
    for (HWND window : topLevelWindows()) {
        wchar_t text[256] = L"";
        GetWindowTextW(window, text, 256);
        if (title == text && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// An icon as the switcher draws it on its grey box, in 32-bit pixels (B, G, R, X), top-down.
struct IconPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

IconPicture drawOnGrey(HICON icon) {
    IconPicture picture;
    ICONINFO info{};
    BITMAP bitmap{};
    if (!icon || !GetIconInfo(icon, &info) || !info.hbmColor || !GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) return picture;
    picture.width = bitmap.bmWidth;
    picture.height = bitmap.bmHeight;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = picture.width;
    format.bmiHeader.biHeight = -picture.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, target);
    HBRUSH grey = CreateSolidBrush(kBoxGrey);
    RECT all{0, 0, picture.width, picture.height};
    FillRect(dc, &all, grey);
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    const auto* first = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(first, first + picture.width * picture.height);
    DeleteObject(grey);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return picture;
}

IconPicture iconOf(const wchar_t* program) {
    SHFILEINFOW info{};
    SHGetFileInfoW(program, 0, &info, sizeof info, SHGFI_ICON);
    IconPicture picture = drawOnGrey(info.hIcon);
    if (info.hIcon) DestroyIcon(info.hIcon);
    return picture;
}

// The 16-bit screen keeps 5 or 6 bits of each channel.
bool closeTo(const Pixel& shown, uint32_t drawn) {
    return shown.isNear(static_cast<int>((drawn >> 16) & 0xFF), static_cast<int>((drawn >> 8) & 0xFF),
                        static_cast<int>(drawn & 0xFF), 10);
}

// True when the screen shows `icon` with its top left corner at (left, top): all but a handful of
// its pixels within the screen's precision.
bool screenShows(const IconPicture& icon, int left, int top) {
    ScreenReadBack screen;
    if (!screen.read() || icon.pixels.empty()) return false;
    int differing = 0;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) differing += !closeTo(screen.at(left + x, top + y), icon.pixels[y * icon.width + x]);
    return differing <= icon.width * icon.height / 100;
}

// Light pixels on the box's grey where the name is written.
bool screenHasTextAt(const RECT& area) {
    ScreenReadBack screen;
    if (!screen.read()) return false;
    int light = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) light += screen.at(x, y).isLight();
    return light >= 20;
}

class ToolkitAppsTest : public ::testing::TestWithParam<ToolkitApp> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_copy.installed()) << m_copy.output();
        m_copy.writeSettings(kSettings);
        DeviceOptions options;
        options.moreOptions = "--toolkit-apps --switcher '" + m_copy.switcher() + "'";
        m_device = std::make_unique<DeviceSession>(options);
        ASSERT_TRUE(m_device->started()) << m_device->output();
        m_input = std::make_unique<DeviceInput>();
        ASSERT_TRUE(m_input->ready());
    }
    InstalledCopy m_copy;
    std::unique_ptr<DeviceSession> m_device;
    std::unique_ptr<DeviceInput> m_input;
};

TEST_P(ToolkitAppsTest, TheWheelShowsTheApplicationsIconAndName) {
    const ToolkitApp& app = GetParam();
    HWND window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = visibleWindowTitled(app.title)) != nullptr; }, std::chrono::seconds(20)))
        << "no window titled as expected: the UTF-8 title did not come through whole";
    IconPicture own = iconOf(app.program);
    ASSERT_FALSE(own.pixels.empty());
    EXPECT_NE(own.pixels, iconOf(L"\\bin\\true.exe").pixels) << "the application's own icon, not the generic one";

    // The user is in the application and presses the device's button.
    ASSERT_TRUE(bringToFront(window));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; }));
    ASSERT_TRUE(m_input->pressKey("F12"));
    ASSERT_TRUE(m_copy.waitForLog("### Activated\n")) << m_copy.newestLog();

    // The centre box once the zoom-out has settled at 0.8 of the screen; the icon in its middle.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const RECT box{width / 2 - width * 2 / 5, height / 2 - height * 2 / 5, width / 2 + width * 2 / 5, height / 2 + height * 2 / 5};
    const int left = box.left + (box.right - box.left - own.width) / 2;
    const int top = box.top + (box.bottom - box.top - own.height) / 2;
    EXPECT_TRUE(waitUntil([&] { return screenShows(own, left, top); }, std::chrono::seconds(20)));
    EXPECT_TRUE(screenHasTextAt(RECT{box.left + 10, box.top + 10, box.left + 200, box.top + 24}));
}

INSTANTIATE_TEST_SUITE_P(Applications, ToolkitAppsTest,
                         ::testing::Values(ToolkitApp{"galculator", L"galculator", L"\\usr\\bin\\galculator.exe"},
                                           ToolkitApp{"mousepad", L"Grüße – Привет.txt - Mousepad", L"\\usr\\bin\\mousepad.exe"}),
                         [](const ::testing::TestParamInfo<ToolkitApp>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace taskreel::test
