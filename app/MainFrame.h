// The switcher's application object: its full-screen window, the message loop with its active
// and hidden phases, the private messages, the orientation guard and the vibration timer.
//
// The frame provides the task list's services (tasks/FrameServices.h) and owns the render back
// end of the pass (render/RenderBackEnd.h), to which its render methods forward.
#pragma once

#include <atomic>
#include <memory>

#include "device/gdi.h"
#include "device/imaging.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"
#include "render/MemoryDC.h"
#include "render/RenderBackEnd.h"
#include "settings/Messages.h"
#include "tasks/FrameServices.h"

class ChWindowTask;


class ChMainFrame : public ChFrameServices, private ChFrameContent {
public:
    ChMainFrame();
    ~ChMainFrame();
    ChMainFrame(const ChMainFrame&) = delete;
    ChMainFrame& operator=(const ChMainFrame&) = delete;

    // Picks the render back end that Config/Render selects (created later by createRenderer),
    // registers and creates the window, loads the skins and starts the vibration timer.
    bool create(HINSTANCE hInstance);
    // Why create or createRenderer failed, in words for the person who started the program.
    const wchar_t* startFailure() const { return m_szStartFailure; }
    void waitApps();
    void run();
    void destroy();

    void onIdle(bool bActivate) override;
    void checkForeground();
    void onMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT wndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    void resetOrientation();
    void restoreOrientation() override;

    // The vibration motor: switched on by the wheel, off by the timer after Scroll/Vibrate ms.
    // The timer's thread is created by create() and ended by destroy().
    static BOOL setVibration(int nLed, bool bOn);
    BOOL setVibrationLed(int nLed, bool bOn) override { return setVibration(nLed, bOn); }
    void startVibrationTimer() override;
    bool createTimer();
    void destroyTimer();

    // The render back end selected by Config/Render (render/ holds the back ends).
    bool createRenderer();
    void render();
    bool makeCurrent() override;
    void clearCurrent() override;
    void destroyRenderer();
    ChRenderBackEnd& renderer() override { return *m_pRenderer; }

    // Screen captures, the skins they are blended with, and the shell's foreground notification.
    void captureScreen(ChWindowTask* pTask);
    void createSkins();
    void destroySkins();
    void registerNotify();
    void closeNotify();
    static void onActiveApplicationChanged(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);

    // Read by the update thread while the main thread shows and hides the switcher.
    bool isActive() const { return m_bActive.load(); }
    HWND window() const override { return m_hWnd; }
    // The profiler's timer, the clock of the whole pass.
    double seconds() const override;

    HINSTANCE m_hInstance;
    HWND m_hWnd;
    // The skins the captures are blended with (app/Skins.cpp); empty when not loaded.
    ChMemoryDC m_backSkin;
    ChMemoryDC m_screenSkin;
    std::atomic<bool> m_bActive;
    HANDLE m_hTimerThread;
    HANDLE m_hTimerMutex;
    HANDLE m_hTimerExitEvent;
    HANDLE m_hTimerStartEvent;
    HREGNOTIFY m_hNotify;
    IImagingFactory* m_pImagingFactory;
    int m_nSavedOrientation;
    // The pass's render back end, picked by create.
    std::unique_ptr<ChRenderBackEnd> m_pRenderer;
    const wchar_t* m_szStartFailure = L"a start-up step failed";
    // Whether the frame timer is paused, and how many frames in a row found the picture still.
    bool m_bFramesPaused;
    int m_nStillFrames;

private:
    // Shows the switcher; bListFresh when the task list was refreshed a moment before.
    void activate(bool bListFresh);
    // One frame of the back end draws the wheel and asks whether the switcher is still shown.
    void drawWheel() override;
    bool isShown() const override { return m_bActive.load(); }
    void composeCaptureHalf(HDC hTarget, HDC hScreen, bool bBackSkin);
    void stretchCaptureHalf(HDC hTarget, HDC hScreen, bool bBackSkin);
    void composeCapture(HDC hTarget, HDC hScreen, bool bBackSkin);
    void rebuildPicture(ChWindowTask* pTask);
    void drawProcessLabel(HDC hTarget, ChWindowTask* pTask);
    static DWORD timerThreadProc(LPVOID pParameter);
    void reactivate(HWND hPrevForeground);
    void guardOrientation();
    void hideWindow();
    // One active phase: returns when the switcher hides, the pass ends or the quit message came.
    void runActivePhase();
    // The frame timer of the active phase: it runs while the picture changes and pauses once it
    // is still; a slow timer then keeps watching the foreground. See MainFrame.cpp.
    void onFrameTick();
    void wakeFrames();
    void pauseFrames();
    static bool changesPicture(UINT nMessage);
    void runInactivePhase();
};

// The display's current orientation (DMDO_0, DMDO_90, DMDO_180 or DMDO_270).
int displayOrientation();

// The program-wide state of a pass.
extern ChMainFrame* s_pFrame;
extern HWND s_hPrevForegroundWnd;
extern bool s_bQuit;
extern bool s_bRestart;
extern bool s_bFirstPass;
