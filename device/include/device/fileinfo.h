// The shell's file information, as far as the programs ask for it: the icon of an executable.
//
// SHGetFileInfoW(path, 0, &info, size, SHGFI_ICON) gives the icon of the program at that device
// path, found in this order: the icon published (_NET_WM_ICON) by a window whose process runs that
// executable; the icon its desktop entry names, from the icon theme or the pixmaps folder; a
// generic application icon. The icon is 32 pixels square on a 240-pixel-wide screen and 64 on a
// 480-pixel one when the source offers that size, else the nearest size offered. The caller
// destroys it with DestroyIcon.
//
// The size argument is taken as it comes: the programs pass the handheld's size of the structure,
// whose characters are two bytes wide. Only hIcon (and the icon index, 0) are written, which lie
// at the same place in both layouts.
#pragma once

#include "device/gdi.h"

struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};
typedef SHFILEINFOW SHFILEINFO;

#define SHGFI_LARGEICON 0x000000000u
#define SHGFI_SMALLICON 0x000000001u
#define SHGFI_ICON 0x000000100u

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT size, UINT flags);
inline DWORD_PTR SHGetFileInfo(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT size, UINT flags) {
    return SHGetFileInfoW(path, fileAttributes, info, size, flags);
}
