// ChWindowTask: creation per back end, the placeholder picture, placement and drawing.
#include "tasks/WindowTask.h"

#include "app/MainFrame.h"
#include "device/fileinfo.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"

namespace {

constexpr int kPathLength = 1000;
constexpr COLORREF kPlaceholderGrey = RGB(50, 50, 50);
constexpr COLORREF kLabelWhite = RGB(255, 255, 255);

bool logOn() { return s_pSettings->m_bLog; }

RenderType renderType() { return s_pSettings->m_eRender; }

// The executable's path of a window's process, or "" when it cannot be read.
ChCtring processPath(HWND hWnd) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    HANDLE hProcess = OpenProcess(0, FALSE, dwProcessId);
    wchar_t szPath[kPathLength] = L"";
    if (hProcess) {
        GetModuleFileNameW(reinterpret_cast<HMODULE>(hProcess), szPath, kPathLength);
        CloseHandle(hProcess);
    }
    return ChCtring(szPath);
}

void fillRect(HDC hDC, const RECT& rect, COLORREF colour) {
    HBRUSH hBrush = CreateSolidBrush(colour);
    FillRect(hDC, &rect, hBrush);
    DeleteObject(hBrush);
}

// Measures the label in `area` and draws it white where the measure says.
void drawLabel(HDC hDC, const ChCtring& sLabel, RECT area) {
    DrawTextW(hDC, sLabel.c_str(), -1, &area, DT_CALCRECT);
    SetTextColor(hDC, kLabelWhite);
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, sLabel.c_str(), -1, &area, 0);
}

// The size of an icon's colour bitmap; false when it is not known.
bool iconSize(HICON hIcon, int* pnWidth, int* pnHeight) {
    ICONINFO info = {};
    if (!hIcon || !GetIconInfo(hIcon, &info) || !info.hbmColor) return false;
    BITMAP bitmap = {};
    bool bKnown = GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) == sizeof bitmap;
    DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    *pnWidth = bitmap.bmWidth;
    *pnHeight = bitmap.bmHeight;
    return bKnown;
}

HICON shellIcon(const wchar_t* szPath) {
    SHFILEINFOW info = {};
    SHGetFileInfoW(szPath, 0, &info, sizeof info, SHGFI_ICON);
    return info.hIcon;
}

}  // namespace

DWORD windowProcessMemoryKB(HWND hWnd) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    return GetProcessMemoryUsage(dwProcessId) >> 10;
}

void drawInfoBand(HDC hDC, HWND hWnd, const ChCtring& sWindowName, const ChCtring& sExeName, int nWidth, int nMarginBelow) {
    ChCtring sLabel = ChCtring::format(L"%s\n%s\n%d KB", sWindowName.c_str(), sExeName.c_str(), static_cast<int>(windowProcessMemoryKB(hWnd)));
    RECT text = {10, 10, nWidth - 20, 100};
    DrawTextW(hDC, sLabel.c_str(), -1, &text, DT_CALCRECT);
    fillRect(hDC, RECT{0, 0, nWidth, text.bottom + nMarginBelow}, kPlaceholderGrey);
    SetTextColor(hDC, kLabelWhite);
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, sLabel.c_str(), -1, &text, 0);
}

ChWindowTask::ChWindowTask()
    : m_nTexture(0), m_afVertices(), m_afTexCoords(), m_hDC(nullptr), m_hBitmap(nullptr), m_hOldBitmap(nullptr), m_nBitmapWidth(0), m_nBitmapHeight(0), m_hWnd(nullptr),
      m_nX(s_nScreenWidth / 2), m_nY(0), m_fScale(0.8f), m_bReturning(false), m_szExePath(new wchar_t[kPathLength]()),
      m_eOnRemove(OnRemoveType::Close), m_hIcon(nullptr), m_nIconWidth(0), m_nIconHeight(0), m_bRegistered(false) {}

