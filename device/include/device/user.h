// The user area of the device layer: window classes, windows, message queues, timers, input,
// window enumeration and the foreground window, as the handheld's window manager offers them.
//
// How the handheld's model maps onto X11 (see device/user/ for the implementation):
//  - A window handle is the window's X id. Windows made here are real top-level X windows,
//    managed by the device's window manager (Matchbox). Other applications' windows (xclock,
//    a second process on this layer) are "foreign" windows with the same kind of handle.
//  - Every thread that uses this area has its own X connection and its own message queue.
//    GetMessageW waits on that connection, on messages posted from other threads and on the
//    thread's next due timer together; it never polls.
//  - PostMessageW to a window of another process travels as an X ClientMessage. Only 32 bits
//    of wParam and lParam cross the process boundary: pointers cannot be posted to another
//    process, just as on the handheld.
//  - SendMessageW to a window of another process: WM_GETTEXT and WM_GETTEXTLENGTH read the
//    window's title property (UTF-8 titles included), WM_CLOSE asks the client to close the way
//    X clients expect (WM_DELETE_WINDOW, else _NET_CLOSE_WINDOW to the window manager), and any
//    other message is posted and answered with 0: X has no replies to arbitrary requests. A window
//    of this layer in another process also answers the window manager's ping while its thread
//    pumps messages; SendMessageTimeoutW uses that ping, so a process that stopped pumping its
//    queue times out exactly as a hung application does on the handheld.
//  - Another application's window is never destroyed or killed: ShowWindow(SW_HIDE) iconifies it
//    (it stays a window that can be shown again), WM_CLOSE asks it to close.
//  - The foreground window is the window manager's current application window
//    (_MB_CURRENT_APP_WINDOW), else the top of the stacking list.
//  - WS_VISIBLE of any window means "mapped and in the normal state": a minimised (iconified)
//    window has no WS_VISIBLE, whoever owns it.
//  - A WS_POPUP window is placed exactly where it is asked to be and is not managed by the window
//    manager (an override-redirect window): no frame, no forced work-area size.
//  - X errors caused by a window that vanished never end the process: the call that met the error
//    fails with ERROR_INVALID_WINDOW_HANDLE.
#pragma once

#include "device/types.h"

// ---- Messages ----------------------------------------------------------------------------------
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETTINGCHANGE 0x001Au
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_TIMER 0x0113u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_USER 0x0400u

// wParam of the stylus messages: the stylus is down.
#define MK_LBUTTON 0x0001u

// ---- Virtual keys (the handheld's codes) ------------------------------------------------------------
#define VK_BACK 0x08u
#define VK_TAB 0x09u
#define VK_RETURN 0x0Du
#define VK_SHIFT 0x10u
#define VK_CONTROL 0x11u
#define VK_MENU 0x12u
#define VK_ESCAPE 0x1Bu
#define VK_SPACE 0x20u
#define VK_PRIOR 0x21u
#define VK_NEXT 0x22u
#define VK_END 0x23u
#define VK_HOME 0x24u
#define VK_LEFT 0x25u
#define VK_UP 0x26u
#define VK_RIGHT 0x27u
#define VK_DOWN 0x28u
#define VK_INSERT 0x2Du
#define VK_DELETE 0x2Eu
// Digits and letters are their upper-case ASCII codes ('0'..'9', 'A'..'Z').
#define VK_F1 0x70u

// ---- Window styles ---------------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_SYSMENU 0x00080000u
#define WS_EX_TOPMOST 0x00000008u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

#define GWL_WNDPROC (-4)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// ---- ShowWindow and SetWindowPos ------------------------------------------------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// ---- Message retrieval ---------------------------------------------------------------------------
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

#define SMTO_NORMAL 0x0000u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u

