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
    case RenderType::OpenGL: {
        if (!createOpenGL()) return false;
        s_nTextureWidth = nextPowerOfTwo(s_nScreenWidth);
        s_nTextureHeight = nextPowerOfTwo(s_nScreenHeight);
        if (s_pSettings->m_bTextureHalf) {
            s_nTextureWidth /= 2;
            s_nTextureHeight /= 2;
        }
        if (s_pSettings->m_bLog) trace(L"Window texture dimensions: %dx%d\n", s_nTextureWidth, s_nTextureHeight);
        if (m_nMaxTextureSize >= s_nTextureWidth && m_nMaxTextureSize >= s_nTextureHeight) return true;
        if (s_pSettings->m_bLog) trace(L"That is smaller than maximum texture size: %d. Error.\n", m_nMaxTextureSize);
        return false;
    }
    default:
        // Direct3D Mobile is not part of this build yet: like a device without it, the pass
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
    case RenderType::OpenGL: renderGL(); break;
    default: break;
    }
    profileEnd(L"ChMainFrame::render()");
}

// The GDI back ends draw straight into their off-screen DC: nothing to bind.
bool ChMainFrame::makeCurrent() { return s_pSettings->m_eRender == RenderType::OpenGL ? makeCurrentGL() : true; }

void ChMainFrame::clearCurrent() {
    if (s_pSettings->m_eRender == RenderType::OpenGL) clearCurrentGL();
}

void ChMainFrame::destroyRenderer() {
    switch (s_pSettings->m_eRender) {
    case RenderType::GDI: destroyGDI(); break;
    case RenderType::Realtime: destroyRealtime(); break;
    case RenderType::OpenGL: destroyOpenGL(); break;
    default: break;
    }
}
