// A GDI task picture renewed from the capture target of a real GDI back end: after the capture
// changed in a band, in a band again, and all over, the picture is exactly the picture a new one
// makes from the same capture. This holds the row arithmetic of the capture's change tracking
// (a bottom-up DIB), the choice between a whole and a partial redraw, and the clip of a partial
// redraw (a full redraw after it must not stay clipped). The back window's picture is the capture
// dimmed with the back colour exactly once, however it was renewed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/gdi.h"
#include "device/user.h"
#include "render/DisplayParameters.h"
#include "render/GdiBackEnd.h"
#include "render/MemoryDC.h"
#include "settings/Config.h"
#include "support/BareWindow.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

constexpr int kScreenWidth = 40, kScreenHeight = 50;

// Paints rows [nTop, nBottom) of the capture target in colours that differ from row to row and
// between the left and right halves, so that a row redrawn from the wrong source shows.
void paintRows(HDC hCapture, int nTop, int nBottom, int nSeed) {
    for (int y = nTop; y < nBottom; ++y) {
        for (int nHalf = 0; nHalf < 2; ++nHalf) {
            const int n = (y + 1) * 37 + nHalf * 101 + nSeed * 53;
            HBRUSH hBrush = CreateSolidBrush(RGB(n & 0xFF, (n * 7) & 0xFF, (n * 13) & 0xFF));
            RECT row{nHalf * kScreenWidth / 2, y, (nHalf + 1) * kScreenWidth / 2, y + 1};
            FillRect(hCapture, &row, hBrush);
            DeleteObject(hBrush);
        }
    }
}

std::vector<uint16_t> pixelsOf(HDC hDC) {
    ChMemoryDC copy;
    EXPECT_TRUE(copy.createTexelDibSelected(kScreenWidth, kScreenHeight));
    BitBlt(copy.dc(), 0, 0, kScreenWidth, kScreenHeight, hDC, 0, 0, SRCCOPY);
    const auto* pBits = static_cast<const uint16_t*>(copy.bits());
    return std::vector<uint16_t>(pBits, pBits + kScreenWidth * kScreenHeight);
}

// The picture as drawn 1:1 (at the wheel's scale; the back window's at the screen's) into the
// back end's target, read back.
std::vector<uint16_t> drawnPixels(ChGdiBackEnd& backEnd, ChTaskPicture& picture, float fScale) {
    picture.draw(kScreenWidth / 2, kScreenHeight / 2, fScale, 1.0f);
    return pixelsOf(backEnd.targetDC());
}

// The capture under a solid colour blended once with the given alpha.
std::vector<uint16_t> dimmedOnce(HDC hCapture, COLORREF colour, BYTE alpha) {
    ChMemoryDC dimmed, tile;
    EXPECT_TRUE(dimmed.createTexelDibSelected(kScreenWidth, kScreenHeight));
    BitBlt(dimmed.dc(), 0, 0, kScreenWidth, kScreenHeight, hCapture, 0, 0, SRCCOPY);
    EXPECT_TRUE(tile.create(1, 1, 16));
    HBRUSH hBrush = CreateSolidBrush(colour);
    RECT square{0, 0, 1, 1};
    FillRect(tile.dc(), &square, hBrush);
    DeleteObject(hBrush);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    AlphaBlend(dimmed.dc(), 0, 0, kScreenWidth, kScreenHeight, tile.dc(), 0, 0, 1, 1, blend);
    return pixelsOf(dimmed.dc());
}

struct PictureCase {
    const char* szWhat;
    bool bBackWindow;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.szWhat; }

class GdiPictureUpdate : public ::testing::TestWithParam<PictureCase> {};

TEST_P(GdiPictureUpdate, ARenewedPictureIsThePictureMadeAnewFromTheSameCapture) {
    const bool bBackWindow = GetParam().bBackWindow;
    DeviceSession device(DeviceOptions{240, 320, false, false, ""});
    ASSERT_TRUE(device.started()) << device.output();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = mapBareWindow(display, 0, 0, kScreenWidth, kScreenHeight);
    ASSERT_NE(window, 0u);
    Settings settings(SettingsOwner::Taskreel);
    settings.loadDefaults();
    settings.m_nBitsPerPixel = 16;
    settings.m_dwBackColor = 0xA0306090;
    s_pSettings = &settings;
    s_nScreenWidth = kScreenWidth;
    s_nScreenHeight = kScreenHeight;
    {
        ChGdiBackEnd backEnd;
        HWND hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
        ASSERT_TRUE(backEnd.create(hWnd));
        const TaskIdentity task{&backEnd, bBackWindow ? nullptr : hWnd, L"picture", L"picture.exe", L"", nullptr};
        const float fScale = bBackWindow ? 1.0f : 0.8f;
        std::unique_ptr<ChTaskPicture> pKept = backEnd.createPicture();
        ASSERT_TRUE(pKept->create(task));
        HDC hCapture = backEnd.captureDC();
        paintRows(hCapture, 0, kScreenHeight, 0);
        pKept->updateFromCapture();

        struct Step {
            const char* szWhat;
            int nTop, nBottom;
        } steps[] = {{"a band in the middle", 17, 24}, {"the top rows", 0, 3}, {"the bottom row", kScreenHeight - 1, kScreenHeight},
                     {"nothing", 0, 0}, {"all over", 0, kScreenHeight}};
        int nSeed = 1;
        for (const Step& step : steps) {
            paintRows(hCapture, step.nTop, step.nBottom, nSeed++);
            pKept->updateFromCapture();
            std::unique_ptr<ChTaskPicture> pNew = backEnd.createPicture();
            ASSERT_TRUE(pNew->create(task));
            pNew->updateFromCapture();
            std::vector<uint16_t> kept = drawnPixels(backEnd, *pKept, fScale);
            EXPECT_EQ(kept, drawnPixels(backEnd, *pNew, fScale)) << step.szWhat;
            if (bBackWindow) {
                EXPECT_EQ(kept, dimmedOnce(hCapture, RGB(0x30, 0x60, 0x90), 0xA0)) << step.szWhat;
            }
        }
        backEnd.destroy();
    }
    s_pSettings = nullptr;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Pictures, GdiPictureUpdate,
                         ::testing::Values(PictureCase{"TaskPicture", false}, PictureCase{"BackWindow", true}),
                         [](const ::testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.szWhat); });

}  // namespace
}  // namespace taskreel::test
