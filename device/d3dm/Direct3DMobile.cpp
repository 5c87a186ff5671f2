// Direct3DMobileCreate and the object that answers for the one adapter, the device's screen: its
// display mode, the capabilities of this implementation, which formats it takes, and the
// creation of devices (which can be told to block, for tests of a caller's time-out).
#include <unistd.h>

#include <cstdlib>

#include "Device.h"
#include "device/kernel.h"

namespace device::d3dm {

namespace {

// On when the variable is non-empty and does not begin with 0: "1" and "yes" block, "0" and "01"
// do not. It is read again at each call, so a test can change it between two creations.
bool blockCreation() {
    const char* value = std::getenv("TASKREEL_D3DM_BLOCK_CREATE");
    return value != nullptr && *value != 0 && *value != '0';
}

[[noreturn]] void blockForever() {
    // pause() is a cancellation point: a caller that gives up may terminate this thread.
    for (;;) pause();
}

bool isSupportedSurfaceFormat(D3DMFORMAT format) { return format == D3DMFMT_R5G6B5; }

}  // namespace

// The variable is read at the first call only, so the reported capabilities and the check in
// CreateTexture agree for the whole run. It can lower the limit but not raise it: text that atoi
// reads as 0, a negative number, or a value at or above kMaxTextureSize all give kMaxTextureSize.
int maxTextureSize() {
    static const int size = [] {
        const char* value = std::getenv("TASKREEL_D3DM_MAX_TEXTURE_SIZE");
        const int asked = value != nullptr ? std::atoi(value) : 0;
        return asked > 0 && asked < kMaxTextureSize ? asked : kMaxTextureSize;
    }();
    return size;
}

// Both outputs are written even when the result is false, so callers must test the result before
// using them.
bool screenSize(int* width, int* height) {
    *width = ::GetDeviceCaps(nullptr, HORZRES);
    *height = ::GetDeviceCaps(nullptr, VERTRES);
    return *width > 0 && *height > 0;
}

// Serves both the adapter's and the device's GetDeviceCaps, so the two cannot differ. Fields not
// set here are reported as 0. What is listed has to match what Device accepts: a new blend factor,
// for instance, needs a flag here and a wider isBlend.
D3DMCAPS implementationCaps() {
    D3DMCAPS caps{};
    caps.DeviceType = D3DMDEVTYPE_DEFAULT;
    caps.AdapterOrdinal = 0;
    caps.SurfaceCaps = D3DMSURFCAPS_SYSVERTEXBUFFER | D3DMSURFCAPS_SYSINDEXBUFFER | D3DMSURFCAPS_SYSTEXTURE |
                       D3DMSURFCAPS_SYSIMAGESURFACE;
    caps.PrimitiveMiscCaps = D3DMPMISCCAPS_CULLNONE | D3DMPMISCCAPS_CULLCW | D3DMPMISCCAPS_CULLCCW;
    const DWORD blends = D3DMPBLENDCAPS_ZERO | D3DMPBLENDCAPS_ONE | D3DMPBLENDCAPS_SRCCOLOR |
                         D3DMPBLENDCAPS_INVSRCCOLOR | D3DMPBLENDCAPS_SRCALPHA | D3DMPBLENDCAPS_INVSRCALPHA |
                         D3DMPBLENDCAPS_DESTALPHA | D3DMPBLENDCAPS_INVDESTALPHA | D3DMPBLENDCAPS_DESTCOLOR |
                         D3DMPBLENDCAPS_INVDESTCOLOR;
    caps.SrcBlendCaps = blends;
    caps.DestBlendCaps = blends;
    // Texture coordinates are interpolated without perspective, textures have no alpha, any
    // size up to the maximum is allowed and there are no mipmaps: none of the texture caps.
    caps.TextureCaps = 0;
    caps.TextureFilterCaps = D3DMPTFILTERCAPS_MINFPOINT | D3DMPTFILTERCAPS_MINFLINEAR | D3DMPTFILTERCAPS_MAGFPOINT |
                             D3DMPTFILTERCAPS_MAGFLINEAR;
    // The same three modes that isStageValue lets through for ADDRESSU and ADDRESSV.
    caps.TextureAddressCaps = D3DMPTADDRESSCAPS_WRAP | D3DMPTADDRESSCAPS_MIRROR | D3DMPTADDRESSCAPS_CLAMP;
    caps.MaxTextureWidth = static_cast<DWORD>(maxTextureSize());
    caps.MaxTextureHeight = static_cast<DWORD>(maxTextureSize());
    // Matches the stage calls of Device, which refuse any stage but 0.
    caps.MaxTextureBlendStages = 1;
    caps.MaxSimultaneousTextures = 1;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 256;
    return caps;
}

// Size comes from the screen at each call, while the refresh rate of 60 and the format are fixed
// answers.
HRESULT Direct3DMobile::GetAdapterDisplayMode(UINT adapter, D3DMDISPLAYMODE* mode) {
    if (adapter != D3DMADAPTER_DEFAULT || mode == nullptr) return D3DMERR_INVALIDCALL;
    int width = 0, height = 0;
    if (!screenSize(&width, &height)) return D3DMERR_NOTAVAILABLE;
    *mode = D3DMDISPLAYMODE{static_cast<UINT>(width), static_cast<UINT>(height), 60, D3DMFMT_R5G6B5};
    return D3DM_OK;
}

HRESULT Direct3DMobile::CheckDeviceFormat(UINT adapter, D3DMDEVTYPE type, D3DMFORMAT adapterFormat, ULONG usage,
                                          D3DMRESOURCETYPE resourceType, D3DMFORMAT checkFormat) {
    // A wrong adapter or device type is an invalid call; a combination that is merely unsupported
    // gets D3DMERR_NOTAVAILABLE instead.
    if (adapter != D3DMADAPTER_DEFAULT || type != D3DMDEVTYPE_DEFAULT) return D3DMERR_INVALIDCALL;
    if (adapterFormat != D3DMFMT_R5G6B5) return D3DMERR_NOTAVAILABLE;
    const ULONG plainUsage = D3DMUSAGE_LOCKABLE | D3DMUSAGE_DYNAMIC;
    switch (resourceType) {
    case D3DMRTYPE_SURFACE:
    case D3DMRTYPE_TEXTURE:
        // Lockable and dynamic are the only usage bits allowed, so asking for a render target
        // texture fails even in R5G6B5.
        return isSupportedSurfaceFormat(checkFormat) && (usage & ~plainUsage) == 0 ? D3DM_OK : D3DMERR_NOTAVAILABLE;
    case D3DMRTYPE_VERTEXBUFFER:
        return checkFormat == D3DMFMT_VERTEXDATA ? D3DM_OK : D3DMERR_NOTAVAILABLE;
    case D3DMRTYPE_INDEXBUFFER:
        return checkFormat == D3DMFMT_INDEX16 || checkFormat == D3DMFMT_INDEX32 ? D3DM_OK : D3DMERR_NOTAVAILABLE;
    default:
        return D3DMERR_NOTAVAILABLE;  // no depth buffers
    }
}

HRESULT Direct3DMobile::GetDeviceCaps(UINT adapter, D3DMDEVTYPE type, D3DMCAPS* caps) {
    if (adapter != D3DMADAPTER_DEFAULT || type != D3DMDEVTYPE_DEFAULT || caps == nullptr) return D3DMERR_INVALIDCALL;
    *caps = implementationCaps();
    return D3DM_OK;
}

// Checks the request, settles the back buffer size, and reports the values really used through
// parameters.
HRESULT Direct3DMobile::CreateDevice(UINT adapter, D3DMDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                     D3DMPRESENT_PARAMETERS* parameters, IDirect3DMobileDevice** device) {
    // Comes before the argument checks, so a blocked call never returns, not even for bad
    // arguments.
    if (blockCreation()) blockForever();
    if (device == nullptr) return D3DMERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DMADAPTER_DEFAULT || type != D3DMDEVTYPE_DEFAULT || parameters == nullptr)
        return D3DMERR_INVALIDCALL;
    if (parameters->BackBufferFormat != D3DMFMT_UNKNOWN && parameters->BackBufferFormat != D3DMFMT_R5G6B5)
        return D3DMERR_NOTAVAILABLE;
    if (parameters->MultiSampleType != D3DMMULTISAMPLE_NONE || parameters->EnableAutoDepthStencil)
        return D3DMERR_NOTAVAILABLE;
    int width = static_cast<int>(parameters->BackBufferWidth), height = static_cast<int>(parameters->BackBufferHeight);
    // Each zero side is filled in separately: 0 x 320 on a 240 x 400 screen becomes 240 x 320. The
    // screen is not asked when both sides are given.
    if (width == 0 || height == 0) {
        int screenWidth = 0, screenHeight = 0;
        if (!screenSize(&screenWidth, &screenHeight)) return D3DMERR_NOTAVAILABLE;
        width = width == 0 ? screenWidth : width;
        height = height == 0 ? screenHeight : height;
    }
    // A width or height too large for int turns negative in the cast above and is caught by the
    // lower bound.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return D3DMERR_INVALIDCALL;
    Device* created = Device::create(this, focusWindow, behaviorFlags, width, height);
    if (created == nullptr) return E_OUTOFMEMORY;
    // Written only after the device exists, so a failed call leaves the caller's parameters as
    // they were.
    parameters->BackBufferWidth = static_cast<UINT>(width);
    parameters->BackBufferHeight = static_cast<UINT>(height);
    parameters->BackBufferFormat = D3DMFMT_R5G6B5;
    *device = created;
    return D3DM_OK;
}

}  // namespace device::d3dm

// Any version but the one in the header yields null, with the reason in the thread's last error.
// On success the caller owns the object and releases it when done; devices hold references of
// their own.
IDirect3DMobile* Direct3DMobileCreate(UINT sdkVersion) {
    if (sdkVersion != D3DM_SDK_VERSION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return new device::d3dm::Direct3DMobile;
}
