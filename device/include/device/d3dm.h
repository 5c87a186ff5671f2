// Direct3D Mobile, as the device layer offers it to the switcher: the object that answers for the
// display adapter, and a software device that draws pre-transformed, textured, alpha-blended
// triangles into a 16-bit back buffer and presents it to a window like a GDI frame.
//
// Every declaration here is our own, written from what Taskreel needs; the numbers of the formats,
// states and flags the switcher passes are the handheld's, so its calls mean what they say.
// Where to start reading the implementation: device/d3dm/Objects.h (the objects behind the
// interfaces), device/d3dm/Raster.h (the two drawing paths).
//
// What this implementation offers, and says so in its capabilities:
//  - One adapter: the device's screen. Its display mode is the screen's size in D3DMFMT_R5G6B5.
//    Without a display GetAdapterDisplayMode fails with D3DMERR_NOTAVAILABLE; a device can still
//    be created (with an explicit back-buffer size) and drawn into, only Present needs a window.
//  - Formats: surfaces, textures and back buffers in D3DMFMT_R5G6B5; index buffers in
//    D3DMFMT_INDEX16 and D3DMFMT_INDEX32. Everything lives in system memory (D3DMPOOL_SYSTEMMEM):
//    the video-memory pool is refused, and the caps say so. One mipmap level per texture, any
//    size up to 8192x8192 (no power-of-two rule).
//  - Vertices: pre-transformed positions (D3DMFVF_XYZRHW_FLOAT), an optional diffuse colour
//    (opaque white without one) and optional texture coordinates, of which the first set (two
//    floats) is used. z and rhw are ignored: there is no depth buffer, and texture coordinates are
//    interpolated without perspective (the vertices are already on the screen).
//  - Triangles (lists, strips and fans), drawn with the top-left fill rule on a 1/256-pixel
//    grid; a triangle with a corner beyond 2^20 pixels, or texture coordinates beyond 65536, is
//    not drawn. Pixel centres lie at (x + 0.5, y + 0.5) and texel centres at
//    ((i + 0.5) / width, ...), as in OpenGL ES, so a quad whose corners lie on pixel edges maps
//    its texels one to one. Culling (D3DMRS_CULLMODE,
//    clockwise on the screen is the front), alpha blending (D3DMRS_ALPHABLENDENABLE with the
//    blend factors ZERO, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTCOLOR,
//    INVDESTCOLOR; the back buffer has no alpha, so DESTALPHA is one), the viewport as a clip.
//  - One texture stage with the operations DISABLE, SELECTARG1/2, MODULATE(2X, 4X), ADD,
//    SUBTRACT and BLENDDIFFUSEALPHA/TEXTUREALPHA/CURRENTALPHA, the arguments DIFFUSE, CURRENT,
//    TEXTURE and TFACTOR (with COMPLEMENT and ALPHAREPLICATE), point or linear filtering for
//    minification and magnification, and the address modes WRAP, MIRROR and CLAMP. The stage
//    starts as on the handheld: COLOROP MODULATE of TEXTURE and CURRENT, ALPHAOP SELECTARG1 of
//    TEXTURE. An R5G6B5 texture has alpha one; without a texture the TEXTURE argument is opaque
//    white. Values outside these are refused with D3DMERR_INVALIDCALL and change nothing.
//  - Image surfaces give a GDI DC on their own pixels (GetDC/ReleaseDC): whatever GDI draws there
//    is in the surface at once.
//  - Reference counts as on the handheld: creation returns a count of one; the device holds
//    the Direct3D Mobile object, and the texture, vertex and index buffers bound to it, until it
//    goes. A texture level holds its texture. Resources do not hold the device.
//  - Calls may come from any thread; a device serialises its own calls.
//
// Drawing paths: a quad that pixman can composite in one call (an axis-aligned rectangle of two
// triangles, texture coordinates that follow the axes, one diffuse colour, a stage result that is
// the texture or a constant, blending off or SRCALPHA/INVSRCALPHA) is drawn by pixman; everything
// else by the general triangle path. Both give the same pixels within one unit of each R5G6B5
// channel. Set TASKREEL_D3DM_DISABLE_FAST_PATHS=1 (read at the first draw), or call
// device::d3dm::setFastPathsEnabled(false), to draw everything through the general path.
//
// Precision and memory: a device draws into a 32-bit working copy of its back buffer and stores
// it as R5G6B5 (by truncation) when the frame is presented or the back buffer is read, so the
// blends of one frame round once rather than after every draw. For the fast path a texture keeps
// an a8r8g8b8 copy of its texels (twice its own size), renewed after any change.
//
// For tests of a caller's time-out: with TASKREEL_D3DM_BLOCK_CREATE=1 in the environment,
// IDirect3DMobile::CreateDevice never returns (it waits until the process ends, or until the
// thread is terminated: the wait is a cancellation point and holds no lock).
// For tests of a device with a smaller texture limit: TASKREEL_D3DM_MAX_TEXTURE_SIZE=N (below
// 8192) makes N the largest texture side the caps report and CreateTexture takes.
#pragma once

