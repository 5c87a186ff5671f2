// ChMainFrame: creation, the window procedure, activation and hiding, the message loop and the
// teardown. The vibration timer is in Timer.cpp, the start-up wait in StartupWait.cpp.
#include "app/MainFrame.h"

#include "app/StartupShortcut.h"
#include "app/TexUpdateThread.h"
#include "tasks/WindowManager.h"
#include "device/shell.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "render/RenderBackEndFactory.h"
#include "settings/Config.h"

ChMainFrame* s_pFrame = nullptr;
HWND s_hPrevForegroundWnd = nullptr;
bool s_bQuit = false;
bool s_bRestart = false;
bool s_bFirstPass = true;

namespace {

const wchar_t* const kClassName = L"TaskreelClass";
const wchar_t* const kWindowTitle = L"Taskreel";
constexpr int kIconResource = 101;
// While the picture changes the switcher draws one frame per display refresh: the frame timer
// ticks once per refresh, and only after every other waiting message.
constexpr UINT_PTR kFrameTimer = 1;
// While the wheel is shown and still no frame is drawn and the frame timer is stopped: the loop
// sleeps until input or a change arrives. Another application coming to the front is such a
// change: the device layer reports it as WM_WINDOWPOSCHANGED (checkForeground).
// Frames go on until this many in a row found the picture still: the frame right after a change
// may be one the wheel skips (the first after its clock was reset has no time step), and the
// change must still be drawn.
constexpr int kStillFramesBeforePause = 2;

bool logOn() { return s_pSettings->m_bLog; }
bool renderLogOn() { return s_pSettings->m_bLog && s_pSettings->m_bRenderDebug; }

bool commandLineHas(const wchar_t* szOption) { return ChCtring(GetCommandLineW()).toLower().contains(szOption); }

void setOrientation(int nOrientation) {
    DEVMODEW mode = {};
    mode.dmSize = 192;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = static_cast<DWORD>(nOrientation);
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
}

}  // namespace

int displayOrientation() {
    DEVMODEW mode = {};
    mode.dmSize = 192;
    mode.dmFields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    return static_cast<int>(mode.dmDisplayOrientation);
}

ChMainFrame::ChMainFrame()
    : m_hInstance(nullptr), m_hWnd(nullptr), m_bActive(true), m_hTimerThread(nullptr), m_hTimerMutex(nullptr), m_hTimerExitEvent(nullptr),
      m_hTimerStartEvent(nullptr), m_hNotify(nullptr), m_pImagingFactory(nullptr), m_nSavedOrientation(DMDO_0),
      m_bFramesPaused(false), m_nStillFrames(0) {}

ChMainFrame::~ChMainFrame() = default;

bool ChMainFrame::create(HINSTANCE hInstance) {
    m_hInstance = hInstance;
    m_pRenderer = createRenderBackEnd(s_pSettings->m_eRender);
    if (logOn()) trace(L"Creating application\n");
    if (!updateStartupShortcut()) {
        m_szStartFailure = L"started from the Startup folder while StartUp/AutoStartUp is off";
        return false;
    }

    m_nSavedOrientation = displayOrientation();
    resetOrientation();
    s_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    s_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);

    WNDCLASSW wndClass = {};
    wndClass.lpfnWndProc = wndProc;
    wndClass.hInstance = hInstance;
    wndClass.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(kIconResource));
    wndClass.lpszClassName = kClassName;
    if (!RegisterClassW(&wndClass)) {
        if (logOn()) trace(L"Can't register window class\n");
        m_szStartFailure = L"the window class could not be registered";
        return false;
    }
    if (!CreateWindowExW(0, kClassName, kWindowTitle, WS_VISIBLE, 0, 0, s_nScreenWidth, s_nScreenHeight, nullptr, nullptr,
                         hInstance, nullptr)) {
        if (logOn()) trace(L"Can't create main window\n");
        m_szStartFailure = L"the main window could not be created (is DISPLAY a running device?)";
        return false;
    }
    hideWindow();
    if (logOn()) trace(L"Hiding at launch.\n");

    // The skins are blended into screen captures: a back end that takes none needs none.
    if ((s_pSettings->m_bBackSkin || s_pSettings->m_bScreenSkin) && m_pRenderer->takesCaptures()) {
        if (logOn()) trace(L"Initializing COM and creating Imaging Factory\n");
        CoInitializeEx(nullptr, 0);
        if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                    reinterpret_cast<void**>(&m_pImagingFactory)))) {
            if (logOn()) trace(L"Imaging factory can't be created\n");
            m_szStartFailure = L"the Imaging factory for the skins could not be created";
            return false;
        }
        if (logOn()) trace(L"Imaging factory created\n");
        createSkins();
    }

    if (!createTimer()) {
        m_szStartFailure = L"the vibration timer could not be started";
        return false;
    }
    if (logOn()) trace(L"Application created\n");
    return true;
}

