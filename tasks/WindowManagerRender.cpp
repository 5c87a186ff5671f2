// One frame of the wheel: the back window, the back colour, the tasks in their slots and the two
// wrap-around copies, in that order, later items covering earlier ones.
#include <algorithm>

#include "device/kernel.h"
#include "device/user.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"
#include "tasks/WindowManager.h"

namespace {

bool renderLogOn() { return s_pSettings->m_bLog && s_pSettings->m_bRenderDebug; }

void stage(const wchar_t* szText) {
    if (renderLogOn()) trace(szText);
}

}  // namespace

void ChWindowManager::resetClock() { m_bClockStarted = false; }

// Every frame the back end presents must have been drawn: a frame left undrawn shows a black
// frame (OpenGL ES) or the previous session's last frame (GDI). So the first frame after
// resetClock, and any frame whose clock reading equals the previous one, count as the shortest
// frame instead of 0; the motion of such a frame is negligible and nothing divides by 0.
double ChWindowManager::frameTime(double dNow) {
    constexpr double kShortestFrame = 1e-6;
    if (!m_bClockStarted) {
        m_dLastFrame = dNow;
        m_bClockStarted = true;
    }
    double dFrameTime = dNow - m_dLastFrame;
    m_dLastFrame = dNow;
    return dFrameTime > kShortestFrame ? dFrameTime : kShortestFrame;
}

void ChWindowManager::render() {
    if (m_bStopped) return;
    if (m_nTasks == 0) {
        m_frame.onIdle(false);
        m_frame.setVibrationLed(s_pSettings->m_nVibroNum, false);
        return;
    }
    stage(L"ChWindowManager::render.begin\n");
    double dNow = m_frame.seconds();
    double dFrameTime = frameTime(dNow);

    ChProfileSection frame(L"ChWindowManager::render");
    ChProfileSection removing(L"ChWindowManager::render.removing");
    m_frame.makeCurrent();

    profileBegin(L"ChWindowManager::render.back");
    if (m_pBackTask) {
        ChRenderBackEnd& renderer = m_frame.renderer();
        renderer.setBlending(false);  // the back window covers the previous frame completely
        m_pBackTask->draw();
        renderer.setBlending(true);  // on again whatever Render/Alpha says
    }
    stage(L"ChWindowManager::render.back\n");
    profileEnd(L"ChWindowManager::render.back");

    profileBegin(L"ChWindowManager::render.backColor");
    renderBack();
    profileEnd(L"ChWindowManager::render.backColor");
    stage(L"ChWindowManager::render.backColor\n");

    // When the last task went the frame ends here; the open sections close on the way out.
    if (m_bRemoving && m_nTouched != -1 && m_nTouched < m_nTasks && removeStep(dFrameTime) && !finishRemoval()) return;
    removing.end();
    stage(L"ChWindowManager::render.removing\n");

    profileBegin(L"ChWindowManager::render.wheel");
    wheelStep(dFrameTime, dNow);
    profileEnd(L"ChWindowManager::render.wheel");
    stage(L"ChWindowManager::render.wheel\n");

    // The zooming task is drawn last, over all others, in its own place.
    bool bZoomInSlot = m_bZoomOut || (m_bSwitching && !m_bWrapBefore && !m_bWrapAfter);
    int nZoomSlot = bZoomInSlot ? m_nZoomIndex : -1;
    int nPitch = wheel::pitch(s_nScreenHeight);
    profileBegin(L"ChWindowManager::render.moveWindows");
    for (int i = 0; i < m_nTasks; ++i)
        if (i != nZoomSlot) m_pTasks[i]->moveWindow(m_nOffset + i * nPitch, 0.8f);
    profileEnd(L"ChWindowManager::render.moveWindows");
    stage(L"ChWindowManager::render.moveWindows\n");

    profileBegin(L"ChWindowManager::render.renderWindows");
    for (int i = 0; i < m_nTasks; ++i)
        if (i != nZoomSlot) m_pTasks[i]->draw();
    profileEnd(L"ChWindowManager::render.renderWindows");
    stage(L"ChWindowManager::render.renderWindows\n");

    profileBegin(L"ChWindowManager::render.renderBefore");
    if (!(m_bSwitching && m_bWrapBefore) && wheel::showsCopyBefore(m_nOffset, s_nScreenHeight))
        drawCopy(m_pTasks[m_nTasks - 1], m_nOffset - nPitch, L"ChWindowManager::render.renderBefore.moveWindow",
                 L"ChWindowManager::render.renderBefore.render");
    profileEnd(L"ChWindowManager::render.renderBefore");
    stage(L"ChWindowManager::render.renderBefore\n");

    profileBegin(L"ChWindowManager::render.renderAfter");
    if (!(m_bSwitching && m_bWrapAfter) && wheel::showsCopyAfter(m_nOffset, m_nTasks, s_nScreenHeight))
        drawCopy(m_pTasks[0], m_nOffset + nPitch * m_nTasks, L"ChWindowManager::render.renderAfter.moveWindow",
                 L"ChWindowManager::render.renderAfter.render");
    profileEnd(L"ChWindowManager::render.renderAfter");
    stage(L"ChWindowManager::render.renderAfter\n");

    if (m_bZoomOut || m_bSwitching) {
        profileBegin(L"ChWindowManager::render.renderSwitch");
        renderSwitch(dFrameTime, nZoomSlot);
        profileEnd(L"ChWindowManager::render.renderSwitch");
        stage(L"ChWindowManager::render.renderSwitch\n");
    }

    m_frame.clearCurrent();
    stage(L"ChWindowManager::render.end\n");
}

