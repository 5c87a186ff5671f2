// The device's life, its scene, viewport, render and texture-stage states, its bindings and the
// factories of its resources. Every call validates its arguments against what this
// implementation offers (see the header of device/d3dm.h) and refuses the rest with
// D3DMERR_INVALIDCALL, leaving the state as it was.
#include <algorithm>

#include "Device.h"

namespace device::d3dm {

namespace {

// Takes the new reference before dropping the old one, so binding the object that is already in
// the slot cannot destroy it in between. A null next empties the slot.
template <class T>
void replaceBinding(T*& slot, T* next) {
    if (next != nullptr) next->AddRef();
    if (slot != nullptr) slot->Release();
    slot = next;
}

bool isTextureOp(DWORD op) {
    switch (op) {
    case D3DMTOP_DISABLE: case D3DMTOP_SELECTARG1: case D3DMTOP_SELECTARG2: case D3DMTOP_MODULATE:
    case D3DMTOP_MODULATE2X: case D3DMTOP_MODULATE4X: case D3DMTOP_ADD: case D3DMTOP_SUBTRACT:
    case D3DMTOP_BLENDDIFFUSEALPHA: case D3DMTOP_BLENDTEXTUREALPHA: case D3DMTOP_BLENDFACTORALPHA:
    case D3DMTOP_BLENDCURRENTALPHA:
        return true;
    default:
        return false;
    }
}

// Refuses an argument with a bit outside the selector and the two modifier flags, and then a
// selector above D3DMTA_TFACTOR.
bool isTextureArg(DWORD arg) {
    return (arg & ~(D3DMTA_SELECTMASK | D3DMTA_COMPLEMENT | D3DMTA_ALPHAREPLICATE)) == 0 &&
           (arg & D3DMTA_SELECTMASK) <= D3DMTA_TFACTOR;
}

// A plain range check, which relies on the blend constants being numbered without gaps between
// these two.
bool isBlend(DWORD blend) { return blend >= D3DMBLEND_ZERO && blend <= D3DMBLEND_INVDESTCOLOR; }

// The place of a stage state in StageState, or NULL for states kept without effect.
DWORD* stageField(StageState& stage, D3DMTEXTURESTAGESTATETYPE state) {
    switch (state) {
    case D3DMTSS_COLOROP: return &stage.colorOp;
    case D3DMTSS_COLORARG1: return &stage.colorArg1;
    case D3DMTSS_COLORARG2: return &stage.colorArg2;
    case D3DMTSS_ALPHAOP: return &stage.alphaOp;
    case D3DMTSS_ALPHAARG1: return &stage.alphaArg1;
    case D3DMTSS_ALPHAARG2: return &stage.alphaArg2;
    case D3DMTSS_ADDRESSU: return &stage.addressU;
    case D3DMTSS_ADDRESSV: return &stage.addressV;
    case D3DMTSS_MAGFILTER: return &stage.magFilter;
    case D3DMTSS_MINFILTER: return &stage.minFilter;
    default: return nullptr;
    }
}

// Settles both which states exist and which values they take. MIPFILTER and TEXCOORDINDEX accept a
// single value each, which is why stageField needs no place for them.
bool isStageValue(D3DMTEXTURESTAGESTATETYPE state, DWORD value) {
    switch (state) {
    case D3DMTSS_COLOROP: case D3DMTSS_ALPHAOP: return isTextureOp(value);
    case D3DMTSS_COLORARG1: case D3DMTSS_COLORARG2: case D3DMTSS_ALPHAARG1: case D3DMTSS_ALPHAARG2:
        return isTextureArg(value);
    case D3DMTSS_ADDRESSU: case D3DMTSS_ADDRESSV: return value >= D3DMTADDRESS_WRAP && value <= D3DMTADDRESS_CLAMP;
    case D3DMTSS_MAGFILTER: case D3DMTSS_MINFILTER: return value == D3DMTEXF_POINT || value == D3DMTEXF_LINEAR;
    case D3DMTSS_MIPFILTER: return value == D3DMTEXF_NONE;
    case D3DMTSS_TEXCOORDINDEX: return value == 0;
    case D3DMTSS_BORDERCOLOR: return true;
    default: return false;
    }
}

// The factories only check the pool and do not pass it on, so both accepted pools give the same
// kind of resource.
bool isUsablePool(D3DMPOOL pool) { return pool == D3DMPOOL_SYSTEMMEM || pool == D3DMPOOL_MANAGED; }

}  // namespace

// The back buffer comes first because its failure is the one reported as null; at that point there
// is no device to undo and no reference taken on owner. The device then keeps the surface's
// reference and adds its own to owner, and the destructor gives both back.
Device* Device::create(Direct3DMobile* owner, HWND window, DWORD behaviorFlags, int width, int height) {
    Surface* backBuffer = Surface::create(width, height, D3DMRTYPE_SURFACE, nullptr);
    if (backBuffer == nullptr) return nullptr;
    auto* device = new Device;
    device->m_working.assign(size_t(width) * height, 0xFF000000u);
    backBuffer->setOwner(device);
    owner->AddRef();
    device->m_pD3D = owner;
    device->m_pBackBuffer = backBuffer;
    device->m_hWnd = window;
    device->m_dwBehavior = behaviorFlags;
    device->m_viewport = D3DMVIEWPORT{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    // States not set below keep the 0 of the array's initialiser, so alpha blending starts
    // switched off.
    DWORD* rs = device->m_adwRenderStates;
    rs[D3DMRS_FILLMODE] = 3;   // solid
    rs[D3DMRS_SHADEMODE] = 2;  // Gouraud
    rs[D3DMRS_LASTPIXEL] = TRUE;
    // ONE and ZERO together make the source replace the destination if blending is enabled without
    // choosing factors.
    rs[D3DMRS_SRCBLEND] = D3DMBLEND_ONE;
    rs[D3DMRS_DESTBLEND] = D3DMBLEND_ZERO;
    rs[D3DMRS_CULLMODE] = D3DMCULL_CCW;
    rs[D3DMRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DMRS_CLIPPING] = TRUE;
    rs[D3DMRS_LIGHTING] = TRUE;
    return device;
}

Device::~Device() {
    replaceBinding(m_pTexture, static_cast<Texture*>(nullptr));
    replaceBinding(m_pStream, static_cast<VertexBuffer*>(nullptr));
    replaceBinding(m_pIndices, static_cast<IndexBuffer*>(nullptr));
    if (m_hWindowDC != nullptr) ::ReleaseDC(m_hWnd, m_hWindowDC);
    // The back buffer may outlive the device: it keeps the last frame.
    storeWorking();
    // The surface must forget the device before the reference is dropped, since another holder may
    // go on using it. storeWorking has to run before this, while the device still holds the
    // surface.
    m_pBackBuffer->setOwner(nullptr);
    m_pBackBuffer->Release();
    m_pD3D->Release();
}

// The caller receives a reference of its own and has to release it.
HRESULT Device::GetDirect3D(IDirect3DMobile** d3dm) {
    if (d3dm == nullptr) return D3DMERR_INVALIDCALL;
    m_pD3D->AddRef();
    *d3dm = m_pD3D;
    return D3DM_OK;
}

HRESULT Device::GetDeviceCaps(D3DMCAPS* caps) {
    if (caps == nullptr) return D3DMERR_INVALIDCALL;
    *caps = implementationCaps();
    return D3DM_OK;
}

// Scenes do not nest: a second BeginScene fails until EndScene has run, and an EndScene without a
// scene fails too.
HRESULT Device::BeginScene() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_bInScene) return D3DMERR_INVALIDCALL;
    m_bInScene = true;
    return D3DM_OK;
}

