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
// `nWidth`: a dark grey band reaching `nMarginBelow` pixels below the text, the text in white;
// all at the label scale.
void drawInfoBand(HDC hDC, HWND hWnd, const ChCtring& sWindowName, const ChCtring& sExeName, int nWidth, int nMarginBelow);

// The placeholder picture of a task: the grey area (or the screen skin, when the task names one),
// the label at its top left, the icon centred.
void drawInfo(const TaskIdentity& task, HDC hDC, int nWidth, int nHeight);

// The switcher's labels were laid out for handhelds 240 and 480 pixels wide, which draw them in
// the system font and read them at the screen's own dots per inch. Today's handhelds have more
// pixels across about the same physical width, so there the labels grow with the screen's short
// side over 480, as the settings program's table for 480 doubles its 240 sizes: text, margins
// and band are 1.5 times as large on a 720-pixel screen, 2.25 times on a 1080 one, and read at
// the same physical size as on a 480-pixel handheld. Screens of 480 or less keep the 1:1 layout.
double labelScale();
// A length of the 480-pixel label layout at the label scale, rounded to whole pixels.
int labelPixels(int nPixels);

// Selects the DC's font grown to the label scale for as long as it lives; at scale 1 the DC keeps
// its font untouched.
class ChLabelFont {
public:
    explicit ChLabelFont(HDC hDC);
    ~ChLabelFont();
    ChLabelFont(const ChLabelFont&) = delete;
    ChLabelFont& operator=(const ChLabelFont&) = delete;

private:
    HDC m_hDC;
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
};

// The rectangle a label is measured in, at the top left of a picture from `nLeft`, `nTop` to
// `nRight`: 10 pixels in, 20 short of the right edge, at most 100 down, at the label scale.
RECT labelArea(int nLeft, int nTop, int nRight);

void fillRect(HDC hDC, const RECT& rect, COLORREF colour);
// Measures the label in `area` and draws it white where the measure says, at the label scale.
void drawLabel(HDC hDC, const ChCtring& sLabel, RECT area);
// The icon the shell shows for a file (null when it has none); the caller destroys it.
HICON shellIcon(const wchar_t* szPath);
// The size of an icon's colour bitmap; false when it is not known.
bool iconSize(HICON hIcon, int* pnWidth, int* pnHeight);
