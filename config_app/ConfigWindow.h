// TaskreelConfig's one full-screen window: start-up in its fixed order, the window procedure
// that turns messages into events for the current screen, the repaint, switching between the
// settings page and the dialogs, and the bar commands Apply, Defaults and Close.
//
// The window hears three kinds of notifications on one listener face: the page's buttons (the
// colour swatch 1, the browse buttons 4097 and 4098, the lists' pick buttons base + 1) and the
// dialogs' ends (their ids 300, 301, 302, 601, and 700 for the message that Apply shows when it
// could not do all it says).
#pragma once

#include <memory>
#include <string>

#include "config_app/ButtonBar.h"
#include "config_app/SettingsPage.h"
#include "settings/Config.h"

class ChDialogScreen;
class ChColorChooser;
class ChNamePicker;
class ChImagePicker;
class ChMessageScreen;

// Ids of the dialogs, as their owner hears them.
inline constexpr int kColorChooserId = 300;
inline constexpr int kWindowPickerId = 301;
inline constexpr int kProcessPickerId = 302;
inline constexpr int kImagePickerId = 601;
inline constexpr int kMessageId = 700;

// What Apply tells the user when it could not do all it says.
inline constexpr const wchar_t* kNotSavedMessage = L"Settings could not be saved. Your changes are kept.";
inline constexpr const wchar_t* kShortcutNotUpdatedMessage = L"Settings saved, but the start-up shortcut could not be updated.";

class ChConfigWindow : public ChListener, public ChBarCommandListener {
public:
    ChConfigWindow();
    ~ChConfigWindow() override;

    // Runs start-up, the message loop and the exit steps; 0, or -1 when start-up failed.
    int run(HINSTANCE hInstance);

    void onNotify(int nId) override;
    void onBarCommand(int nCommand) override;
    LRESULT windowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Steps of start-up and the commands, open to the tests.
    bool startUp(HINSTANCE hInstance);
    void shutDown();
    void apply();
    void defaults();
    void repaint(bool bFull);
    void openDialog(ChDialogScreen* pDialog);
    void checkActivation();
    // Shows a short message over the page until the user dismisses it with OK.
    void showMessage(const std::wstring& sMessage);

    HWND window() const { return m_hWnd; }
    ChSettingsPage& page() { return m_page; }
    Settings& settings() { return *m_pSettings; }

private:
    bool createOffscreen();
    bool createScreens();
    void onDialogResult(int nId);
    void returnToPage();

    HINSTANCE m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    HDC m_hOffscreenDC = nullptr;
    HBITMAP m_hOffscreenBitmap = nullptr;
    HGDIOBJ m_hOldOffscreen = nullptr;
    std::unique_ptr<Settings> m_pSettings;
    ChSettingsPage m_page;
    std::unique_ptr<ChColorChooser> m_pColorChooser;
    std::unique_ptr<ChNamePicker> m_pWindowPicker;
    std::unique_ptr<ChNamePicker> m_pProcessPicker;
    std::unique_ptr<ChImagePicker> m_pImagePicker;
    std::unique_ptr<ChMessageScreen> m_pMessage;
    // Which list the process picker's result goes to: 1 exclude processes, 2 remove actions,
    // 3 wait apps.
    int m_nPickerTargetList = 1;
    ChScreen* m_pCurrent = nullptr;
    bool m_bActive = true;
};

// The one window of the program, while it runs.
extern ChConfigWindow* s_pConfigWindow;

// Turns the display back to portrait when it is not.
void forcePortrait();
