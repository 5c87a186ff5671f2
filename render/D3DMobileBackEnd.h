// The Direct3D Mobile back end: the Direct3D Mobile object and its device on the main window
// (made on a thread of its own when Config/Multithread is on, awaited with a time-out), the fixed
// render states, the image surface that receives screen captures, the back-colour quad, the
// frame's clear, wheel and present, scenes as the current context, and the teardown.
//
// A scene is open only between makeCurrent and the following clearCurrent: the window manager
// and the task pictures bracket their own drawing, and the frame never holds a scene while the
// window manager runs. A failed Clear or Present means a lost or broken device and ends the
// process at once with exit code -3.
#pragma once

#include "device/d3dm.h"
#include "device/kernel.h"
#include "render/RenderBackEnd.h"

class ChD3DMobileBackEnd : public ChRenderBackEnd {
public:
    ChD3DMobileBackEnd() = default;
    ChD3DMobileBackEnd(const ChD3DMobileBackEnd&) = delete;
    ChD3DMobileBackEnd& operator=(const ChD3DMobileBackEnd&) = delete;

    bool create(HWND hWnd) override;
    void render(ChFrameContent& content) override { renderD3D(content); }
    bool makeCurrent() override;
    void clearCurrent() override;
    void destroy() override { destroyD3D(); }
    // How long the device thread's start and creation are awaited together, after its first
    // 100 ms; tests of a driver that hangs shorten it.
    static constexpr DWORD kDeviceCreateTimeoutMs = 10000;
    void setDeviceCreateTimeout(DWORD dwMs) { m_dwDeviceCreateTimeoutMs = dwMs; }

    HDC acquireCaptureDC() override;
    void releaseCaptureDC(HDC hDC) override;
    SIZE textureSize() const override;
    bool capturesAtHalfSize() const override;
    bool composesHalfCaptureApart() const override { return true; }
    std::unique_ptr<ChTaskPicture> createPicture() override;

    void createBack() override;
    bool hasBackQuad() const override;
    void renderBack() override;
    void destroyBack() override;
    void setBlending(bool bOn) override;

    // For the task pictures: the device (null before create) and the capture surface.
    IDirect3DMobileDevice* device() const { return m_pDevice; }
    IDirect3DMobileSurface* captureSurface() const { return m_pOffscreen; }

private:
    // Creation (D3DMobileCreate.cpp).
    bool createMain3D();
    bool createDeviceOnThread();
    bool createDevice();
    static DWORD deviceThreadProc(LPVOID pParameter);
    bool createTrialTexture();
    void setRenderStates();
    bool createCaptureSurface();

    void renderD3D(ChFrameContent& content);
    void destroyD3D();
    void releaseBack();

    HWND m_hWnd = nullptr;
    IDirect3DMobile* m_pD3D = nullptr;
    IDirect3DMobileDevice* m_pDevice = nullptr;
    IDirect3DMobileSurface* m_pOffscreen = nullptr;
    D3DMPRESENT_PARAMETERS m_presentParams = {};
    // Written by the device thread while it holds m_hDeviceMutex, read by the main thread after it
    // took the mutex in turn.
    bool m_bDeviceCreated = false;
    HANDLE m_hDeviceThread = nullptr;
    HANDLE m_hDeviceMutex = nullptr;
    // Set by the device thread once it holds the mutex, so that a thread that starts late is
    // still waited for.
    HANDLE m_hDeviceStarted = nullptr;
    DWORD m_dwDeviceCreateTimeoutMs = kDeviceCreateTimeoutMs;
    int m_nMaxTextureSize = 0;
    // The back-colour quad; it exists only when Render/BackColor has alpha.
    IDirect3DMobileVertexBuffer* m_pBackVertexBuffer = nullptr;
    IDirect3DMobileIndexBuffer* m_pBackIndexBuffer = nullptr;
};

// Waits for a device thread that sets hStarted once it holds hDeviceMutex, and then for the
// mutex itself (the end of the creation), both within dwTimeoutMs together. True when the mutex
// was taken (the caller then holds it).
bool awaitDeviceThread(HANDLE hStarted, HANDLE hDeviceMutex, DWORD dwTimeoutMs);
