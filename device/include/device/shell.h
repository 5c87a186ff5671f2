// The shell area of the device layer: display orientation, full-screen windows, the Startup
// folder, the "Active Application" notification and the input panel, as the handheld's shell
// offers them. The device's shell is Matchbox (see device/shell/ for how each call maps).
//
//  - Orientation. Neither Xvfb nor Xephyr can rotate, so the orientation is the current screen
//    size against the device's natural size (the root property _TASKREEL_NATURAL_SIZE that
//    scripts/device sets, else the portrait form of the current size): the same size is DMDO_0,
//    a swapped size DMDO_90 (or DMDO_270 when that is what was last asked for). Setting an
//    orientation gives the screen that size through RandR; every window of the device then gets
//    WM_SETTINGCHANGE.
//  - Full screen. Hiding the task bar makes the window _NET_WM_STATE_FULLSCREEN: it then covers
//    the whole screen, panel included. The input panel button and the start icon do not exist on
//    this shell; asking to hide or show them succeeds and does nothing.
//  - Startup folder. CSIDL_STARTUP is the folder named by the environment variable
//    TASKREEL_STARTUP_DIR, which scripts/device sets for everything it starts; without it, on a
//    display scripts/device started, the "Startup" folder of the device's runtime folder (the one
//    scripts/device uses by default). scripts/device runs every shortcut of that folder when the
//    device starts. On any other display (a user's own session) it is the user's own
//    $XDG_CONFIG_HOME/taskreel/Startup, made when first asked for; the package's autostart entry
//    runs its shortcuts at login.
//  - Active Application. HKEY_CURRENT_USER\System\State\Shell "Active Application" is the only
//    value that can be watched. Its value is the foreground window's title and class separated by
//    ESC (27), as a wide string with its terminator; the callback runs on a thread of the layer
//    each time the window manager changes the foreground window, once the new window has been
//    drawn (its drawing paused, at most two seconds on), so that the screen then shows it. A
//    window replaced in front before that is not announced.
//  - Input panel. The Matchbox keyboard in daemon mode is the input panel: switched on and off
//    with the _MB_IM_INVOKER_COMMAND message. Where no keyboard runs, the panel's rectangle and
//    state are remembered by the process, so the programs behave the same.
#pragma once

#include "device/types.h"

// ---- Display settings --------------------------------------------------------------------------
#define DM_DISPLAYORIENTATION 0x00800000u
#define DMDO_0 0u
#define DMDO_90 1u
#define DMDO_180 2u
#define DMDO_270 4u

#define CDS_TEST 0x00000002u

#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_BADPARAM (-5)

// The display fields the programs use; the layer reads dmFields and dmDisplayOrientation and
// fills the size fields on a query.
struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayQuery;
};
typedef DEVMODEW DEVMODE;

// With CDS_TEST, fills dmDisplayOrientation (and the size fields) with the current state.
// Without it, sets the orientation; DISP_CHANGE_BADMODE when the server cannot take that size.
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags, LPVOID param);

// ---- Full screen ------------------------------------------------------------------------------
#define SHFS_SHOWTASKBAR 0x0001u
#define SHFS_HIDETASKBAR 0x0002u
#define SHFS_SHOWSIPBUTTON 0x0004u
#define SHFS_HIDESIPBUTTON 0x0008u
#define SHFS_SHOWSTARTICON 0x0010u
#define SHFS_HIDESTARTICON 0x0020u
BOOL SHFullScreen(HWND window, DWORD state);

// ---- Special folders --------------------------------------------------------------------------
#define CSIDL_STARTUP 0x0007
// Writes a device path of at most MAX_PATH characters. With `create`, makes the folder first.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

// ---- Registry notification ------------------------------------------------------------------
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
typedef HANDLE HREGNOTIFY;
struct NOTIFICATIONCONDITION;
// pData is the new value (a wide string with its terminator), cbData its size in bytes.
typedef void (*REGISTRYNOTIFYCALLBACK)(HREGNOTIFY notify, DWORD userData, const BYTE* pData, const UINT cbData);
// Only "System\State\Shell" "Active Application" under HKEY_CURRENT_USER; other values give
// E_NOTIMPL. The condition is ignored: every change is reported.
HRESULT RegistryNotifyCallback(HKEY root, LPCWSTR subKey, LPCWSTR valueName, REGISTRYNOTIFYCALLBACK callback,
                               DWORD userData, NOTIFICATIONCONDITION* condition, HREGNOTIFY* notify);
// Returns when no callback of this registration runs any more.
HRESULT RegistryCloseNotification(HREGNOTIFY notify);

// ---- Input panel ------------------------------------------------------------------------------
#define SIPF_OFF 0x00000000u
#define SIPF_ON 0x00000001u
#define SIPF_DOCKED 0x00000002u
#define SIPF_LOCKED 0x00000004u

#define SPI_SETSIPINFO 224u
#define SPI_GETSIPINFO 225u

struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;  // the work area above the panel
    RECT rcSipRect;         // the panel's rectangle, shown or not
    DWORD dwImDataSize;
    void* pvImData;
};

// SPI_GETSIPINFO fills the SIPINFO; SPI_SETSIPINFO takes its rectangle as the panel's place and
// its SIPF_ON flag as the panel's state.
BOOL SHSipInfo(UINT action, UINT param, LPVOID info, UINT winIni);
BOOL SipShowIM(DWORD flags);
// The rectangle the panel takes when it is next shown.
BOOL SipSetDefaultRect(const RECT* rect);
