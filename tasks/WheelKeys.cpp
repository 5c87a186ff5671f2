// The keys of a handheld with a keyboard or a D-pad, while the wheel is shown. Each does what a
// stylus gesture does, through the same paths: Up and Down turn the wheel by one slot, Page Up
// and Page Down by a screenful, Return (the keypad's Enter, the D-pad's action) switches to the
// centre task as a tap on it does, Delete takes the centre task off sideways to the left as a
// flick does, and Escape goes back to the application that was in front.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"
#include "tasks/WindowManager.h"

namespace {

// How many slots a screenful is: the slots whose centres fit in the screen's height, at least one.
// A slot is 0.8 of the screen and 40 pixels more, so on any screen that is one slot.
int slotsPerScreen() { return std::max(1, s_nScreenHeight / std::max(1, wheel::pitch(s_nScreenHeight))); }

}  // namespace

int ChWindowManager::centreSlot() const {
    if (m_nTasks <= 0) return -1;
    const int nSlot = slotAt(s_nScreenHeight / 2) % m_nTasks;
    return nSlot < 0 ? nSlot + m_nTasks : nSlot;
}

bool ChWindowManager::keyDown(UINT nKey) {
    // Keys wait for the stylus and for an animation that a gesture started.
    if (m_bStopped || m_nTasks <= 0 || m_bPressed || m_bZoomOut || m_bSwitching || m_bRemoving) return false;
    switch (nKey) {
    case VK_UP: turnBySlots(1); return true;
    case VK_DOWN: turnBySlots(-1); return true;
    case VK_PRIOR: turnBySlots(slotsPerScreen()); return true;
    case VK_NEXT: turnBySlots(-slotsPerScreen()); return true;
    case VK_RETURN:
        m_bWrapBefore = m_bWrapAfter = false;
        switchTo(m_pTasks[centreSlot()]->m_hWnd);
        return true;
    case VK_DELETE: removeCentreTask(); return true;
    case VK_ESCAPE:
        if (m_hCameFrom == nullptr) return false;
        m_bWrapBefore = m_bWrapAfter = false;
        switchTo(m_hCameFrom);
        return true;
    default: return false;
    }
}

// Up brings the task above the centre to it (the wheel moves down), Down the one below. The
// target is counted from the slot now nearest the centre, or from the target of a key step still
// under way, so that keys pressed quickly add up.
void ChWindowManager::turnBySlots(int nSlots) {
    const int nPitch = wheel::pitch(s_nScreenHeight);
    const int nMiddle = s_nScreenHeight / 2;
    const int nFrom = m_bKeyStep ? m_nSnapTarget : nMiddle + static_cast<int>(std::lround(
                                                                  static_cast<double>(m_nOffset - nMiddle) / nPitch)) * nPitch;
    m_nSnapTarget = nFrom + nSlots * nPitch;
    m_nDirection = nSlots > 0 ? 1 : -1;
    m_dSpeed = s_pSettings->m_nScrollSpeed;
    m_bSnapVibrate = true;
    m_bSnapTargetSet = true;
    m_bTapStops = false;
    m_bTracking = false;
    m_bCoasting = true;
    m_bKeyStep = true;
}

// A key step moves as the scroll type moves the wheel: the snapping types approach the slot as
// their snap does; Continuous and Kinetic, which never stop at a slot by themselves, run at
// Control/ScrollSpeed and stop on it.
void ChWindowManager::keyStepApproach(double dFrameTime, double dNow) {
    const ScrollType eType = s_pSettings->m_eScrollType;
    if (eType == ScrollType::Snap || eType == ScrollType::KineticSnap) {
        snapApproach(dFrameTime, dNow);
    } else {
        const int nRemaining = m_nSnapTarget - m_nOffset;
        const int nStep = std::max(1, static_cast<int>(m_dSpeed * dFrameTime));
        if (std::abs(nRemaining) <= nStep) {
            m_nOffset = m_nSnapTarget;
            resetMotion();
        } else {
            m_nOffset += nRemaining > 0 ? nStep : -nStep;
        }
    }
    if (!m_bCoasting) m_bKeyStep = false;
}

// What a leftward flick of the centre task does: RemoveAction/Left decides, and a task that the
// stylus could not drag to the left (No Action) stays.
void ChWindowManager::removeCentreTask() {
    const int nSlot = centreSlot();
    ChWindowTask* pTask = m_pTasks[nSlot];
    m_bDragLeft = true;
    if (!mayDragSideways(pTask)) return;
    resetMotion();
    m_bKeyStep = false;
    m_nTouched = nSlot;
    pTask->m_bReturning = false;
    m_bRemoving = true;
}
