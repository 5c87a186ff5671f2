// A text field focused near the bottom of the page is scrolled above the input panel, also when it
// is the field of a list's add row: the rows above the add row belong to the list, and a field
// placed as if they were not there stays under the panel. The real page runs in a full-screen
// window of the test's own on a device, at 240x320 and at 480x800, on the test's clock.
#include <gtest/gtest.h>

#include "config_app/ButtonBar.h"
#include "config_app/ListItem.h"
#include "config_app/SettingsPage.h"
#include "config_app/TextField.h"
#include "device/shell.h"
#include "device/user.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"
#include "PageFixture.h"
// Xlib's macros (None, Bool) would clash with the names above: it comes last.
#include "DeviceHelpers.h"

using namespace taskreel::test;

namespace {

class NoWindow : public ChListener, public ChBarCommandListener {
public:
    void onNotify(int /*nId*/) override {}
    void onBarCommand(int /*nCommand*/) override {}
};

// The remove-action list, with its two rows.
constexpr size_t kRemoveActions = 37;

class FieldAbovePanel : public testing::TestWithParam<PageSize> {
protected:
    void SetUp() override {
        const int W = GetParam().nWidth, S = GetParam().nHeight;
        m_pSession = std::make_unique<DeviceSession>(DeviceOptions{W, S, true, false, ""});
        ASSERT_TRUE(m_pSession->started()) << m_pSession->output();
        ASSERT_TRUE(s_geometry.readFromSystem());
        ASSERT_TRUE(s_geometry.chooseMetrics());
        ASSERT_TRUE(ChImageCache::createFactory());
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();
        m_settings.loadDefaults();
        m_settings.m_mOnRemove = {{L"manila.exe", OnRemoveType::NoAction}, {L"shell32.exe", OnRemoveType::Hide}};
        m_pPage = std::make_unique<ChSettingsPage>();
        m_pPage->setContents(&m_settings, &m_window, &m_window);
        ASSERT_TRUE(m_pPage->create());
        g_pPage = m_pPage.get();
        g_hOffscreen = CreateCompatibleDC(nullptr);
        m_hOffscreenBitmap = createScreenBitmap(g_hOffscreen, W, S);
        m_hOldOffscreen = SelectObject(g_hOffscreen, m_hOffscreenBitmap);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = pageProc;
        windowClass.lpszClassName = L"FieldAbovePanelTestClass";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        m_hWnd = CreateWindowExW(0, L"FieldAbovePanelTestClass", L"FieldAbovePanelTest", WS_VISIBLE, 0, 0, W, S, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        setServiceWindow(m_hWnd);
        SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
        SetForegroundWindow(m_hWnd);
        RECT rc{};
        ASSERT_TRUE(pumpUntil([&] { return GetWindowRect(m_hWnd, &rc) && rc.left == 0 && rc.top == 0 && rc.right == W; }));
    }
    void TearDown() override {
        FakeClock::uninstall();
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        UnregisterClassW(L"FieldAbovePanelTestClass", nullptr);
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
    // The screen rows of the page's content position nTop at the current offset.
    int screenY(int nTop) const {
        int y = nTop + m_pPage->offset();
        if (y > s_geometry.m_nScreenHeight) y -= m_pPage->totalHeight();
        return y;
    }
    // Whether the screen shows the page as drawn in the rows nTop..nBottom.
    bool screenShowsRows(int nTop, int nBottom) const {
        const int W = s_geometry.m_nScreenWidth, S = s_geometry.m_nScreenHeight;
        Canvas drawn(W, S), shown(W, S);
        BitBlt(drawn.dc(), 0, 0, W, S, g_hOffscreen, 0, 0, SRCCOPY);
        HDC hScreen = GetDC(nullptr);
        BitBlt(shown.dc(), 0, 0, W, S, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        for (int y = std::max(nTop, 0); y < std::min(nBottom, S); ++y)
            for (int x = 0; x < W; ++x)
                if (drawn.at(x, y) != shown.at(x, y)) return false;
        return true;
    }

    std::unique_ptr<DeviceSession> m_pSession;
    Settings m_settings{SettingsOwner::TaskreelConfig};
    NoWindow m_window;
    std::unique_ptr<ChSettingsPage> m_pPage;
    HWND m_hWnd = nullptr;
    HBITMAP m_hOffscreenBitmap = nullptr;
    HGDIOBJ m_hOldOffscreen = nullptr;
};

TEST_P(FieldAbovePanel, TheAddRowFieldOfAListNearTheBottomIsScrolledAboveThePanel) {
    const int S = s_geometry.m_nScreenHeight;
    const int B = s_geometry.m_nBottomBarHeight;
    auto* pList = dynamic_cast<ChListItem*>(m_pPage->items()[kRemoveActions]);
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->rows().size(), 2u);
    ChAddRow& add = pList->addRow();
    const int nAddTop = pList->m_nTop + pList->rowTop(2);
    // The list's add row ends right at the bar: its field is where the panel will open.
    m_pPage->setOffset(S - B - (nAddTop + add.m_nHeight));
    repaintPage(m_hWnd, true);
    ASSERT_TRUE(pumpUntil([&] { return screenShowsRows(0, S); }, std::chrono::seconds(10)));

    Finger finger;
    ASSERT_TRUE(finger.ok());
    ASSERT_TRUE(finger.tap(add.m_nFieldX + add.m_field.width() / 2, screenY(nAddTop) + add.m_nFieldY + add.m_field.height() / 2));
    auto& bar = *static_cast<ChButtonBar*>(m_pPage->buttonBar());
    ASSERT_TRUE(bar.isInputPanelVisible()) << "the focused field opened the panel";
    ASSERT_TRUE(pumpUntil([&] { return !m_pPage->isScrollingTo(); }, std::chrono::seconds(30)));

    // The field sits the panel gap above the panel, and the screen shows it there.
    const int nFieldTop = screenY(nAddTop) + add.m_nFieldY;
    const int nFieldBottom = nFieldTop + add.m_field.height();
    EXPECT_EQ(nFieldBottom, bar.inputPanelTop() - s_geometry.m_metrics.m_nInputPanelGap)
        << "field " << nFieldTop << ".." << nFieldBottom << ", panel top " << bar.inputPanelTop();
    EXPECT_TRUE(pumpUntil([&] { return screenShowsRows(nFieldTop, nFieldBottom); }, std::chrono::seconds(10)));
    Canvas shown(s_geometry.m_nScreenWidth, S);
    HDC hScreen = GetDC(nullptr);
    BitBlt(shown.dc(), 0, 0, shown.width(), S, hScreen, 0, 0, SRCCOPY);
    ReleaseDC(nullptr, hScreen);
    EXPECT_TRUE(savePng(std::string(TASKREEL_SCREENSHOT_DIR) + "/field_above_panel_" + std::to_string(GetParam().nWidth) + "x" +
                            std::to_string(S) + ".png",
                        shown));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, FieldAbovePanel, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

}  // namespace
