// The wheel's motion: following the stylus, coasting after a flick by Scroll/Type, snapping to a
// slot, pausing and vibrating when a task passes the centre, and wrapping around.
#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "device/kernel.h"
#include "device/user.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"
#include "tasks/WindowManager.h"

namespace {

ScrollType scrollType() { return s_pSettings->m_eScrollType; }

bool kineticTestLogOn() { return s_pSettings->m_bKineticTest && s_pSettings->m_bLog; }

// The pitch as the float computation gives it, where the stroke and flick parts use it.
int floatPitch() { return static_cast<int>(static_cast<float>(s_nScreenHeight) * 0.8f + 40.0f); }

}  // namespace

// Keeps the offset between -(tasks - 1) pitches and +1 pitch. With a pitch of 296 and three tasks,
// -600 becomes 288. The snap target shifts by the same span, so the distance still to travel is
// unchanged and a snap doesn't run back around the wheel.
void ChWindowManager::wrapOffset() {
    // With no task there is nothing to wrap around, and the loops below would never end.
    if (m_nTasks <= 0) return;
    int nPitch = wheel::pitch(s_nScreenHeight);
    if (nPitch <= 0) return;
    int nSpan = nPitch * m_nTasks;
    while (m_nOffset < -(nPitch * (m_nTasks - 1))) {
        m_nOffset += nSpan;
        m_nSnapTarget += nSpan;
    }
    while (m_nOffset > nPitch) {
        m_nOffset -= nSpan;
        m_nSnapTarget -= nSpan;
    }
}

// Leaves m_bKeyStep, the speed and the snap target alone; keyStepApproach() and removeCentreTask()
// clear the key flag themselves.
void ChWindowManager::resetMotion() {
    m_bCoasting = false;
    m_bTapStops = false;
    m_bTracking = false;
}

// A second call while the motor runs restarts its time. Callers check m_nVibrate first, as zero
// means no vibration.
void ChWindowManager::vibrate(double dNow) {
    m_bVibrating = true;
    m_dVibrateStart = dNow;
    m_frame.setVibrationLed(s_pSettings->m_nVibroNum, true);
    m_frame.startVibrationTimer();
}

void ChWindowManager::strokeDown(int y, double) {
    m_bKeyStep = false;  // the stylus takes over from a key
    m_bSnapVibrate = true;
    m_bSnapTargetSet = false;
    m_nLastY = y;
    if (m_bCoasting) {
        // Touching a coasting Continuous wheel just stops it: LButtonUp() sees this flag and
        // doesn't take the touch as a tap on a task.
        m_bTapStops = scrollType() == ScrollType::Continuous;
        m_bCoasting = false;
    }
    double dPitch = s_nScreenHeight * 0.8 + 40.0;
    int k = static_cast<int>(std::floor((m_nOffset - dPitch * 0.5) / dPitch));
    m_nSnapIndex = k + 1;
    m_nSnapTarget = k * floatPitch() + s_nScreenHeight / 2;
}

void ChWindowManager::strokeMove(int y, double dNow, DWORD dwTick) {
    if (!m_bPressed || m_bStopped) return;
    int nDY = y - m_nLastY;
    if (kineticTestLogOn()) trace(L"Ticks: %d, dY: %d\n", static_cast<int>(dwTick - m_nLastMoveTick), nDY);
    // Reversals of 3 pixels or less belong to the same stroke.
    if ((m_nStrokeDY > 0 && nDY >= -3) || (m_nStrokeDY < 0 && nDY <= 3) || m_nStrokeDY == 0) {
        m_nStrokeDY += nDY;
    } else {
        // After 30 pixels down, a move of -2 leaves the stroke at 28, but -5 starts a new one at
        // -5 with its own start time, so flick() measures the last direction alone.
        m_nStrokeDY = nDY;
        m_dStrokeStart = dNow;
    }
    m_nOffset += nDY;
    // The first move after a pause of more than 200 ms starts a new tracked stroke.
    if (dwTick - m_nLastMoveTick > 200 && nDY != 0) {
        m_nDirection = y > m_nLastY ? 1 : -1;
        m_bTracking = true;
        m_nStrokeDY = nDY;
        m_dStrokeStart = dNow;
    }
    m_nLastMoveTick = dwTick;
    m_nLastY = y;
    wrapOffset();
}

// A release counts as a flick after more than 20 pixels in under 0.3 seconds; a slower or shorter
// stroke leaves the wheel where it was let go.
void ChWindowManager::flick(double dNow) {
    if (!m_bTracking) return;
    m_bTracking = false;
    double dElapsed = dNow - m_dStrokeStart;
    if (kineticTestLogOn()) trace(L"LButtonUp: DY = %d, time: %f\n", m_nStrokeDY, dElapsed);
    m_dFlingFactor = 1.0;
    if (!(std::abs(m_nStrokeDY) > 20 && dElapsed < 0.3)) {
        m_bCoasting = false;
        return;
    }
    // This is the stroke's speed over 500 pixels a second: 60 pixels in 0.2 seconds gives 6 / 10 =
    // 0.6 of the scroll speed. Continuous keeps 1.
    if (scrollType() != ScrollType::Continuous) m_dFlingFactor = (std::abs(m_nStrokeDY) * 0.1) / (dElapsed * 50.0);
    m_nDirection = m_nStrokeDY > 0 ? 1 : -1;
    m_dSpeed = s_pSettings->m_nScrollSpeed * m_dFlingFactor;
    m_bCoasting = true;
    // strokeDown() chose the starting target and wrapOffset() has carried it along since, so one
    // pitch more moves it by one slot.
    if (scrollType() == ScrollType::Snap) m_nSnapTarget += floatPitch() * m_nDirection;
}

