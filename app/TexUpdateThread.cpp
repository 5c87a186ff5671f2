/*
 * Runs a loop on its own thread that sleeps for one period, then posts a refresh request if the
 * switcher is inactive. The thread finds its object through s_pTexUpdateThread, set by the
 * constructor. A started thread needs stop() before destruction, because the loop uses handles the
 * destructor closes.
 */
#include "app/TexUpdateThread.h"

#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "settings/Config.h"

ChTexUpdateThread* s_pTexUpdateThread = nullptr;

namespace {

DWORD threadProc(LPVOID) {
    if (s_pTexUpdateThread) s_pTexUpdateThread->run();
    return 0;
}

}  // namespace

ChTexUpdateThread::ChTexUpdateThread()
    : m_hThread(nullptr), m_hExitEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)) {
    s_pTexUpdateThread = this;
}

ChTexUpdateThread::~ChTexUpdateThread() {
    CloseHandle(m_hExitEvent);
    CloseHandle(m_hMutex);
    if (s_pTexUpdateThread == this) s_pTexUpdateThread = nullptr;
}

bool ChTexUpdateThread::start() {
    m_hThread = CreateThread(nullptr, 0, threadProc, nullptr, 0, nullptr);
    return true;
}

void ChTexUpdateThread::run() {
    WaitForSingleObject(m_hMutex, INFINITE);
    // The event keeps its signal until a wait takes it, so a stop() during the sleep, or before
    // the loop begins, is not lost.
    while (WaitForSingleObject(m_hExitEvent, 0) != WAIT_OBJECT_0) {
        // Long periods saturate just short of INFINITE rather than wrapping around.
        long long nPeriod = static_cast<long long>(s_pSettings->m_nUpdateTime) * 1000;
        // The cap is 268,435,455 ms, about three days: 300,000 seconds would be cut to it.
        Sleep(static_cast<DWORD>(nPeriod < 0xFFFFFFFELL ? nPeriod : 0xFFFFFFFELL));
        if (!s_pFrame->isActive()) {
            if (s_pSettings->m_bLog) trace(L"ChTexUpdateThread::run - updateForegroundWindow begin\n");
            // Posting does not wait for the window's thread, so that thread can block in stop()
            // without a deadlock.
            PostMessageW(s_pFrame->window(), UM_UPDATE_FOREGROUND, 0, 0);
            if (s_pSettings->m_bLog) trace(L"ChTexUpdateThread::run - updateForegroundWindow end\n");
        }
    }
    ReleaseMutex(m_hMutex);
}

void ChTexUpdateThread::stop() {
    SetEvent(m_hExitEvent);
    // Waiting for the thread too covers a thread that has not taken its mutex yet.
    if (m_hThread) WaitForSingleObject(m_hThread, INFINITE);
    WaitForSingleObject(m_hMutex, INFINITE);
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}