void ChMainFrame::hideWindow() { ShowWindow(m_hWnd, s_pSettings->m_bHideWhileInactive ? SW_HIDE : SW_MINIMIZE); }

LRESULT ChMainFrame::wndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (s_pFrame) {
        // The first messages arrive while the window is still being created.
        if (s_pFrame->m_hWnd == nullptr) s_pFrame->m_hWnd = hWnd;
        s_pFrame->onMessage(nMessage, wParam, lParam);
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

void ChMainFrame::onMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    // The stylus position is packed as two unsigned 16-bit halves.
    int x = LOWORD(lParam);
    int y = HIWORD(lParam);
    switch (nMessage) {
    case WM_CLOSE: PostQuitMessage(0); break;
    case WM_SETTINGCHANGE: guardOrientation(); break;
    case WM_WINDOWPOSCHANGED: checkForeground(); break;
    // A shown window that the display uncovered gets its frame at once, not at the next tick.
    case WM_PAINT: render(); break;
    case WM_MOUSEMOVE:
        if (s_pManager) s_pManager->MouseMove(x, y);
        break;
    case WM_LBUTTONDOWN:
        if (s_pManager) s_pManager->LButtonDown(x, y);
        break;
    case WM_LBUTTONUP:
        if (s_pManager) s_pManager->LButtonUp(x, y);
        break;
    case WM_KEYDOWN:
        if (s_pManager && m_bActive) s_pManager->keyDown(static_cast<UINT>(wParam));
        break;
    case UM_ACTIVATE:
        if (!m_bActive) reactivate(reinterpret_cast<HWND>(wParam));
        break;
    case UM_UPDATE_FOREGROUND:
        if (s_pManager) s_pManager->updateForegroundWindow();
        break;
    case UM_RESTART: s_bRestart = true; break;
    default: break;
    }
}

// While hidden the frame follows the orientation the user chooses; while shown it keeps the
// display in its natural orientation.
void ChMainFrame::guardOrientation() {
    int nOrientation = displayOrientation();
    if (!m_bActive) {
        m_nSavedOrientation = nOrientation;
    } else if (nOrientation != DMDO_0) {
        setOrientation(DMDO_0);
    }
}

void ChMainFrame::reactivate(HWND hPrevForeground) {
    if (logOn()) trace(L"Reactivate begin\n");
    profileBegin(L"Reactivate");
    if (s_pManager) {
        s_pManager->refresh();
        captureScreen(s_pManager->findTask(hPrevForeground));
    }
    s_hPrevForegroundWnd = hPrevForeground;
    activate(true);
    profileEnd(L"Reactivate");
}

void ChMainFrame::onIdle(bool bActivate) {
    if (bActivate) {
        activate(false);
        return;
    }
    if (logOn()) trace(L"ChMainFrame::onIdle.hiding begin\n");
    m_bActive = false;
    SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, s_nScreenWidth, s_nScreenHeight, SWP_NOMOVE | SWP_NOSIZE);
    hideWindow();
    setVibration(s_pSettings->m_nVibroNum, false);
    if (logOn()) trace(L"ChMainFrame::onIdle.hiding end\n");
}

