// The start-up wait: at device start the switcher can wait for listed applications to appear
// before it builds its task list.
#include "app/MainFrame.h"
#include "settings/Config.h"

namespace {

// Marks the executable of one top-level window as seen. Always goes on to the next window.
BOOL markWindowApp(HWND hWnd, LPARAM) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    HANDLE hProcess = OpenProcess(0, FALSE, dwProcessId);
    wchar_t szPath[1000] = L"";
    // The buffer's size bounds the name: a longer path is cut, never overrun.
    if (hProcess) GetModuleFileNameW(reinterpret_cast<HMODULE>(hProcess), szPath, 1000);
    if (hProcess) CloseHandle(hProcess);
    s_pSettings->markWaitApp(ChCtring(szPath).fileName().toLower());
    return TRUE;
}

void sleepSeconds(int nSeconds) {
    long long nMilliseconds = static_cast<long long>(nSeconds) * 1000;
    Sleep(static_cast<DWORD>(nMilliseconds < 0xFFFFFFFELL ? nMilliseconds : 0xFFFFFFFELL));
}

}  // namespace

void ChMainFrame::waitApps() {
    Settings& settings = *s_pSettings;
    if (!settings.m_bWaitApps) {
        if (settings.m_nWaitTimeout != 0) sleepSeconds(settings.m_nWaitTimeout);
        return;
    }
    int nLeft = settings.m_nWaitAppsNum;
    for (;;) {
        settings.clearWaitApps();
        EnumWindows(markWindowApp, 0);
        if (settings.m_nWaitTimeout != 0) sleepSeconds(settings.m_nWaitTimeout);
        if (settings.allWaitAppsSeen()) return;
        // A count of 0 means no limit: only the applications themselves end the wait.
        if (settings.m_nWaitAppsNum != 0) {
            if (nLeft == 1) return;
            --nLeft;
        }
    }
}