// Runs one frame: motor and pause timeouts first, then the crossing test, then the motion. The
// test therefore sees the offset as the previous frame and the stylus left it.
void ChWindowManager::wheelStep(double dFrameTime, double dNow) {
    const Settings& settings = *s_pSettings;
    if (settings.m_nVibrate != 0 && m_bVibrating && dNow - m_dVibrateStart > settings.m_nVibrate * 0.001) {
        m_bVibrating = false;
        m_frame.setVibrationLed(settings.m_nVibroNum, false);
    }
    int nPitch = wheel::pitch(s_nScreenHeight);
    // The phase is the offset folded into 0 to one pitch: with a pitch of 296, 600 becomes 8 and
    // -10 becomes 286. A task is centred when the phase equals half the screen height.
    int nPhase = m_nOffset;
    if (nPitch > 0) {
        // Both loops move the phase by whole pitches: skip them in one step for a far offset.
        if (nPhase > nPitch) nPhase -= ((nPhase - 1) / nPitch) * nPitch;
        if (nPhase < 0) nPhase += ((-nPhase + nPitch - 1) / nPitch) * nPitch;
    }
    if (!m_bPrevPhaseSet) {
        m_nPrevPhase = nPhase;
        m_bPrevPhaseSet = true;
    }
    int nPrev = m_nPrevPhase;
    if (settings.m_nFreeze != 0 && m_bFrozen && dNow - m_dFreezeStart > settings.m_nFreeze * 0.001) m_bFrozen = false;

    int nMiddle = s_nScreenHeight / 2;
    // The distance check rejects the jump where the phase folds over: at height 320, going from
    // 290 to 5 changes sides, but 285 is not below 160.
    bool bCrossed = (nPrev < nMiddle && nPhase > nMiddle && nPhase - nPrev < nMiddle) ||
                    (nPrev > nMiddle && nPhase < nMiddle && nPrev - nPhase < nMiddle);
    if (bCrossed) {
        // Snap is left out because snapApproach() vibrates on arrival.
        if (scrollType() != ScrollType::Snap && settings.m_nVibrate != 0) vibrate(dNow);
        if (settings.m_nFreeze != 0) {
            m_bFrozen = true;
            m_dFreezeStart = dNow;
        }
    }

    // A pause holds back both movement and friction, so the wheel goes on at its old speed
    // afterwards. Key steps skip friction, which could otherwise stop them short of their slot.
    if (m_bCoasting && !m_bFrozen && m_bKeyStep) {
        keyStepApproach(dFrameTime, dNow);
        wrapOffset();
    } else if (m_bCoasting && !m_bFrozen) {
        bool bSnapping = scrollType() == ScrollType::Snap || (scrollType() == ScrollType::KineticSnap && m_bSnapTargetSet);
        if (bSnapping) {
            snapApproach(dFrameTime, dNow);
        } else {
            m_nOffset += static_cast<int>(m_dSpeed * dFrameTime) * m_nDirection;
        }
        if (scrollType() == ScrollType::Kinetic || scrollType() == ScrollType::KineticSnap) applyFriction(dFrameTime);
        wrapOffset();
    }
    m_nPrevPhase = nPhase;
}

void ChWindowManager::snapApproach(double dFrameTime, double dNow) {
    float fSpeed = static_cast<float>(s_pSettings->m_nSnapSpeed);
    float fRatio = (fSpeed + 1.0f) / (fSpeed + 2.0f);
    // The share of the remaining way grows with frame time: at snap speed 2 the ratio is 0.75, so
    // a 0.1 second frame covers 0.75 of it and a 0.05 second frame 0.5625.
    double dShare = std::exp((0.1 / dFrameTime) * std::log(static_cast<double>(fRatio)));
    m_nOffset += static_cast<int>((m_nSnapTarget - m_nOffset) * dShare);
    if (std::abs(m_nOffset - m_nSnapTarget) < 20) {
        resetMotion();
        m_nOffset = m_nSnapTarget;
        // One vibration per stroke or key step; strokeDown() and turnBySlots() arm it again.
        if (m_bSnapVibrate && s_pSettings->m_nVibrate != 0) {
            vibrate(dNow);
            m_bSnapVibrate = false;
        }
    }
}

void ChWindowManager::applyFriction(double dFrameTime) {
    // Multiplies the speed by (1 - frame time) squared, 0.9025 for 0.05 seconds. The cap of 0.8
    // keeps the logarithm's argument above zero on a very long frame.
    m_dSpeed *= std::exp(2.0 * std::log(1.0 - std::min(dFrameTime, 0.8)));
    if (scrollType() == ScrollType::KineticSnap && m_dSpeed < 100.0 && !m_bSnapTargetSet) {
        // Once slow enough, KineticSnap picks the nearest slot and wheelStep() changes to
        // snapApproach(). At height 320, offset 400 is 0.81 slots from the middle, so n is 1 and
        // the target 456.
        m_bSnapTargetSet = true;
        int nPitch = wheel::pitch(s_nScreenHeight);
        float fSlots = static_cast<float>(m_nOffset - s_nScreenHeight / 2) / static_cast<float>(nPitch);
        int n = static_cast<int>(std::floor(static_cast<double>(fSlots) + 0.5));
        m_nSnapIndex = n;
        m_nSnapTarget = n * nPitch + s_nScreenHeight / 2;
    }
    if (m_dSpeed < 5.0) {
        m_dSpeed = 0.0;
        resetMotion();
    }
}