// An activation refreshes the task list before it shows the switcher and again after it turned the
// display to its natural orientation. A reactivation refreshed the list a moment before (and
// captured the screen with it): bListFresh. There the display's turn, which changes the windows'
// sizes, is the only change worth asking every window again for; while hidden the frame keeps the
// display's orientation (guardOrientation), as the capture does, so no query is needed for it.
// Each refresh asks the X server about every window, and three of them took a third of the time
// from the button to the wheel.
void ChMainFrame::activate(bool bListFresh) {
    if (logOn()) trace(L"ChMainFrame::onIdle.activating begin\n");
    const bool bTurned = m_nSavedOrientation != DMDO_0;
    m_bActive = true;
    if (s_pManager) {
        s_pManager->resetMotion();
        if (!bListFresh) s_pManager->refresh();
    }
    if (m_hWnd) {
        SetForegroundWindow(m_hWnd);
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, s_nScreenWidth, s_nScreenHeight, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        SHFullScreen(m_hWnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    }
    resetOrientation();
    if (s_pManager) {
        if (!bListFresh || bTurned) s_pManager->refresh();
        s_pManager->zoomOutFrom(s_hPrevForegroundWnd);
    }
    if (logOn()) trace(L"ChMainFrame::onIdle.activating end\n");
}

void ChMainFrame::checkForeground() {
    HWND hForeground = GetForegroundWindow();
    const bool bWasActive = m_bActive;
    if (hForeground == m_hWnd && !m_bActive) onIdle(true);
    if (hForeground != m_hWnd && m_bActive) onIdle(false);
    // The window manager's change arrives as a sent message, inside a GetMessageW that goes on
    // waiting after it (with the frames paused nothing else may come for a long time): a posted
    // message ends that wait, so the loop takes up its new phase at once.
    if (m_bActive != bWasActive) PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void ChMainFrame::resetOrientation() { setOrientation(DMDO_0); }

void ChMainFrame::restoreOrientation() { setOrientation(m_nSavedOrientation); }

void ChMainFrame::run() {
    if (logOn()) trace(L"ChMainFrame:run begin\n");
    if (commandLineHas(L"-hidden") && s_bFirstPass) {
        m_bActive = false;
        hideWindow();
        if (logOn()) trace(L"Hidden launch. Minimizing.\n");
    } else {
        onIdle(true);
    }
    if (!UpdateWindow(m_hWnd) && logOn()) trace(L"ChMainFrame::run.UpdateWindow failure, GetLastError: %d\n", GetLastError());
    if (logOn()) trace(L"ChMainFrame::run.MessageLoop begin\n");
    for (;;) {
        runActivePhase();
        if (s_bQuit || s_bRestart) break;
        if (logOn()) trace(L"### Deactivated\n");
        runInactivePhase();
        if (s_bQuit || s_bRestart) break;
    }
    if (logOn()) {
        trace(L"ChMainFrame::run.MessageLoop end\n");
        trace(L"ChMainFrame:run end\n");
    }
}

void ChMainFrame::runActivePhase() {
    bool bHighPriority = s_pSettings->m_bHighPriority;
    if (bHighPriority && !SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) && logOn())
        trace(L"ChMainFrame::run.SetThreadPriority HIGHEST failed, GetLastError: %d\n", GetLastError());
    if (logOn()) trace(L"### Activated\n");
    if (s_pManager) s_pManager->resetClock();
    s_hPrevForegroundWnd = GetForegroundWindow();

    // Every waiting message is handled before the frame tick, which comes once per refresh while
    // the picture changes. The frame after activation is always drawn.
    m_bFramesPaused = false;
    m_nStillFrames = 0;
    SetTimer(m_hWnd, kFrameTimer, 0, nullptr);
    MSG msg;
    for (;;) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            s_bQuit = true;
            break;
        }
        bool bOwnTimer = msg.message == WM_TIMER && msg.hwnd == m_hWnd;
        if (bOwnTimer && msg.wParam == kFrameTimer) {
            onFrameTick();
        } else {
            DispatchMessageW(&msg);
            if (m_bActive && changesPicture(msg.message)) wakeFrames();
        }
        if (!m_bActive || s_bRestart) break;
    }
    KillTimer(m_hWnd, kFrameTimer);

    if (bHighPriority && !SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL) && logOn())
        trace(L"ChMainFrame::run.SetThreadPriority NORMAL failed, GetLastError: %d\n", GetLastError());
}