HRESULT Device::EndScene() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_bInScene) return D3DMERR_INVALIDCALL;
    m_bInScene = false;
    return D3DM_OK;
}

// Fills the given rectangles, or the whole viewport when count is 0, in the working copy. Only the
// colour target can be cleared, so the depth and stencil values are left unnamed and any other
// flag fails the call. No open scene is required.
HRESULT Device::Clear(DWORD count, const D3DMRECT* rects, DWORD flags, D3DMCOLOR color, float, DWORD) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (flags != D3DMCLEAR_TARGET || (count > 0 && rects == nullptr) || !m_pBackBuffer->idle())
        return D3DMERR_INVALIDCALL;
    // The program may have written to the surface since the last draw. A clear of part of the
    // picture must keep those pixels around it, so they are fetched before filling.
    loadWorking();
    const DrawState state = drawState();
    const D3DMRECT whole{state.clipLeft, state.clipTop, state.clipRight, state.clipBottom};
    // Alpha is forced to full: a colour of 0x00102030 is stored as 0xFF102030.
    const uint32_t pixel = color | 0xFF000000u;
    // With count 0 the loop still runs once, and that pass takes the viewport rectangle instead of
    // reading rects.
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
        const D3DMRECT& r = count > 0 ? rects[i] : whole;
        // Each rectangle is cut to the viewport: columns 50 to 200 against a viewport of 100 to
        // 300 leave 100 to 200. One wholly outside ends with left >= right or top >= bottom and
        // fills nothing.
        const int left = std::max<int>(r.x1, state.clipLeft), right = std::min<int>(r.x2, state.clipRight);
        const int top = std::max<int>(r.y1, state.clipTop), bottom = std::min<int>(r.y2, state.clipBottom);
        for (int y = top; y < bottom && left < right; ++y) std::fill(state.target.row(y) + left, state.target.row(y) + right, pixel);
    }
    // From here the surface is the older of the two until storeWorking brings it up to date.
    m_eSync = Sync::WorkingNewer;
    return D3DM_OK;
}