bool ChWindowTask::create(HWND hWnd) {
    if (logOn()) trace(L"WindowTask create: 0x%08X, create begin\n", HandleToULong(hWnd));
    m_hWnd = hWnd;
    if (hWnd) {
        ChCtring sPath = processPath(hWnd);
        m_sExeName = sPath.fileName();
        m_eOnRemove = s_pSettings->onRemoveAction(m_sExeName);
        _snwprintf(m_szExePath, kPathLength, L"%s", sPath.toLower().c_str());
        wchar_t szName[kPathLength] = L"";
        DWORD_PTR nResult = 0;
        if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, kPathLength, reinterpret_cast<LPARAM>(szName), SMTO_NORMAL, 1000, &nResult)) {
            if (logOn()) trace(L"Window 0x%08X WM_GETTEXT send timeout, exiting\n", HandleToULong(hWnd));
            return false;
        }
        m_sWindowName = szName;
    }
    bool bResult;
    switch (renderType()) {
    case RenderType::OpenGL: bResult = createOpenGL(hWnd); break;
    case RenderType::Realtime: bResult = createRealtime(hWnd); break;
    default: bResult = createGDI(hWnd); break;
    }
    if (bResult && logOn()) trace(L"WindowTask create: 0x%08X, create success\n", HandleToULong(hWnd));
    return bResult;
}

// The GDI picture is made at wheel scale, so that the wheel copies it 1:1.
bool ChWindowTask::createGDI(HWND hWnd) {
    int nWidth = hWnd ? static_cast<int>(static_cast<float>(s_nScreenWidth) * 0.8f) : s_nScreenWidth;
    int nHeight = hWnd ? static_cast<int>(static_cast<float>(s_nScreenHeight) * 0.8f) : s_nScreenHeight;
    m_hDC = CreateCompatibleDC(nullptr);
    if (!m_hDC) {
        if (logOn()) trace(L"ChWindowTask::createGDI.createDC failed, GetLastError: %d\n", GetLastError());
        return false;
    }
    m_hBitmap = CreateBitmap(nWidth, nHeight, 1, static_cast<UINT>(s_pSettings->m_nBitsPerPixel), nullptr);
    if (!m_hBitmap) {
        if (logOn()) trace(L"ChWindowTask::createGDI.createBMP failed, GetLastError: %d\n", GetLastError());
        DeleteDC(m_hDC);
        m_hDC = nullptr;
        return false;
    }
    m_hOldBitmap = static_cast<HBITMAP>(SelectObject(m_hDC, m_hBitmap));
    if (!m_hOldBitmap) {
        if (logOn()) trace(L"ChWindowTaskL::createGDI.selectObject failed, GetLastError: %d\n", GetLastError());
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
        m_hBitmap = nullptr;
        m_hDC = nullptr;
        return false;
    }
    m_nBitmapWidth = nWidth;
    m_nBitmapHeight = nHeight;
    drawInfo(hWnd, m_hDC, nWidth, nHeight);
    return true;
}

bool ChWindowTask::createRealtime(HWND hWnd) {
    if (!hWnd) return true;
    m_sMemoryKB = ChCtring::format(L"%u", windowProcessMemoryKB(hWnd));
    m_hIcon = shellIcon(m_szExePath);
    iconSize(m_hIcon, &m_nIconWidth, &m_nIconHeight);
    return true;
}

