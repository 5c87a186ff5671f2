// What the device tests of the settings program itself share: the program installed beside a
// switcher and started on a device of the test's own, the page as the program lays it out on that
// screen (to know where its controls are and what it shows), and reading the screen back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/SwitcherInstall.h"
#include "PageFixture.h"
#include "config_app/ButtonBar.h"
#include "config_app/ImageFileItem.h"
#include "config_app/SettingsPage.h"
#include "config_app/SwitchItem.h"
#include "device/shell.h"
#include "device/user.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"
#include "support/LayerHelpers.h"
// Xlib's macros (None, Bool) would clash with the names above: it comes last.
#include "DeviceHelpers.h"

namespace taskreel::test {

const char* const kSwitcherSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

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

class ConfigProgram : public testing::Test {
protected:
    void startDevice(int nWidth, int nHeight, bool bShell, bool bApps) {
        m_pSession = std::make_unique<DeviceSession>(DeviceOptions{nWidth, nHeight, bShell, bApps, ""});
        ASSERT_TRUE(m_pSession->started()) << m_pSession->output();
    }
    void TearDown() override { m_pSession.reset(); }
    std::string startupShortcut() const { return m_pSession->startupDir() + "/Taskreel.lnk"; }
    // Starts the settings program from the install's folder and waits for its window.
    std::unique_ptr<ChildProcess> startConfig(const SwitcherInstall& install) {
        std::system(("cp '" TASKREEL_CONFIG_BINARY "' '" + install.folder() + "/TaskreelConfig'").c_str());
        auto program = std::make_unique<ChildProcess>(install.folder() + "/TaskreelConfig", std::vector<std::string>{},
                                                      install.folder() + "/config-output.txt");
        EXPECT_TRUE(waitUntil([] { return configWindow() != nullptr && GetForegroundWindow() == configWindow(); },
                              std::chrono::seconds(10)));
        return program;
    }
    void tap(Finger& finger, POINT pt) {
        finger.move(pt.x, pt.y);
        finger.button(true);
        finger.button(false);
    }
    std::unique_ptr<DeviceSession> m_pSession;
};

// Viewable windows that the window manager does not manage, exactly covering rc.
inline int unmanagedWindowsAt(const RECT& rc) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (pDisplay == nullptr) return -1;
    Window root = 0, parent = 0;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    int nFound = 0;
    if (XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &nChildren)) {
        for (unsigned int i = 0; i < nChildren; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(pDisplay, pChildren[i], &attributes)) continue;
            nFound += attributes.override_redirect && attributes.map_state == IsViewable && attributes.x == rc.left &&
                      attributes.y == rc.top && attributes.width == rc.right - rc.left && attributes.height == rc.bottom - rc.top;
        }
        XFree(pChildren);
    }
    XCloseDisplay(pDisplay);
    return nFound;
}

// What the device's screen shows now.
inline std::unique_ptr<Canvas> grabScreen() {
    const int W = GetSystemMetrics(SM_CXSCREEN), S = GetSystemMetrics(SM_CYSCREEN);
    auto canvas = std::make_unique<Canvas>(W, S);
    HDC hScreen = GetDC(nullptr);
    BitBlt(canvas->dc(), 0, 0, W, S, hScreen, 0, 0, SRCCOPY);
    ReleaseDC(nullptr, hScreen);
    return canvas;
}

}  // namespace taskreel::test
