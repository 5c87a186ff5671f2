// What the device tests of the settings program itself share: the program installed beside a
// switcher and started on a device of the test's own, the page as the program lays it out on that
// screen (to know where its controls are and what it shows), and reading the screen back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/SwitcherInstall.h"
#include "device/shell.h"
#include "device/user.h"
#include "settings/Config.h"
#include "support/DeviceApplications.h"
#include "support/DeviceSession.h"
#include "support/Foreground.h"
#include "support/LayerHelpers.h"
#include "support/ProcessTable.h"
#include "ConfigLayout.h"
// Xlib's macros (None, Bool) would clash with the names above: it comes last.
#include "DeviceHelpers.h"

namespace taskreel::test {

const char* const kSwitcherSettings = "[Debug]\nLog = On\n[Config]\nRender = GDI\n";

class ConfigProgram : public testing::Test {
protected:
    void startDevice(int nWidth, int nHeight, bool bShell, bool bApps, int nDepth = 16) {
        m_pSession = std::make_unique<DeviceSession>(DeviceOptions{nWidth, nHeight, bShell, bApps, "", "", nDepth});
        ASSERT_TRUE(m_pSession->started()) << m_pSession->output();
        // The applications placed by the window manager, so that none takes the foreground later.
        if (bShell && bApps) {
            ASSERT_TRUE(waitForDeviceApplications());
        }
    }
    void TearDown() override { m_pSession.reset(); }
    std::string startupShortcut() const { return m_pSession->startupDir() + "/Taskreel.lnk"; }
    // Starts the settings program from the install's folder and waits for its window.
    std::unique_ptr<ChildProcess> startConfig(const SwitcherInstall& install) {
        installConfig(install);
        auto program = std::make_unique<ChildProcess>(install.folder() + "/TaskreelConfig", std::vector<std::string>{},
                                                      install.folder() + "/config-output.txt");
        EXPECT_TRUE(waitUntil([] { return configWindow() != nullptr && GetForegroundWindow() == configWindow(); },
                              std::chrono::seconds(10)));
        return program;
    }
    // The settings program beside the install's switcher, with the module of its image designs in
    // the lib/ folder where it looks for it, as an install lays them out.
    static void installConfig(const SwitcherInstall& install) {
        std::system(("cp '" TASKREEL_CONFIG_BINARY "' '" + install.folder() + "/TaskreelConfig' && mkdir -p '" +
                     install.folder() + "/lib' && cp '" TASKREEL_IMAGES_MODULE "' '" + install.folder() + "/lib/'")
                        .c_str());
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
