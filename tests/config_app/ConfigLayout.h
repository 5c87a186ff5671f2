// The settings program's page as the program lays it out on the device's screen, for device
// tests that tap its controls: where a switch, a text field or a bar button is, and whether the
// screen shows the page. Include it after the config_app headers and before Xlib's.
#pragma once

#include <string>

#include "PageFixture.h"
#include "config_app/ButtonBar.h"
#include "config_app/ImageFileItem.h"
#include "config_app/SettingsPage.h"
#include "config_app/SwitchItem.h"
#include "device/user.h"
#include "settings/Config.h"

namespace taskreel::test {

inline HWND switcherWindow() { return FindWindowW(L"TaskreelClass", L"Taskreel"); }
inline HWND configWindow() { return FindWindowW(L"TaskreelConfigClass", L"TaskreelConfig"); }

class NoWindow : public ChListener, public ChBarCommandListener {
public:
    void onNotify(int /*nId*/) override {}
    void onBarCommand(int /*nCommand*/) override {}
};

// The page as the program lays it out on this screen, to know where its controls are.
class Layout {
public:
    // With a settings file, the page shows what that file holds (as the program read it).
    explicit Layout(const std::string& settingsFile = "") {
        s_geometry.readFromSystem();
        s_geometry.chooseMetrics();
        ChImageCache::createFactory();
        s_fonts.create(s_geometry.m_metrics);
        m_settings.loadDefaults();
        if (!settingsFile.empty()) {
            std::wstring sPath(settingsFile.begin(), settingsFile.end());
            for (wchar_t& ch : sPath)
                if (ch == L'/') ch = L'\\';
            m_settings.setSettingsPath(sPath.c_str());
            m_settings.readFile();
            m_settings.fromSections();
        }
        m_page.setContents(&m_settings, &m_window, &m_window);
        m_page.create();
    }
    ~Layout() {
        m_page.destroy();
        s_fonts.destroy();
        releaseImages();
    }
    // The centre of an item's switch, on the screen as the program opens.
    POINT switchCentre(size_t nItem) const {
        auto* pSwitch = dynamic_cast<ChSwitchItem*>(m_page.items()[nItem]);
        const RECT& rc = pSwitch->m_rcSwitch;
        return POINT{(rc.left + rc.right) / 2, pSwitch->m_nTop + (rc.top + rc.bottom) / 2};
    }
    // The centre of an image item's text field.
    POINT fieldCentre(size_t nItem) const {
        auto* pItem = dynamic_cast<ChImageFileItem*>(m_page.items()[nItem]);
        return POINT{pItem->m_nFieldX + pItem->m_field.width() / 2, pItem->m_nTop + pItem->m_nFieldY + pItem->m_field.height() / 2};
    }
    const ChSettingsPage& page() const { return m_page; }
    // Whether the screen shows the page with the item at its top, down to the end of the item
    // nItems further on: every pixel as the page draws it.
    bool screenShows(size_t nItem, size_t nItems) {
        const int W = s_geometry.m_nScreenWidth;
        const int S = s_geometry.m_nScreenHeight;
        m_page.setOffset(-m_page.items()[nItem]->m_nTop);
        Canvas drawn(W, S);
        RECT rc{};
        m_page.render(drawn.dc(), rc);
        Canvas shown(W, S);
        HDC hScreen = GetDC(nullptr);
        BitBlt(shown.dc(), 0, 0, W, S, hScreen, 0, 0, SRCCOPY);
        ReleaseDC(nullptr, hScreen);
        int nBottom = 0;
        for (size_t i = nItem; i < nItem + nItems && i < m_page.items().size(); ++i) nBottom += m_page.items()[i]->m_nHeight;
        nBottom = std::min(nBottom, S - s_geometry.m_nBottomBarHeight);
        for (int y = 0; y < nBottom; ++y)
            for (int x = 0; x < W; ++x)
                if (drawn.at(x, y) != shown.at(x, y)) return false;
        return true;
    }
    POINT barButton(int nCommand) const {
        const RECT& rc = static_cast<ChButtonBar*>(m_page.buttonBar())->m_arcButtons[static_cast<size_t>(nCommand)];
        return POINT{(rc.left + rc.right) / 2, s_geometry.m_nScreenHeight - s_geometry.m_nBottomBarHeight / 2};
    }

private:
    Settings m_settings{SettingsOwner::TaskreelConfig};
    NoWindow m_window;
    ChSettingsPage m_page;
};

}  // namespace taskreel::test