#include "device/gdi.h"
#include "device/imaging.h"  // IUnknown

#define D3DM_SDK_VERSION 120u

// ---- Results ------------------------------------------------------------------------------------
#define D3DM_OK S_OK
#define D3DMERR_WRONGTEXTUREFORMAT (static_cast<HRESULT>(0x88760818))
#define D3DMERR_UNSUPPORTEDTEXTUREFILTER (static_cast<HRESULT>(0x88760823))
#define D3DMERR_DRIVERINTERNALERROR (static_cast<HRESULT>(0x88760827))
#define D3DMERR_NOTFOUND (static_cast<HRESULT>(0x88760866))
#define D3DMERR_DEVICELOST (static_cast<HRESULT>(0x88760868))
#define D3DMERR_NOTAVAILABLE (static_cast<HRESULT>(0x8876086A))
#define D3DMERR_INVALIDCALL (static_cast<HRESULT>(0x8876086C))
#define D3DMERR_MEMORYPOOLEMPTY (static_cast<HRESULT>(0x8876017C))

// ---- Enumerations -------------------------------------------------------------------------------
enum D3DMFORMAT {
    D3DMFMT_UNKNOWN = 0,
    D3DMFMT_R8G8B8 = 1,
    D3DMFMT_A8R8G8B8 = 2,
    D3DMFMT_X8R8G8B8 = 3,
    D3DMFMT_R5G6B5 = 4,
    D3DMFMT_X1R5G5B5 = 5,
    D3DMFMT_A1R5G5B5 = 6,
    D3DMFMT_A4R4G4B4 = 7,
    D3DMFMT_R3G3B2 = 8,
    D3DMFMT_A8R3G3B2 = 9,
    D3DMFMT_X4R4G4B4 = 10,
    D3DMFMT_A8P8 = 11,
    D3DMFMT_P8 = 12,
    D3DMFMT_A8 = 13,
    D3DMFMT_UYVY = 14,
    D3DMFMT_YUY2 = 15,
    D3DMFMT_DXT1 = 16,
    D3DMFMT_DXT2 = 17,
    D3DMFMT_DXT3 = 18,
    D3DMFMT_DXT4 = 19,
    D3DMFMT_DXT5 = 20,
    D3DMFMT_D32 = 21,
    D3DMFMT_D15S1 = 22,
    D3DMFMT_D24S8 = 23,
    D3DMFMT_D16 = 24,
    D3DMFMT_D24X8 = 25,
    D3DMFMT_D24X4S4 = 26,
    D3DMFMT_INDEX16 = 27,
    D3DMFMT_INDEX32 = 28,
    D3DMFMT_VERTEXDATA = 29,
    D3DMFMT_D3DMVALUE_FLOAT = 30,
    D3DMFMT_D3DMVALUE_FIXED = 31,
    D3DMFMT_NUMFORMAT = 32,
};

enum D3DMDEVTYPE { D3DMDEVTYPE_DEFAULT = 0 };
#define D3DMADAPTER_DEFAULT 0u

enum D3DMPOOL { D3DMPOOL_VIDEOMEM = 0, D3DMPOOL_SYSTEMMEM = 1, D3DMPOOL_MANAGED = 2 };

