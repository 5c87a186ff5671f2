// The settings program's window: start-up, the window procedure, repaint, dialogs and commands.
#include "config_app/ConfigWindow.h"

#include <cwchar>

#include "config_app/ColorChooser.h"
#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/ImageFileItem.h"
#include "config_app/ImagePicker.h"
#include "config_app/MessageScreen.h"
#include "config_app/NamePicker.h"
#include "config_app/PageContents.h"
#include "config_app/StartupTarget.h"
#include "config_app/WindowServices.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"
#include "settings/Messages.h"

// Runs the settings program: it loads the settings, builds the page and the dialogs, creates the
// window and handles messages until the program quits. One screen at a time is current, in
// m_pCurrent; it receives the input and renders into a shared offscreen bitmap, from which repaint
// copies the changed part to the window. Buttons and dialogs report by id through onNotify, which
// opens a dialog or takes over its result and returns to the page. This pointer leads from the
// plain window procedure to the object, so it is set before the window is created.
ChConfigWindow* s_pConfigWindow = nullptr;

namespace {

constexpr DWORD kFullScreen = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;

LRESULT CALLBACK configWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (s_pConfigWindow == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    return s_pConfigWindow->windowProc(hWnd, message, wParam, lParam);
}

}  // namespace

void forcePortrait() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    // With CDS_TEST nothing is changed; the call fills in the current orientation.
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    // Returning here avoids a needless mode change, which matters because windowProc calls this on
    // size and setting messages, and a mode change can raise those itself.
    if (mode.dmDisplayOrientation == DMDO_0) return;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_0;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
}

ChConfigWindow::ChConfigWindow() = default;

ChConfigWindow::~ChConfigWindow() {
    // Must come before the pointer is cleared: destroying the window still sends messages through
    // it.
    shutDown();
    if (s_pConfigWindow == this) s_pConfigWindow = nullptr;
}

bool ChConfigWindow::createOffscreen() {
    m_hOffscreenDC = CreateCompatibleDC(nullptr);
    if (m_hOffscreenDC == nullptr) return false;
    m_hOffscreenBitmap = createScreenBitmap(m_hOffscreenDC, s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight);
    if (m_hOffscreenBitmap == nullptr) return false;
    m_hOldOffscreen = SelectObject(m_hOffscreenDC, m_hOffscreenBitmap);
    return true;
}

bool ChConfigWindow::createScreens() {
    m_page.setContents(m_pSettings.get(), this, this);
    if (!m_page.create()) return false;
    m_pColorChooser = std::make_unique<ChColorChooser>();
    if (!m_pColorChooser->create()) return false;
    m_pColorChooser->m_nId = kColorChooserId;
    m_pColorChooser->m_pOwner = this;
    m_pColorChooser->bind(&m_pSettings->m_dwBackColor);
    m_pWindowPicker = std::make_unique<ChNamePicker>(kPickWindows);
    m_pProcessPicker = std::make_unique<ChNamePicker>(kPickProcesses);
    m_pImagePicker = std::make_unique<ChImagePicker>();
    m_pMessage = std::make_unique<ChMessageScreen>();
    struct Dialog {
        ChDialogScreen* pDialog;
        int nId;
    };
    // The id given here is the one onNotify later receives as the dialog's result, and the owner
    // is where it is sent.
    for (Dialog d : {Dialog{m_pWindowPicker.get(), kWindowPickerId}, Dialog{m_pProcessPicker.get(), kProcessPickerId},
                     Dialog{m_pImagePicker.get(), kImagePickerId}, Dialog{m_pMessage.get(), kMessageId}}) {
        if (!d.pDialog->create()) return false;
        d.pDialog->m_nId = d.nId;
        d.pDialog->m_pOwner = this;
    }
    // Set last, so a start that fails earlier leaves no current screen, and windowProc and repaint
    // have nothing to work on.
    m_pCurrent = &m_page;
    return true;
}

