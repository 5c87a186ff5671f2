// The software device: its state (scene, viewport, render and stage states, bindings), the
// back buffer, and the focus window it presents to. Device.cpp holds the state calls and the
// resource factories, Draw.cpp turns bound buffers into triangles for the rasteriser,
// Present.cpp shows the back buffer through GDI, Copy.cpp copies between surfaces.
// Every public call takes the device's lock, so a device may be used from any thread.
//
// Drawing goes into a 32-bit working copy of the back buffer (m_working); the R5G6B5 back buffer
// surface is brought up to date when it is presented or read, and a write into it by the program
// is taken back into the working copy before the next draw. m_eSync says which one is newer.
#pragma once

#include <mutex>

#include "Objects.h"

namespace device::d3dm {

class Device final : public RefCounted<IDirect3DMobileDevice>, public BackBufferOwner {
public:
    // NULL when the back buffer cannot be made.
    static Device* create(Direct3DMobile* owner, HWND window, DWORD behaviorFlags, int width, int height);
    ~Device() override;

    HRESULT GetDirect3D(IDirect3DMobile** d3dm) override;
    HRESULT GetDeviceCaps(D3DMCAPS* caps) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, int type, IDirect3DMobileSurface** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DMRECT* rects, DWORD flags, D3DMCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DMVIEWPORT* viewport) override;
    HRESULT GetViewport(D3DMVIEWPORT* viewport) override;
    HRESULT SetRenderState(D3DMRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DMRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DMTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DMTEXTURESTAGESTATETYPE state, DWORD* value) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DMFORMAT format, D3DMPOOL pool,
                          IDirect3DMobileTexture** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DMPOOL pool,
                               IDirect3DMobileVertexBuffer** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DMFORMAT format, D3DMPOOL pool,
                              IDirect3DMobileIndexBuffer** buffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DMFORMAT format, IDirect3DMobileSurface** surface) override;
    HRESULT CopyRects(IDirect3DMobileSurface* source, const RECT* rects, UINT count, IDirect3DMobileSurface* dest,
                      const POINT* points) override;
    HRESULT SetTexture(DWORD stage, IDirect3DMobileTexture* texture) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DMobileVertexBuffer* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DMobileIndexBuffer* buffer) override;
    HRESULT DrawPrimitive(D3DMPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DMPRIMITIVETYPE type, INT baseVertexIndex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;

    void beforeAccess() override;
    void afterWrite() override;

private:
    enum class Sync { Same, WorkingNewer, SurfaceNewer };
    Device() = default;
    // Present.cpp: bring the one that is older up to date.
    void storeWorking();
    void loadWorking();
    // Draw.cpp: the triangles of the bound stream, through the indices when indexed.
    HRESULT draw(D3DMPRIMITIVETYPE type, const std::vector<uint32_t>& vertexOrder, size_t primitiveCount);
    DrawState drawState();

    std::recursive_mutex m_mutex;
    std::vector<uint32_t> m_working;
    Sync m_eSync = Sync::Same;
    TextureView m_textureView;
    Direct3DMobile* m_pD3D = nullptr;
    Surface* m_pBackBuffer = nullptr;
    HWND m_hWnd = nullptr;
    HDC m_hWindowDC = nullptr;  // taken at the first Present
    DWORD m_dwBehavior = 0;
    bool m_bInScene = false;
    D3DMVIEWPORT m_viewport{};
    DWORD m_adwRenderStates[64] = {};
    StageState m_stage;
    Texture* m_pTexture = nullptr;
    VertexBuffer* m_pStream = nullptr;
    UINT m_nStride = 0;
    IndexBuffer* m_pIndices = nullptr;
};

}  // namespace device::d3dm
