// The settings page with its real fifty-five items on a device, at 240x320 and at 480x800: it is
// drawn in a full-screen window and read back from the screen; a switch is tapped through XTest;
// a slow drag past the title shows the last items above it, and a flick flings the page round
// its loop. Screenshots of the page are saved beside the test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config_app/ButtonBar.h"
#include "config_app/SettingsPage.h"
#include "config_app/SwitchItem.h"
#include "device/shell.h"
#include "device/user.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"
// Xlib's macros (None, Bool) would clash with GoogleTest's and the settings' names: it comes last.
#include "DeviceHelpers.h"

using namespace taskreel::test;

namespace {

class NoWindow : public ChListener, public ChBarCommandListener {
public:
    void onNotify(int /*nId*/) override {}
    void onBarCommand(int /*nCommand*/) override {}
};

class RealPageOnDevice : public testing::Test {
protected:
    void start(int nWidth, int nHeight) {
        m_pSession = std::make_unique<DeviceSession>(DeviceOptions{nWidth, nHeight, true, false, ""});
        ASSERT_TRUE(m_pSession->started()) << m_pSession->output();
        ASSERT_TRUE(s_geometry.readFromSystem());
        ASSERT_TRUE(s_geometry.chooseMetrics());
        ASSERT_TRUE(ChImageCache::createFactory());
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();
        m_settings.loadDefaults();
        m_settings.m_mOnRemove = {{L"manila.exe", OnRemoveType::NoAction}, {L"shell32.exe", OnRemoveType::Hide}};
        m_settings.m_setExcludeWindows = {L"desktop"};
        m_settings.m_mWaitApps = {{L"xclock", false}};
        m_pPage = std::make_unique<ChSettingsPage>();
        m_pPage->setContents(&m_settings, &m_window, &m_window);
        ASSERT_TRUE(m_pPage->create());
        ASSERT_EQ(m_pPage->items().size(), 55u);
        g_pPage = m_pPage.get();

        g_hOffscreen = CreateCompatibleDC(nullptr);
        m_hOffscreenBitmap = createScreenBitmap(g_hOffscreen, nWidth, nHeight);
        m_hOldOffscreen = SelectObject(g_hOffscreen, m_hOffscreenBitmap);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = pageProc;
        windowClass.lpszClassName = L"RealPageDeviceTestClass";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        m_hWnd = CreateWindowExW(0, L"RealPageDeviceTestClass", L"RealPageTest", WS_VISIBLE, 0, 0, nWidth, nHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        setServiceWindow(m_hWnd);
        SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
        SetForegroundWindow(m_hWnd);
        RECT rc{};
        ASSERT_TRUE(pumpUntil([&] { return GetWindowRect(m_hWnd, &rc) && rc.left == 0 && rc.top == 0 && rc.right == nWidth; }));
        showFromTop(0);
    }
    void TearDown() override {
        FakeClock::uninstall();
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        setServiceWindow(nullptr);
        g_pPage = nullptr;
        if (m_pPage) m_pPage->deactivate();
        m_pPage.reset();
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
    int W() const { return s_geometry.m_nScreenWidth; }
    int S() const { return s_geometry.m_nScreenHeight; }
    // Scrolls the page so the item's top is at the screen's top and repaints it all.
    void showFromTop(size_t nItem) {
        m_pPage->setOffset(-m_pPage->items()[nItem]->m_nTop);
        repaintPage(m_hWnd, true);
    }
    std::unique_ptr<Canvas> grab(HDC hSource) const {
        auto canvas = std::make_unique<Canvas>(W(), S());
        BitBlt(canvas->dc(), 0, 0, W(), S(), hSource, 0, 0, SRCCOPY);
        return canvas;
    }
    std::unique_ptr<Canvas> grabScreen() const {
        HDC hScreen = GetDC(nullptr);
        auto canvas = grab(hScreen);
        ReleaseDC(nullptr, hScreen);
        return canvas;
    }
    // Pixels where the screen differs from what the page drew.
    int differences() const {
        auto screen = grabScreen();
        auto drawn = grab(g_hOffscreen);
        int n = 0;
        for (int y = 0; y < S(); ++y)
            for (int x = 0; x < W(); ++x) n += screen->at(x, y) != drawn->at(x, y);
        return n;
    }
    bool screenShowsThePage() {
        return pumpUntil([&] { return differences() == 0; }, std::chrono::seconds(5));
    }
    void save(const char* szSize, const char* szName) {
        EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/real_page_" + szSize + "_" + szName + ".png", *grabScreen()));
    }
    void runScenario(const char* szSize);

    std::unique_ptr<DeviceSession> m_pSession;
    Settings m_settings{SettingsOwner::TaskreelConfig};
    NoWindow m_window;
    std::unique_ptr<ChSettingsPage> m_pPage;
    HWND m_hWnd = nullptr;
    HBITMAP m_hOffscreenBitmap = nullptr;
    HGDIOBJ m_hOldOffscreen = nullptr;
};

void RealPageOnDevice::runScenario(const char* szSize) {
    Finger finger;
    ASSERT_TRUE(finger.ok());
    const int B = s_geometry.m_nBottomBarHeight;
    ASSERT_EQ(B, W() == 480 ? 72 : 36);

    // The page as it opens: the screen shows exactly what the page drew, the title bar on top
    // (dark) and the bar at the bottom (black outside its buttons, beyond the panel button).
    ASSERT_TRUE(screenShowsThePage()) << differences() << " pixels differ";
    auto screen = grabScreen();
    EXPECT_LT(screen->at(W() / 2, 3) & 0xFF, 0x80u) << "the title bar";
    EXPECT_EQ(screen->at(W() - 2, S() - 2), 0u) << "the bar";
    save(szSize, "top");

    // Every part of the page, screen after screen, is drawn as the page drew it.
    const int H = m_pPage->totalHeight();
    for (int nTop = S() - B; nTop < H; nTop += S() - B) {
        m_pPage->setOffset(-nTop);
        repaintPage(m_hWnd, true);
        ASSERT_TRUE(screenShowsThePage()) << "at " << nTop;
        if (nTop / (S() - B) == 3) save(szSize, "middle");
    }

    // A tap on a switch turns its setting on, and the screen shows the new face.
    const size_t kHighPriority = 8;
    auto* pSwitch = dynamic_cast<ChSwitchItem*>(m_pPage->items()[kHighPriority]);
    ASSERT_NE(pSwitch, nullptr);
    showFromTop(kHighPriority);
    ASSERT_TRUE(screenShowsThePage());
    const RECT rc = pSwitch->m_rcSwitch;
    const uint32_t before = grabScreen()->at(rc.left + 4, (rc.top + rc.bottom) / 2);
    ASSERT_FALSE(m_settings.m_bHighPriority);
    ASSERT_TRUE(finger.tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    ASSERT_TRUE(pumpUntil([&] { return m_settings.m_bHighPriority; }));
    ASSERT_TRUE(screenShowsThePage());
    EXPECT_NE(grabScreen()->at(rc.left + 4, (rc.top + rc.bottom) / 2), before) << "the knob moved";
    save(szSize, "switched");

    // A slow drag down from the top shows the last item (the Debug/Render switch) above the
    // title bar: the page loops.
    showFromTop(0);
    const int nDrag = S() / 4;
    ASSERT_TRUE(finger.stroke(W() / 3, S() / 3, nDrag, 8, 60));
    ASSERT_TRUE(pumpUntil([&] { return !m_pPage->isFlinging(); }, std::chrono::seconds(10)));
    EXPECT_EQ(m_pPage->offset(), nDrag);
    ASSERT_TRUE(screenShowsThePage());
    ChWidget* pLast = m_pPage->items().back();
    auto last = std::make_unique<Canvas>(W(), pLast->m_nHeight);
    BitBlt(last->dc(), 0, 0, W(), pLast->m_nHeight, pLast->m_hDC, 0, 0, SRCCOPY);
    screen = grabScreen();
    int nSame = 0;
    for (int y = 0; y < nDrag && y < pLast->m_nHeight; ++y)
        for (int x = 0; x < W(); ++x) nSame += screen->at(x, nDrag - 1 - y) == last->at(x, pLast->m_nHeight - 1 - y);
    EXPECT_EQ(nSame, W() * std::min(nDrag, pLast->m_nHeight)) << "the last item's bottom sits right above the title";
    save(szSize, "looped");

    // A fast flick up flings the page on after the release, through the end of its loop.
    int nPrevious = m_pPage->offset();
    bool bWrapped = false;
    ASSERT_TRUE(finger.stroke(W() / 3, S() * 2 / 3, -S() / 3, 6, 12));
    EXPECT_TRUE(m_pPage->isFlinging()) << "power " << m_pPage->power();
    ASSERT_TRUE(pumpUntil(
        [&] {
            const int nOffset = m_pPage->offset();
            bWrapped = bWrapped || std::abs(nOffset - nPrevious) > H / 2;
            nPrevious = nOffset;
            return !m_pPage->isFlinging();
        },
        // The page runs on the test's clock, so the fling takes a fixed number of frames; on a
        // loaded machine each of them takes longer. A bound, not a wait.
        std::chrono::seconds(60)));
    EXPECT_TRUE(bWrapped) << "the fling went round the loop";
    EXPECT_GE(m_pPage->offset(), 0);
    EXPECT_LE(m_pPage->offset(), H);
    EXPECT_FALSE(isTicking()) << "the timer stops with the fling";
    ASSERT_TRUE(screenShowsThePage());
    save(szSize, "flung");
}

TEST_F(RealPageOnDevice, Small240x320) {
    start(240, 320);
    if (HasFatalFailure()) return;
    runScenario("240x320");
}

TEST_F(RealPageOnDevice, Large480x800) {
    start(480, 800);
    if (HasFatalFailure()) return;
    runScenario("480x800");
}

}  // namespace