HRESULT Device::SetViewport(const D3DMVIEWPORT* viewport) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Image565& target = m_pBackBuffer->image();
    // The offset is checked before the size so that the unsigned subtraction cannot wrap. In a
    // target 240 wide, X = 200 leaves 40 columns, so a Width of 41 is refused; X = 240 passes its
    // own test but leaves 0, which no Width fits.
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X > static_cast<DWORD>(target.width) || viewport->Y > static_cast<DWORD>(target.height) ||
        viewport->Width > static_cast<DWORD>(target.width) - viewport->X ||
        viewport->Height > static_cast<DWORD>(target.height) - viewport->Y)
        return D3DMERR_INVALIDCALL;
    m_viewport = *viewport;
    return D3DM_OK;
}

HRESULT Device::GetViewport(D3DMVIEWPORT* viewport) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (viewport == nullptr) return D3DMERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3DM_OK;
}

HRESULT Device::SetRenderState(D3DMRENDERSTATETYPE state, DWORD value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // As unsigned, a negative state becomes a very large number, so this one comparison guards
    // both ends of the array.
    if (static_cast<unsigned>(state) >= std::size(m_adwRenderStates)) return D3DMERR_INVALIDCALL;
    // Cull modes and blend factors are the only values checked; other states store whatever they
    // are given.
    if (state == D3DMRS_CULLMODE && (value < D3DMCULL_NONE || value > D3DMCULL_CCW)) return D3DMERR_INVALIDCALL;
    if ((state == D3DMRS_SRCBLEND || state == D3DMRS_DESTBLEND) && !isBlend(value)) return D3DMERR_INVALIDCALL;
    // There is no depth or stencil buffer and no lighting of pre-transformed vertices: those
    // states are kept for GetRenderState and change nothing.
    m_adwRenderStates[state] = value;
    return D3DM_OK;
}

HRESULT Device::GetRenderState(D3DMRENDERSTATETYPE state, DWORD* value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (value == nullptr || static_cast<unsigned>(state) >= std::size(m_adwRenderStates)) return D3DMERR_INVALIDCALL;
    *value = m_adwRenderStates[state];
    return D3DM_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DMTEXTURESTAGESTATETYPE state, DWORD value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (stage != 0 || !isStageValue(state, value)) return D3DMERR_INVALIDCALL;
    // A state without a field still succeeds once its value has passed, so setting TEXCOORDINDEX
    // to 0 is accepted although nothing is stored.
    if (DWORD* field = stageField(m_stage, state)) *field = value;
    return D3DM_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DMTEXTURESTAGESTATETYPE state, DWORD* value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (stage != 0 || value == nullptr) return D3DMERR_INVALIDCALL;
    if (DWORD* field = stageField(m_stage, state)) {
        *value = *field;
        return D3DM_OK;
    }
    // Only states without a field get this far. Asking whether 0 is a legal value tells known
    // states from unknown ones, and for MIPFILTER and TEXCOORDINDEX 0 is also the one value they
    // can have.
    if (!isStageValue(state, 0) && state != D3DMTSS_BORDERCOLOR) return D3DMERR_INVALIDCALL;
    *value = 0;
    return D3DM_OK;
}

// Clears the output pointer before the remaining checks, so a refused call or a failed allocation
// leaves the caller with null. The other factories below work the same way: bad arguments give
// D3DMERR_INVALIDCALL, a failed creation E_OUTOFMEMORY.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DMFORMAT format, D3DMPOOL pool,
                              IDirect3DMobileTexture** texture) {
    if (texture == nullptr) return D3DMERR_INVALIDCALL;
    *texture = nullptr;
    const UINT maxSide = static_cast<UINT>(maxTextureSize());
    // A levels value of 0 or 1 gives the same single level, as there are no mipmaps.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || levels > 1 ||
        format != D3DMFMT_R5G6B5 || !isUsablePool(pool) || (usage & (D3DMUSAGE_RENDERTARGET | D3DMUSAGE_DEPTHSTENCIL)))
        return D3DMERR_INVALIDCALL;
    Texture* created = Texture::create(static_cast<int>(width), static_cast<int>(height), usage);
    if (created == nullptr) return E_OUTOFMEMORY;
    *texture = created;
    return D3DM_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DMPOOL pool,
                                   IDirect3DMobileVertexBuffer** buffer) {
    if (buffer == nullptr) return D3DMERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || !isUsablePool(pool)) return D3DMERR_INVALIDCALL;
    VertexBuffer* created = VertexBuffer::create(length, usage, fvf);
    if (created == nullptr) return E_OUTOFMEMORY;
    *buffer = created;
    return D3DM_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DMFORMAT format, D3DMPOOL pool,
                                  IDirect3DMobileIndexBuffer** buffer) {
    if (buffer == nullptr) return D3DMERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || !isUsablePool(pool) || (format != D3DMFMT_INDEX16 && format != D3DMFMT_INDEX32))
        return D3DMERR_INVALIDCALL;
    IndexBuffer* created = IndexBuffer::create(length, usage, format);
    if (created == nullptr) return E_OUTOFMEMORY;
    *buffer = created;
    return D3DM_OK;
}

