// The window and process pickers.
#include "config_app/NamePicker.h"

#include <cwchar>
#include <map>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/ItemPaint.h"
#include "device/fileinfo.h"
#include "device/kernel.h"
#include "device/user.h"

namespace {

// Gathers the device's top-level windows once, as titles or program file names, and shows them as
// rows painted ahead of time. create() runs collect(), whose EnumWindows callback fills a sorted
// map. The map is then copied into two parallel vectors, so index i means the same entry in
// m_asNames and m_aRows. Every row owns a memory DC holding its finished picture; highlight()
// repaints that picture and paintFull() only copies the visible ones to the screen. create()
// appends to the vectors without clearing them, so it must run once per picker.
constexpr COLORREF kSelectionColor = 0x70D0A8;
constexpr COLORREF kSeparatorColor = 0xA0A0A0;
// A window that does not answer the title request within this time is left out.
constexpr UINT kTextTimeoutMs = 1000;

struct Found {
    std::wstring sName;
    std::wstring sPath;
};

// The window's title; false when the window did not answer in time.
bool windowText(HWND hWnd, std::wstring& sText) {
    // The count passed to WM_GETTEXT includes the terminator, so at most 998 characters arrive and
    // the zeroed buffer stays terminated. A window with no title still returns true, with an empty
    // text; on a timeout sText is left untouched.
    wchar_t szText[1000] = {};
    DWORD_PTR nResult = 0;
    if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, 999, reinterpret_cast<LPARAM>(szText), SMTO_NORMAL, kTextTimeoutMs, &nResult))
        return false;
    sText = szText;
    return true;
}

// A visible window that covers the screen, as an application's main window does.
bool isFullScreenWindow(HWND hWnd) {
    if (!IsWindowVisible(hWnd) || (GetWindowLongW(hWnd, GWL_STYLE) & WS_VISIBLE) == 0) return false;
    RECT rc{};
    if (!GetWindowRect(hWnd, &rc)) return false;
    const int W = s_geometry.m_nScreenWidth;
    const int S = s_geometry.m_nScreenHeight;
    // Left and right must match the screen exactly, while top and bottom have slack. With a height
    // of 800, a bottom edge from 701 to 899 passes, and so does a top of 52; a top of 100 does
    // not.
    return rc.left == 0 && rc.top <= 99 && rc.right == W && rc.bottom > S - 100 && rc.bottom < S + 100;
}

// Returns an empty string when the process cannot be opened. A process entry then has no name and
// is dropped, while a window entry keeps its title and merely has no path to take an icon from.
std::wstring executablePath(HWND hWnd) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    HANDLE hProcess = OpenProcess(0, FALSE, dwProcessId);
    if (hProcess == nullptr) return L"";
    wchar_t szPath[MAX_PATH] = {};
    // The process handle goes in where a module handle is expected; Windows CE takes it as a
    // request for that process's executable path.
    GetModuleFileNameW(reinterpret_cast<HMODULE>(hProcess), szPath, MAX_PATH);
    CloseHandle(hProcess);
    return szPath;
}

// "\Windows\a.exe" gives "a.exe"; a path without a backslash comes back whole, and an empty one
// stays empty.
std::wstring fileNameOf(const std::wstring& sPath) {
    const size_t nSlash = sPath.rfind(L'\\');
    return nSlash == std::wstring::npos ? sPath : sPath.substr(nSlash + 1);
}

// What one picker fill gathers: name -> executable path, in code-unit order.
struct Collection {
    ChPickerKind eKind;
    std::map<std::wstring, std::wstring> mFound;
};