void ChWindowTask::drawInfo(HWND hWnd, HDC hDC, int nWidth, int nHeight) {
    fillRect(hDC, RECT{0, 0, nWidth, nHeight}, kPlaceholderGrey);
    ChCtring sLabel = ChCtring::format(L"%s\n%s\n%d KB", m_sWindowName.c_str(), m_sExeName.c_str(), static_cast<int>(windowProcessMemoryKB(hWnd)));
    drawLabel(hDC, sLabel, RECT{10, 10, nWidth - 20, 100});
    HICON hIcon = shellIcon(m_szExePath);
    int nIconWidth = 0, nIconHeight = 0;
    if (iconSize(hIcon, &nIconWidth, &nIconHeight))
        DrawIconEx(hDC, (nWidth - nIconWidth) / 2, (nHeight - nIconHeight) / 2, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    if (hIcon) DestroyIcon(hIcon);
}

ChWindowTask::~ChWindowTask() {
    delete[] m_szExePath;
    m_szExePath = nullptr;
    if (renderType() == RenderType::OpenGL) {
        destroyOpenGL();
        return;
    }
    if (renderType() == RenderType::Realtime) {
        if (m_hWnd && m_hIcon) DestroyIcon(m_hIcon);
        return;
    }
    if (!m_hDC) return;
    if (!SelectObject(m_hDC, m_hOldBitmap) && logOn()) trace(L"~ChWindowTask.SelectObject failed, GetLastError: %d\n", GetLastError());
    if (!DeleteObject(m_hBitmap) && logOn()) trace(L"~ChWindowTask.DeleteObject failed, GetLastError: %d\n", GetLastError());
    if (!DeleteDC(m_hDC) && logOn()) trace(L"~ChWindowTasl.DeleteDC failed, GetLastError: %d\n", GetLastError());
}

void ChWindowTask::moveWindow(int nY, float fScale) {
    profileBegin(L"ChWindowTask::moveWindow");
    m_nY = nY;
    m_fScale = fScale;
    // The GDI back ends work out their rectangle when they draw; OpenGL ES keeps vertices.
    if (renderType() == RenderType::OpenGL && visible()) moveWindowGL();
    profileEnd(L"ChWindowTask::moveWindow");
}

bool ChWindowTask::visible() const {
    profileBegin(L"ChWindowTask::visible");
    bool bVisible = wheel::isVisible(m_nX, m_nY, m_fScale, s_nScreenWidth, s_nScreenHeight);
    profileEnd(L"ChWindowTask::visible");
    return bVisible;
}

bool ChWindowTask::isPastRemoveLine() const { return wheel::isPastRemoveLine(m_nX, s_nScreenWidth); }

bool ChWindowTask::isOffScreen() const { return wheel::isOffScreen(m_nX, m_fScale, s_nScreenWidth); }

float ChWindowTask::alpha() const { return wheel::taskAlpha(s_pSettings->m_nOpacity, m_fScale); }

void ChWindowTask::draw() {
    if (m_bReturning && m_nX != s_nScreenWidth / 2) {
        m_nX = wheel::springBackStep(m_nX, s_nScreenWidth);
        moveWindow(m_nY, m_fScale);
    }
    if (!visible()) return;
    if (renderType() == RenderType::OpenGL) {
        renderOpenGL();
    } else if (renderType() == RenderType::Realtime) {
        renderRealtime();
    } else {
        renderGDI();
    }
}

// GDI draws tasks opaque, scaled from the task's picture.
void ChWindowTask::renderGDI() {
    int nHalfWidth = static_cast<int>(static_cast<float>(s_nScreenWidth) * m_fScale * 0.5f);
    int nHalfHeight = static_cast<int>(static_cast<float>(s_nScreenHeight) * m_fScale * 0.5f);
    StretchBlt(s_pFrame->m_hOffDC, m_nX - nHalfWidth, m_nY - nHalfHeight, 2 * nHalfWidth, 2 * nHalfHeight, m_hDC, 0, 0, m_nBitmapWidth,
               m_nBitmapHeight, SRCCOPY);
}

// Realtime draws a labelled box for every task; nothing is captured.
void ChWindowTask::renderRealtime() {
    float fHalfWidth = static_cast<float>(s_nScreenWidth) * m_fScale * 0.5f;
    float fHalfHeight = static_cast<float>(s_nScreenHeight) * m_fScale * 0.5f;
    int nLeft = static_cast<int>(static_cast<float>(m_nX) - fHalfWidth);
    int nTop = static_cast<int>(static_cast<float>(m_nY) - fHalfHeight);
    int nRight = static_cast<int>(static_cast<float>(m_nX) + fHalfWidth);
    int nBottom = static_cast<int>(static_cast<float>(m_nY) + fHalfHeight);
    HDC hDC = s_pFrame->m_hOffDC;
    fillRect(hDC, RECT{nLeft, nTop, nRight, nBottom}, kPlaceholderGrey);
    ChCtring sLabel = ChCtring::format(L"%s\n%s\n%s KB", m_sWindowName.c_str(), m_sExeName.c_str(), m_sMemoryKB.c_str());
    drawLabel(hDC, sLabel, RECT{nLeft + 10, nTop + 10, nRight - 20, 100});
    if (m_hIcon)
        DrawIconEx(hDC, nLeft + (nRight - m_nIconWidth - nLeft) / 2, nTop + (nBottom - m_nIconHeight - nTop) / 2, m_hIcon, 0, 0, 0, nullptr,
                   DI_NORMAL);
}

void ChWindowTask::updateFromDC(HDC hDC) {
    if (!m_hDC) return;
    SetStretchBltMode(m_hDC, BILINEAR);
    StretchBlt(m_hDC, 0, 0, m_nBitmapWidth, m_nBitmapHeight, hDC, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
}

void ChWindowTask::updateTexture(HWND hWnd) {
    if (renderType() == RenderType::OpenGL) updateGLTexture(hWnd);
}
