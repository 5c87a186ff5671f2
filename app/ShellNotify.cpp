// The shell's "Active Application" notification: while the switcher is hidden, a new foreground
// application gets a fresh picture.
#include <algorithm>
#include <cwchar>

#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "settings/Config.h"

namespace {

constexpr wchar_t kEscape = 27;
constexpr size_t kPartLength = 100;

// Copies at most kPartLength - 1 characters of [from, to) into `part`.
void copyPart(wchar_t (&part)[kPartLength], const wchar_t* from, const wchar_t* to) {
    size_t n = static_cast<size_t>(to - from);
    if (n > kPartLength - 1) n = kPartLength - 1;
    std::wmemcpy(part, from, n);
    part[n] = 0;
}

}  // namespace

void ChMainFrame::registerNotify() {
    if (!s_pSettings->m_bNotifyUpdate) return;
    HRESULT hr = RegistryNotifyCallback(HKEY_CURRENT_USER, L"System\\State\\Shell", L"Active Application", onActiveApplicationChanged, 0,
                                        nullptr, &m_hNotify);
    if (s_pSettings->m_bLog) trace(L"WinMain: Notify registered, hResult: 0x%08X\n", static_cast<unsigned>(hr));
}

void ChMainFrame::closeNotify() {
    HRESULT hr = RegistryCloseNotification(m_hNotify);
    m_hNotify = nullptr;
    if (s_pSettings->m_bLog) trace(L"WinMain: Notify closed, hResult: 0x%08X\n", static_cast<unsigned>(hr));
}

// The value is the new foreground window's title and class, separated by ESC. The size bounds
// the text: a value without its terminator is never read past its end.
void ChMainFrame::onActiveApplicationChanged(HREGNOTIFY, DWORD, const BYTE* pData, const UINT cbData) {
    if (pData != nullptr) {
        const auto* szValue = reinterpret_cast<const wchar_t*>(pData);
        size_t nLength = 0;
        while (nLength < cbData / sizeof(wchar_t) && szValue[nLength] != 0) ++nLength;
        const wchar_t* pEnd = szValue + nLength;
        const wchar_t* pEscape = std::find(szValue, pEnd, kEscape);
        wchar_t szApp1[kPartLength];
        wchar_t szApp2[kPartLength];
        copyPart(szApp1, szValue, pEscape);
        copyPart(szApp2, pEscape == pEnd ? pEnd : pEscape + 1, pEnd);
        if (s_pSettings->m_bLog) trace(L"Notify, app1: %s, app2: %s\n", szApp1, szApp2);
        if (std::wcscmp(szApp1, L"Taskreel") == 0 || std::wcscmp(szApp2, L"Taskreel") == 0) return;
    }
    if (s_pFrame) PostMessageW(s_pFrame->m_hWnd, UM_UPDATE_FOREGROUND, 0, 0);
}
