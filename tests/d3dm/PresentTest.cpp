// Present on a device of the test's own (a bare 16-bit X server, at the handheld's two sizes):
// the adapter reports the screen, a frame drawn into the back buffer reaches a full-screen window
// through Present, and the screen read back through GDI shows exactly the back buffer's pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "D3dmFixture.h"
#include "device/gdi.h"
#include "support/BareWindow.h"
#include "support/DeviceSession.h"
#include "support/ScreenReadBack.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using taskreel::test::D3dmDevice;
using taskreel::test::DeviceOptions;
using taskreel::test::DeviceSession;
using taskreel::test::rgb565;
using taskreel::test::ScreenReadBack;

// Draws a frame on a device bound to a full-screen X window, presents it and compares the screen
// with the back buffer pixel by pixel. The fixture turns the screen parameter into a running
// session, an X connection and a window, which the test hands to the device as its HWND. Three
// overlapping quads, a one-to-one texture, a blended reduced copy and a plain red box, give the
// comparison varied content. Setup goes from session to connection to window, and teardown undoes
// it in reverse.
struct Screen {
    int width, height, depth;
};

// The screen is the test's parameter; each test case runs in a process of its own. The device
// draws in R5G6B5 whatever the screen's depth; a 24-bit screen shows those colours widened.
class D3dmPresent : public ::testing::TestWithParam<Screen> {
protected:
    // The order is fixed: the display name comes from the started session, and the window needs
    // the open display. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        m_nWidth = GetParam().width;
        m_nHeight = GetParam().height;
        DeviceOptions options;
        options.width = m_nWidth;
        options.height = m_nHeight;
        options.depth = GetParam().depth;
        options.shell = false;
        options.apps = false;
        m_session = std::make_unique<DeviceSession>(options);
        ASSERT_TRUE(m_session->started()) << m_session->output();
        m_display = XOpenDisplay(m_session->display().c_str());
        ASSERT_NE(m_display, nullptr);
        m_window = taskreel::test::mapBareWindow(m_display, 0, 0, m_nWidth, m_nHeight);
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override {
        // The display is null when setup stopped early. Otherwise the window and the connection go
        // before the session they belong to.
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
        m_session.reset();
    }
    // The X window id itself serves as the handle; going through uintptr_t gives the integer a
    // pointer's width before the cast.
    HWND hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(m_window)); }

    std::unique_ptr<DeviceSession> m_session;
    int m_nWidth = 0;
    int m_nHeight = 0;
    Display* m_display = nullptr;
    Window m_window = 0;
};

// Brings a screen pixel to R5G6B5, so that 16-bit and 24-bit screens are compared in the back
// buffer's own units.
uint16_t screen565(const taskreel::test::Pixel& p) {
    return rgb565(static_cast<unsigned>(p.r), static_cast<unsigned>(p.g), static_cast<unsigned>(p.b));
}

TEST_P(D3dmPresent, TheScreenShowsTheBackBuffer) {
    IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DMDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3DM_OK);
    EXPECT_EQ(mode.Width, static_cast<UINT>(m_nWidth));
    EXPECT_EQ(mode.Height, static_cast<UINT>(m_nHeight));
    // The format is expected to be R5G6B5 for the 24-bit screen as well.
    EXPECT_EQ(mode.Format, D3DMFMT_R5G6B5);
    d3d->Release();

    D3dmDevice device(m_nWidth, m_nHeight, hwnd());
    ASSERT_TRUE(device.ok());
    device.clear(0xFF000000);
    device->SetTextureStageState(0, D3DMTSS_MINFILTER, D3DMTEXF_LINEAR);
    device->SetTextureStageState(0, D3DMTSS_MAGFILTER, D3DMTEXF_LINEAR);
    // Gives the power of two strictly above n: 480 gives 512 and 800 gives 1024, but 512 would
    // also give 1024.
    auto powerOfTwoAbove = [](int n) {
        int power = 1;
        while (power <= n) power *= 2;
        return power;
    };
    const int tw = powerOfTwoAbove(m_nWidth), th = powerOfTwoAbove(m_nHeight);
    // Red follows x, green y and blue their exclusive or, so a shifted or swapped picture shows.
    // The low byte repeats every 256 texels: (300, 5) gives 44, 5 and 41.
    device->SetTexture(0, device.texture(tw, th, [](int x, int y) { return rgb565(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF); }));
    // The coordinates stop where the screen's size ends in the texture, 480 / 512 = 0.9375 for a
    // width of 480, so one texel falls on one pixel.
    device.quad(0, 0, m_nWidth, m_nHeight, 0xFFFFFFFF, 0, 0, float(m_nWidth) / tw, float(m_nHeight) / th);
    device->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
    device->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE);
    // The same picture at 0.8 scale and alpha 160 / 255 over the first; on a 480x800 screen it
    // spans x 48 to 432 and y 80 to 720.
    device.quad(m_nWidth * 0.1f, m_nHeight * 0.1f, m_nWidth * 0.9f, m_nHeight * 0.9f, 0xA0FFFFFF, 0, 0, float(m_nWidth) / tw,
                float(m_nHeight) / th);
    device->SetTexture(0, nullptr);
    // Blending is still on, but the alpha of 0xFF lets the red replace what lies below it.
    device.quad(10, 10, 60, 40, 0xFFFF0000);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DM_OK);

    // The back buffer is read after Present, so the comparison also needs Present to leave its
    // pixels in place.
    const std::vector<uint16_t> back = device.pixels();
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    // A fixed value inside the red box, so that a screen and a back buffer which agree but are
    // both blank can't pass.
    EXPECT_EQ(screen565(screen.at(20, 20)), 0xF800);
    int mismatches = 0;
    // Both loop conditions test the count, so the scan ends at the fifth mismatch.
    for (int y = 0; y < m_nHeight && mismatches < 5; ++y) {
        for (int x = 0; x < m_nWidth && mismatches < 5; ++x) {
            const uint16_t expected = back[size_t(y) * m_nWidth + x];
            const uint16_t shown = screen565(screen.at(x, y));
            if (shown != expected) {
                ++mismatches;
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): back buffer " << taskreel::test::hex16(expected)
                              << ", screen " << taskreel::test::hex16(shown);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, D3dmPresent,
                         ::testing::Values(Screen{480, 800, 16}, Screen{240, 320, 16}, Screen{720, 1440, 24}),
                         [](const ::testing::TestParamInfo<Screen>& screen) {
                             // Gives names such as 480x800x16, which stay distinct while no two
                             // screens share size and depth.
                             return std::to_string(screen.param.width) + "x" + std::to_string(screen.param.height) + "x" +
                                    std::to_string(screen.param.depth);
                         });

}  // namespace