enum D3DMRESOURCETYPE {
    D3DMRTYPE_SURFACE = 1,
    D3DMRTYPE_DEPTHSTENCIL = 2,
    D3DMRTYPE_TEXTURE = 3,
    D3DMRTYPE_VERTEXBUFFER = 4,
    D3DMRTYPE_INDEXBUFFER = 5,
};

#define D3DMUSAGE_RENDERTARGET 0x00000001u
#define D3DMUSAGE_DEPTHSTENCIL 0x00000002u
#define D3DMUSAGE_LOCKABLE 0x00000008u
#define D3DMUSAGE_DYNAMIC 0x00000010u

#define D3DMLOCK_READONLY 0x00000001u
#define D3DMLOCK_DISCARD 0x00000002u
#define D3DMLOCK_NOOVERWRITE 0x00000004u

#define D3DMCREATE_MULTITHREADED 0x00000004u

enum D3DMSWAPEFFECT { D3DMSWAPEFFECT_DISCARD = 1, D3DMSWAPEFFECT_FLIP = 2, D3DMSWAPEFFECT_COPY = 3 };
enum D3DMMULTISAMPLE_TYPE { D3DMMULTISAMPLE_NONE = 0 };

enum D3DMPRIMITIVETYPE {
    D3DMPT_POINTLIST = 1,
    D3DMPT_LINELIST = 2,
    D3DMPT_LINESTRIP = 3,
    D3DMPT_TRIANGLELIST = 4,
    D3DMPT_TRIANGLESTRIP = 5,
    D3DMPT_TRIANGLEFAN = 6,
};

enum D3DMRENDERSTATETYPE {
    D3DMRS_FILLMODE = 0,
    D3DMRS_SHADEMODE = 1,
    D3DMRS_ZWRITEENABLE = 2,
    D3DMRS_ALPHATESTENABLE = 3,
    D3DMRS_LASTPIXEL = 4,
    D3DMRS_SRCBLEND = 5,
    D3DMRS_DESTBLEND = 6,
    D3DMRS_CULLMODE = 7,
    D3DMRS_ZFUNC = 8,
    D3DMRS_ALPHAREF = 9,
    D3DMRS_ALPHAFUNC = 10,
    D3DMRS_DITHERENABLE = 11,
    D3DMRS_ALPHABLENDENABLE = 12,
    D3DMRS_FOGENABLE = 13,
    D3DMRS_SPECULARENABLE = 14,
    D3DMRS_TEXTUREFACTOR = 30,
    D3DMRS_CLIPPING = 36,
    D3DMRS_LIGHTING = 37,
    D3DMRS_ZENABLE = 48,
};

enum D3DMCULL { D3DMCULL_NONE = 1, D3DMCULL_CW = 2, D3DMCULL_CCW = 3 };

enum D3DMBLEND {
    D3DMBLEND_ZERO = 1,
    D3DMBLEND_ONE = 2,
    D3DMBLEND_SRCCOLOR = 3,
    D3DMBLEND_INVSRCCOLOR = 4,
    D3DMBLEND_SRCALPHA = 5,
    D3DMBLEND_INVSRCALPHA = 6,
    D3DMBLEND_DESTALPHA = 7,
    D3DMBLEND_INVDESTALPHA = 8,
    D3DMBLEND_DESTCOLOR = 9,
    D3DMBLEND_INVDESTCOLOR = 10,
};

enum D3DMTEXTURESTAGESTATETYPE {
    D3DMTSS_COLOROP = 1,
    D3DMTSS_COLORARG1 = 2,
    D3DMTSS_COLORARG2 = 3,
    D3DMTSS_ALPHAOP = 4,
    D3DMTSS_ALPHAARG1 = 5,
    D3DMTSS_ALPHAARG2 = 6,
    D3DMTSS_TEXCOORDINDEX = 7,
    D3DMTSS_ADDRESSU = 8,
    D3DMTSS_ADDRESSV = 9,
    D3DMTSS_BORDERCOLOR = 10,
    D3DMTSS_MAGFILTER = 11,
    D3DMTSS_MINFILTER = 12,
    D3DMTSS_MIPFILTER = 13,
};