bool ChConfigWindow::startUp(HINSTANCE hInstance) {
    m_hInstance = hInstance;
    m_pSettings = std::make_unique<Settings>(SettingsOwner::TaskreelConfig);
    s_pSettings = m_pSettings.get();
    m_pSettings->load();
    s_pConfigWindow = this;
    if (!ChImageCache::createFactory()) return false;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = configWindowProc;
    windowClass.hInstance = hInstance;
    windowClass.lpszClassName = L"TaskreelConfigClass";
    if (RegisterClassW(&windowClass) == 0) return false;
    // The order matters from here on: the orientation settles the screen size, the metrics are
    // chosen for that size, the fonts are made from the metrics, and the bitmap and the screens
    // use all of these.
    forcePortrait();
    if (!s_geometry.readFromSystem()) return false;
    if (!s_geometry.chooseMetrics()) return false;
    if (!s_fonts.create(s_geometry.m_metrics)) return false;
    if (!createOffscreen()) return false;
    if (!createScreens()) return false;
    // Created after the screens, since creating a visible window can already bring messages that
    // need a current screen.
    HWND hWnd = CreateWindowExW(0, L"TaskreelConfigClass", L"TaskreelConfig", WS_VISIBLE, 0, 0, s_geometry.m_nScreenWidth,
                                s_geometry.m_nScreenHeight, nullptr, nullptr, hInstance, nullptr);
    if (hWnd == nullptr) return false;
    m_hWnd = hWnd;
    setServiceWindow(m_hWnd);
    SHFullScreen(m_hWnd, kFullScreen);
    UpdateWindow(m_hWnd);
    return true;
}

void ChConfigWindow::shutDown() {
    if (m_pCurrent != nullptr) m_pCurrent->deactivate();
    // From here windowProc passes messages to the default handler, so those sent by DestroyWindow
    // below reach no screen.
    m_pCurrent = nullptr;
    if (m_hWnd != nullptr) {
        setServiceWindow(nullptr);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    // The page's bar puts the input panel back where it was.
    m_page.destroy();
    m_pColorChooser.reset();
    m_pWindowPicker.reset();
    m_pProcessPicker.reset();
    m_pImagePicker.reset();
    m_pMessage.reset();
    if (m_hOffscreenDC != nullptr) {
        // The bitmap has to be out of the DC before it is deleted.
        SelectObject(m_hOffscreenDC, m_hOldOffscreen);
        DeleteDC(m_hOffscreenDC);
        DeleteObject(m_hOffscreenBitmap);
        m_hOffscreenDC = nullptr;
    }
    s_fonts.destroy();
    // The images and fonts go after the page and the dialogs that draw with them, and the settings
    // last, because the page and the colour chooser were given pointers into them.
    releaseImages();
    if (s_pSettings == m_pSettings.get()) s_pSettings = nullptr;
    m_pSettings.reset();
}

int ChConfigWindow::run(HINSTANCE hInstance) {
    if (!startUp(hInstance)) {
        // A start can fail halfway, so shutDown tests the window and the offscreen DC before
        // releasing them.
        shutDown();
        return -1;
    }
    MSG msg{};
    // GetMessageW gives 0 for the quit message and -1 for an error; the comparison ends the loop
    // on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    shutDown();
    return 0;
}

void ChConfigWindow::repaint(bool bFull) {
    if (m_pCurrent == nullptr || m_hOffscreenDC == nullptr) return;
    RECT rc{};
    m_pCurrent->render(m_hOffscreenDC, rc);
    // This widens what is copied, not what is drawn: the screen itself decides in render what to
    // draw again. A full copy is needed when the window's own pixels may be lost.
    if (bFull) rc = RECT{0, 0, s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight};
    if (isDirtyRectEmpty(rc) || m_hWnd == nullptr) return;
    HDC hdc = GetDC(m_hWnd);
    BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hOffscreenDC, rc.left, rc.top, SRCCOPY);
    ReleaseDC(m_hWnd, hdc);
}

