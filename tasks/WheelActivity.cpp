// Whether the wheel's picture still changes by itself, so that the frame knows when it may stop
// drawing, and the wheel's clock picked up again after such a pause.
#include "device/kernel.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "tasks/WindowManager.h"

bool ChWindowManager::isAnimating() const {
    if (m_bStopped || m_nTasks <= 0) return false;
    if (m_bCoasting || m_bZoomOut || m_bSwitching) return true;
    // A removal moves on only while its task is still in the list, as the frame checks it.
    if (m_bRemoving && m_nTouched != -1 && m_nTouched < m_nTasks) return true;
    // The next frame switches the motor off once Scroll/Vibrate has passed.
    if (m_bVibrating && s_pSettings->m_nVibrate != 0) return true;
    if (!m_pTasks) return false;
    for (int i = 0; i < m_nTasks; ++i) {
        const ChWindowTask* pTask = m_pTasks[i];
        if (pTask && pTask->m_bReturning && pTask->m_nX != s_nScreenWidth / 2) return true;
    }
    return false;
}

void ChWindowManager::resumeClock() {
    // A clock that has not started yet starts with the next frame, as after activation.
    if (m_bClockStarted) m_dLastFrame = m_frame.seconds();
}