enum D3DMTEXTUREOP {
    D3DMTOP_DISABLE = 1,
    D3DMTOP_SELECTARG1 = 2,
    D3DMTOP_SELECTARG2 = 3,
    D3DMTOP_MODULATE = 4,
    D3DMTOP_MODULATE2X = 5,
    D3DMTOP_MODULATE4X = 6,
    D3DMTOP_ADD = 7,
    D3DMTOP_SUBTRACT = 10,
    D3DMTOP_BLENDDIFFUSEALPHA = 12,
    D3DMTOP_BLENDTEXTUREALPHA = 13,
    D3DMTOP_BLENDFACTORALPHA = 14,
    D3DMTOP_BLENDCURRENTALPHA = 16,
};

// Texture-stage arguments, with the modifiers that may be or-ed in.
#define D3DMTA_SELECTMASK 0x0000000Fu
#define D3DMTA_DIFFUSE 0x00000000u
#define D3DMTA_CURRENT 0x00000001u
#define D3DMTA_TEXTURE 0x00000002u
#define D3DMTA_TFACTOR 0x00000003u
#define D3DMTA_COMPLEMENT 0x00000010u
#define D3DMTA_ALPHAREPLICATE 0x00000020u

enum D3DMTEXTUREFILTERTYPE { D3DMTEXF_NONE = 0, D3DMTEXF_POINT = 1, D3DMTEXF_LINEAR = 2 };
enum D3DMTEXTUREADDRESS { D3DMTADDRESS_WRAP = 1, D3DMTADDRESS_MIRROR = 2, D3DMTADDRESS_CLAMP = 3 };

// Flexible vertex format: a position kind, optional parts, and a count of texture-coordinate sets.
#define D3DMFVF_POSITION_MASK 0x00000007u
#define D3DMFVF_XYZ_FLOAT 0x00000001u
#define D3DMFVF_XYZ_FIXED 0x00000002u
#define D3DMFVF_XYZRHW_FLOAT 0x00000003u
#define D3DMFVF_XYZRHW_FIXED 0x00000004u
#define D3DMFVF_NORMAL_MASK 0x00000030u
#define D3DMFVF_DIFFUSE 0x00000040u
#define D3DMFVF_SPECULAR 0x00000080u
#define D3DMFVF_TEXCOUNT_MASK 0x00000F00u
#define D3DMFVF_TEXCOUNT_SHIFT 8
#define D3DMFVF_TEX0 0x00000000u
#define D3DMFVF_TEX1 0x00000100u
#define D3DMFVF_TEX2 0x00000200u

#define D3DMCLEAR_TARGET 0x00000001u
#define D3DMCLEAR_ZBUFFER 0x00000002u
#define D3DMCLEAR_STENCIL 0x00000004u

// Surface capabilities (D3DMCAPS::SurfaceCaps): which resources may live in which memory.
#define D3DMSURFCAPS_SYSVERTEXBUFFER 0x00000040u
#define D3DMSURFCAPS_VIDVERTEXBUFFER 0x00000080u
#define D3DMSURFCAPS_SYSINDEXBUFFER 0x00000100u
#define D3DMSURFCAPS_VIDINDEXBUFFER 0x00000200u
#define D3DMSURFCAPS_SYSTEXTURE 0x00000400u
#define D3DMSURFCAPS_VIDTEXTURE 0x00000800u
#define D3DMSURFCAPS_SYSIMAGESURFACE 0x00001000u
#define D3DMSURFCAPS_VIDIMAGESURFACE 0x00002000u

// Texture capabilities (D3DMCAPS::TextureCaps).
#define D3DMPTEXTURECAPS_PERSPECTIVE 0x00000001u
#define D3DMPTEXTURECAPS_POW2 0x00000002u
#define D3DMPTEXTURECAPS_ALPHA 0x00000004u
#define D3DMPTEXTURECAPS_SQUAREONLY 0x00000020u
#define D3DMPTEXTURECAPS_ALPHAPALETTE 0x00000080u
#define D3DMPTEXTURECAPS_PROJECTEDSUPPORT 0x00000200u
#define D3DMPTEXTURECAPS_PROJECTED 0x00000400u
#define D3DMPTEXTURECAPS_MIPMAP 0x00004000u

