// Present on a device of the test's own (a bare 480x800, 16-bit X server): the adapter reports
// the screen, a frame drawn into the back buffer reaches a full-screen window through Present,
// and the screen read back through GDI shows exactly the back buffer's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "D3dmFixture.h"
#include "device/gdi.h"
#include "support/device_session.h"
#include "support/screen_read_back.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using taskreel::test::D3dmDevice;
using taskreel::test::DeviceOptions;
using taskreel::test::DeviceSession;
using taskreel::test::rgb565;
using taskreel::test::ScreenReadBack;

constexpr int kWidth = 480, kHeight = 800;

class D3dmPresent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DeviceOptions options;
        options.shell = false;
        options.apps = false;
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
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0;
        attributes.override_redirect = True;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, kWidth, kHeight, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        ASSERT_TRUE(taskreel::test::waitUntil([&] {
            XWindowAttributes now{};
            return XGetWindowAttributes(m_display, m_window, &now) != 0 && now.map_state == IsViewable;
        }));
    }
    void TearDown() override {
        if (m_display == nullptr) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    HWND hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(m_window)); }

    static DeviceSession* s_session;
    Display* m_display = nullptr;
    Window m_window = 0;
};
DeviceSession* D3dmPresent::s_session = nullptr;

uint16_t screen565(const taskreel::test::Pixel& p) {
    return rgb565(static_cast<unsigned>(p.r), static_cast<unsigned>(p.g), static_cast<unsigned>(p.b));
}

TEST_F(D3dmPresent, TheScreenShowsTheBackBuffer) {
    IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DMDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3DM_OK);
    EXPECT_EQ(mode.Width, UINT{kWidth});
    EXPECT_EQ(mode.Height, UINT{kHeight});
    EXPECT_EQ(mode.Format, D3DMFMT_R5G6B5);
    d3d->Release();

    D3dmDevice device(kWidth, kHeight, hwnd());
    ASSERT_TRUE(device.ok());
    device.clear(0xFF000000);
    device->SetTextureStageState(0, D3DMTSS_MINFILTER, D3DMTEXF_LINEAR);
    device->SetTextureStageState(0, D3DMTSS_MAGFILTER, D3DMTEXF_LINEAR);
    device->SetTexture(0, device.texture(512, 1024, [](int x, int y) { return rgb565(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF); }));
    device.quad(0, 0, kWidth, kHeight, 0xFFFFFFFF, 0, 0, kWidth / 512.0f, kHeight / 1024.0f);
    device->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
    device->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE);
    device.quad(48, 80, 432, 720, 0xA0FFFFFF, 0, 0, kWidth / 512.0f, kHeight / 1024.0f);
    device->SetTexture(0, nullptr);
    device.quad(10, 10, 60, 40, 0xFFFF0000);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DM_OK);

    const std::vector<uint16_t> back = device.pixels();
    ScreenReadBack screen;
    ASSERT_TRUE(screen.read());
    EXPECT_EQ(screen565(screen.at(20, 20)), 0xF800);
    int mismatches = 0;
    for (int y = 0; y < kHeight && mismatches < 5; ++y) {
        for (int x = 0; x < kWidth && mismatches < 5; ++x) {
            const uint16_t expected = back[size_t(y) * kWidth + x];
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

}  // namespace
