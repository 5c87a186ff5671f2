// The label of a task's picture and the helpers every back end draws it with: the dark grey
// placeholder, the white "name\nexecutable\nN KB" text, the shell icon of the executable.
#pragma once

#include "device/gdi.h"
#include "render/TaskPicture.h"
#include "settings/ChCtring.h"

constexpr COLORREF kPlaceholderGrey = RGB(50, 50, 50);

// The memory in use by a window's process, in kilobytes.
DWORD windowProcessMemoryKB(HWND hWnd);

// The label of a window's picture, "name\nexecutable\nN KB", across the top of a screenshot of
// `nWidth`: a dark grey band reaching `nMarginBelow` pixels below the text, the text in white.
void drawInfoBand(HDC hDC, HWND hWnd, const ChCtring& sWindowName, const ChCtring& sExeName, int nWidth, int nMarginBelow);

// The placeholder picture of a task: the grey area (or the screen skin, when the task names one),
// the label at its top left, the icon centred.
void drawInfo(const TaskIdentity& task, HDC hDC, int nWidth, int nHeight);

void fillRect(HDC hDC, const RECT& rect, COLORREF colour);
// Measures the label in `area` and draws it white where the measure says.
void drawLabel(HDC hDC, const ChCtring& sLabel, RECT area);
// The icon the shell shows for a file (null when it has none); the caller destroys it.
HICON shellIcon(const wchar_t* szPath);
// The size of an icon's colour bitmap; false when it is not known.
bool iconSize(HICON hIcon, int* pnWidth, int* pnHeight);
