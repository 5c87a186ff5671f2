// The switcher's application object: its full-screen window, the message loop with its active
// and hidden phases, the private messages, the orientation guard and the vibration timer.
#pragma once

#include "device/gdi.h"
#include "device/imaging.h"
#include "device/kernel.h"
#include "device/shell.h"
#include "device/user.h"
#include "device/gles.h"

class ChWindowTask;

// Private messages of the main window; the numbers are the contract with TaskreelConfig and with
// a second start of Taskreel.
#define UM_ACTIVATE (WM_USER + 32)
#define UM_UPDATE_FOREGROUND (WM_USER + 33)
#define UM_RESTART (WM_USER + 34)

class ChMainFrame {
public:
    ChMainFrame();

    bool create(HINSTANCE hInstance);
    void waitApps();
    void run();
    void destroy();

    void onIdle(bool bActivate);
    void checkForeground();
    void onMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT wndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    void resetOrientation();
    void restoreOrientation();

    // The vibration motor: switched on by the wheel, off by the timer after Scroll/Vibrate ms.
    // The timer's thread is created by create() and ended by destroy().
    static BOOL setVibration(int nLed, bool bOn);
    void startVibrationTimer();
    bool createTimer();
    void destroyTimer();

    // The render back end selected by Config/Render (render/ holds its parts).
    bool createRenderer();
    void render();
    bool makeCurrent();
    void clearCurrent();
    void destroyRenderer();

    // Screen captures, the skins they are blended with, and the shell's foreground notification.
    void captureScreen(ChWindowTask* pTask);
    void createSkins();
    void destroySkins();
    void registerNotify();
    void closeNotify();
    static void onActiveApplicationChanged(HREGNOTIFY hNotify, DWORD dwUserData, const BYTE* pData, const UINT cbData);

    bool isActive() const { return m_bActive; }
    HWND window() const { return m_hWnd; }

    HINSTANCE m_hInstance;
    HWND m_hWnd;
    HDC m_hMemDC;
    HBITMAP m_hMemBitmap;
    HBITMAP m_hOldMemBitmap;
    HDC m_hWindowDC;
    HDC m_hOffDC;
    HBITMAP m_hOffBitmap;
    HBITMAP m_hOldOffBitmap;
    HDC m_hBackSkinDC;
    HBITMAP m_hBackSkinBitmap;
    HBITMAP m_hOldBackSkinBitmap;
    HDC m_hScreenSkinDC;
    HBITMAP m_hScreenSkinBitmap;
    HBITMAP m_hOldScreenSkinBitmap;
    int m_nMaxTextureSize;
    bool m_bActive;
    HANDLE m_hTimerThread;
    HANDLE m_hTimerMutex;
    HANDLE m_hTimerExitEvent;
    HANDLE m_hTimerStartEvent;
    HREGNOTIFY m_hNotify;
    IImagingFactory* m_pImagingFactory;
    int m_nSavedOrientation;
    // The OpenGL ES back end (render/OpenGLBackEnd.cpp).
    HDC m_hEglDC;
    EGLDisplay m_eglDisplay;
    EGLSurface m_eglSurface;
    EGLConfig m_eglConfig;
    EGLContext m_eglContext;
    void* m_pDibBits;

private:
    bool createGDI();
    bool createRealtime();
    bool createOffscreen(const wchar_t* szGetDcFailed, const wchar_t* szGotDc, const wchar_t* const aszOffscreenTexts[6]);
    void renderGDI();
    void renderRealtime();
    void destroyGDI();
    void destroyRealtime();
    void releaseOffscreen();
    bool createOpenGL();
    void setInitialGLState();
    bool createCaptureDib();
    void renderGL();
    bool makeCurrentGL();
    void clearCurrentGL();
    void destroyOpenGL();
    void composeCaptureHalfGL(HDC hTarget, HDC hScreen, bool bBackSkin);
    void composeCapture(HDC hTarget, HDC hScreen, bool bBackSkin);
    void tintCapture(HDC hTarget);
    void rebuildPicture(ChWindowTask* pTask);
    void drawProcessLabel(HDC hTarget, ChWindowTask* pTask);
    static DWORD timerThreadProc(LPVOID pParameter);
    void reactivate(HWND hPrevForeground);
    void guardOrientation();
    void hideWindow();
    // One active phase: returns when the switcher hides, the pass ends or the quit message came.
    void runActivePhase();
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
