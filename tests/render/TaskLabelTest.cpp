// The label of a task's picture at each screen size: the handhelds' 240 and 480 layouts stay as
// they were, and wider screens draw the band and its text larger by the short side over 480, so
// that the label reads at the same physical size as on a 480-pixel handheld.
#include <gtest/gtest.h>

#include <cmath>

#include "device/gdi.h"
#include "render/DisplayParameters.h"
#include "render/TaskLabel.h"

namespace {

constexpr int kRows = 400;

struct Screen {
    int nWidth, nHeight;
    double dScale;  // of the label against a 480-pixel handheld's
};

class TaskLabelScale : public ::testing::Test {
protected:
    void TearDown() override {
        s_nScreenWidth = m_nWidth;
        s_nScreenHeight = m_nHeight;
    }
    // The band's height when the info band is drawn across a picture of the screen's width.
    static int bandHeight(const Screen& screen) {
        s_nScreenWidth = screen.nWidth;
        s_nScreenHeight = screen.nHeight;
        BITMAPINFO info = {};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), screen.nWidth, -kRows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC hDC = CreateCompatibleDC(nullptr);
        uint32_t* pBits = nullptr;
        HBITMAP hPicture = CreateDIBSection(hDC, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pBits), nullptr, 0);
        HGDIOBJ hOld = SelectObject(hDC, hPicture);
        RECT all{0, 0, screen.nWidth, kRows};
        FillRect(hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        drawInfoBand(hDC, nullptr, ChCtring(L"Calculator"), ChCtring(L"xcalc.exe"), screen.nWidth, 20);
        // The band's grey reaches the right edge, where no text is.
        int nRows = 0;
        while (pBits && nRows < kRows && (pBits[static_cast<size_t>(nRows) * screen.nWidth + screen.nWidth - 1] & 0xFFFFFF) == 0x323232)
            ++nRows;
        SelectObject(hDC, hOld);
        DeleteObject(hPicture);
        DeleteDC(hDC);
        return nRows;
    }

private:
    int m_nWidth = s_nScreenWidth;
    int m_nHeight = s_nScreenHeight;
};

TEST_F(TaskLabelScale, WiderScreensDrawTheBandAtTheSamePhysicalSizeAsA480PixelHandheld) {
    const int nBandAt480 = bandHeight(Screen{480, 800, 1.0});
    ASSERT_GT(nBandAt480, 40) << "three lines of text and the margins";
    const Screen screens[] = {{240, 320, 1.0}, {480, 640, 1.0}, {800, 480, 1.0}, {720, 1440, 1.5},
                              {1080, 2160, 2.25}, {1280, 720, 1.5}};
    for (const Screen& screen : screens) {
        const double dExpected = nBandAt480 * screen.dScale;
        // Text heights round to whole pixels on each of the three lines.
        EXPECT_NEAR(bandHeight(screen), dExpected, 3.0 * screen.dScale)
            << screen.nWidth << "x" << screen.nHeight << ": the band at 480 is " << nBandAt480;
    }
}

TEST_F(TaskLabelScale, HandheldSizesKeepTheLayoutPixelForPixel) {
    const Screen handhelds[] = {{240, 320, 1.0}, {480, 800, 1.0}, {800, 480, 1.0}};
    for (const Screen& screen : handhelds) {
        s_nScreenWidth = screen.nWidth;
        s_nScreenHeight = screen.nHeight;
        EXPECT_EQ(labelScale(), 1.0);
        const RECT area = labelArea(0, 0, 200);
        EXPECT_EQ(area.left, 10);
        EXPECT_EQ(area.top, 10);
        EXPECT_EQ(area.right, 180);
        EXPECT_EQ(area.bottom, 100);
    }
}

}  // namespace