void ChMainFrame::onFrameTick() {
    checkForeground();
    render();
    if (!m_bActive || s_bRestart) return;
    bool bAnimating = s_pManager && s_pManager->isAnimating();
    m_nStillFrames = bAnimating ? 0 : m_nStillFrames + 1;
    if (m_nStillFrames >= kStillFramesBeforePause) pauseFrames();
}

// Input, a new picture, a repaint, a change of the display or an activation request: the picture
// may change, so frames run again from the next refresh.
bool ChMainFrame::changesPicture(UINT nMessage) {
    switch (nMessage) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_PAINT:
    case WM_SIZE:
    case WM_SETTINGCHANGE:
    case WM_WINDOWPOSCHANGED:
    case UM_ACTIVATE:
    case UM_UPDATE_FOREGROUND: return true;
    default: return false;
    }
}

void ChMainFrame::wakeFrames() {
    m_nStillFrames = 0;
    if (!m_bFramesPaused) return;
    m_bFramesPaused = false;
    // The pause is no time step of the wheel: its clock goes on from now.
    if (s_pManager) s_pManager->resumeClock();
    SetTimer(m_hWnd, kFrameTimer, 0, nullptr);
    if (renderLogOn()) trace(L"ChMainFrame::frames resume\n");
}

void ChMainFrame::pauseFrames() {
    m_bFramesPaused = true;
    KillTimer(m_hWnd, kFrameTimer);
    if (renderLogOn()) trace(L"ChMainFrame::frames pause, offset %d\n", s_pManager ? s_pManager->offset() : 0);
}

void ChMainFrame::runInactivePhase() {
    MSG msg;
    for (;;) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            s_bQuit = true;
            return;
        }
        DispatchMessageW(&msg);
        if (m_bActive || s_bRestart) return;
    }
}

void ChMainFrame::destroy() {
    if (s_pManager) s_pManager->stop();
    if (s_pSettings->m_bNotifyUpdate) closeNotify();
    if (s_pSettings->m_bMultithread && s_pSettings->m_nUpdateTime != 0 && s_pTexUpdateThread) {
        s_pTexUpdateThread->stop();
        delete s_pTexUpdateThread;
        if (logOn()) trace(L"WinMain: thread destroyed\n");
    }
    if (s_pManager) s_pManager->destroy();
    destroyRenderer();
    if (m_pImagingFactory) {
        destroySkins();
        m_pImagingFactory->Release();
        m_pImagingFactory = nullptr;
        if (logOn()) trace(L"Imaging Factory destroyed\n");
    }
    destroyTimer();
    DestroyWindow(m_hWnd);
    UnregisterClassW(kClassName, m_hInstance);
    restoreOrientation();
}

// The render back end of the pass: picked in create, created here, and forwarded to.
bool ChMainFrame::createRenderer() {
    if (m_pRenderer && m_pRenderer->create(m_hWnd)) return true;
    if (m_pRenderer) m_szStartFailure = m_pRenderer->failureReason();
    return false;
}

void ChMainFrame::render() {
    if (!m_bActive) return;
    ChProfileSection section(L"ChMainFrame::render()");
    m_pRenderer->render(*this);
}

void ChMainFrame::drawWheel() {
    if (s_pManager) s_pManager->render();
}

// Without a back end there is nothing to bind, as with the GDI back ends.
double ChMainFrame::seconds() const { return s_timer.seconds(); }

bool ChMainFrame::makeCurrent() { return m_pRenderer ? m_pRenderer->makeCurrent() : true; }

void ChMainFrame::clearCurrent() {
    if (m_pRenderer) m_pRenderer->clearCurrent();
}

void ChMainFrame::destroyRenderer() {
    if (m_pRenderer) m_pRenderer->destroy();
}