// Filter capabilities (D3DMCAPS::TextureFilterCaps).
#define D3DMPTFILTERCAPS_MINFPOINT 0x00000100u
#define D3DMPTFILTERCAPS_MINFLINEAR 0x00000200u
#define D3DMPTFILTERCAPS_MAGFPOINT 0x01000000u
#define D3DMPTFILTERCAPS_MAGFLINEAR 0x02000000u

// Blend capabilities (D3DMCAPS::SrcBlendCaps, DestBlendCaps): bit (1 << (blend - 1)).
#define D3DMPBLENDCAPS_ZERO 0x00000001u
#define D3DMPBLENDCAPS_ONE 0x00000002u
#define D3DMPBLENDCAPS_SRCCOLOR 0x00000004u
#define D3DMPBLENDCAPS_INVSRCCOLOR 0x00000008u
#define D3DMPBLENDCAPS_SRCALPHA 0x00000010u
#define D3DMPBLENDCAPS_INVSRCALPHA 0x00000020u
#define D3DMPBLENDCAPS_DESTALPHA 0x00000040u
#define D3DMPBLENDCAPS_INVDESTALPHA 0x00000080u
#define D3DMPBLENDCAPS_DESTCOLOR 0x00000100u
#define D3DMPBLENDCAPS_INVDESTCOLOR 0x00000200u

// Primitive capabilities (D3DMCAPS::PrimitiveMiscCaps).
#define D3DMPMISCCAPS_CULLNONE 0x00000010u
#define D3DMPMISCCAPS_CULLCW 0x00000020u
#define D3DMPMISCCAPS_CULLCCW 0x00000040u

// Address capabilities (D3DMCAPS::TextureAddressCaps): bit (1 << (mode - 1)).
#define D3DMPTADDRESSCAPS_WRAP 0x00000001u
#define D3DMPTADDRESSCAPS_MIRROR 0x00000002u
#define D3DMPTADDRESSCAPS_CLAMP 0x00000004u

// ---- Structures ---------------------------------------------------------------------------------
typedef DWORD D3DMCOLOR;  // 0xAARRGGBB
#define D3DMCOLOR_ARGB(a, r, g, b) \
    (static_cast<D3DMCOLOR>((((a) & 0xFFu) << 24) | (((r) & 0xFFu) << 16) | (((g) & 0xFFu) << 8) | ((b) & 0xFFu)))
#define D3DMCOLOR_XRGB(r, g, b) D3DMCOLOR_ARGB(0xFFu, r, g, b)

struct D3DMDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DMFORMAT Format;
};

struct D3DMCAPS {
    D3DMDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD SurfaceCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
};

struct D3DMPRESENT_PARAMETERS {
    UINT BackBufferWidth;   // 0: the screen's width
    UINT BackBufferHeight;  // 0: the screen's height
    D3DMFORMAT BackBufferFormat;  // D3DMFMT_R5G6B5, or D3DMFMT_UNKNOWN for the display's
    UINT BackBufferCount;
    D3DMMULTISAMPLE_TYPE MultiSampleType;
    D3DMSWAPEFFECT SwapEffect;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;  // must be FALSE: there is no depth buffer
    D3DMFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_PresentationInterval;
};