// Each window is read while the enumeration lists it: the title requests of one enumeration are
// answered together, so windows that do not answer cost the whole list one timeout, not one each.
BOOL CALLBACK collectWindow(HWND hWnd, LPARAM lParam) {
    // Every path returns TRUE, because FALSE would end the enumeration and lose the remaining
    // windows. The title is requested for the process list too, so a program is listed only
    // through a window that answers.
    auto& collection = *reinterpret_cast<Collection*>(lParam);
    std::wstring sText;
    if (!windowText(hWnd, sText)) return TRUE;
    if (collection.eKind == kPickWindows && !isFullScreenWindow(hWnd)) return TRUE;
    const std::wstring sPath = executablePath(hWnd);
    const std::wstring sName = collection.eKind == kPickWindows ? sText : fileNameOf(sPath);
    // emplace leaves an existing key alone, so for two programs with the same file name in
    // different folders the path, and therefore the icon, is that of the window enumerated first.
    if (!sName.empty()) collection.mFound.emplace(sName, sPath);
    return TRUE;
}

}  // namespace

ChNamePicker::ChNamePicker(ChPickerKind eKind)
    : ChPickerScreen(eKind == kPickWindows ? L"Select window" : L"Select process",
                     eKind == kPickWindows ? kWindowCancelId : kProcessCancelId),
      m_eKind(eKind) {}

ChNamePicker::~ChNamePicker() {
    for (Row& row : m_aRows) {
        // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        SelectObject(row.hDC, row.hOld);
        DeleteDC(row.hDC);
        DeleteObject(row.hBitmap);
        if (row.hIcon != nullptr) DestroyIcon(row.hIcon);
    }
}

void ChNamePicker::collect() {
    Collection collection{m_eKind, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&collection));
    for (const auto& [sName, sPath] : collection.mFound) {
        m_asNames.push_back(sName);
        Row row;
        SHFILEINFOW info{};
        // With SHGFI_ICON the caller owns the returned icon; the row keeps it until the destructor
        // destroys it. A failed lookup leaves hIcon null and the row is drawn without an icon.
        if (SHGetFileInfoW(sPath.c_str(), 0, &info, sizeof(info), SHGFI_ICON) != 0) row.hIcon = info.hIcon;
        m_aRows.push_back(row);
    }
}

bool ChNamePicker::create() {
    if (!ChPickerScreen::create()) return false;
    collect();
    const ChMetrics& m = s_geometry.m_metrics;
    for (size_t i = 0; i < m_aRows.size(); ++i) {
        Row& row = m_aRows[i];
        row.hDC = CreateCompatibleDC(nullptr);
        row.hBitmap = createScreenBitmap(row.hDC, m.m_nPickerRowWidth, m.m_nPickerRowHeight);
        if (row.hDC == nullptr || row.hBitmap == nullptr) return false;
        // The bitmap has to be selected before paintRow(), which draws into whatever the row's DC
        // holds.
        row.hOld = SelectObject(row.hDC, row.hBitmap);
        paintRow(i, false);
    }
    return true;
}

// Repaints the whole row from the background up, so switching the highlight leaves nothing of the
// earlier state. Icon and text are centred vertically: in a row 100 high, a 64 pixel icon starts
// at 18 and a 30 pixel font spans 35 to 65.
void ChNamePicker::paintRow(size_t i, bool bHighlighted) {
    const ChMetrics& m = s_geometry.m_metrics;
    Row& row = m_aRows[i];
    const RECT rcRow{0, 0, m.m_nPickerRowWidth, m.m_nPickerRowHeight};
    if (bHighlighted) {
        HBRUSH hBrush = CreateSolidBrush(kSelectionColor);
        FillRect(row.hDC, &rcRow, hBrush);
        DeleteObject(hBrush);
    } else {
        fillWhite(row.hDC, rcRow);
    }
    if (row.hIcon != nullptr) {
        SetStretchBltMode(row.hDC, BILINEAR);
        DrawIconEx(row.hDC, m.m_nPickerIconLeft, (m.m_nPickerRowHeight - m.m_nPickerIconSize) / 2, row.hIcon, m.m_nPickerIconSize,
                   m.m_nPickerIconSize, 0, nullptr, DI_NORMAL);
    }
    drawItemText(row.hDC, s_fonts.m_hPicker, m_asNames[i],
                 RECT{m.m_nPickerIconLeft + m.m_nPickerIconSize + m.m_nPickerTextGap, (m.m_nPickerRowHeight - m.m_nPickerFontHeight) / 2,
                      m.m_nPickerRowWidth - m.m_nPickerIconLeft, (m.m_nPickerRowHeight + m.m_nPickerFontHeight) / 2},
                 DT_LEFT | DT_SINGLELINE, RGB(0, 0, 0));
    HPEN hPen = CreatePen(PS_DASH, 1, kSeparatorColor);
    HGDIOBJ hOldPen = SelectObject(row.hDC, hPen);
    MoveToEx(row.hDC, 0, m.m_nPickerRowHeight - 1, nullptr);
    LineTo(row.hDC, m.m_nPickerRowWidth, m.m_nPickerRowHeight - 1);
    SelectObject(row.hDC, hOldPen);
    DeleteObject(hPen);
}