// ---- System metrics ---------------------------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// lParam of WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// lParam of WM_WINDOWPOSCHANGED: where the window is now (screen coordinates of its frame) and
// what changed (SWP_ flags: SWP_NOMOVE/SWP_NOSIZE when that did not change, SWP_SHOWWINDOW or
// SWP_HIDEWINDOW when it was mapped or unmapped, and SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE
// when only the foreground window or the stacking changed).
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// ---- Classes and windows ---------------------------------------------------------------------------
// Classes are per process and keyed by name alone. Returns a non-zero atom on success.
WORD RegisterClassW(const WNDCLASSW* wndClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// The class of a window of this layer (any process of the device). For other clients the X class
// (WM_CLASS), except for the shell's own windows: the task bar reports "HHTaskBar" and the input
// panel "SipWndClass", the names the handheld's shell gives them.
int GetClassNameW(HWND window, LPWSTR className, int maxCount);

// Creates a top-level window (the layer has no child windows). CW_USEDEFAULT gives the whole
// screen. The window procedure receives WM_CREATE before the window is shown; -1 refuses it.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only windows created by the calling thread can be destroyed.
BOOL DestroyWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
LONG GetWindowLongW(HWND window, int index);
// GWL_USERDATA, GWL_ID and the styles can be changed on windows of this process. GWL_WNDPROC
// fails with ERROR_NOT_SUPPORTED: a procedure does not fit a LONG on a 64-bit host.
LONG SetWindowLongW(HWND window, int index, LONG newLong);
// Screen coordinates of the window's outer frame.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// SW_HIDE unmaps a window of this process and iconifies another client's window; SW_MINIMIZE
// iconifies; SW_SHOWNORMAL, SW_SHOW and SW_RESTORE map (and so de-iconify). Returns whether the
// window was visible before.
BOOL ShowWindow(HWND window, int command);
// HWND_TOP raises, HWND_TOPMOST raises and keeps the window above the others (_NET_WM_STATE_ABOVE),
// HWND_BOTTOM lowers it and HWND_NOTOPMOST ends the above state. Without SWP_NOACTIVATE a raise
// also makes the window the foreground window. The window manager decides the final geometry of
// managed windows (Matchbox gives application windows the whole work area).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// Painting: a window needs painting after it was exposed or invalidated; WM_PAINT then comes when
// the queue has nothing else. DefWindowProcW(WM_PAINT) validates the window.
BOOL UpdateWindow(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);

// ---- Messages --------------------------------------------------------------------------------------
// Returns 0 for WM_QUIT, -1 on an invalid window filter, otherwise non-zero.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Adds WM_CHAR after a WM_KEYDOWN that produces a character (the keyboard map's character).
BOOL TranslateMessage(const MSG* msg);
// Whether a key was down (high bit set) as of the key messages this thread has taken from its
// queue so far, as a window procedure handling a key message sees it: Shift-Tab is a WM_KEYDOWN
// of VK_TAB while GetKeyState(VK_SHIFT) is negative.
SHORT GetKeyState(int virtualKey);
LRESULT DispatchMessageW(const MSG* msg);
// Safe from any thread. Across processes only the low 32 bits of wParam and lParam arrive.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns 0 with ERROR_TIMEOUT when the window's thread did not answer in time, with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result);

// ---- Timers ------------------------------------------------------------------------------------------
// A period of 0 ticks once per display frame (about 16 ms). WM_TIMER comes when the queue has
// nothing else; ticks that were missed are not made up.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Stylus capture --------------------------------------------------------------------------------
// The stylus (pointer button 1) is grabbed by the window it went down in until it goes up, so a
// captured window receives WM_MOUSEMOVE and WM_LBUTTONUP outside its area, with coordinates that
// may be negative. WM_MOUSEMOVE comes only while the stylus is down, as on a touch screen.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Enumeration and lookup ----------------------------------------------------------------------
// Top-level windows of every application of the device, topmost first: windows managed by the
// window manager (the task bar and input panel included), unmanaged windows that are mapped, and
// hidden windows of this layer. The callback's FALSE stops the enumeration.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
// Either name may be NULL. Classes as GetClassNameW reports them; "Tray" is a second name of the
// task bar.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
// The window's process from _NET_WM_PID, else from the X-Resource extension. The thread id is the
// creating thread for windows of this process and the process id for others.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// ---- Foreground ---------------------------------------------------------------------------------
HWND GetForegroundWindow();
// Activates the window through the window manager (_NET_ACTIVE_WINDOW), which also shows an
// iconified window again.
BOOL SetForegroundWindow(HWND window);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);

// ---- Metrics --------------------------------------------------------------------------------------
// SM_CXSCREEN and SM_CYSCREEN follow the display's current size.
int GetSystemMetrics(int index);
