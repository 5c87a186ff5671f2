// Surfaces, textures, vertex and index buffers: memory with locks. A surface's pixels are a
// top-down R5G6B5 DIB section, so GetDC is a memory DC with that section selected and whatever
// GDI draws lands in the surface at once (ReleaseDC only gives the DC back).
#include <cstring>

#include "Objects.h"

namespace device::d3dm {

namespace {

// BITMAPINFO has room for one colour entry only, while BI_BITFIELDS makes GDI read three DWORD
// masks straight after the header. This layout supplies them and is cast to BITMAPINFO for
// CreateDIBSection.
struct Bitfields565 {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

D3DMSURFACE_DESC describe(const Image565& image, D3DMRESOURCETYPE type, DWORD usage) {
    D3DMSURFACE_DESC desc{};
    desc.Format = D3DMFMT_R5G6B5;
    desc.Type = type;
    desc.Usage = usage;
    desc.Pool = D3DMPOOL_SYSTEMMEM;
    // Counts the padding at the end of each row: a 3 x 2 surface has a stride of 8 and reports 16
    // bytes, not 12.
    desc.Size = static_cast<UINT>(image.stride) * static_cast<UINT>(image.height);
    desc.MultiSampleType = D3DMMULTISAMPLE_NONE;
    desc.Width = static_cast<UINT>(image.width);
    desc.Height = static_cast<UINT>(image.height);
    return desc;
}

}  // namespace

// ---- Surface ----

Surface* Surface::create(int width, int height, D3DMRESOURCETYPE type, Texture* container) {
    // The 8192 limit also keeps the arithmetic in range: at most 16384 bytes a row and 128 MiB in
    // all, which fits an int.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    // The negative height asks for a top-down section, so the first row sits at bits and
    // Image565::row can step forward with a positive stride.
    Bitfields565 info{{sizeof(BITMAPINFOHEADER), width, -height, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0},
                      {0xF800, 0x07E0, 0x001F}};
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return nullptr;
    auto* surface = new Surface;
    surface->m_hBitmap = bitmap;
    // GDI pads DIB rows to whole DWORDs, and the stride must match. For width 3: (48 + 31) / 32 =
    // 2 DWORDs, so 8 bytes for 6 bytes of pixels.
    surface->m_image = Image565{static_cast<uint16_t*>(bits), width, height, ((width * 16 + 31) / 32) * 4};
    surface->m_eType = type;
    // Not counted: the texture owns its level, and a reference back to it would keep both alive
    // for good.
    surface->m_pContainer = container;
    return surface;
}

// GDI does not delete a bitmap that is still selected into a DC, so a DC that was never given back
// is unwound before the bitmap goes.
Surface::~Surface() {
    if (m_hDC != nullptr) {
        SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC(m_hDC);
    }
    DeleteObject(m_hBitmap);
}

// A texture's level lives as long as its texture: its counts are the texture's.
ULONG Surface::AddRef() {
    return m_pContainer != nullptr ? static_cast<IUnknown*>(m_pContainer)->AddRef() : RefCounted::AddRef();
}

// For a texture's level this may drop the texture's last reference, and the texture's destructor
// deletes this surface, so the surface must not be touched afterwards.
ULONG Surface::Release() {
    return m_pContainer != nullptr ? static_cast<IUnknown*>(m_pContainer)->Release() : RefCounted::Release();
}

HRESULT Surface::GetDesc(D3DMSURFACE_DESC* desc) {
    if (desc == nullptr) return D3DMERR_INVALIDCALL;
    *desc = describe(m_image, m_eType, m_eType == D3DMRTYPE_TEXTURE ? D3DMUSAGE_LOCKABLE : 0);
    return D3DM_OK;
}

void Surface::setOwner(BackBufferOwner* owner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pOwner = owner;
}

// Takes the non-recursive m_mutex itself, so it must not be called with that lock held.
BackBufferOwner* Surface::owner() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pOwner;
}

ImageArgb Surface::argbCopy() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_argb.view(m_image);
}

ImageArgb Surface::argbCopyCovering(int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_argb.covering(m_image, width, height);
}

// Only textures are drawn from, so only they keep a widened copy.
void Surface::changed(const RECT& area) {
    // The caller must already hold m_mutex, as written, UnlockRect and ReleaseDC do; locking again
    // here would deadlock.
    if (m_eType == D3DMRTYPE_TEXTURE) m_argb.changed(m_image, area);
}

void Surface::written(const RECT& area) {
    std::lock_guard<std::mutex> lock(m_mutex);
    changed(area);
}

// The back buffer's owner is told before anyone reads the pixels and after anyone wrote them;
// it is called outside the surface's lock, since the device calls the surface under its own.
HRESULT Surface::LockRect(D3DMLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // Read-only locks need this too: the device may hold a newer frame in its working copy, and
    // beforeAccess stores it into these pixels.
    if (BackBufferOwner* o = owner()) o->beforeAccess();
    std::lock_guard<std::mutex> lock(m_mutex);
    // One lock or one DC at a time; each excludes the other.
    if (locked == nullptr || m_bLocked || m_hDC != nullptr) return D3DMERR_INVALIDCALL;
    RECT area{0, 0, m_image.width, m_image.height};
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->right > m_image.width || rect->bottom > m_image.height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DMERR_INVALIDCALL;
        area = *rect;
    }
    locked->Pitch = m_image.stride;
    // The row pointer counts 16-bit pixels, so left is added unscaled: with stride 640, left 10
    // and top 2 give byte 2 * 640 + 20 = 1300.
    locked->pBits = m_image.row(area.top) + area.left;
    // UnlockRect receives no rectangle, so the area is kept for its change report.
    m_lockArea = area;
    m_bLocked = true;
    m_bReadOnlyLock = (flags & D3DMLOCK_READONLY) != 0;
    return D3DM_OK;
}