void ChConfigWindow::checkActivation() {
    const bool bForeground = GetForegroundWindow() == m_hWnd;
    // The flag limits this branch to the moment the foreground is lost, while the branch below
    // runs at each check made in the foreground.
    if (m_bActive && !bForeground) {
        m_bActive = false;
        // Losing the foreground ends what the page was doing: the focused field stops its caret
        // timer and gives up the input panel, and a fling or scroll stops.
        if (m_pCurrent != nullptr) m_pCurrent->deactivate();
        // While a dialog is current the call above reaches only the dialog, so the page is told
        // separately.
        m_page.deactivate();
    } else if (bForeground) {
        m_bActive = true;
        SHFullScreen(m_hWnd, kFullScreen);
    }
}

LRESULT ChConfigWindow::windowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr) m_hWnd = hWnd;  // messages arrive before creation returns
    // While the window is being taken down no screen is current any more.
    if (m_pCurrent == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
    const int x = static_cast<int>(LOWORD(lParam));
    const int y = static_cast<int>(HIWORD(lParam));
    // Cases that break go on to the shared repaint below, which shows what the input changed; the
    // others return before it.
    switch (message) {
    case WM_LBUTTONDOWN: m_pCurrent->onStylus(kStylusDown, x, y); break;
    case WM_LBUTTONUP: m_pCurrent->onStylus(kStylusUp, x, y); break;
    case WM_MOUSEMOVE: m_pCurrent->onStylus(kStylusMove, x, y); break;
    case WM_CHAR: m_pCurrent->onChar(static_cast<wchar_t>(LOWORD(wParam)), LOWORD(lParam)); break;
    case WM_KEYDOWN: m_pCurrent->onKeyDown(static_cast<int>(wParam)); break;
    case WM_TIMER: m_pCurrent->onTimer(); break;
    // The default handler marks the window as painted; without it the message would keep coming.
    // The window class has no background brush, so nothing just copied is erased.
    case WM_PAINT: repaint(true); return DefWindowProcW(hWnd, message, wParam, lParam);
    case WM_SIZE:
    case WM_SETTINGCHANGE:
        // Restricted to the active state, so a rotation made while another program is in front is
        // not undone.
        if (m_bActive) forcePortrait();
        return 0;
    case WM_WINDOWPOSCHANGED: {
        wchar_t szText[32];
        const WINDOWPOS* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
        std::swprintf(szText, 32, L"0x%08X\n", pPos != nullptr ? pPos->flags : 0u);
        OutputDebugStringW(szText);
        // A change of window position serves as the occasion to see whether the foreground was won
        // or lost.
        checkActivation();
        return 0;
    }
    case WM_CLOSE: PostQuitMessage(0); return DefWindowProcW(hWnd, message, wParam, lParam);
    default: return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    repaint(false);
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

void ChConfigWindow::openDialog(ChDialogScreen* pDialog) {
    if (pDialog == nullptr) return;
    m_page.deactivate();
    // The offscreen bitmap still shows the page at this point and is handed over as the dialog's
    // background, so this has to come before the first repaint of the dialog.
    pDialog->open(m_hOffscreenDC);
    m_pCurrent = pDialog;
    repaint(true);
}

void ChConfigWindow::returnToPage() {
    if (m_pCurrent != nullptr && m_pCurrent != &m_page) m_pCurrent->deactivate();
    // The dialog was drawn over the page in the shared bitmap, so redrawing just the page's
    // changed parts would leave pieces of it behind.
    m_page.setFullRepaint();
    m_pCurrent = &m_page;
    repaint(true);
}

// Takes ids from both sides: those of the page's buttons open a dialog, those of the dialogs bring
// a result. A list's browse button has the list's id plus 1.
void ChConfigWindow::onNotify(int nId) {
    switch (nId) {
    case kSwatchButtonId: openDialog(m_pColorChooser.get()); return;
    case kBackSkinBrowseId:
    case kScreenSkinBrowseId: openDialog(m_pImagePicker.get()); return;
    case kExcludeWindowsListId + 1: openDialog(m_pWindowPicker.get()); return;
    case kExcludeProcessesListId + 1:
    case kRemoveActionsListId + 1:
    case kWaitAppsListId + 1:
        // Three lists share the process picker, so the one that asked is noted as a number. A list
        // id of 20000 would give 20000 / 10000 - 1 = 1, which onDialogResult turns into entry 0 of
        // its table.
        m_nPickerTargetList = (nId - 1) / 10000 - 1;
        openDialog(m_pProcessPicker.get());
        return;
    case kColorChooserId:
    case kWindowPickerId:
    case kProcessPickerId:
    case kImagePickerId:
    case kMessageId: onDialogResult(nId); return;
    default: return;
    }
}

void ChConfigWindow::onDialogResult(int nId) {
    // The order has to follow the list ids, because the index is calculated from the id of the
    // button pressed.
    static const int kProcessLists[] = {kExcludeProcessesListId, kRemoveActionsListId, kWaitAppsListId};
    switch (nId) {
    case kWindowPickerId: m_page.addPickedName(kExcludeWindowsListId, m_pWindowPicker->selectedName().c_str()); break;
    case kProcessPickerId:
        m_page.addPickedName(kProcessLists[(m_nPickerTargetList - 1) % 3], m_pProcessPicker->selectedName().c_str());
        break;
    case kImagePickerId: {
        // Cancel leaves the skin as it was: a user may open the picker only to look. Clearing the
        // field (or typing "Off") is how a skin is turned off.
        const std::wstring sPicked = m_pImagePicker->selectedName();
        ChImageFileItem* pTarget = ChImageFileItem::pickerTarget();
        if (pTarget != nullptr && !sPicked.empty()) pTarget->setFileName(sPicked.c_str());
        break;
    }
    // The colour chooser has stored its colour by itself and the message has no result to take
    // over, so both simply return to the page.
    default: break;
    }
    returnToPage();
}

void ChConfigWindow::apply() {
    m_pSettings->toSections();
    // Nothing that was not saved is applied: the page keeps every edit for another try, and the
    // switcher goes on with the settings it has.
    if (!m_pSettings->writeFile()) {
        showMessage(kNotSavedMessage);
        return;
    }
    const bool bShortcut = updateStartupShortcut(m_pSettings->m_bAutoStartUp);
    // Posted, not sent, so this window does not wait for the switcher. If no switcher is running,
    // no window is found and nothing is posted.
    if (HWND hSwitcher = FindWindowW(L"TaskreelClass", L"Taskreel")) PostMessageW(hSwitcher, UM_RESTART, 0, 0);
    // Reported last: the file is already written, so a failed shortcut does not keep the switcher
    // from restarting.
    if (!bShortcut) showMessage(kShortcutNotUpdatedMessage);
}

void ChConfigWindow::showMessage(const std::wstring& sMessage) {
    // The text is set first because openDialog paints the dialog at once.
    m_pMessage->setMessage(sMessage);
    openDialog(m_pMessage.get());
}

// Replaces the values in memory and shows them on the page. writeFile is not called here; that is
// left to apply.
void ChConfigWindow::defaults() {
    m_pSettings->loadDefaults();
    m_page.reloadAll();
    repaint(true);
}

void ChConfigWindow::onBarCommand(int nCommand) {
    switch (nCommand) {
    case kBarApply: apply(); break;
    case kBarDefaults: defaults(); break;
    // Ends the message loop in run, which then shuts down. Edits that were not applied are not
    // written.
    case kBarClose: PostQuitMessage(0); break;
    default: break;
    }
}
