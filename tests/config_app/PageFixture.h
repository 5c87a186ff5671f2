// A settings page with its real contents, bound to a Settings record, on a screen of either size
// and without a display: the window's listener faces are recorded, and the helpers put an item at
// the top of the screen and drive the stylus and the keys through the page, as the window does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "config_app/ButtonBar.h"
#include "config_app/SettingsPage.h"
#include "settings/Config.h"

namespace taskreel::test {

struct PageSize {
    int nWidth, nHeight;
    int nDepth = 16;  // of the device's screen, for tests that start one
};
inline void PrintTo(const PageSize& size, std::ostream* pStream) {
    *pStream << size.nWidth << "x" << size.nHeight << "x" << size.nDepth;
}

// What the window hears: button notifications and bar commands.
class RecordingWindow : public ChListener, public ChBarCommandListener {
public:
    void onNotify(int nId) override { m_anNotified.push_back(nId); }
    void onPress(int nId) override { m_anPressed.push_back(nId); }
    void onBarCommand(int nCommand) override { m_anCommands.push_back(nCommand); }
    std::vector<int> m_anNotified;
    std::vector<int> m_anPressed;
    std::vector<int> m_anCommands;
};

class RealPageTest : public testing::TestWithParam<PageSize> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ChImageCache::createFactory()); }
    static void TearDownTestSuite() { releaseImages(); }
    void SetUp() override {
        ASSERT_TRUE(setScreen(GetParam().nWidth, GetParam().nHeight, 0));
        ASSERT_TRUE(s_fonts.create(s_geometry.m_metrics));
        FakeClock::install();
        prepareSettings(m_settings);
        m_pPage = std::make_unique<ChSettingsPage>();
        m_pPage->setContents(&m_settings, &m_window, &m_window);
        ASSERT_TRUE(m_pPage->create());
    }
    void TearDown() override {
        m_pPage->deactivate();
        m_pPage.reset();
        EXPECT_EQ(tickingCount(), 0) << "an animation kept the timer";
        EXPECT_EQ(capturedWidget(), nullptr) << "the stylus stayed captured";
        EXPECT_EQ(s_pInputPanel, nullptr) << "the bar left itself as the input panel";
        FakeClock::uninstall();
        s_fonts.destroy();
    }
    // The record as the settings program starts without a file, plus a few list entries so the
    // lists have rows.
    virtual void prepareSettings(Settings& settings) {
        settings.loadDefaults();
        settings.m_mOnRemove = {{L"manila.exe", OnRemoveType::NoAction}, {L"shell32.exe", OnRemoveType::Hide}};
        settings.m_setExcludeWindows = {L"desktop", L"phone"};
    }

    int W() const { return GetParam().nWidth; }
    int S() const { return GetParam().nHeight; }
    int B() const { return s_geometry.m_nBottomBarHeight; }
    ChWidget* item(size_t i) const { return m_pPage->items()[i]; }
    template <typename T>
    T* itemAs(size_t i) const {
        return dynamic_cast<T*>(item(i));
    }
    ChButtonBar& bar() const { return *static_cast<ChButtonBar*>(m_pPage->buttonBar()); }
    // Scrolls so that the item's top is the screen's top; events at (x, y) then reach the item
    // at (x, y) of its own coordinates.
    void show(size_t i) { m_pPage->setOffset(-item(i)->m_nTop); }
    void stylus(int nKind, int x, int y) { m_pPage->onStylus(nKind, x, y); }
    void tap(int x, int y) {
        stylus(kStylusDown, x, y);
        stylus(kStylusUp, x, y);
    }
    void tapItem(size_t i, int x, int y) {
        show(i);
        tap(x, y);
    }
    void type(const std::wstring& sText) {
        for (wchar_t ch : sText) m_pPage->onChar(ch, 1);
    }
    // A tap on the bar, at (x, y) of the bar.
    void tapBar(int x, int y) { tap(x, S() - B() + y); }
    void render(Canvas& canvas, RECT& rcDirty) { m_pPage->render(canvas.dc(), rcDirty); }

    Settings m_settings{SettingsOwner::TaskreelConfig};
    RecordingWindow m_window;
    std::unique_ptr<ChSettingsPage> m_pPage;
};

}  // namespace taskreel::test
