// ChD3DMobilePicture: creation with the placeholder, screenshots into the texture, the quad and
// its drawing, and the release of the device's objects.
//
// Creation and destruction are bracketed by the back end's makeCurrent and clearCurrent (a
// scene); moveWindowSingle and renderSingle run inside the window manager's frame, which holds
// one. Drawing failures are logged and drawing goes on.
#include "render/D3DMobilePicture.h"

#include <cstring>

#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/D3DMobileBackEnd.h"
#include "render/D3DMobileDeviceInfo.h"
#include "render/D3DMobileQuad.h"
#include "render/DisplayParameters.h"
#include "render/MemoryDC.h"
#include "render/TaskLabel.h"
#include "settings/Config.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

void log(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

// szText must hold exactly one conversion for an unsigned value, such as 0x%08X, to match the cast
// result.
void logResult(const wchar_t* szText, HRESULT hResult) {
    if (logOn()) trace(szText, static_cast<unsigned>(hResult));
}

// The size of a screenshot: the screen's, halved with Render/TextureHalf.
int imageWidth() { return s_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth; }
// Integer division drops an odd last row: a 241-row screen gives a 120-row image. copyScreen
// divides the same way, so its blits fill exactly this size.
int imageHeight() { return s_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight; }

// Logs the count Release returns.
template <typename Object>
void releaseLogged(Object*& pObject, const wchar_t* szText) {
    // A null pointer is skipped, and the pointer is cleared after its release, so a repeated call
    // neither releases twice nor logs again.
    if (!pObject) return;
    ULONG nCount = pObject->Release();
    pObject = nullptr;
    if (logOn()) trace(szText, static_cast<int>(nCount));
}

}  // namespace

bool ChD3DMobilePicture::createD3D(const TaskIdentity& task) {
    // The names are kept because updateTexture later draws them into the label band, when the task
    // identity is no longer at hand.
    m_sWindowName = task.sWindowName;
    m_sExeName = task.sExeName;
    if (!m_backEnd.makeCurrent()) return false;
    // The chain stops at the first failure. Objects made before it stay in their members, and
    // destroyD3D releases them. Without a window handle the placeholder is skipped and the texture
    // is left unfilled, which still counts as success.
    bool bResult = createBuffers() && createTexture() && (task.hWnd == nullptr || drawPlaceholder(task));
    // Reached on success and on failure alike, so that a successful makeCurrent is paired with its
    // clearCurrent.
    m_backEnd.clearCurrent();
    return bResult;
}

