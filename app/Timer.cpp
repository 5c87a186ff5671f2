// The vibration timer: a thread at the highest priority that switches the vibration LED off
// Scroll/Vibrate milliseconds after the wheel switched it on.
#include "app/MainFrame.h"
#include "device/nled.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "settings/Config.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

// Logs the failure text and tells the caller to give up when `ok` is false.
bool logged(bool ok, const wchar_t* szFailure, const wchar_t* szSuccess) {
    if (logOn()) trace(ok ? szSuccess : szFailure);
    return ok;
}

}  // namespace

BOOL ChMainFrame::setVibration(int nLed, bool bOn) {
    NLED_SETTINGS_INFO settings = {};
    settings.LedNum = static_cast<UINT>(nLed);
    settings.OffOnBlink = bOn ? 1 : 0;
    settings.TotalCycleTime = 100000;
    settings.OnTime = 0;
    settings.OffTime = 50000;
    settings.MetaCycleOn = 1;
    settings.MetaCycleOff = 1;
    return NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
}

void ChMainFrame::startVibrationTimer() { SetEvent(m_hTimerStartEvent); }

bool ChMainFrame::createTimer() {
    if (logOn()) trace(L"Creating timer thread\n");
    m_hTimerMutex = CreateMutexW(nullptr, FALSE, nullptr);
    if (!logged(m_hTimerMutex != nullptr, L"Timer mutex creation failed\n", L"Timer mutex created\n")) return false;
    m_hTimerExitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!logged(m_hTimerExitEvent != nullptr, L"Timer exit event creation failed\n", L"Timer exit event created\n")) return false;
    m_hTimerStartEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!logged(m_hTimerStartEvent != nullptr, L"Timer start event creation failed\n", L"Timer synchronization created\n")) return false;
    m_hTimerThread = CreateThread(nullptr, 0, timerThreadProc, nullptr, CREATE_SUSPENDED, nullptr);
    if (!logged(m_hTimerThread != nullptr, L"Timer thread creation failed\n", L"Timer thread created\n")) return false;
    SetThreadPriority(m_hTimerThread, THREAD_PRIORITY_HIGHEST);
    if (logOn()) trace(L"Timer thread priority set\n");
    ResumeThread(m_hTimerThread);
    if (logOn()) trace(L"Timer thread resumed\n");
    return true;
}

DWORD ChMainFrame::timerThreadProc(LPVOID) {
    HANDLE aEvents[2] = {s_pFrame->m_hTimerExitEvent, s_pFrame->m_hTimerStartEvent};
    WaitForSingleObject(s_pFrame->m_hTimerMutex, INFINITE);
    bool bExit = false;
    while (!bExit && WaitForMultipleObjects(2, aEvents, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        double dStart = s_timer.seconds();
        // The motor goes off at the first poll after the period: the thread keeps the processor.
        for (;;) {
            if (WaitForSingleObject(aEvents[0], 0) == WAIT_OBJECT_0) {
                bExit = true;
                break;
            }
            if ((s_timer.seconds() - dStart) * 1000.0 > static_cast<double>(s_pSettings->m_nVibrate)) break;
        }
        // A request that came during the period is dropped. The event is reset before the motor
        // goes off: a request that arrives between the two then starts a period of its own, where
        // in the other order it would be dropped and the motor left on.
        ResetEvent(aEvents[1]);
        setVibration(s_pSettings->m_nVibroNum, false);
    }
    // However the thread ends, the motor does not run on without its timer.
    setVibration(s_pSettings->m_nVibroNum, false);
    ReleaseMutex(s_pFrame->m_hTimerMutex);
    return 0;
}

void ChMainFrame::destroyTimer() {
    if (logOn()) trace(L"Destroing timer\n");
    SetEvent(m_hTimerExitEvent);
    // The thread takes its mutex first thing; waiting for the thread itself covers a thread that
    // has not reached that yet, so the events are never closed under it.
    WaitForSingleObject(m_hTimerThread, INFINITE);
    WaitForSingleObject(m_hTimerMutex, INFINITE);
    ReleaseMutex(m_hTimerMutex);
    CloseHandle(m_hTimerThread);
    CloseHandle(m_hTimerMutex);
    CloseHandle(m_hTimerExitEvent);
    CloseHandle(m_hTimerStartEvent);
    m_hTimerThread = m_hTimerMutex = m_hTimerExitEvent = m_hTimerStartEvent = nullptr;
    if (logOn()) trace(L"Timer destroyed\n");
}
