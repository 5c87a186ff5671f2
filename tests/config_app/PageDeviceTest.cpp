// The settings page on a device: a full-screen window shows a page of simple items (a title,
// section headers with their arrow buttons, coloured blocks, a number field) and a bar, the way
// the settings program's window does, at 240x320 and at 480x800. Real input through XTest drags,
// flings and taps it and types into the field; the checks read back what the screen shows.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool) would clash with GoogleTest's names: it comes second.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "DeviceHelpers.h"
#include "ToolkitFixtures.h"
#include "config_app/SettingsPage.h"
#include "device/shell.h"
#include "device/user.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"

using namespace taskreel::test;

namespace {

// ---- The page's contents ------------------------------------------------------------------------

// White with a text at the left and the dashed grey separator at the bottom, as most items are.
void paintTextItem(ChWidget& widget, const wchar_t* szText, HFONT hFont) {
    const RECT rc{0, 0, s_geometry.m_nScreenWidth, widget.m_nHeight};
    FillRect(widget.m_hDC, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ hOldFont = SelectObject(widget.m_hDC, hFont);
    SetBkMode(widget.m_hDC, TRANSPARENT);
    RECT rcText{s_geometry.m_metrics.m_nTextLeftMargin, 0, s_geometry.m_nScreenWidth, widget.m_nHeight};
    DrawTextW(widget.m_hDC, szText, -1, &rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(widget.m_hDC, hOldFont);
    HPEN hPen = CreatePen(PS_DASH, 1, RGB(0xA0, 0xA0, 0xA0));
    HGDIOBJ hOldPen = SelectObject(widget.m_hDC, hPen);
    MoveToEx(widget.m_hDC, 0, widget.m_nHeight - 1, nullptr);
    LineTo(widget.m_hDC, s_geometry.m_nScreenWidth, widget.m_nHeight - 1);
    SelectObject(widget.m_hDC, hOldPen);
    DeleteObject(hPen);
}

class TitleItem : public ChWidget {
public:
    TitleItem() {
        loadImage(m_image, s_geometry.m_metrics.m_nTitleBarImage);
        m_nHeight = m_image.m_nHeight;
    }
    void paint() override {
        drawImage(m_image, m_hDC, 0, 0);
        HGDIOBJ hOldFont = SelectObject(m_hDC, s_fonts.m_hTitle);
        SetBkMode(m_hDC, TRANSPARENT);
        SetTextColor(m_hDC, RGB(255, 255, 255));
        RECT rc{s_geometry.m_metrics.m_nTextLeftMargin, 0, s_geometry.m_nScreenWidth, m_nHeight};
        DrawTextW(m_hDC, L"Taskreel", -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(m_hDC, hOldFont);
    }
    int onStylus(int, int, int) override { return 1; }
    ChImage m_image;
};

// A section header with its two arrow buttons, reporting to the page.
class HeaderItem : public ChWidget {
public:
    HeaderItem(int nSectionId, const wchar_t* szLabel, ChListener* pPage)
        : m_szLabel(szLabel),
          m_prev(nSectionId + 2, s_geometry.m_metrics.m_nUpImage, s_geometry.m_metrics.m_nUpPressedImage, pPage),
          m_next(nSectionId + 1, s_geometry.m_metrics.m_nDownImage, s_geometry.m_metrics.m_nDownPressedImage, pPage) {
        loadImage(m_image, s_geometry.m_metrics.m_nHeaderImage);
        m_nHeight = m_image.m_nHeight;
        m_bIsHeader = true;
        m_nSectionId = nSectionId;
        const ChMetrics& m = s_geometry.m_metrics;
        m_nPrevX = s_geometry.m_nScreenWidth - m_prev.width() - m.m_nTextRightMargin;
        m_nNextX = m_nPrevX - m.m_nHeaderArrowGap - m_next.width();
        m_nButtonY = (m_nHeight - m_prev.height()) / 2;
    }
    void paint() override {
        drawImage(m_image, m_hDC, 0, 0);
        HGDIOBJ hOldFont = SelectObject(m_hDC, s_fonts.m_hHeader);
        SetBkMode(m_hDC, TRANSPARENT);
        SetTextColor(m_hDC, RGB(0, 0, 0));
        RECT rc{s_geometry.m_metrics.m_nTextLeftMargin, 0, m_nNextX, m_nHeight};
        DrawTextW(m_hDC, m_szLabel, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(m_hDC, hOldFont);
        m_prev.m_bDirty = m_next.m_bDirty = true;
        m_prev.draw(m_hDC, m_nPrevX, m_nButtonY);
        m_next.draw(m_hDC, m_nNextX, m_nButtonY);
    }
    bool isDirty() override { return m_prev.isDirty() || m_next.isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override {
        copyButton(m_prev, m_nPrevX, hdc, x, y, rcDirty);
        copyButton(m_next, m_nNextX, hdc, x, y, rcDirty);
    }
    int onStylus(int nKind, int x, int y) override {
        int nResult = m_prev.onStylus(nKind, x - m_nPrevX, y - m_nButtonY);
        if (nResult != 0) nResult = m_next.onStylus(nKind, x - m_nNextX, y - m_nButtonY);
        for (ChImageButton* pButton : {&m_prev, &m_next}) {
            if (pButton->holdingChanged(true)) captureStylus(this);
            if (pButton->holdingChanged(false)) releaseStylus();
        }
        return nResult;
    }

private:
    void copyButton(ChImageButton& button, int nX, HDC hdc, int x, int y, RECT& rcDirty) {
        if (!button.isDirty()) return;
        // Restore the header under the button before its new face is blended over it.
        BitBlt(m_hDC, nX, m_nButtonY, button.width(), button.height(), m_hClean, nX, m_nButtonY, SRCCOPY);
        button.draw(m_hDC, nX, m_nButtonY);
        RECT rc{x + nX, y + m_nButtonY, x + nX + button.width(), y + m_nButtonY + button.height()};
        POINT offset{};
        if (!clipToListArea(rc, offset)) return;
        BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hDC, nX + offset.x, m_nButtonY + offset.y,
               SRCCOPY);
        unionRect(rcDirty, rc);
    }

public:
    void prepare() override {
        ChWidget::prepare();
        // A copy of the header without buttons, to restore under a button that changes face.
        m_hClean = CreateCompatibleDC(nullptr);
        m_hCleanBitmap = createScreenBitmap(m_hClean, s_geometry.m_nScreenWidth, m_nHeight);
        m_hOldClean = SelectObject(m_hClean, m_hCleanBitmap);
        drawImage(m_image, m_hClean, 0, 0);
    }
    ~HeaderItem() override {
        if (m_hClean != nullptr) {
            SelectObject(m_hClean, m_hOldClean);
            DeleteDC(m_hClean);
            DeleteObject(m_hCleanBitmap);
        }
    }

    const wchar_t* m_szLabel;
    ChImage m_image;
    ChImageButton m_prev, m_next;
    int m_nPrevX = 0, m_nNextX = 0, m_nButtonY = 0;
    HDC m_hClean = nullptr;
    HBITMAP m_hCleanBitmap = nullptr;
    HGDIOBJ m_hOldClean = nullptr;
};

// A white item with a label and a number field, as the number item will be.
class NumberItem : public FieldWidget {
public:
    NumberItem() : FieldWidget(s_geometry.m_metrics.m_nFieldFontHeight * 2 + 12, kAlignRight, s_geometry.m_metrics.m_nNumberFieldImage) {
        m_pField->m_nFilter = kFilterDecimal;
    }
    void paint() override {
        paintTextItem(*this, L"Number", s_fonts.m_hItemTitle);
        m_pField->drawAt(m_hDC, m_nFieldX, m_nFieldY);
    }
};

// A white item with a label and a left-aligned text field, as the image file item will be.
class PathItem : public FieldWidget {
public:
    PathItem() : FieldWidget(s_geometry.m_metrics.m_nFieldFontHeight * 2 + 12, kAlignLeft, s_geometry.m_metrics.m_nColorFieldImage) {}
    void paint() override {
        paintTextItem(*this, L"Image", s_fonts.m_hItemTitle);
        m_pField->drawAt(m_hDC, m_nFieldX, m_nFieldY);
    }
};

// The bar at the bottom: the bar button's middle image across the screen.
class BarWidget : public ChWidget {
public:
    BarWidget() {
        loadImage(m_image, s_geometry.m_metrics.m_nBarMiddleImage);
        m_nHeight = m_image.m_nHeight;
        s_geometry.m_nBottomBarHeight = m_nHeight;
    }
    void paint() override { drawImageStretched(m_image, m_hDC, 0, 0, s_geometry.m_nScreenWidth, m_nHeight); }
    int onStylus(int, int, int) override { return 0; }
    ChImage m_image;
};

// Stands in for the bar's input panel: remembers the state and keeps the focused field visible
// as the bar does right after opening the panel.
class PanelStandIn : public ChInputPanel {
public:
    void setInputPanelVisible(bool bShow) override {
        m_bShown = bShow;
        if (bShow && m_pPage != nullptr) m_pPage->ensureFocusedFieldVisible();
    }
    int inputPanelTop() const override {
        return s_geometry.m_nScreenHeight - s_geometry.m_nBottomBarHeight - s_geometry.m_nScreenHeight / 4;
    }
    bool m_bShown = false;
    ChSettingsPage* m_pPage = nullptr;
};

// The selection's green (red 168, green 208, blue 112) as a 16-bit screen shows it.
bool isSelectionColour(uint32_t rgb) {
    auto near = [](uint32_t value, int target) { return std::abs(static_cast<int>(value & 0xFF) - target) < 8; };
    return near(rgb >> 16, 168) && near(rgb >> 8, 208) && near(rgb, 112);
}

// ---- The test ------------------------------------------------------------------------------------------

class PageOnDevice : public testing::Test {
protected:
    void start(int nWidth, int nHeight) {
        m_pSession = std::make_unique<DeviceSession>(DeviceOptions{nWidth, nHeight, true, false, ""});
        ASSERT_TRUE(m_pSession->started()) << m_pSession->output();
        ASSERT_TRUE(s_geometry.readFromSystem());
        ASSERT_EQ(s_geometry.m_nScreenWidth, nWidth);
        ASSERT_TRUE(s_geometry.chooseMetrics());
        ASSERT_TRUE(ChImageCache::createFactory());
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();

        m_pPage = std::make_unique<ChSettingsPage>();
        m_panel.m_pPage = m_pPage.get();
        s_pInputPanel = &m_panel;
        const int S = nHeight;
        m_pPage->addItem(new TitleItem);
        m_pPage->addItem(new HeaderItem(50000, L"Control", m_pPage.get()));
        m_pPage->addItem(m_pPath = new PathItem);
        m_pPath->m_pField->setText(L"\\Storage Card\\Pictures\\Wallpapers\\Evening.png");
        m_pPage->addItem(m_pRed = new BlockWidget(S / 4, RGB(255, 0, 0)));
        m_pPage->addItem(m_pNumber = new NumberItem);
        m_pPage->addItem(new BlockWidget(S / 4, RGB(0, 255, 0)));
        m_pPage->addItem(m_pSecond = new HeaderItem(50100, L"Render", m_pPage.get()));
        m_pPage->addItem(m_pBlue = new BlockWidget(S / 3, RGB(0, 0, 255)));
        m_pPage->addItem(new BlockWidget(S / 3, RGB(255, 255, 0)));
        m_pPage->addItem(new HeaderItem(50200, L"Debug", m_pPage.get()));
        m_pPage->addItem(m_pCyan = new BlockWidget(S / 2, RGB(0, 255, 255)));
        m_pPage->setButtonBar(new BarWidget);
        ASSERT_TRUE(m_pPage->create());
        g_pPage = m_pPage.get();

        g_hOffscreen = CreateCompatibleDC(nullptr);
        m_hOffscreenBitmap = createScreenBitmap(g_hOffscreen, nWidth, nHeight);
        m_hOldOffscreen = SelectObject(g_hOffscreen, m_hOffscreenBitmap);

        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = pageProc;
        windowClass.lpszClassName = L"PageDeviceTestClass";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        m_hWnd = CreateWindowExW(0, L"PageDeviceTestClass", L"PageTest", WS_VISIBLE, 0, 0, nWidth, nHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        setServiceWindow(m_hWnd);
        SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
        SetForegroundWindow(m_hWnd);
        RECT rc{};
        ASSERT_TRUE(pumpUntil([&] { return GetWindowRect(m_hWnd, &rc) && rc.left == 0 && rc.top == 0 && rc.right == nWidth; }));
        m_pPage->setFullRepaint();
        repaintPage(m_hWnd, true);
        ASSERT_TRUE(pumpPending());
    }
    void TearDown() override {
        FakeClock::uninstall();
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        setServiceWindow(nullptr);
        g_pPage = nullptr;
        if (m_pPage) m_pPage->deactivate();
        m_pPage.reset();
        s_pInputPanel = nullptr;
        if (g_hOffscreen != nullptr) {
            SelectObject(g_hOffscreen, m_hOldOffscreen);
            DeleteDC(g_hOffscreen);
            DeleteObject(m_hOffscreenBitmap);
            g_hOffscreen = nullptr;
        }
        s_fonts.destroy();
        releaseImages();
        m_pSession.reset();
    }
    // What the screen shows now.
    std::unique_ptr<Canvas> grab() {
        auto canvas = std::make_unique<Canvas>(s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight);
        HDC hScreen = GetDC(nullptr);
        BitBlt(canvas->dc(), 0, 0, canvas->width(), canvas->height(), hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        return canvas;
    }
    // The screen row where an item's top is now, within the list area.
    int screenY(const ChWidget* pItem) const {
        int y = pItem->m_nTop + m_pPage->offset();
        while (y >= s_geometry.m_nScreenHeight) y -= m_pPage->totalHeight();
        return y;
    }
    int darkPixelsOfField(const Canvas& canvas) const {
        const ChTextField& field = *m_pNumber->m_pField;
        const int y0 = screenY(m_pNumber) + m_pNumber->m_nFieldY;
        int n = 0;
        for (int y = y0 + field.m_rcTextBox.top; y < y0 + field.m_rcTextBox.bottom; ++y)
            for (int x = m_pNumber->m_nFieldX + field.m_rcTextBox.left; x < m_pNumber->m_nFieldX + field.m_rcTextBox.right; ++x)
                n += (canvas.at(x, y) & 0xFF) < 0x60;
        return n;
    }
    void runScenario(const char* szName);

    std::unique_ptr<DeviceSession> m_pSession;
    std::unique_ptr<ChSettingsPage> m_pPage;
    PanelStandIn m_panel;
    BlockWidget* m_pRed = nullptr;
    BlockWidget* m_pBlue = nullptr;
    BlockWidget* m_pCyan = nullptr;
    HeaderItem* m_pSecond = nullptr;
    NumberItem* m_pNumber = nullptr;
    PathItem* m_pPath = nullptr;
    HWND m_hWnd = nullptr;
    HBITMAP m_hOffscreenBitmap = nullptr;
    HGDIOBJ m_hOldOffscreen = nullptr;
};

void PageOnDevice::runScenario(const char* szName) {
    const int W = s_geometry.m_nScreenWidth;
    const int S = s_geometry.m_nScreenHeight;
    Finger finger;
    ASSERT_TRUE(finger.ok());

    // The page as it opens: the red block where layout put it, the bar at the bottom.
    auto screen = grab();
    EXPECT_EQ(screen->at(W / 2, screenY(m_pRed) + 3), 0xFF0000u);
    EXPECT_EQ(screen->at(W / 2, screenY(m_pRed) + m_pRed->m_nHeight - 3), 0xFF0000u);
    EXPECT_NE(screen->at(W / 2, S - 2), 0xFF0000u);

    // A slow drag down by an eighth of the screen moves the content with the stylus and shows
    // the last item above the title (the loop); it does not fling.
    const int nDrag = S / 8;
    ASSERT_TRUE(finger.stroke(8, screenY(m_pRed) + 4, nDrag, 8, 60));
    ASSERT_TRUE(pumpUntil([&] { return !m_pPage->isFlinging(); }, std::chrono::seconds(2)));
    EXPECT_EQ(m_pPage->offset(), nDrag);
    screen = grab();
    EXPECT_EQ(screen->at(W / 2, nDrag / 2), 0x00FFFFu) << "the last item above the title";
    EXPECT_EQ(screen->at(W / 2, screenY(m_pRed) + 3), 0xFF0000u);
    EXPECT_EQ(screenY(m_pRed), m_pRed->m_nTop + nDrag);
    ASSERT_TRUE(finger.stroke(8, screenY(m_pRed) + 4, -nDrag, 8, 60));
    EXPECT_EQ(m_pPage->offset(), 0);

    // Holding the stylus left of the path field's box, outside the item and then the window's
    // left edge, selects towards the start, scrolling one character per tenth of a second; the
    // stroke stays with the field (capture) and the focus moves to it.
    ChTextField& path = *m_pPath->m_pField;
    const int nPathY = screenY(m_pPath) + m_pPath->m_nFieldY + path.height() / 2;
    const int nScrollBefore = path.m_nScroll;
    ASSERT_LT(nScrollBefore, path.m_rcTextBox.left) << "the start of the path is hidden";
    finger.move(m_pPath->m_nFieldX + path.m_rcTextBox.right - 4, nPathY);
    finger.button(true);
    ASSERT_TRUE(finger.settle());
    EXPECT_TRUE(path.isFocused()) << "pressed at " << m_pPath->m_nFieldX + path.m_rcTextBox.right - 4 << "," << nPathY
                                  << " item at " << screenY(m_pPath) << " offset " << m_pPage->offset();
    finger.move(m_pPath->m_nFieldX - 10, nPathY);
    ASSERT_TRUE(finger.settle());
    EXPECT_TRUE(path.m_bScrollingLeft);
    EXPECT_TRUE(pumpUntil([&] { return path.m_nScroll > nScrollBefore; }))
        << "the text scrolled right to show its start";
    screen = grab();
    int nSelected = 0;
    for (int y = screenY(m_pPath); y < screenY(m_pPath) + m_pPath->m_nHeight; ++y)
        for (int x = 0; x < W; ++x) nSelected += isSelectionColour(screen->at(x, y));
    EXPECT_GT(nSelected, 50) << "the selection shows";
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/page_" + szName + "_selecting.png", *screen));
    finger.button(false);
    ASSERT_TRUE(finger.settle());
    EXPECT_FALSE(path.m_bScrollingLeft);
    EXPECT_EQ(capturedWidget(), nullptr);
    EXPECT_EQ(tickingCount(), 1) << "only the caret blink is left";
    EXPECT_NE(path.m_nAnchor, path.m_nEnd);
    EXPECT_EQ(m_pPage->offset(), 0) << "holding a field does not drag the page";

    // Tapping the field focuses it (the caret blinks on the timer) and the keys type into it.
    const int nFieldY = screenY(m_pNumber) + m_pNumber->m_nFieldY + m_pNumber->m_pField->height() / 2;
    const int nDarkBefore = darkPixelsOfField(*grab());
    ASSERT_TRUE(path.isFocused());
    ASSERT_TRUE(finger.tap(m_pNumber->m_nFieldX + m_pNumber->m_pField->width() / 2, nFieldY));
    ASSERT_TRUE(m_pNumber->m_pField->isFocused())
        << "tapped at " << m_pNumber->m_nFieldX + m_pNumber->m_pField->width() / 2 << "," << nFieldY << " item at "
        << screenY(m_pNumber) << " offset " << m_pPage->offset() << " focused " << ChTextField::focused();
    EXPECT_FALSE(path.isFocused()) << "the focus moved";
    EXPECT_TRUE(m_panel.m_bShown);
    EXPECT_TRUE(isTicking());
    // With the panel open the field is kept above it (on the small screen this scrolls the page).
    ASSERT_TRUE(pumpUntil([&] { return !m_pPage->isScrollingTo(); }, std::chrono::seconds(3)));
    const int nFieldBottom = screenY(m_pNumber) + m_pNumber->m_pField->m_rcLastDrawn.bottom;
    EXPECT_LE(nFieldBottom, m_panel.inputPanelTop() - s_geometry.m_metrics.m_nInputPanelGap);
    EXPECT_GT(nFieldBottom, 0);
    for (KeySym symbol : {XK_4, XK_2, XK_x, XK_7}) finger.key(symbol);
    ASSERT_TRUE(pumpUntil([&] { return m_pNumber->m_pField->text() == L"427"; }, std::chrono::seconds(3)))
        << "field text has " << m_pNumber->m_pField->text().size() << " characters";
    ASSERT_TRUE(pumpPending());
    screen = grab();
    EXPECT_GT(darkPixelsOfField(*screen), nDarkBefore + 20) << "the digits show";
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/page_" + szName + "_typed.png", *screen));

    // The next-section arrow of the first header animates the second header to the top.
    HeaderItem* pFirst = static_cast<HeaderItem*>(m_pPage->items()[1]);
    ASSERT_TRUE(finger.tap(pFirst->m_nNextX + pFirst->m_next.width() / 2, screenY(pFirst) + pFirst->m_nButtonY + pFirst->m_next.height() / 2));
    EXPECT_TRUE(m_pPage->isScrollingTo() || m_pPage->offset() == m_pPage->totalHeight() - m_pSecond->m_nTop);
    ASSERT_TRUE(pumpUntil([&] { return !m_pPage->isScrollingTo(); }, std::chrono::seconds(3)));
    ASSERT_TRUE(pumpPending());
    EXPECT_EQ(screenY(m_pSecond), 0);
    screen = grab();
    EXPECT_EQ(screen->at(W / 2, m_pSecond->m_nHeight + 3), 0x0000FFu) << "the second section's first block";
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/page_" + szName + "_section.png", *screen));

    // A fast flick upwards flings: the page goes on moving after the release, and a tap stops it.
    ASSERT_TRUE(finger.stroke(8, S / 2, -S / 4, 6, 12));
    ASSERT_TRUE(m_pPage->isFlinging()) << "power " << m_pPage->power();
    EXPECT_EQ(ChTextField::focused(), nullptr) << "the drag took the focus";
    const int nReleased = m_pPage->offset();
    EXPECT_TRUE(pumpUntil([&] { return m_pPage->offset() != nReleased; }));
    ASSERT_TRUE(finger.tap(8, S / 2));
    EXPECT_FALSE(m_pPage->isFlinging());
    // Without a timer nothing moves the page any more: a whole round of the queue leaves it.
    EXPECT_FALSE(isTicking()) << "no animation is left, so the timer is gone";
    const int nStopped = m_pPage->offset();
    ASSERT_TRUE(pumpPending());
    EXPECT_EQ(m_pPage->offset(), nStopped);
    // The screen shows the page at its offset: the blue block wherever it is visible.
    screen = grab();
    const int nBlueY = screenY(m_pBlue) + m_pBlue->m_nHeight / 2;
    if (nBlueY > 0 && nBlueY < S - s_geometry.m_nBottomBarHeight) {
        EXPECT_EQ(screen->at(W / 2, nBlueY), 0x0000FFu);
    }
}

TEST_F(PageOnDevice, Small240x320) {
    start(240, 320);
    if (HasFatalFailure()) return;
    runScenario("240x320");
}

TEST_F(PageOnDevice, Large480x800) {
    start(480, 800);
    if (HasFatalFailure()) return;
    runScenario("480x800");
}

}  // namespace