// The quad as created: the full screen centred on (0, 0); moveWindowSingle places it.
bool ChD3DMobilePicture::createBuffers() {
    IDirect3DMobileDevice* pDevice = m_backEnd.device();
    HRESULT hResult = pDevice->CreateVertexBuffer(d3dm_quad::kVertexBytes, 0, d3dm_quad::kFvf, D3DMPOOL_SYSTEMMEM, &m_pVertexBuffer);
    if (FAILED(hResult)) {
        // Keeps the member null after a failure, because moveWindowSingle and destroyD3D take a
        // non-null pointer for a live buffer.
        m_pVertexBuffer = nullptr;
        logResult(L"WindowTask create: CreateVertexBuffer failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    log(L"WindowTask create: Vertex buffer created\n");
    void* pData = nullptr;
    hResult = m_pVertexBuffer->Lock(0, d3dm_quad::kVertexBytes, &pData, 0);
    if (FAILED(hResult)) {
        logResult(L"WindowTask create: VertexBuffer lock failed, hResult: 0x%08X\n", hResult);
        // The buffer itself exists at this point and remains in the member for destroyD3D to
        // release.
        return false;
    }
    log(L"WindowTask create: Vertex buffer locked\n");
    d3dm_quad::Vertex aVertices[4];
    // This is where z, rhw and the texture coordinates get their values; moveWindowSingle reads
    // them back from the buffer and keeps them, so the buffer has to be filled here before any
    // move.
    d3dm_quad::createdQuad(s_nScreenWidth, s_nScreenHeight, s_nTextureWidth, s_nTextureHeight, s_bTextureHalf, aVertices);
    std::memcpy(pData, aVertices, sizeof aVertices);
    m_pVertexBuffer->Unlock();

    // The index format has to agree with the uint32_t elements of kIndices: six indices of 4 bytes
    // make the 24 bytes requested.
    hResult = pDevice->CreateIndexBuffer(d3dm_quad::kIndexBytes, 0, D3DMFMT_INDEX32, D3DMPOOL_SYSTEMMEM, &m_pIndexBuffer);
    if (FAILED(hResult)) {
        m_pIndexBuffer = nullptr;
        logResult(L"WindowTask create: CreateIndexBuffer failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    log(L"WindowTask create: Index buffer created\n");
    hResult = m_pIndexBuffer->Lock(0, d3dm_quad::kIndexBytes, &pData, 0);
    if (FAILED(hResult)) {
        logResult(L"WindowTask create: IndexBuffer lock failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    log(L"WindowTask create: IndexBuffer locked\n");
    std::memcpy(pData, d3dm_quad::kIndices, sizeof d3dm_quad::kIndices);
    m_pIndexBuffer->Unlock();
    return true;
}

bool ChD3DMobilePicture::createTexture() {
    // The flag comes from dumpDeviceInfo, which therefore has to run before pictures are created.
    D3DMPOOL ePool = s_bVideoMemTextures ? D3DMPOOL_VIDEOMEM : D3DMPOOL_SYSTEMMEM;
    // A single level is enough, since updateFromSurface writes level 0 only. The size is the
    // window texture size, which need not equal the screenshot size; the quad's texture
    // coordinates select the used part.
    HRESULT hResult = m_backEnd.device()->CreateTexture(static_cast<UINT>(s_nTextureWidth), static_cast<UINT>(s_nTextureHeight), 1,
                                                        D3DMUSAGE_LOCKABLE | D3DMUSAGE_DYNAMIC, s_eTextureFormat, ePool, &m_pTexture);
    if (FAILED(hResult)) {
        m_pTexture = nullptr;
        logResult(L"WindowTask create: CreateTexture failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    log(L"WindowTask create: Texture created\n");
    return true;
}

// The placeholder, drawn with GDI into an image surface of the screenshot size and copied in.
bool ChD3DMobilePicture::drawPlaceholder(const TaskIdentity& task) {
    IDirect3DMobileSurface* pSurface = nullptr;
    // Has the size that updateFromSurface copies, because its source rectangle is computed from
    // the same two functions.
    HRESULT hResult = m_backEnd.device()->CreateImageSurface(static_cast<UINT>(imageWidth()), static_cast<UINT>(imageHeight()),
                                                             s_eTextureFormat, &pSurface);
    if (FAILED(hResult)) {
        logResult(L"WindowTask create: CreateImageSurface failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    log(L"WindowTaskCreate: Image surface created\n");
    HDC hDC = nullptr;
    hResult = pSurface->GetDC(&hDC);
    if (FAILED(hResult)) {
        logResult(L"WindowTask create: Get surface DC failed, hResult: 0x%08X\n", hResult);
        // From here on the surface is held only by this local pointer, so each way out has to
        // release it.
        pSurface->Release();
        return false;
    }
    log(L"WindowTask create: Get surface DC\n");
    drawInfo(task, hDC, imageWidth(), imageHeight());
    // The DC goes back before the copy, since the surface must not be in use by GDI while the
    // device reads it.
    pSurface->ReleaseDC(hDC);
    // The surface is released whatever the copy gives.
    bool bResult = updateFromSurface(pSurface);
    pSurface->Release();
    return bResult;
}

// The texture's first row is the top row of the screenshot.
bool ChD3DMobilePicture::updateFromSurface(IDirect3DMobileSurface* pSurface) {
    if (logOn()) trace(L"WindowTask update from surface: begin, Surface: 0x%08X\n", HandleToULong(pSurface));
    // Covers a picture whose texture was never created as well as a missing source; in both cases
    // the result is false and nothing is copied.
    if (!m_pTexture || !pSurface) return false;
    IDirect3DMobileSurface* pLevel = nullptr;
    // GetSurfaceLevel adds a reference to the level, so both the failure path and the normal path
    // below release pLevel.
    HRESULT hResult = m_pTexture->GetSurfaceLevel(0, &pLevel);
    if (FAILED(hResult)) {
        logResult(L"WindowTask update from surface: GetSurface level failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    log(L"WindowTask update from surface: GetSurfaceLevel, S_OK\n");
    // With a 240x320 screen and halving, this is (0, 0, 120, 160), copied to the texture's
    // upper-left corner. Texels outside it are not touched.
    const RECT image = {0, 0, imageWidth(), imageHeight()};
    const POINT origin = {0, 0};
    hResult = m_backEnd.device()->CopyRects(pSurface, &image, 1, pLevel, &origin);
    if (FAILED(hResult)) {
        logResult(L"WindowTask update from surface: CopyRects failed, hResult: 0x%08X\n", hResult);
        pLevel->Release();
        return false;
    }
    log(L"WindowTask update from surface: CopyRects, S_OK\n");
    pLevel->Release();
    log(L"WindowTask update from surface: end\n");
    return true;
}

// The frame composed its capture into the back end's capture surface.
void ChD3DMobilePicture::updateFromCapture() { updateFromSurface(m_backEnd.captureSurface()); }

// A screenshot of the whole screen while the task's window is in front.
void ChD3DMobilePicture::updateTexture(HWND hWnd) {
    log(L"WindowTask updateTexture: begin\n");
    IDirect3DMobileSurface* pSurface = nullptr;
    HRESULT hResult = m_backEnd.device()->CreateImageSurface(static_cast<UINT>(imageWidth()), static_cast<UINT>(imageHeight()),
                                                             s_eTextureFormat, &pSurface);
    // The old picture stays in the texture, as nothing has been written to it yet.
    if (FAILED(hResult)) return logResult(L"WindowTask updateTexture: CreateImageSurface failed, hResult: 0x%08X\n", hResult);
    HDC hDC = nullptr;
    hResult = pSurface->GetDC(&hDC);
    if (FAILED(hResult)) {
        logResult(L"WindowTask updateTexture: Get surface DC failed, hResult: 0x%08X\n", hResult);
        pSurface->Release();
        return;
    }
    // The screen is copied first because it covers the whole surface and would paint over the
    // label band.
    copyScreen(hDC);
    // The label band has the same grey, text and margin as in the OpenGL ES screenshots.
    if (s_pSettings->m_bShowProcInfo) drawInfoBand(hDC, hWnd, m_sWindowName, m_sExeName, imageWidth(), 20);
    pSurface->ReleaseDC(hDC);
    // The result is not needed here: a failed copy is logged inside, and the surface is released
    // either way.
    updateFromSurface(pSurface);
    pSurface->Release();
    OutputDebugStringW(L"UpdateTexture\n");
    log(L"WindowTask updateTexture: end\n");
}

// The screen, halved bilinearly in a 16-bit bitmap of its own with Render/TextureHalf.
void ChD3DMobilePicture::copyScreen(HDC hSurfaceDC) {
    // A null window gives the DC of the whole screen, which has to be returned with ReleaseDC at
    // the end of both branches.
    HDC hScreen = GetDC(nullptr);
    if (s_bTextureHalf) {
        ChMemoryDC half;
        half.create(s_nScreenWidth / 2, s_nScreenHeight / 2, 16);
        // The stretch mode belongs to the destination DC and must be set before StretchBlt to have
        // an effect.
        SetStretchBltMode(half.dc(), BILINEAR);
        StretchBlt(half.dc(), 0, 0, s_nScreenWidth / 2, s_nScreenHeight / 2, hScreen, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
        // The scaling is already done, so this is a plain copy at equal size, for example 120x160
        // to 120x160.
        BitBlt(hSurfaceDC, 0, 0, s_nScreenWidth / 2, s_nScreenHeight / 2, half.dc(), 0, 0, SRCCOPY);
    } else {
        BitBlt(hSurfaceDC, 0, 0, s_nScreenWidth, s_nScreenHeight, hScreen, 0, 0, SRCCOPY);
    }
    ReleaseDC(nullptr, hScreen);
}

// Nothing is written through a lock that failed.
void ChD3DMobilePicture::moveWindowSingle(int nX, int nY, float fScale, float fAlpha) {
    // There is no vertex buffer if creation failed or destroyD3D has run; the move is then
    // ignored.
    if (!m_pVertexBuffer) return;
    void* pData = nullptr;
    profileBegin(L"ChWindowTask::moveWindowSingle.lock");
    // Locked without a discard flag, because the present contents are read back below.
    HRESULT hResult = m_pVertexBuffer->Lock(0, d3dm_quad::kVertexBytes, &pData, 0);
    profileEnd(L"ChWindowTask::moveWindowSingle.lock");
    if (FAILED(hResult)) return logResult(L"WindowTask moveWindow: VertexBuffer lock failed, hResult: 0x%08X\n", hResult);
    profileBegin(L"ChWindowTask::moveWindowSingle.fillVertexData");
    d3dm_quad::Vertex aVertices[4];
    // placeQuad changes only x, y and the colour. Without this read, the copy back would overwrite
    // z, rhw and the texture coordinates with uninitialised values.
    std::memcpy(aVertices, pData, sizeof aVertices);
    d3dm_quad::placeQuad(nX, nY, fScale, fAlpha, s_nScreenWidth, s_nScreenHeight, aVertices);
    std::memcpy(pData, aVertices, sizeof aVertices);
    profileEnd(L"ChWindowTask::moveWindowSingle.fillVertexData");
    profileBegin(L"ChWindowTask::moveWindowSingle.unlock");
    m_pVertexBuffer->Unlock();
    profileEnd(L"ChWindowTask::moveWindowSingle.unlock");
}

void ChD3DMobilePicture::renderSingle() {
    IDirect3DMobileDevice* pDevice = m_backEnd.device();
    // Without a device there is nothing to draw on, and the call ends without logging.
    if (!pDevice) return;
    // Only the texture, vertices and indices are bound here. The vertex format and blending are
    // whatever the device has set when this is called, so the caller's frame must have prepared
    // them.
    HRESULT hResult = pDevice->SetTexture(0, m_pTexture);
    if (FAILED(hResult)) logResult(L"ChWindowTask::renderSingle.SetTexture failed, hResult: 0x%08X\n", hResult);
    hResult = pDevice->SetStreamSource(0, m_pVertexBuffer, d3dm_quad::kStride);
    if (FAILED(hResult)) logResult(L"ChWindowTask::renderSingle.SetStreamSource failed, hResult: 0x%08X\n", hResult);
    hResult = pDevice->SetIndices(m_pIndexBuffer);
    if (FAILED(hResult)) logResult(L"ChWindowTask::renderSingle.SetIndices failed, hResult: 0x%08X\n", hResult);
    // Four vertices starting at 0 and two triangles starting at index 0, which uses all six
    // entries of kIndices.
    hResult = pDevice->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    if (FAILED(hResult)) logResult(L"ChWindowTask::renderSingle.DrawIndexedPrimitive failed, hResult: 0x%08X\n", hResult);
}

// The destructor's Direct3D Mobile part: vertices, texture, indices, each count logged.
void ChD3DMobilePicture::destroyD3D() {
    // With nothing to release, the back end is left alone, so a picture that was never created can
    // be destroyed without makeCurrent.
    if (!m_pVertexBuffer && !m_pTexture && !m_pIndexBuffer) return;
    if (!m_backEnd.makeCurrent()) return;
    releaseLogged(m_pVertexBuffer, L"ChWindowTask::~ChWindowTask.Release vertices, refcount: %d\n");
    releaseLogged(m_pTexture, L"ChWindowTask::~ChWindowTask.Release texture, refcount: %d\n");
    releaseLogged(m_pIndexBuffer, L"ChWindowTask::~ChWindowTask.Release indices, refcount: %d\n");
    m_backEnd.clearCurrent();
}
