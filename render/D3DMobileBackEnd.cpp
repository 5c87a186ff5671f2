// ChD3DMobileBackEnd: the window texture size, one frame, scenes, the capture surface's DC, the
// back-colour quad, blending and the teardown. Creation is in D3DMobileCreate.cpp.
#include "render/D3DMobileBackEnd.h"

#include <cstdlib>
#include <cstring>

#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/D3DMobilePicture.h"
#include "render/D3DMobileQuad.h"
#include "render/DisplayParameters.h"
#include "render/GlesMath.h"
#include "settings/Config.h"

namespace {

constexpr int kExitFrameFailed = -3;

bool logOn() { return s_pSettings->m_bLog; }

void log(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

void logResult(const wchar_t* szText, HRESULT hResult) {
    if (logOn()) trace(szText, static_cast<unsigned>(hResult));
}

// A lost or broken device cannot draw another frame: the process ends at once, without teardown.
[[noreturn]] void endAfterFailedFrame() {
    log(L"ChMainFrame::render catch, exiting\n");
    std::_Exit(kExitFrameFailed);
}

template <typename Object>
void release(Object*& pObject) {
    if (pObject) pObject->Release();
    pObject = nullptr;
}

}  // namespace

// The adapter's display mode fixes the screen size; the window textures follow it and must fit
// within what the device can hold.
bool ChD3DMobileBackEnd::create(HWND hWnd) {
    m_hWnd = hWnd;
    if (!createMain3D()) return false;
    setWindowTextureSize(s_pSettings->m_bTextureHalf, m_nMaxTextureSize);
    if (logOn()) trace(L"Window texture dimensions: %dx%d\n", s_nTextureWidth, s_nTextureHeight);
    if (m_nMaxTextureSize >= s_nTextureWidth && m_nMaxTextureSize >= s_nTextureHeight) return true;
    if (logOn()) trace(L"That is smaller than maximum texture size: %d. Error.\n", m_nMaxTextureSize);
    return false;
}

SIZE ChD3DMobileBackEnd::textureSize() const { return SIZE{s_nTextureWidth, s_nTextureHeight}; }

// Until the device's limit is known, Render/TextureHalf answers; from then on the size chosen with
// that limit, which may halve the pictures where the setting does not.
bool ChD3DMobileBackEnd::capturesAtHalfSize() const { return m_nMaxTextureSize > 0 ? s_bTextureHalf : s_pSettings->m_bTextureHalf; }

std::unique_ptr<ChTaskPicture> ChD3DMobileBackEnd::createPicture() { return std::make_unique<ChD3DMobilePicture>(*this); }

bool ChD3DMobileBackEnd::makeCurrent() {
    if (!m_pDevice) return false;
    profileBegin(L"ChMainFrame::makeCurrent.BeginScene");
    HRESULT hResult = m_pDevice->BeginScene();
    profileEnd(L"ChMainFrame::makeCurrent.BeginScene");
    if (FAILED(hResult)) {
        logResult(L"ChMainFrame::makeCurrent.BeginScene failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    return true;
}

void ChD3DMobileBackEnd::clearCurrent() {
    if (!m_pDevice) return;
    profileBegin(L"ChMainFrame::clearCurrent.EndScene");
    HRESULT hResult = m_pDevice->EndScene();
    profileEnd(L"ChMainFrame::clearCurrent.EndScene");
    if (FAILED(hResult)) logResult(L"ChMainFrame::clearCurrent.EndScene failed, hResult: 0x%08X\n", hResult);
}

// The clear colour is opaque black: Render/BackColor is the window manager's back quad.
void ChD3DMobileBackEnd::renderD3D(ChFrameContent& content) {
    ChProfileSection frame(L"ChMainFrame::render");
    profileBegin(L"ChMainFrame::render.Clear");
    HRESULT hResult = m_pDevice->Clear(0, nullptr, D3DMCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    profileEnd(L"ChMainFrame::render.Clear");
    if (FAILED(hResult)) {
        logResult(L"ChMainFrame::render.Clear failed, hResult: 0x%08X\n", hResult);
        endAfterFailedFrame();
    }
    content.drawWheel();
    // The window manager hid the switcher during its frame: that frame is not shown.
    if (!content.isShown()) return;
    profileBegin(L"ChMainFrame::render.Present");
    hResult = m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    profileEnd(L"ChMainFrame::render.Present");
    if (FAILED(hResult)) {
        logResult(L"ChMainFrame::render.Present failed, hResult: 0x%08X\n", hResult);
        endAfterFailedFrame();
    }
}

// A capture goes on with a null DC when the surface gives none; GDI ignores drawing into it.
HDC ChD3DMobileBackEnd::acquireCaptureDC() {
    HDC hDC = nullptr;
    HRESULT hResult = m_pOffscreen ? m_pOffscreen->GetDC(&hDC) : D3DMERR_INVALIDCALL;
    if (FAILED(hResult)) {
        logResult(L"CaptureScreen: Get Surface DC failed, hResult: 0x%08X\n", hResult);
        return nullptr;
    }
    return hDC;
}

void ChD3DMobileBackEnd::releaseCaptureDC(HDC hDC) {
    if (m_pOffscreen && hDC) m_pOffscreen->ReleaseDC(hDC);
}

// Teardown: capture surface, device, Direct3D Mobile object. The device mutex and the start
// event of this pass go with them.
void ChD3DMobileBackEnd::destroyD3D() {
    releaseBack();
    release(m_pOffscreen);
    release(m_pDevice);
    release(m_pD3D);
    if (m_hDeviceMutex) CloseHandle(m_hDeviceMutex);
    if (m_hDeviceStarted) CloseHandle(m_hDeviceStarted);
    m_hDeviceMutex = nullptr;
    m_hDeviceStarted = nullptr;
}

// The quad is built once; a back colour without alpha means there is no quad at all.
void ChD3DMobileBackEnd::createBack() {
    const unsigned int dwBackColor = s_pSettings->m_dwBackColor;
    if (!gles::hasBackQuad(dwBackColor) || !m_pDevice) return;
    HRESULT hResult = m_pDevice->CreateVertexBuffer(d3dm_quad::kVertexBytes, 0, d3dm_quad::kFvf, D3DMPOOL_SYSTEMMEM, &m_pBackVertexBuffer);
    if (FAILED(hResult)) {
        m_pBackVertexBuffer = nullptr;
        return logResult(L"ChWindowManager::createBack: CreateVertexBuffer failed, hResult: 0x%08X\n", hResult);
    }
    log(L"ChWindowManager::createBack: Vertex buffer created\n");
    void* pData = nullptr;
    hResult = m_pBackVertexBuffer->Lock(0, d3dm_quad::kVertexBytes, &pData, 0);
    if (FAILED(hResult)) return logResult(L"ChWindowManager::createBack: VertexBuffer lock failed, hResult: 0x%08X\n", hResult);
    log(L"ChWindowManager::createBack: Vertex buffer locked\n");
    d3dm_quad::Vertex aVertices[4];
    d3dm_quad::backQuad(s_nScreenWidth, s_nScreenHeight, dwBackColor, aVertices);
    std::memcpy(pData, aVertices, sizeof aVertices);
    m_pBackVertexBuffer->Unlock();

    hResult = m_pDevice->CreateIndexBuffer(d3dm_quad::kIndexBytes, 0, D3DMFMT_INDEX32, D3DMPOOL_SYSTEMMEM, &m_pBackIndexBuffer);
    if (FAILED(hResult)) {
        m_pBackIndexBuffer = nullptr;
        return logResult(L"ChWindowManager::createBack: CreateIndexBuffer failed, hResult: 0x%08X\n", hResult);
    }
    log(L"ChWindowManager::createBack: Index buffer created\n");
    hResult = m_pBackIndexBuffer->Lock(0, d3dm_quad::kIndexBytes, &pData, 0);
    if (FAILED(hResult)) return logResult(L"ChWindowManager::createBack: IndexBuffer lock failed, hResult: 0x%08X\n", hResult);
    log(L"ChWindowManager::createBack: IndexBuffer locked\n");
    std::memcpy(pData, d3dm_quad::kIndices, sizeof d3dm_quad::kIndices);
    m_pBackIndexBuffer->Unlock();
}

bool ChD3DMobileBackEnd::hasBackQuad() const { return gles::hasBackQuad(s_pSettings->m_dwBackColor); }

// Drawn in its vertex colour, untextured; the stage is then left modulating the texture by the
// vertex colour for the tasks. A quad that was not completely made is not drawn.
void ChD3DMobileBackEnd::renderBack() {
    if (!hasBackQuad() || !m_pBackVertexBuffer || !m_pBackIndexBuffer) return;
    auto stage = [this](D3DMTEXTURESTAGESTATETYPE eState, DWORD dwValue) {
        HRESULT hResult = m_pDevice->SetTextureStageState(0, eState, dwValue);
        if (FAILED(hResult)) logResult(L"ChWindowManager::renderBack.SetTextureStageState failed, hResult: 0x%08X\n", hResult);
    };
    stage(D3DMTSS_COLOROP, D3DMTOP_SELECTARG1);
    stage(D3DMTSS_COLORARG1, D3DMTA_DIFFUSE);
    HRESULT hResult = m_pDevice->SetStreamSource(0, m_pBackVertexBuffer, d3dm_quad::kStride);
    if (FAILED(hResult)) logResult(L"ChWindowManager::renderBack.SetStreamSource failed, hResult: 0x%08X\n", hResult);
    hResult = m_pDevice->SetIndices(m_pBackIndexBuffer);
    if (FAILED(hResult)) logResult(L"ChWindowManager::renderBack.SetIndices failed, hResult: 0x%08X\n", hResult);
    hResult = m_pDevice->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    if (FAILED(hResult)) logResult(L"ChWindowManager::renderBack.DrawIndexedPrimitive failed, hResult: 0x%08X\n", hResult);
    stage(D3DMTSS_COLOROP, D3DMTOP_MODULATE);
    stage(D3DMTSS_COLORARG1, D3DMTA_DIFFUSE);
    stage(D3DMTSS_COLORARG2, D3DMTA_TEXTURE);
}

void ChD3DMobileBackEnd::destroyBack() { releaseBack(); }

void ChD3DMobileBackEnd::releaseBack() {
    release(m_pBackIndexBuffer);
    release(m_pBackVertexBuffer);
}

void ChD3DMobileBackEnd::setBlending(bool bOn) {
    if (m_pDevice) m_pDevice->SetRenderState(D3DMRS_ALPHABLENDENABLE, bOn ? TRUE : FALSE);
}
