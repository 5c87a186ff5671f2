// A GDI task picture renewed from the capture target of a real GDI back end: after the capture
// changed in a band, in a band again, and all over, the picture is exactly the picture a new one
// makes from the same capture. This holds the row arithmetic of the capture's change tracking
// (a bottom-up DIB), the choice between a whole and a partial redraw, and the clip of a partial
// redraw (a full redraw after it must not stay clipped).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

// The picture as drawn 1:1 (at the wheel's scale) into the back end's target, read back.
std::vector<uint16_t> drawnPixels(ChGdiBackEnd& backEnd, ChTaskPicture& picture) {
    picture.draw(kScreenWidth / 2, kScreenHeight / 2, 0.8f, 1.0f);
    ChMemoryDC copy;
    EXPECT_TRUE(copy.createTexelDibSelected(kScreenWidth, kScreenHeight));
    BitBlt(copy.dc(), 0, 0, kScreenWidth, kScreenHeight, backEnd.targetDC(), 0, 0, SRCCOPY);
    const auto* pBits = static_cast<const uint16_t*>(copy.bits());
    return std::vector<uint16_t>(pBits, pBits + kScreenWidth * kScreenHeight);
}

TEST(GdiPictureUpdate, ARenewedPictureIsThePictureMadeAnewFromTheSameCapture) {
    DeviceSession device(DeviceOptions{240, 320, false, false, ""});
    ASSERT_TRUE(device.started()) << device.output();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = mapBareWindow(display, 0, 0, kScreenWidth, kScreenHeight);
    ASSERT_NE(window, 0u);
    Settings settings(SettingsOwner::Taskreel);
    settings.loadDefaults();
    settings.m_nBitsPerPixel = 16;
    s_pSettings = &settings;
    s_nScreenWidth = kScreenWidth;
    s_nScreenHeight = kScreenHeight;
    {
        ChGdiBackEnd backEnd;
        HWND hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
        ASSERT_TRUE(backEnd.create(hWnd));
        const TaskIdentity task{&backEnd, hWnd, L"picture", L"picture.exe", L"", nullptr};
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
            EXPECT_EQ(drawnPixels(backEnd, *pKept), drawnPixels(backEnd, *pNew)) << step.szWhat;
        }
        backEnd.destroy();
    }
    s_pSettings = nullptr;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace taskreel::test