// The touched task flies further out; once wholly off the screen the side's action is carried out.
bool ChWindowManager::removeStep(double dFrameTime) {
    ChWindowTask* pTask = m_pTasks[m_nTouched];
    int nDistance = static_cast<int>(s_pSettings->m_nRemoveSpeed * dFrameTime);
    pTask->m_nX += pTask->m_nX > s_nScreenWidth / 2 ? nDistance : -nDistance;
    pTask->moveWindow(pTask->m_nY, pTask->m_fScale);
    if (!pTask->isOffScreen()) return false;
    RemoveActionType eAction = sideAction();
    HWND hWnd = pTask->m_hWnd;
    bool bClose = eAction == RemoveActionType::Close || (eAction == RemoveActionType::Remove && pTask->m_eOnRemove == OnRemoveType::Close);
    bool bHide = eAction == RemoveActionType::Hide || (eAction == RemoveActionType::Remove && pTask->m_eOnRemove == OnRemoveType::Hide);
    if (bClose) {
        if (s_pSettings->m_bLog) trace(L"ChWindowManager::render.window 0x%08X close\n", HandleToULong(hWnd));
        SendMessageW(hWnd, WM_CLOSE, 0, 0);
    } else if (bHide) {
        if (s_pSettings->m_bLog) trace(L"ChWindowManager::render.window 0x%08X hide\n", HandleToULong(hWnd));
        ShowWindow(hWnd, SW_HIDE);
    }
    m_frame.clearCurrent();
    auto task = m_mWindows.find(hWnd);
    if (task != m_mWindows.end()) m_mWindows.erase(task);
    m_mSeen.erase(hWnd);
    delete pTask;
    // The display array still points at the task until the refresh below rebuilds it.
    m_pTasks[m_nTouched] = nullptr;
    m_bRemoving = false;
    m_nTouched = -1;
    return true;
}

bool ChWindowManager::finishRemoval() {
    refresh();
    if (m_nTasks == 0) return false;
    // The activation zoom may still run with one task fewer: its index must stay in the list.
    if (m_nZoomIndex >= m_nTasks) m_nZoomIndex = m_nTasks - 1;
    m_frame.makeCurrent();
    m_bCoasting = false;
    m_bTapStops = false;
    m_bTracking = false;
    return true;
}

void ChWindowManager::renderSwitch(double dFrameTime, int nZoomSlot) {
    m_dZoomElapsed = m_dZoomElapsed < 0.0001 ? 0.0001 : m_dZoomElapsed + dFrameTime;
    double dZoomTime = s_pSettings->m_nZoomTime * 0.001;
    bool bDone = m_dZoomElapsed >= dZoomTime;
    // A zoom time of 0 ends the animation in its first frame.
    double dShare = dZoomTime > 0.0 ? std::min(m_dZoomElapsed, dZoomTime) / dZoomTime : 1.0;
    int nSlot = m_bSwitching ? (m_bWrapBefore ? -1 : m_bWrapAfter ? m_nTasks : nZoomSlot) : nZoomSlot;
    float fScale;
    if (m_bZoomOut) {
        fScale = static_cast<float>(bDone ? 0.8 : 1.0 - dShare * 0.2);
    } else {
        fScale = static_cast<float>(bDone ? 1.0 : dShare * 0.2 + 0.8);
        m_nOffset = m_nSwitchFrom + static_cast<int>((m_nSwitchTo - m_nSwitchFrom) * dShare);
        wrapOffset();
    }
    ChWindowTask* pTask = m_pTasks[m_nZoomIndex];
    pTask->moveWindow(m_nOffset + nSlot * wheel::pitch(s_nScreenHeight), fScale);
    pTask->draw();
    if (!bDone) return;
    m_bZoomOut = false;
    if (!m_bSwitching) return;
    m_bSwitching = false;
    m_frame.onIdle(false);
    ShowWindow(pTask->m_hWnd, SW_SHOWNORMAL);
    SetForegroundWindow(pTask->m_hWnd);
    m_frame.restoreOrientation();
    if (s_pSettings->m_bCloseOnDeactivate) PostQuitMessage(0);
    pTask->moveWindow(pTask->m_nY, 0.8f);
}

// A copy is drawn at the wheel's centre line and scale; the task keeps its own horizontal place.
void ChWindowManager::drawCopy(ChWindowTask* pTask, int nY, const wchar_t* szMoveSection, const wchar_t* szRenderSection) {
    int nSavedX = pTask->m_nX;
    pTask->m_nX = s_nScreenWidth / 2;
    profileBegin(szMoveSection);
    pTask->moveWindow(nY, 0.8f);
    profileEnd(szMoveSection);
    profileBegin(szRenderSection);
    pTask->draw();
    profileEnd(szRenderSection);
    pTask->m_nX = nSavedX;
}

// The quad belongs to the back end; the GDI back ends have none (Realtime fills its frame with
// the colour instead).
bool ChWindowManager::createBack() {
    m_frame.renderer().createBack();
    return true;
}

void ChWindowManager::renderBack() { m_frame.renderer().renderBack(); }

// Only a back end with a back-colour quad has one to destroy (and to log).
void ChWindowManager::destroyBack() {
    m_frame.renderer().destroyBack();
    if (s_pSettings->m_bLog && m_frame.renderer().hasBackQuad()) trace(L"ChWindowManager::destroyBack\n");
}
