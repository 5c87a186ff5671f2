// The stylus on the wheel: drag vertically to turn it, tap a task to switch to it, drag a task
// sideways past a line to remove it, hold still for more than two seconds to quit.
#include <cmath>
#include <cstdlib>

#include "device/kernel.h"
#include "device/user.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"
#include "tasks/WindowManager.h"

namespace {

constexpr int kTapDistance = 20;
constexpr int kDeadZone = 100;
constexpr double kQuitHold = 2.0;

}  // namespace

int ChWindowManager::slotAt(int y) const {
    double dPitch = s_nScreenHeight * 0.8 + 40.0;
    return static_cast<int>(std::floor((y - m_nOffset - dPitch * 0.5) / dPitch)) + 1;
}

void ChWindowManager::LButtonDown(int x, int y) {
    double dNow = m_frame.seconds();
    strokeDown(y, dNow);
    m_nLastX = m_nDownX = x;
    m_nLastY = m_nDownY = y;
    m_dDownTime = dNow;
    m_bPressed = true;
    // The slot whose centre is nearest, taken around the wheel; none while the list is empty.
    int nSlot = -1;
    if (m_nTasks > 0) {
        nSlot = slotAt(y) % m_nTasks;
        if (nSlot < 0) nSlot += m_nTasks;
    }
    m_nTouched = nSlot;
}

RemoveActionType ChWindowManager::sideAction() const {
    return m_bDragLeft ? s_pSettings->m_eRemoveLeft : s_pSettings->m_eRemoveRight;
}

bool ChWindowManager::mayDragSideways(const ChWindowTask* pTask) const {
    RemoveActionType eAction = sideAction();
    if (eAction == RemoveActionType::NoAction) return false;
    return !(eAction == RemoveActionType::Remove && pTask->m_eOnRemove == OnRemoveType::NoAction);
}

void ChWindowManager::MouseMove(int x, int y) {
    if (!m_bPressed || m_bStopped) return;
    m_bDragLeft = x < m_nDownX;
    if (m_nTouched != -1 && m_nTouched < m_nTasks && mayDragSideways(m_pTasks[m_nTouched])) {
        ChWindowTask* pTask = m_pTasks[m_nTouched];
        pTask->m_bReturning = false;
        // Past the dead zone the task jumps by the whole distance, then follows the stylus.
        if (std::abs(x - m_nDownX) > kDeadZone) {
            pTask->m_nX += x - m_nLastX;
            pTask->moveWindow(pTask->m_nY, pTask->m_fScale);
            m_nLastX = x;
        }
        if (pTask->isPastRemoveLine()) m_bRemoving = true;
    }
    double dNow = m_frame.seconds();
    strokeMove(y, dNow, ticksAt(dNow));
}

void ChWindowManager::LButtonUp(int x, int y) {
    double dNow = m_frame.seconds();
    m_bPressed = false;
    if (m_nTouched != -1 && m_nTouched < m_nTasks) m_pTasks[m_nTouched]->m_bReturning = true;
    bool bStill = std::abs(y - m_nDownY) < kTapDistance && std::abs(x - m_nDownX) < kTapDistance;
    if (bStill && dNow - m_dDownTime > kQuitHold) {
        PostQuitMessage(0);
        return;
    }
    if (!m_bTapStops && bStill && m_nTasks > 0) {
        int nSlot = slotAt(y);
        m_bWrapBefore = nSlot < 0;
        if (m_bWrapBefore) nSlot += m_nTasks;
        m_bWrapAfter = nSlot >= m_nTasks;
        if (m_bWrapAfter) nSlot -= m_nTasks;
        // A tap far outside the wheel's range still lands on a task of it.
        nSlot = ((nSlot % m_nTasks) + m_nTasks) % m_nTasks;
        switchTo(m_pTasks[nSlot]->m_hWnd);
    }
    if (m_bTapStops) {
        m_bTapStops = false;
        m_bCoasting = false;
    }
    flick(dNow);
}

void ChWindowManager::switchTo(HWND hWnd) {
    if (m_bZoomOut || m_bSwitching) return;
    SetWindowPos(hWnd, HWND_TOP, 0, 0, s_nScreenWidth, s_nScreenHeight, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    int nCount = 0;
    int nIndex = displayIndexOf(hWnd, &nCount);
    if (nIndex < 0) return;
    m_nZoomIndex = nIndex;
    m_bSwitching = true;
    m_dZoomElapsed = 0.0;
    m_nSwitchFrom = m_nOffset;
    int nSlot = m_bWrapAfter ? nCount : m_bWrapBefore ? -1 : nIndex;
    m_nSwitchTo = s_nScreenHeight / 2 - nSlot * wheel::pitch(s_nScreenHeight);
}

void ChWindowManager::zoomOutFrom(HWND hWnd) {
    if (m_bZoomOut || m_bSwitching) return;
    m_hCameFrom = hWnd;
    int nCount = 0;
    int nIndex = displayIndexOf(hWnd, &nCount);
    if (nIndex < 0) return;
    m_bZoomOut = true;
    m_nZoomIndex = nIndex;
    m_dZoomElapsed = 0.0;
    m_nOffset = s_nScreenHeight / 2 - nIndex * wheel::pitch(s_nScreenHeight);
    wrapOffset();
}
