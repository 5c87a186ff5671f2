// The objects behind the Direct3D Mobile interfaces. Each is reference counted (creation gives a
// count of one, the last Release deletes it). Pixels live in GDI DIB sections (R5G6B5, top-down),
// so an image surface's GetDC is an ordinary memory DC on the same memory and presenting the
// back buffer is an ordinary BitBlt into the window's DC.
//
// Ownership: the device holds the Direct3D Mobile object, its back buffer, and whatever is bound
// to it (texture, stream source, indices). A texture owns its level surface, whose AddRef and
// Release count for the texture. Resources never hold the device, so nothing forms a cycle.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "ArgbCopy.h"
#include "Raster.h"
#include "device/d3dm.h"

namespace device::d3dm {

template <class Interface>
class RefCounted : public Interface {
public:
    virtual ~RefCounted() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
        this->AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override {
        const ULONG left = --m_nRefs;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_nRefs{1};
};

// The screen's size, or false without a display.
bool screenSize(int* width, int* height);
// The capabilities this implementation has (the same for every device).
D3DMCAPS implementationCaps();
// Validation shared by CreateTexture, CreateImageSurface and CheckDeviceFormat. Textures live in
// system memory, so nothing but memory bounds their size: this limit only keeps a surface's bytes
// (8192 x 8192 x 2, 128 MiB) within an int, and holds the power-of-two textures of any screen up
// to 4096 pixels high (a 1080x2160 screen takes 2048x4096).
constexpr int kMaxTextureSize = 8192;
// The largest texture side this implementation takes and reports: kMaxTextureSize, or a smaller
// TASKREEL_D3DM_MAX_TEXTURE_SIZE, with which tests stand for a device whose limit is smaller
// than its screen needs.
int maxTextureSize();

class Texture;

// What a surface that is a device's back buffer tells its device: the device draws into a 32-bit
// working copy and stores it into the surface when someone looks (beforeAccess); a write by the
// program (unlock, DC release) makes the surface the newer of the two (afterWrite).
class BackBufferOwner {
public:
    virtual void beforeAccess() = 0;
    virtual void afterWrite() = 0;

protected:
    ~BackBufferOwner() = default;
};

class Surface final : public RefCounted<IDirect3DMobileSurface> {
public:
    // NULL when the size is out of range or the memory cannot be had.
    static Surface* create(int width, int height, D3DMRESOURCETYPE type, Texture* container);
    ~Surface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DMSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DMLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;

    const Image565& image() const { return m_image; }
    HBITMAP bitmap() const { return m_hBitmap; }
    // Neither locked nor lent out as a DC: its pixels may be drawn by the device.
    bool idle() const { return !m_bLocked && m_hDC == nullptr; }
    // The pixels in area changed behind the surface's back (CopyRects).
    void written(const RECT& area);
    // A texture's texels as opaque a8r8g8b8, as far as they were written (ArgbCopy.h), or at
    // least width x height of them.
    ImageArgb argbCopy();
    ImageArgb argbCopyCovering(int width, int height);
    void setOwner(BackBufferOwner* owner);

private:
    Surface() = default;
    BackBufferOwner* owner();
    // Under the lock: a texture's widened copy follows the change.
    void changed(const RECT& area);
    Image565 m_image;
    ArgbCopy m_argb;
    RECT m_lockArea{0, 0, 0, 0};
    bool m_bReadOnlyLock = false;
    BackBufferOwner* m_pOwner = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HDC m_hDC = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    bool m_bLocked = false;
    D3DMRESOURCETYPE m_eType = D3DMRTYPE_SURFACE;
    Texture* m_pContainer = nullptr;
    std::mutex m_mutex;
};

class Texture final : public RefCounted<IDirect3DMobileTexture> {
public:
    static Texture* create(int width, int height, DWORD usage);
    ~Texture() override;

    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DMSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DMobileSurface** surface) override;
    HRESULT LockRect(UINT level, D3DMLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    Surface* level() const { return m_pLevel; }
    DWORD usage() const { return m_dwUsage; }

private:
    Texture() = default;
    Surface* m_pLevel = nullptr;
    DWORD m_dwUsage = 0;
};

// Vertex and index buffers: bytes with a lock flag.
template <class Interface>
class Buffer : public RefCounted<Interface> {
public:
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    bool locked() const { return m_bLocked; }

protected:
    explicit Buffer(size_t length, DWORD usage) : m_bytes(length), m_dwUsage(usage) {}
    std::vector<uint8_t> m_bytes;
    DWORD m_dwUsage;
    bool m_bLocked = false;
};

class VertexBuffer final : public Buffer<IDirect3DMobileVertexBuffer> {
public:
    static VertexBuffer* create(UINT length, DWORD usage, DWORD fvf);
    HRESULT GetDesc(D3DMVERTEXBUFFER_DESC* desc) override;
    DWORD fvf() const { return m_dwFvf; }

private:
    VertexBuffer(UINT length, DWORD usage, DWORD fvf) : Buffer(length, usage), m_dwFvf(fvf) {}
    DWORD m_dwFvf;
};

class IndexBuffer final : public Buffer<IDirect3DMobileIndexBuffer> {
public:
    static IndexBuffer* create(UINT length, DWORD usage, D3DMFORMAT format);
    HRESULT GetDesc(D3DMINDEXBUFFER_DESC* desc) override;
    D3DMFORMAT format() const { return m_eFormat; }

private:
    IndexBuffer(UINT length, DWORD usage, D3DMFORMAT format) : Buffer(length, usage), m_eFormat(format) {}
    D3DMFORMAT m_eFormat;
};

// The object behind Direct3DMobileCreate.
class Direct3DMobile final : public RefCounted<IDirect3DMobile> {
public:
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DMDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DMDEVTYPE type, D3DMFORMAT adapterFormat, ULONG usage,
                              D3DMRESOURCETYPE resourceType, D3DMFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DMDEVTYPE type, D3DMCAPS* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DMDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DMPRESENT_PARAMETERS* parameters, IDirect3DMobileDevice** device) override;
};

}  // namespace device::d3dm
