// The label of a task's picture, shared by every back end and by the frame's captures.
#include "render/TaskLabel.h"

#include <cmath>

#include "device/fileinfo.h"
#include "device/kernel.h"
#include "device/user.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"

namespace {

constexpr COLORREF kLabelWhite = RGB(255, 255, 255);

}  // namespace

// The byte count is shifted down by 10 bits, dropping the remainder: 1,573,000 bytes give 1536.
DWORD windowProcessMemoryKB(HWND hWnd) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    return GetProcessMemoryUsage(dwProcessId) >> 10;
}

// Taking the shorter side keeps the scale the same when the screen is rotated. The result is
// exactly 1.0 up to 480 pixels, which ChLabelFont relies on when it compares with ==.
double labelScale() {
    const int nShortSide = s_nScreenWidth < s_nScreenHeight ? s_nScreenWidth : s_nScreenHeight;
    return nShortSide > 480 ? nShortSide / 480.0 : 1.0;
}

// lround rounds halves away from zero, so a negative font height grows like a positive one: -13 at
// scale 1.5 is -19.5 and becomes -20.
int labelPixels(int nPixels) { return static_cast<int>(std::lround(nPixels * labelScale())); }

ChLabelFont::ChLabelFont(HDC hDC) : m_hDC(hDC) {
    if (labelScale() == 1.0) return;
    LOGFONTW logFont = {};
    // Any failure from here on leaves m_hOldFont null, so the DC keeps the font it had and the
    // destructor does not touch its selection.
    if (GetObjectW(GetCurrentObject(hDC, OBJ_FONT), sizeof logFont, &logFont) != sizeof logFont) return;
    logFont.lfHeight = labelPixels(logFont.lfHeight);
    m_hFont = CreateFontIndirectW(&logFont);
    if (m_hFont) m_hOldFont = SelectObject(hDC, m_hFont);
}

ChLabelFont::~ChLabelFont() {
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // DC.
    if (m_hOldFont) SelectObject(m_hDC, m_hOldFont);
    if (m_hFont) DeleteObject(m_hFont);
}

// On a 720-pixel short side, labelArea(0, 0, 720) gives left 15, top 15, right 690 and bottom 150.
RECT labelArea(int nLeft, int nTop, int nRight) {
    return RECT{nLeft + labelPixels(10), nTop + labelPixels(10), nRight - labelPixels(20), nTop + labelPixels(100)};
}

void fillRect(HDC hDC, const RECT& rect, COLORREF colour) {
    HBRUSH hBrush = CreateSolidBrush(colour);
    FillRect(hDC, &rect, hBrush);
    DeleteObject(hBrush);
}

void drawLabel(HDC hDC, const ChCtring& sLabel, RECT area) {
    // The font has to be in the DC before the measuring call, or the rectangle would fit the
    // unscaled text. DT_CALCRECT draws nothing and only changes `area`, which is this function's
    // own copy.
    ChLabelFont font(hDC);
    DrawTextW(hDC, sLabel.c_str(), -1, &area, DT_CALCRECT);
    SetTextColor(hDC, kLabelWhite);
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, sLabel.c_str(), -1, &area, 0);
}

bool iconSize(HICON hIcon, int* pnWidth, int* pnHeight) {
    ICONINFO info = {};
    if (!hIcon || !GetIconInfo(hIcon, &info) || !info.hbmColor) return false;
    BITMAP bitmap = {};
    bool bKnown = GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) == sizeof bitmap;
    // GetIconInfo hands out copies of the bitmaps, which its caller must delete. The size was read
    // before this.
    DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    *pnWidth = bitmap.bmWidth;
    *pnHeight = bitmap.bmHeight;
    return bKnown;
}

HICON shellIcon(const wchar_t* szPath) {
    // Zeroed, so hIcon stays null when the shell gives no icon.
    SHFILEINFOW info = {};
    SHGetFileInfoW(szPath, 0, &info, sizeof info, SHGFI_ICON);
    return info.hIcon;
}

void drawInfoBand(HDC hDC, HWND hWnd, const ChCtring& sWindowName, const ChCtring& sExeName, int nWidth, int nMarginBelow) {
    ChCtring sLabel = ChCtring::format(L"%s\n%s\n%d KB", sWindowName.c_str(), sExeName.c_str(), static_cast<int>(windowProcessMemoryKB(hWnd)));
    ChLabelFont font(hDC);
    RECT text = labelArea(0, 0, nWidth);
    // Measured before anything is painted, because the band's height depends on the text's bottom.
    // The band is then filled over the screenshot, and the text goes on last.
    DrawTextW(hDC, sLabel.c_str(), -1, &text, DT_CALCRECT);
    fillRect(hDC, RECT{0, 0, nWidth, text.bottom + labelPixels(nMarginBelow)}, kPlaceholderGrey);
    SetTextColor(hDC, kLabelWhite);
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, sLabel.c_str(), -1, &text, 0);
}

// A picture of the skin's size (the 3D back ends') takes the skin as it is; the GDI back ends'
// pictures, made at wheel scale, take it stretched.
void drawScreenSkin(HDC hDC, HDC hSkin, int nWidth, int nHeight) {
    // Must match the size the skin was made at: 480 x 800 becomes 240 x 400 with m_bTextureHalf.
    int nSkinWidth = s_pSettings->m_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth;
    int nSkinHeight = s_pSettings->m_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight;
    if (nWidth == nSkinWidth && nHeight == nSkinHeight) {
        BitBlt(hDC, 0, 0, nWidth, nHeight, hSkin, 0, 0, SRCCOPY);
        return;
    }
    SetStretchBltMode(hDC, BILINEAR);
    StretchBlt(hDC, 0, 0, nWidth, nHeight, hSkin, 0, 0, nSkinWidth, nSkinHeight, SRCCOPY);
}

void drawInfo(const TaskIdentity& task, HDC hDC, int nWidth, int nHeight) {
    fillRect(hDC, RECT{0, 0, nWidth, nHeight}, kPlaceholderGrey);
    // The skin covers the grey fill, so it has to come before the label and the icon.
    if (task.hScreenSkin) drawScreenSkin(hDC, task.hScreenSkin, nWidth, nHeight);
    ChCtring sLabel = ChCtring::format(L"%s\n%s\n%d KB", task.sWindowName.c_str(), task.sExeName.c_str(),
                                       static_cast<int>(windowProcessMemoryKB(task.hWnd)));
    drawLabel(hDC, sLabel, labelArea(0, 0, nWidth));
    HICON hIcon = shellIcon(task.sExePath.c_str());
    int nIconWidth = 0, nIconHeight = 0;
    if (iconSize(hIcon, &nIconWidth, &nIconHeight))
        DrawIconEx(hDC, (nWidth - nIconWidth) / 2, (nHeight - nIconHeight) / 2, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    // Destroyed even when its size was unknown and it was not drawn.
    if (hIcon) DestroyIcon(hIcon);
}
