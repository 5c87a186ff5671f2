// The creation of the Direct3D Mobile back end: the Direct3D Mobile object, the device on the
// main window (on a thread of its own with Config/Multithread, so that a driver whose CreateDevice
// never returns cannot hang the switcher), a trial texture of the window-texture size, the fixed
// render states and the image surface that receives screen captures.
#include "diagnostics/Log.h"
#include "render/D3DMobileBackEnd.h"
#include "render/D3DMobileDeviceInfo.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"

namespace {

// The device thread is given this long to start before its creation is awaited.
constexpr DWORD kDeviceThreadStartMs = 100;

bool logOn() { return s_pSettings->m_bLog; }

void log(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

void logResult(const wchar_t* szText, HRESULT hResult) {
    if (logOn()) trace(szText, static_cast<unsigned>(hResult));
}

D3DMPOOL texturePool() { return s_bVideoMemTextures ? D3DMPOOL_VIDEOMEM : D3DMPOOL_SYSTEMMEM; }

}  // namespace

bool awaitDeviceThread(HANDLE hStarted, HANDLE hDeviceMutex, DWORD dwTimeoutMs) {
    const DWORD dwWaitStart = GetTickCount();
    if (WaitForSingleObject(hStarted, dwTimeoutMs) != WAIT_OBJECT_0) return false;
    const DWORD dwWaited = GetTickCount() - dwWaitStart;
    const DWORD dwLeft = dwWaited < dwTimeoutMs ? dwTimeoutMs - dwWaited : 0;
    return WaitForSingleObject(hDeviceMutex, dwLeft) == WAIT_OBJECT_0;
}

bool ChD3DMobileBackEnd::createMain3D() {
    m_hDeviceMutex = CreateMutexW(nullptr, FALSE, nullptr);
    log(L"Creating main 3D stuff\n");
    m_pD3D = Direct3DMobileCreate(D3DM_SDK_VERSION);
    if (!m_pD3D) {
        if (logOn()) trace(L"Create D3D failed, GetLastError: %d\n", static_cast<int>(GetLastError()));
        return false;
    }
    log(L"D3D created\n");
    m_bDeviceCreated = false;
    if (logOn()) trace(L"Direct3D device %s\n", s_pSettings->m_bMultithread ? L"multithreaded" : L"singlethreaded");
    if (s_pSettings->m_bMultithread) {
        if (!createDeviceOnThread()) return false;
    } else {
        createDevice();
    }
    if (!m_bDeviceCreated) return false;
    if (!makeCurrent()) return false;
    bool bResult = createTrialTexture();
    if (bResult) {
        setRenderStates();
        bResult = createCaptureSurface();
    }
    if (bResult) {
        log(L"Offscreen created\n");
        log(L"Main 3D stuff created\n");
    }
    clearCurrent();
    return bResult;
}

// The main thread waits for the device thread, which holds the device mutex for the whole of its
// creation. The thread is given 100 ms to take the mutex; one that starts later (a loaded
// machine) is still awaited rather than taken for a finished creation that made nothing, which
// would fail the pass and leave the thread to create a device for a frame that has given up. Its
// start and its creation share one time-out, so a driver that hangs is given up after about
// 10.1 s however late the thread started.
bool ChD3DMobileBackEnd::createDeviceOnThread() {
    m_hDeviceStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hDeviceThread = CreateThread(nullptr, 0, deviceThreadProc, this, 0, nullptr);
    if (m_hDeviceThread == nullptr) {
        // Nothing will ever take the mutex: waiting would only delay the same failure.
        if (logOn()) trace(L"D3D Device Creation Thread could not be started, GetLastError: %d\n", static_cast<int>(GetLastError()));
        return false;
    }
    Sleep(kDeviceThreadStartMs);
    if (!awaitDeviceThread(m_hDeviceStarted, m_hDeviceMutex, m_dwDeviceCreateTimeoutMs)) {
        OutputDebugStringW(L"Device create thread stuck. Exit.\n");
        log(L"D3D Device Creation Thread timeout, exit\n");
        TerminateThread(m_hDeviceThread, 0);
        CloseHandle(m_hDeviceThread);
        m_hDeviceThread = nullptr;
        return false;
    }
    ReleaseMutex(m_hDeviceMutex);
    CloseHandle(m_hDeviceThread);
    m_hDeviceThread = nullptr;
    return true;
}

DWORD ChD3DMobileBackEnd::deviceThreadProc(LPVOID pParameter) {
    auto* pBackEnd = static_cast<ChD3DMobileBackEnd*>(pParameter);
    WaitForSingleObject(pBackEnd->m_hDeviceMutex, INFINITE);
    SetEvent(pBackEnd->m_hDeviceStarted);
    pBackEnd->createDevice();
    ReleaseMutex(pBackEnd->m_hDeviceMutex);
    return 0;
}

// The device information first: it reads the display mode the presentation parameters use.
bool ChD3DMobileBackEnd::createDevice() {
    dumpDeviceInfo(m_pD3D, &m_nMaxTextureSize);
    m_presentParams = D3DMPRESENT_PARAMETERS{};
    m_presentParams.BackBufferWidth = static_cast<UINT>(s_nScreenWidth);
    m_presentParams.BackBufferHeight = static_cast<UINT>(s_nScreenHeight);
    m_presentParams.BackBufferFormat = s_eDisplayFormat;
    m_presentParams.BackBufferCount = 1;
    m_presentParams.MultiSampleType = D3DMMULTISAMPLE_NONE;
    m_presentParams.SwapEffect = D3DMSWAPEFFECT_COPY;
    m_presentParams.Windowed = TRUE;
    DWORD dwBehaviour = s_pSettings->m_bMultithread ? D3DMCREATE_MULTITHREADED : 0;
    HRESULT hResult = m_pD3D->CreateDevice(D3DMADAPTER_DEFAULT, D3DMDEVTYPE_DEFAULT, m_hWnd, dwBehaviour, &m_presentParams, &m_pDevice);
    if (FAILED(hResult)) {
        m_pDevice = nullptr;
        logResult(L"3D Device create failed, hResult: 0x%08X\n", hResult);
        m_bDeviceCreated = false;
    } else {
        log(L"3D Device created\n");
        m_bDeviceCreated = true;
    }
    return m_bDeviceCreated;
}

// Proves that a texture of the window-texture size can be made in the pool the caps allow.
bool ChD3DMobileBackEnd::createTrialTexture() {
    log(L"Creating test texture...\n");
    IDirect3DMobileTexture* pTexture = nullptr;
    HRESULT hResult = m_pDevice->CreateTexture(static_cast<UINT>(s_nTextureWidth), static_cast<UINT>(s_nTextureHeight), 1,
                                               D3DMUSAGE_LOCKABLE | D3DMUSAGE_DYNAMIC, s_eTextureFormat, texturePool(), &pTexture);
    if (FAILED(hResult)) {
        logResult(L"Create test texture failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    pTexture->Release();
    return true;
}

// The results are not examined: a state the device refuses leaves its default.
void ChD3DMobileBackEnd::setRenderStates() {
    D3DMVIEWPORT viewport = {0, 0, static_cast<DWORD>(s_nScreenWidth), static_cast<DWORD>(s_nScreenHeight), 0.0f, 1.0f};
    m_pDevice->SetViewport(&viewport);
    m_pDevice->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_NONE);
    if (s_pSettings->m_bAlpha) {
        m_pDevice->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
        m_pDevice->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
        m_pDevice->SetTextureStageState(0, D3DMTSS_ALPHAOP, D3DMTOP_BLENDCURRENTALPHA);
        // BLENDCURRENTALPHA weighs its first argument by the vertex alpha a and its second (the
        // current alpha, a again) by 1 - a. Left at TEXTURE, the first argument would be the
        // alpha of an R5G6B5 texel, which is one, and a quad would come out as a(2 - a): a task
        // or the back colour at 0x80 would cover like 0xC0. With the vertex alpha as both
        // arguments the quads are exactly as transparent as their vertex colour says, as with
        // OpenGL ES.
        m_pDevice->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE);
    }
    if (s_pSettings->m_bBilinearFiltering) {
        m_pDevice->SetTextureStageState(0, D3DMTSS_MINFILTER, D3DMTEXF_LINEAR);
        m_pDevice->SetTextureStageState(0, D3DMTSS_MAGFILTER, D3DMTEXF_LINEAR);
    }
}

// Screenshots are taken at the size of the window textures' pictures.
bool ChD3DMobileBackEnd::createCaptureSurface() {
    int nWidth = s_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth;
    int nHeight = s_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight;
    HRESULT hResult = m_pDevice->CreateImageSurface(static_cast<UINT>(nWidth), static_cast<UINT>(nHeight), s_eDisplayFormat, &m_pOffscreen);
    if (FAILED(hResult)) {
        m_pOffscreen = nullptr;
        logResult(L"Offscreen create failed, hResult: 0x%08X\n", hResult);
        return false;
    }
    return true;
}
