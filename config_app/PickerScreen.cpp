// Picker scrolling: drag, fling, bounce and picking.
#include "config_app/PickerScreen.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "config_app/Approach.h"
#include "config_app/Clock.h"
#include "config_app/Geometry.h"
#include "config_app/Widget.h"
#include "config_app/WindowServices.h"
#include "device/kernel.h"

namespace {

// A stroke shorter than this is a tap on an entry, not a scroll.
constexpr int kPickMovement = 10;
constexpr double kFlingPowerFactor = 1.5;
constexpr double kPowerToSpeed = 2.0833333333333335;

}  // namespace

ChPickerScreen::~ChPickerScreen() { stopAnimations(); }

void ChPickerScreen::open(HDC hBackground) {
    ChDialogScreen::open(hBackground);
    stopAnimations();
    m_bDragging = false;
    setSelection(-1);
}

int ChPickerScreen::boundedScroll() const {
    // Past the top: back to 0. Past the bottom: the list's end at the content's bottom, or 0
    // for a list shorter than the content area.
    const int nLowest = std::min(0, contentHeight() - listHeight());
    return std::clamp(m_nScroll, nLowest, 0);
}

void ChPickerScreen::setSelection(int nEntry) {
    if (nEntry == m_nSelected) return;
    if (m_nSelected >= 0) highlight(m_nSelected, false);
    m_nSelected = nEntry;
    if (m_nSelected >= 0) highlight(m_nSelected, true);
    m_bFullRedraw = true;
}

void ChPickerScreen::stopAnimations() {
    if (m_bFlinging) stopTicking();
    if (m_bBouncing) stopTicking();
    m_bFlinging = m_bFlingStarted = false;
    m_bBouncing = m_bBounceStarted = false;
}

void ChPickerScreen::deactivate() {
    stopAnimations();
    m_bDragging = false;
}

void ChPickerScreen::startBounce() {
    m_nBounceTarget = boundedScroll();
    if (m_nBounceTarget == m_nScroll) return;
    // A bounce already under way only gets the new target; starting it again would take a
    // second timer reference that nothing ever gives back.
    if (!m_bBouncing) {
        m_bBouncing = true;
        m_bBounceStarted = false;
        startTicking();
    }
}

void ChPickerScreen::finishPick() {
    // The dialog ends here: no animation may keep the timer once the page is back.
    stopAnimations();
    m_bDragging = false;
    tellOwner();
    setSelection(-1);
}

void ChPickerScreen::onStylus(int nKind, int x, int y) {
    if (buttonsStylus(nKind, x, y) == 0) return;
    const int nOverscroll = s_geometry.m_metrics.m_nPickerOverscroll;
    switch (nKind) {
    case kStylusDown:
        m_bDragging = true;
        m_nTotalMove = 0;
        // Rows scrolled under the title bar or the bottom edge are not there for the user.
        setSelection(y >= contentTop() && y < contentTop() + contentHeight() ? entryAt(x, y) : -1);
        if (m_bFlinging) stopTicking();
        m_bFlinging = m_bFlingStarted = false;
        m_nDragDistance = m_nDragTime = 0;
        m_nLastY = y;
        m_dwLastTick = clockTicks();
        break;
    case kStylusMove: {
        if (!m_bDragging) break;
        const int dy = y - m_nLastY;
        m_nTotalMove += std::abs(dy);
        m_nScroll += dy;
        if (dy > 0) m_nScroll = std::min(m_nScroll, nOverscroll);
        if (dy < 0) m_nScroll = std::max(m_nScroll, std::min(-nOverscroll, contentHeight() - listHeight() - nOverscroll));
        const DWORD dwNow = clockTicks();
        const int nElapsed = static_cast<int>(dwNow - m_dwLastTick);
        if ((dy > 0 && m_nDragDistance < 0) || (dy < 0 && m_nDragDistance > 0)) {
            m_nDragDistance = dy;
            m_nDragTime = nElapsed;
        } else {
            m_nDragDistance += dy;
            m_nDragTime += nElapsed;
        }
        m_nLastY = y;
        m_dwLastTick = dwNow;
        m_bFullRedraw = true;
        break;
    }
    case kStylusUp: {
        if (!m_bDragging) break;
        m_bDragging = false;
        const int W = s_geometry.m_nScreenWidth;
        // No measurable time gives no speed to trust: no fling, as on the page.
        m_dPower = m_nDragTime > 0 ? m_nDragDistance * 480.0 / (m_nDragTime * static_cast<double>(W)) : 0.0;
        if (m_dPower * kFlingPowerFactor > 1.0 || m_dPower * kFlingPowerFactor < -1.0) {
            m_dSpeed = W * m_dPower * kPowerToSpeed;
            m_bFlinging = true;
            m_bFlingStarted = false;
            startTicking();
        } else {
            startBounce();
        }
        if (m_nTotalMove < kPickMovement && m_nSelected >= 0) {
            finishPick();
            return;
        }
        setSelection(-1);
        break;
    }
    default: break;
    }
}

void ChPickerScreen::tickFling() {
    const double dNow = clockSeconds();
    if (!m_bFlingStarted) {
        m_dPrevTick = dNow;
        m_bFlingStarted = true;
        return;
    }
    const double dt = dNow - m_dPrevTick;
    m_nScroll += static_cast<int>(m_dSpeed * dt);
    const double p = std::fabs(m_dPower);
    m_dSpeed *= std::max(0.0, (p - dt) / p);
    m_dPrevTick = dNow;
    const int nOverscroll = s_geometry.m_metrics.m_nPickerOverscroll;
    const int nLowest = std::min(-nOverscroll, contentHeight() - listHeight() - nOverscroll);
    const bool bHitLimit = m_nScroll > nOverscroll || m_nScroll < nLowest;
    m_nScroll = std::clamp(m_nScroll, nLowest, nOverscroll);
    const double dThreshold = static_cast<double>(s_geometry.m_nScreenWidth * 50 / 480);
    if (bHitLimit || std::fabs(m_dSpeed) < dThreshold) {
        stopTicking();
        m_bFlinging = m_bFlingStarted = false;
        startBounce();
    }
}

void ChPickerScreen::tickBounce() {
    const double dNow = clockSeconds();
    if (!m_bBounceStarted) {
        m_dBounceStart = dNow;
        m_bBounceStarted = true;
        return;
    }
    const ChApproachStep step = approachTarget(m_nScroll, m_nBounceTarget, dNow - m_dBounceStart,
                                               s_geometry.m_metrics.m_nSnapDistance);
    m_nScroll = step.m_nPosition;
    if (step.m_bArrived) {
        m_bBouncing = m_bBounceStarted = false;
        stopTicking();
    }
}

void ChPickerScreen::onTimer() {
    if (m_bFlinging) tickFling();
    if (m_bBouncing) tickBounce();
    m_bFullRedraw = true;
}

void ChPickerScreen::onNotify(int /*nId*/) {
    setSelection(-1);
    finishPick();
}