// The side limit of textures is not applied to image surfaces; only zero sides and other formats
// are refused.
HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DMFORMAT format, IDirect3DMobileSurface** surface) {
    if (surface == nullptr) return D3DMERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || format != D3DMFMT_R5G6B5) return D3DMERR_INVALIDCALL;
    Surface* created = Surface::create(static_cast<int>(width), static_cast<int>(height), D3DMRTYPE_SURFACE, nullptr);
    if (created == nullptr) return E_OUTOFMEMORY;
    *surface = created;
    return D3DM_OK;
}

// Null unbinds the texture. The cast is unchecked, so the object must be one of this
// implementation's textures; the reference taken here keeps it alive while bound, even if the
// caller releases it.
HRESULT Device::SetTexture(DWORD stage, IDirect3DMobileTexture* texture) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (stage != 0) return D3DMERR_INVALIDCALL;
    replaceBinding(m_pTexture, static_cast<Texture*>(texture));
    return D3DM_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DMobileVertexBuffer* buffer, UINT stride) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A stride of 0 is allowed only when unbinding, because vertices could not be told apart with
    // it.
    if (stream != 0 || (buffer != nullptr && stride == 0)) return D3DMERR_INVALIDCALL;
    replaceBinding(m_pStream, static_cast<VertexBuffer*>(buffer));
    m_nStride = stride;
    return D3DM_OK;
}

HRESULT Device::SetIndices(IDirect3DMobileIndexBuffer* buffer) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    replaceBinding(m_pIndices, static_cast<IndexBuffer*>(buffer));
    return D3DM_OK;
}

// Gathers what the rasteriser needs for one operation. The result points into m_working and
// m_textureView, so it is to be used under the lock and before the next call refills the view. It
// does not synchronise the working copy: Clear calls loadWorking first for that reason.
DrawState Device::drawState() {
    DrawState state;
    const Image565& back = m_pBackBuffer->image();
    state.target = ImageArgb{m_working.data(), back.width, back.height, back.width * 4};
    state.clipLeft = static_cast<int>(m_viewport.X);
    state.clipTop = static_cast<int>(m_viewport.Y);
    // Right and bottom are exclusive: X = 10 with Width = 100 covers columns 10 to 109.
    state.clipRight = static_cast<int>(m_viewport.X + m_viewport.Width);
    state.clipBottom = static_cast<int>(m_viewport.Y + m_viewport.Height);
    if (m_pTexture != nullptr) {
        Surface* level = m_pTexture->level();
        m_textureView.texels = level->image();
        // With the fast paths off the 32-bit copy is not requested and the view's argb stays
        // empty.
        m_textureView.argb = fastPathsEnabled() ? level->argbCopy() : ImageArgb{};
        // Lets the drawing code ask for a larger copy only when it needs one. The level is
        // captured as a plain pointer, which is why the callback is set anew from the bound
        // texture on each call.
        m_textureView.covering = [level](int width, int height) { return level->argbCopyCovering(width, height); };
        state.texture = &m_textureView;
    }
    state.stage = m_stage;
    // The texture factor is set as a render state but used by the stage, so it is added to the
    // stage's copy here.
    state.stage.textureFactor = m_adwRenderStates[D3DMRS_TEXTUREFACTOR];
    state.blend = m_adwRenderStates[D3DMRS_ALPHABLENDENABLE] != FALSE;
    state.srcBlend = m_adwRenderStates[D3DMRS_SRCBLEND];
    state.destBlend = m_adwRenderStates[D3DMRS_DESTBLEND];
    state.cull = m_adwRenderStates[D3DMRS_CULLMODE];
    return state;
}

}  // namespace device::d3dm
