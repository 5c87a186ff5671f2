// The bar fixed at the bottom of the settings page: the "Apply", "Defaults" and "Close" buttons
// and, at its right end, the button that shows and hides the input panel.
//
// The bar paints itself once, and keeps a normal and a pressed rendering of all its buttons, so a
// press or a release only copies one button's rectangle. It owns the input panel for the whole
// program: the panel is shown directly above the bar while a text field has the focus, and put
// back where it was when the bar is destroyed at exit.
#pragma once

#include <string>
#include <vector>

#include "config_app/Image.h"
#include "config_app/InputPanel.h"
#include "config_app/Widget.h"

class ChSettingsPage;

// What the window does for the bar's buttons.
enum ChBarCommand { kBarApply = 0, kBarDefaults = 1, kBarClose = 2 };
class ChBarCommandListener {
public:
    virtual ~ChBarCommandListener() = default;
    virtual void onBarCommand(int nCommand) = 0;
};

class ChButtonBar : public ChWidget, public ChInputPanel {
public:
    // Sets the geometry's bottom bar height to the bar's height, reads where the input panel is,
    // and becomes the program's input panel.
    ChButtonBar(ChBarCommandListener* pCommands, ChSettingsPage* pPage);
    ~ChButtonBar() override;

    void prepare() override;
    void paint() override;
    void reload() override;
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    // The bar never consumes an event as far as the page is concerned (it always answers 1).
    int onStylus(int nKind, int x, int y) override;

    void setInputPanelVisible(bool bShow) override;
    int inputPanelTop() const override { return m_rcPlaced.top; }
    bool isInputPanelVisible() const { return m_bPanelShown; }

    const std::vector<std::wstring> m_asTexts{L"Apply", L"Defaults", L"Close"};
    // Bar coordinates; the buttons span the bar's whole height.
    std::vector<RECT> m_arcButtons;
    RECT m_rcPanelButton{};
    // The panel's own rectangle (where the shell keeps it) and where the bar shows it.
    RECT m_rcOwn{};
    RECT m_rcPlaced{};
    HWND m_hPanelWindow = nullptr;
    int m_nPressed = -1;

private:
    // Places the buttons for the texts in m_hFont; returns the last button's right edge.
    int layoutButtons();
    void paintButtons(HDC hdc, bool bPressed);
    HDC createCache(HBITMAP& hBitmap, HGDIOBJ& hOld);
    void readInputPanel();
    void showShellPanel(bool bShow);
    void restoreInputPanel();

    ChBarCommandListener* m_pCommands;
    ChSettingsPage* m_pPage;
    HFONT m_hFont = nullptr;
    HFONT m_hOwnFont = nullptr;
    ChImage m_panelImage;
    ChImage m_left, m_middle, m_right;
    ChImage m_leftPressed, m_middlePressed, m_rightPressed;
    bool m_bPanelShown = false;
    bool m_bPanelChanged = false;
    // The panel shown is the device's hosted one (placed exactly), not the shell's.
    bool m_bHosted = false;
    // The rectangle the last press or release changed.
    RECT m_rcChanged{};
    HDC m_hNormalDC = nullptr;
    HBITMAP m_hNormalBitmap = nullptr;
    HGDIOBJ m_hOldNormal = nullptr;
    HDC m_hPressedDC = nullptr;
    HBITMAP m_hPressedBitmap = nullptr;
    HGDIOBJ m_hOldPressed = nullptr;
};
