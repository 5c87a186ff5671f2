// The start-up wait: at device start the switcher can wait for listed applications to appear
// before it builds its task list. The wait listens to the main window meanwhile, so that however
// long it is set to be, a restart, a quit or a second start is not left unanswered.
#include <algorithm>
#include <vector>

#include "app/MainFrame.h"
#include "settings/Config.h"
#include "settings/Messages.h"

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

// The longest single timer of the wait; a longer wait takes several.
constexpr unsigned long long kLongestTimerMs = 3600 * 1000;
constexpr UINT_PTR kWaitTimer = 3;

// What the wait keeps for the pass's message loop.
struct Deferred {
    std::vector<MSG> messages;
    bool bPaint = false;
};

// One message that arrived during the wait; false when it ends the wait. A restart and a close
// are handled as always (they only set flags); a second start's request is put back for the
// message loop, which shows the switcher. Anything else waits until the wait is over: the back
// end and the task list that handle it do not exist yet. A paint request is answered for now
// (else it would come back at once) and asked for again afterwards.
bool takeWaitMessage(HWND hWnd, const MSG& msg, Deferred& deferred) {
    if (msg.hwnd == hWnd && msg.message == WM_TIMER && msg.wParam == kWaitTimer) return true;
    if (msg.message == WM_PAINT) {
        ValidateRect(msg.hwnd, nullptr);
        deferred.bPaint = deferred.bPaint || msg.hwnd == hWnd;
        return true;
    }
    if (msg.hwnd == hWnd && msg.message == UM_ACTIVATE) {
        deferred.messages.push_back(msg);
        return false;
    }
    if (msg.message == UM_RESTART || msg.message == WM_CLOSE) {
        DispatchMessageW(&msg);
    } else {
        deferred.messages.push_back(msg);
    }
    return !s_bRestart && !s_bQuit;
}

// Waits nMilliseconds on the main thread while listening to the window: a restart, a quit or a
// second start ends the wait at once (a quit or restart sets its flag). Returns whether the
// whole time passed.
bool listeningWait(HWND hWnd, unsigned long long nMilliseconds) {
    Deferred deferred;
    unsigned long long nLeft = nMilliseconds;
    DWORD dwLast = GetTickCount();
    bool bWhole = true;
    MSG msg;
    // Messages already queued are looked at first, so that even a wait of no time notices them.
    while (bWhole && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            s_bQuit = true;
            bWhole = false;
        } else {
            bWhole = takeWaitMessage(hWnd, msg, deferred);
        }
    }
    while (bWhole && nLeft > 0) {
        SetTimer(hWnd, kWaitTimer, static_cast<UINT>(std::min(nLeft, kLongestTimerMs)), nullptr);
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            s_bQuit = true;
            bWhole = false;
            break;
        }
        bWhole = takeWaitMessage(hWnd, msg, deferred);
        const DWORD dwNow = GetTickCount();
        nLeft -= std::min<unsigned long long>(nLeft, dwNow - dwLast);
        dwLast = dwNow;
    }
    KillTimer(hWnd, kWaitTimer);
    // A pass that ends now never reads them; otherwise its message loop does, in their order.
    if (!s_bRestart && !s_bQuit) {
        for (const MSG& kept : deferred.messages) PostMessageW(kept.hwnd, kept.message, kept.wParam, kept.lParam);
        if (deferred.bPaint) InvalidateRect(hWnd, nullptr, FALSE);
    }
    return bWhole;
}

bool waitSeconds(HWND hWnd, int nSeconds) {
    return listeningWait(hWnd, static_cast<unsigned long long>(std::max(nSeconds, 0)) * 1000);
}

}  // namespace

// The wait ends early when a restart, a quit or a second start arrives meanwhile; after a second
// start the pass goes on at once, after a restart or a quit it ends before building its list.
void ChMainFrame::waitApps() {
    Settings& settings = *s_pSettings;
    if (!settings.m_bWaitApps) {
        if (settings.m_nWaitTimeout != 0) waitSeconds(m_hWnd, settings.m_nWaitTimeout);
        return;
    }
    int nLeft = settings.m_nWaitAppsNum;
    for (;;) {
        settings.clearWaitApps();
        EnumWindows(markWindowApp, 0);
        if (!waitSeconds(m_hWnd, settings.m_nWaitTimeout)) return;
        if (settings.allWaitAppsSeen()) return;
        // A count of 0 means no limit: only the applications themselves end the wait.
        if (settings.m_nWaitAppsNum != 0) {
            if (nLeft == 1) return;
            --nLeft;
        }
    }
}
