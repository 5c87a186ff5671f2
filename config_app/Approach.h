// One step of the settings program's "approach a target" animation, shared by the settings
// page's scroll-to and the picker's bounce back into range. Pure arithmetic, no state: the
// caller keeps the start time and the target and applies the result.
#pragma once

#include <algorithm>
#include <cstdlib>

struct ChApproachStep {
    int m_nPosition = 0;
    // True when the step snapped onto the target: the animation is over.
    bool m_bArrived = false;
};

// Moves nCurrent towards nTarget by the remaining distance times the seconds since the animation
// began. After a second that would overshoot (and past two seconds, as after a stalled tick, grow
// without end), so the factor stops at 1, which lands on the target. A position that ends closer
// than nSnapDistance is put on the target.
inline ChApproachStep approachTarget(int nCurrent, int nTarget, double dSecondsSinceStart,
                                     int nSnapDistance) {
    const double dFactor = std::min(dSecondsSinceStart, 1.0);
    ChApproachStep step;
    step.m_nPosition = nCurrent + static_cast<int>((nTarget - nCurrent) * dFactor);
    const int nRemaining = std::abs(step.m_nPosition - nTarget);
    if (nRemaining < nSnapDistance || nRemaining == 0) {
        step.m_nPosition = nTarget;
        step.m_bArrived = true;
    }
    return step;
}