// Changes only the row's stored picture; the screen shows it at the next paintFull(). Out-of-range
// entries, such as the -1 from entryAt(), are ignored.
void ChNamePicker::highlight(int nEntry, bool bOn) {
    if (nEntry >= 0 && nEntry < entryCount()) paintRow(static_cast<size_t>(nEntry), bOn);
}

int ChNamePicker::rowLeft() const { return (s_geometry.m_nScreenWidth - s_geometry.m_metrics.m_nPickerRowWidth) / 2; }

int ChNamePicker::listHeight() const { return entryCount() * s_geometry.m_metrics.m_nPickerRowHeight; }

int ChNamePicker::entryAt(int x, int y) const {
    const int nRowHeight = s_geometry.m_metrics.m_nPickerRowHeight;
    const int nOffset = y - m_nScroll - contentTop();
    // Negative offsets are refused before the division, which rounds towards zero and would turn
    // -10 / 60 into row 0.
    if (nOffset < 0 || x < rowLeft() || x >= rowLeft() + s_geometry.m_metrics.m_nPickerRowWidth) return -1;
    // With content starting at 100, a scroll of -150 and rows of 60, y = 130 gives offset 180 and
    // entry 3, the row that paintFull() places at 100 - 150 + 180 = 130.
    const int i = nOffset / nRowHeight;
    return i < entryCount() ? i : -1;
}

std::wstring ChNamePicker::selectedName() const {
    return m_nSelected >= 0 && m_nSelected < entryCount() ? m_asNames[static_cast<size_t>(m_nSelected)] : std::wstring();
}

void ChNamePicker::paintFull(HDC hdc) {
    ChPickerScreen::paintFull(hdc);
    const ChMetrics& m = s_geometry.m_metrics;
    const int nTop = contentTop();
    const int nBottom = nTop + contentHeight();
    const int x = rowLeft();
    // Rows cut by the top or bottom edge are copied at full height; the clip keeps them off what
    // the base class painted around the list.
    IntersectClipRect(hdc, x, nTop, x + m.m_nPickerRowWidth, nBottom);
    // The column is white where the list, pulled past an end, leaves it uncovered.
    fillWhite(hdc, RECT{x, nTop, x + m.m_nPickerRowWidth, nBottom});
    int nFirst = -1, nLast = -1;
    for (int i = 0; i < entryCount(); ++i) {
        const int y = nTop + m_nScroll + i * m.m_nPickerRowHeight;
        if (y + m.m_nPickerRowHeight <= nTop || y >= nBottom) continue;
        if (nFirst < 0) nFirst = i;
        nLast = i;
        BitBlt(hdc, x, y, m.m_nPickerRowWidth, m.m_nPickerRowHeight, m_aRows[static_cast<size_t>(i)].hDC, 0, 0, SRCCOPY);
    }
    SelectClipRgn(hdc, nullptr);
    wchar_t szText[64];
    std::swprintf(szText, 64, L"i1: %d, i2: %d\n", nFirst, nLast);
    OutputDebugStringW(szText);
}
