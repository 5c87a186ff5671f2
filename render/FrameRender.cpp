// The frame's back-end interface: create the back end that Config/Render selects, render one
// frame through it, bracket 3D drawing, and tear it down.
#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"

bool ChMainFrame::createRenderer() {
    switch (s_pSettings->m_eRender) {
    case RenderType::GDI: return createGDI();
    case RenderType::Realtime: return createRealtime();
    default:
        // The 3D back ends are not part of this build yet: like a device without them, the pass
        // cannot go on.
        if (s_pSettings->m_bLog) trace(L"Render back end %d is not available\n", static_cast<int>(s_pSettings->m_eRender));
        return false;
    }
}

void ChMainFrame::render() {
    if (!m_bActive) return;
    profileBegin(L"ChMainFrame::render()");
    switch (s_pSettings->m_eRender) {
    case RenderType::GDI: renderGDI(); break;
    case RenderType::Realtime: renderRealtime(); break;
    default: break;
    }
    profileEnd(L"ChMainFrame::render()");
}

// The GDI back ends draw straight into their off-screen DC: nothing to bind.
bool ChMainFrame::makeCurrent() { return true; }

void ChMainFrame::clearCurrent() {}

void ChMainFrame::destroyRenderer() {
    switch (s_pSettings->m_eRender) {
    case RenderType::GDI: destroyGDI(); break;
    case RenderType::Realtime: destroyRealtime(); break;
    default: break;
    }
}