HRESULT Surface::UnlockRect() {
    bool wrote = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bLocked) return D3DMERR_INVALIDCALL;
        m_bLocked = false;
        wrote = !m_bReadOnlyLock;
        if (wrote) changed(m_lockArea);
    }
    // Outside the block above because owner() locks m_mutex again. A read-only lock skips
    // afterWrite, which would mark the surface as newer than the device's working copy.
    if (BackBufferOwner* o = wrote ? owner() : nullptr) o->afterWrite();
    return D3DM_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
    if (BackBufferOwner* o = owner()) o->beforeAccess();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (dc == nullptr || m_bLocked || m_hDC != nullptr) return D3DMERR_INVALIDCALL;
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory == nullptr) return E_OUTOFMEMORY;
    // The DC's original bitmap is kept because it has to be selected back before the DC is
    // deleted.
    m_hOldBitmap = SelectObject(memory, m_hBitmap);
    if (m_hOldBitmap == nullptr) {
        DeleteDC(memory);
        return D3DMERR_DRIVERINTERNALERROR;
    }
    m_hDC = memory;
    *dc = memory;
    return D3DM_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (dc == nullptr || dc != m_hDC) return D3DMERR_INVALIDCALL;
        SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC(m_hDC);
        m_hDC = nullptr;
        m_hOldBitmap = nullptr;
        // What GDI drew through the DC is not tracked, so the whole surface counts as changed.
        changed(RECT{0, 0, m_image.width, m_image.height});
    }
    if (BackBufferOwner* o = owner()) o->afterWrite();
    return D3DM_OK;
}

// ---- Texture ----

Texture* Texture::create(int width, int height, DWORD usage) {
    auto* texture = new Texture;
    texture->m_dwUsage = usage;
    texture->m_pLevel = Surface::create(width, height, D3DMRTYPE_TEXTURE, texture);
    if (texture->m_pLevel == nullptr) {
        // m_pLevel is null here, which the destructor's delete accepts.
        texture->Release();
        return nullptr;
    }
    return texture;
}

// Deleted directly: the level's Release would forward to the texture that is being destroyed.
Texture::~Texture() { delete m_pLevel; }

HRESULT Texture::GetLevelDesc(UINT level, D3DMSURFACE_DESC* desc) {
    if (level != 0) return D3DMERR_INVALIDCALL;
    return m_pLevel->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DMobileSurface** surface) {
    if (level != 0 || surface == nullptr) return D3DMERR_INVALIDCALL;
    // This counts on the texture, so a caller holding only the level keeps the texture alive.
    m_pLevel->AddRef();
    *surface = m_pLevel;
    return D3DM_OK;
}

HRESULT Texture::LockRect(UINT level, D3DMLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level != 0) return D3DMERR_INVALIDCALL;
    return m_pLevel->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level != 0) return D3DMERR_INVALIDCALL;
    return m_pLevel->UnlockRect();
}

// ---- Buffers ----

template <class Interface>
HRESULT Buffer<Interface>::Lock(UINT offset, UINT size, void** data, DWORD) {
    if (data == nullptr || m_bLocked) return D3DMERR_INVALIDCALL;
    // Zero for both means the whole buffer.
    if (offset == 0 && size == 0) size = static_cast<UINT>(m_bytes.size());
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. In a 100-byte buffer, offset 60 with size 50 fails because only 40 bytes
    // remain.
    if (offset > m_bytes.size() || size > m_bytes.size() - offset) return D3DMERR_INVALIDCALL;
    *data = m_bytes.data() + offset;
    m_bLocked = true;
    return D3DM_OK;
}

template <class Interface>
HRESULT Buffer<Interface>::Unlock() {
    if (!m_bLocked) return D3DMERR_INVALIDCALL;
    m_bLocked = false;
    return D3DM_OK;
}

// The template's bodies live in this source file, so both interfaces are instantiated here for
// other files to link against.
template class Buffer<IDirect3DMobileVertexBuffer>;
template class Buffer<IDirect3DMobileIndexBuffer>;

VertexBuffer* VertexBuffer::create(UINT length, DWORD usage, DWORD fvf) {
    // The cap of 64 MiB keeps the byte count well within the UINT that GetDesc reports.
    if (length == 0 || length > (64u << 20)) return nullptr;
    return new VertexBuffer(length, usage, fvf);
}

HRESULT VertexBuffer::GetDesc(D3DMVERTEXBUFFER_DESC* desc) {
    if (desc == nullptr) return D3DMERR_INVALIDCALL;
    *desc = D3DMVERTEXBUFFER_DESC{D3DMFMT_VERTEXDATA, D3DMRTYPE_VERTEXBUFFER, m_dwUsage, D3DMPOOL_SYSTEMMEM,
                                  static_cast<UINT>(m_bytes.size()), m_dwFvf};
    return D3DM_OK;
}

IndexBuffer* IndexBuffer::create(UINT length, DWORD usage, D3DMFORMAT format) {
    if (length == 0 || length > (64u << 20)) return nullptr;
    return new IndexBuffer(length, usage, format);
}

HRESULT IndexBuffer::GetDesc(D3DMINDEXBUFFER_DESC* desc) {
    if (desc == nullptr) return D3DMERR_INVALIDCALL;
    *desc = D3DMINDEXBUFFER_DESC{m_eFormat, D3DMRTYPE_INDEXBUFFER, m_dwUsage, D3DMPOOL_SYSTEMMEM,
                                 static_cast<UINT>(m_bytes.size())};
    return D3DM_OK;
}

}  // namespace device::d3dm