struct D3DMVIEWPORT {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DMRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

struct D3DMLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

struct D3DMSURFACE_DESC {
    D3DMFORMAT Format;
    D3DMRESOURCETYPE Type;
    DWORD Usage;
    D3DMPOOL Pool;
    UINT Size;
    D3DMMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DMVERTEXBUFFER_DESC {
    D3DMFORMAT Format;
    D3DMRESOURCETYPE Type;
    DWORD Usage;
    D3DMPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DMINDEXBUFFER_DESC {
    D3DMFORMAT Format;
    D3DMRESOURCETYPE Type;
    DWORD Usage;
    D3DMPOOL Pool;
    UINT Size;
};

// ---- Interfaces ---------------------------------------------------------------------------------
class IDirect3DMobileDevice;

// An image of pixels: an image surface, a texture's level or the back buffer.
class IDirect3DMobileSurface : public IUnknown {
public:
    virtual HRESULT GetDesc(D3DMSURFACE_DESC* desc) = 0;
    // rect NULL locks the whole surface. One lock at a time.
    virtual HRESULT LockRect(D3DMLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
    // A memory DC that draws straight into the surface's pixels; not while the surface is locked.
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;

protected:
    ~IDirect3DMobileSurface() = default;
};

class IDirect3DMobileTexture : public IUnknown {
public:
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT GetLevelDesc(UINT level, D3DMSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DMobileSurface** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DMLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DMobileTexture() = default;
};

class IDirect3DMobileVertexBuffer : public IUnknown {
public:
    // offset 0 and size 0 lock the whole buffer.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DMVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DMobileVertexBuffer() = default;
};

class IDirect3DMobileIndexBuffer : public IUnknown {
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DMINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DMobileIndexBuffer() = default;
};

class IDirect3DMobile : public IUnknown {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DMDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DMDEVTYPE type, D3DMFORMAT adapterFormat, ULONG usage,
                                      D3DMRESOURCETYPE resourceType, D3DMFORMAT checkFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DMDEVTYPE type, D3DMCAPS* caps) = 0;
    // The window receives the presented frames. See the header comment for
    // TASKREEL_D3DM_BLOCK_CREATE.
    virtual HRESULT CreateDevice(UINT adapter, D3DMDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DMPRESENT_PARAMETERS* parameters, IDirect3DMobileDevice** device) = 0;

protected:
    ~IDirect3DMobile() = default;
};

class IDirect3DMobileDevice : public IUnknown {
public:
    virtual HRESULT GetDirect3D(IDirect3DMobile** d3dm) = 0;
    virtual HRESULT GetDeviceCaps(D3DMCAPS* caps) = 0;
    // Copies the back buffer into the focus window (the arguments must be NULL), through a GDI
    // window DC: the frame reaches the screen the way a GDI frame does.
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT index, int type, IDirect3DMobileSurface** surface) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // No rectangles clears the viewport. Only D3DMCLEAR_TARGET: there is no depth buffer.
    virtual HRESULT Clear(DWORD count, const D3DMRECT* rects, DWORD flags, D3DMCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DMVIEWPORT* viewport) = 0;
    virtual HRESULT GetViewport(D3DMVIEWPORT* viewport) = 0;
    virtual HRESULT SetRenderState(D3DMRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DMRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DMTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DMTEXTURESTAGESTATETYPE state, DWORD* value) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DMFORMAT format, D3DMPOOL pool,
                                  IDirect3DMobileTexture** texture) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DMPOOL pool,
                                       IDirect3DMobileVertexBuffer** buffer) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DMFORMAT format, D3DMPOOL pool,
                                      IDirect3DMobileIndexBuffer** buffer) = 0;
    virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DMFORMAT format,
                                       IDirect3DMobileSurface** surface) = 0;
    // Copies each source rectangle (the whole source when rects is NULL) to the destination at
    // the matching point (the same place when points is NULL). The formats must match, and no
    // rectangle may reach outside either surface.
    virtual HRESULT CopyRects(IDirect3DMobileSurface* source, const RECT* rects, UINT count,
                              IDirect3DMobileSurface* dest, const POINT* points) = 0;

    virtual HRESULT SetTexture(DWORD stage, IDirect3DMobileTexture* texture) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DMobileVertexBuffer* buffer, UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DMobileIndexBuffer* buffer) = 0;
    virtual HRESULT DrawPrimitive(D3DMPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Vertex i of the stream is index value + baseVertexIndex; every index must fall inside
    // [minIndex, minIndex + vertexCount) and the stream.
    virtual HRESULT DrawIndexedPrimitive(D3DMPRIMITIVETYPE type, INT baseVertexIndex, UINT minIndex,
                                         UINT vertexCount, UINT startIndex, UINT primitiveCount) = 0;

protected:
    ~IDirect3DMobileDevice() = default;
};

#define D3DMBACKBUFFER_TYPE_MONO 0

// The Direct3D Mobile object, or NULL (with ERROR_INVALID_PARAMETER as the last error) when
// sdkVersion is not D3DM_SDK_VERSION.
IDirect3DMobile* Direct3DMobileCreate(UINT sdkVersion);

// The device layer's own: switches the pixman fast paths on or off for every device of the
// process (tests run the same scenes through both paths).
namespace device::d3dm {
void setFastPathsEnabled(bool enabled);
bool fastPathsEnabled();
}  // namespace device::d3dm
