// The Direct3D Mobile object and device calls the switcher relies on: creation by SDK version,
// capabilities that tell the truth about what the device then accepts, format checks, reference
// counts, lock round trips, scenes, CopyRects, and drawing through an image surface's GDI DC.
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "D3dmFixture.h"
#include "device/kernel.h"
#include "support/DeviceSession.h"

namespace {

using taskreel::test::D3dmDevice;
using taskreel::test::hex16;
using taskreel::test::rgb565;

// The last error is set to 0 first, so the code read after the refused version can only come from
// that call.
TEST(D3dmObject, CreatedOnlyForItsSdkVersion) {
    SetLastError(0);
    EXPECT_EQ(Direct3DMobileCreate(119), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The version is written as a number here, so this check does not follow a change of
    // D3DM_SDK_VERSION as the other tests would.
    IDirect3DMobile* d3d = Direct3DMobileCreate(120);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    // Release returns the count that is left. Getting 0 shows that creation gave out exactly one
    // reference and that GetAdapterCount kept none.
    EXPECT_EQ(d3d->Release(), 0u);
}

// Without a display the adapter has no mode and a device needs an explicit size.
TEST(D3dmObject, WithoutADisplay) {
    ::unsetenv("DISPLAY");
    // The variable is removed before the object exists, so no display is found whether it is
    // looked up at creation or in the later calls.
    IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DMDISPLAYMODE mode{};
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3DMERR_NOTAVAILABLE);
    // Width, height and format are left at 0 and unknown for CreateDevice to fill in. With no
    // display mode there is no size to take, so the first attempt fails for the missing size.
    D3DMPRESENT_PARAMETERS parameters{0, 0, D3DMFMT_UNKNOWN, 1, D3DMMULTISAMPLE_NONE, D3DMSWAPEFFECT_COPY, TRUE, FALSE,
                                      D3DMFMT_UNKNOWN, 0, 0};
    IDirect3DMobileDevice* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, 0, &parameters, &device), D3DMERR_NOTAVAILABLE);
    // The same structure is used again with just the size added. The format stays unknown going
    // in, and CreateDevice must write the one it chose, R5G6B5, back into the caller's structure.
    parameters.BackBufferWidth = 24;
    parameters.BackBufferHeight = 32;
    ASSERT_EQ(d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, 0, &parameters, &device), D3DM_OK);
    EXPECT_EQ(parameters.BackBufferFormat, D3DMFMT_R5G6B5);
    IDirect3DMobileSurface* back = nullptr;
    // GetBackBuffer hands out a reference of its own, which the test has to release. The
    // description must show the requested 24 by 32, not some default size.
    ASSERT_EQ(device->GetBackBuffer(0, D3DMBACKBUFFER_TYPE_MONO, &back), D3DM_OK);
    D3DMSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3DM_OK);
    EXPECT_EQ(desc.Width, 24u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.Format, D3DMFMT_R5G6B5);
    back->Release();
    device->Release();
    d3d->Release();
}

TEST(D3dmObject, CapsTellWhatTheDeviceAccepts) {
    D3dmDevice device(8, 8);
    ASSERT_TRUE(device.ok());
    D3DMCAPS caps{};
    ASSERT_EQ(device.d3d()->GetDeviceCaps(0, D3DMDEVTYPE_DEFAULT, &caps), D3DM_OK);
    // One adapter is reported, so index 1 is the first that is out of range. The refused call gets
    // the same caps structure, so the checks below also need it to leave the contents of the first
    // call usable.
    EXPECT_EQ(device.d3d()->GetDeviceCaps(1, D3DMDEVTYPE_DEFAULT, &caps), D3DMERR_INVALIDCALL);
    // Everything lives in system memory, and the switcher's 512x1024 textures fit.
    EXPECT_TRUE(caps.SurfaceCaps & D3DMSURFCAPS_SYSTEXTURE);
    EXPECT_TRUE(caps.SurfaceCaps & D3DMSURFCAPS_SYSIMAGESURFACE);
    EXPECT_FALSE(caps.SurfaceCaps & (D3DMSURFCAPS_VIDTEXTURE | D3DMSURFCAPS_VIDIMAGESURFACE |
                                      D3DMSURFCAPS_VIDVERTEXBUFFER | D3DMSURFCAPS_VIDINDEXBUFFER));
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_GE(caps.MaxTextureHeight, 1024u);
    EXPECT_TRUE(caps.TextureFilterCaps & D3DMPTFILTERCAPS_MINFLINEAR);
    EXPECT_TRUE(caps.TextureFilterCaps & D3DMPTFILTERCAPS_MAGFLINEAR);
    EXPECT_TRUE(caps.SrcBlendCaps & D3DMPBLENDCAPS_SRCALPHA);
    EXPECT_TRUE(caps.DestBlendCaps & D3DMPBLENDCAPS_INVSRCALPHA);

    IDirect3DMobileTexture* texture = nullptr;
    // The pool is picked from the caps, as a caller would do it. With the video texture bit clear,
    // as expected above, this comes out as system memory.
    const D3DMPOOL videoOrSystem = (caps.SurfaceCaps & D3DMSURFCAPS_VIDTEXTURE) ? D3DMPOOL_VIDEOMEM : D3DMPOOL_SYSTEMMEM;
    ASSERT_EQ(device->CreateTexture(512, 1024, 1, 0x18, D3DMFMT_R5G6B5, videoOrSystem, &texture), D3DM_OK);
    texture->Release();
    // The pointer still holds the texture just released, so the null check after this call shows
    // that a failed creation clears its output and leaves no stale pointer.
    EXPECT_EQ(device->CreateTexture(512, 1024, 1, 0x18, D3DMFMT_R5G6B5, D3DMPOOL_VIDEOMEM, &texture),
              D3DMERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    // One texel beyond the reported maximum must fail, which makes the cap the real limit and not
    // just a claim. The height of 16 is well within range, so the width alone is at fault.
    EXPECT_EQ(device->CreateTexture(caps.MaxTextureWidth + 1, 16, 1, 0, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &texture),
              D3DMERR_INVALIDCALL);
    // No power-of-two rule unless the caps say so.
    ASSERT_FALSE(caps.TextureCaps & D3DMPTEXTURECAPS_POW2);
    // Neither 240 nor 320 is a power of two, so creation may succeed only because the caps do not
    // ask for powers of two.
    ASSERT_EQ(device->CreateTexture(240, 320, 1, 0, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &texture), D3DM_OK);
    texture->Release();
    // No mipmaps.
    ASSERT_FALSE(caps.TextureCaps & D3DMPTEXTURECAPS_MIPMAP);
    // The third argument is the number of levels; asking for 2 is refused in line with the missing
    // mipmap bit.
    EXPECT_EQ(device->CreateTexture(64, 64, 2, 0, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &texture), D3DMERR_INVALIDCALL);
}

TEST(D3dmObject, CheckDeviceFormatAgreesWithCreation) {
    D3dmDevice device(8, 8);
    ASSERT_TRUE(device.ok());
    IDirect3DMobile* d3d = device.d3d();
    int surfaces = 0, textures = 0;
    // Each value from 0 up to and including D3DMFMT_NUMFORMAT is first asked about and then really
    // created, so values that are not usable formats are tried too.
    for (int f = 0; f <= D3DMFMT_NUMFORMAT; ++f) {
        const auto format = static_cast<D3DMFORMAT>(f);
        const bool surfaceOk = d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_R5G6B5, 0, D3DMRTYPE_SURFACE, format) == D3DM_OK;
        const bool textureOk = d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_R5G6B5, D3DMUSAGE_LOCKABLE,
                                                      D3DMRTYPE_TEXTURE, format) == D3DM_OK;
        surfaces += surfaceOk;
        textures += textureOk;
        IDirect3DMobileSurface* surface = nullptr;
        // Comparing success with the earlier answer catches both kinds of disagreement: a format
        // that is promised but cannot be created, and one that is denied yet works. The pointer
        // starts as null, so a release happens only when something was made.
        EXPECT_EQ(SUCCEEDED(device->CreateImageSurface(4, 4, format, &surface)), surfaceOk) << "format " << f;
        if (surface) surface->Release();
        IDirect3DMobileTexture* texture = nullptr;
        EXPECT_EQ(SUCCEEDED(device->CreateTexture(4, 4, 1, 0, format, D3DMPOOL_SYSTEMMEM, &texture)), textureOk)
            << "format " << f;
        if (texture) texture->Release();
    }
    // Agreement alone would also hold if everything were refused. The counts require exactly one
    // surface format and one texture format, and the next check shows that the surface one is
    // R5G6B5.
    EXPECT_EQ(surfaces, 1);
    EXPECT_EQ(textures, 1);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_R5G6B5, 0, D3DMRTYPE_SURFACE, D3DMFMT_R5G6B5), D3DM_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_R5G6B5, 0, D3DMRTYPE_INDEXBUFFER, D3DMFMT_INDEX32), D3DM_OK);
    // Only the adapter format differs from the accepted surface query above, so the refusal must
    // come from X8R8G8B8 as the display format.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_X8R8G8B8, 0, D3DMRTYPE_SURFACE, D3DMFMT_R5G6B5),
              D3DMERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_R5G6B5, 0, D3DMRTYPE_DEPTHSTENCIL, D3DMFMT_D16),
              D3DMERR_NOTAVAILABLE);
}

TEST(D3dmObject, CreateDeviceRefusesWhatItCannotDo) {
    IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DMPRESENT_PARAMETERS base{};
    base.BackBufferWidth = 16;
    base.BackBufferHeight = 16;
    base.BackBufferFormat = D3DMFMT_R5G6B5;
    base.BackBufferCount = 1;
    base.SwapEffect = D3DMSWAPEFFECT_COPY;
    base.Windowed = TRUE;
    IDirect3DMobileDevice* device = nullptr;
    // The refused settings are made on copies of base, each changing one feature. Base itself
    // creates a device further down, so each failure can be put down to the changed feature.
    D3DMPRESENT_PARAMETERS depth = base;
    depth.EnableAutoDepthStencil = TRUE;
    depth.AutoDepthStencilFormat = D3DMFMT_D16;
    EXPECT_EQ(d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, 0, &depth, &device), D3DMERR_NOTAVAILABLE);
    D3DMPRESENT_PARAMETERS wide = base;
    wide.BackBufferFormat = D3DMFMT_X8R8G8B8;
    EXPECT_EQ(d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, 0, &wide, &device), D3DMERR_NOTAVAILABLE);
    // A wrong adapter index is a bad call, unlike a depth buffer or format that is merely not
    // available, so the expected error differs.
    EXPECT_EQ(d3d->CreateDevice(1, D3DMDEVTYPE_DEFAULT, nullptr, 0, &base, &device), D3DMERR_INVALIDCALL);
    // The pointer was null from the start and has been passed to all three refused calls, so this
    // one check covers them together.
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, D3DMCREATE_MULTITHREADED, &base, &device), D3DM_OK);
    // Without a window there is nothing to present to.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DMERR_INVALIDCALL);
    device->Release();
    // The device keeps a reference to the object that created it, so the device has to go first
    // for this count to reach 0.
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(D3dmObject, ReferenceCounts) {
    IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
    D3DMPRESENT_PARAMETERS parameters{16, 16, D3DMFMT_R5G6B5, 1, D3DMMULTISAMPLE_NONE, D3DMSWAPEFFECT_COPY, TRUE, FALSE,
                                      D3DMFMT_UNKNOWN, 0, 0};
    IDirect3DMobileDevice* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, 0, &parameters, &device), D3DM_OK);
    // The device holds the object.
    EXPECT_EQ(d3d->AddRef(), 3u);
    // Two are left: the test's own and the one the device took. The device's share goes with the
    // device, which is why the last Release of this test can reach 0.
    EXPECT_EQ(d3d->Release(), 2u);

    IDirect3DMobileTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &texture), D3DM_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    // A level counts for its texture.
    IDirect3DMobileSurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3DM_OK);
    // Three is the test's own reference, the one added by getting the level, and this AddRef.
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(texture->Release(), 2u);
    // Releasing the level returns the texture's count, since the two share it. The 1 that is left
    // is the test's reference to the texture.
    EXPECT_EQ(level->Release(), 1u);
    // A bound texture is held by the device until it is unbound.
    ASSERT_EQ(device->SetTexture(0, texture), D3DM_OK);
    // Binding raised the count to 2, so giving up the test's reference leaves the device as sole
    // owner. Unbinding on the next line drops the last one, and the pointer must not be used after
    // that.
    EXPECT_EQ(texture->Release(), 1u);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3DM_OK);

    IDirect3DMobileVertexBuffer* vb = nullptr;
    IDirect3DMobileIndexBuffer* ib = nullptr;
    // The sizes fit one quad: four vertices of 28 bytes make 112, and six 32-bit indices make 24.
    ASSERT_EQ(device->CreateVertexBuffer(112, 0, 0x143, D3DMPOOL_SYSTEMMEM, &vb), D3DM_OK);
    ASSERT_EQ(device->CreateIndexBuffer(24, 0, D3DMFMT_INDEX32, D3DMPOOL_SYSTEMMEM, &ib), D3DM_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 28), D3DM_OK);
    ASSERT_EQ(device->SetIndices(ib), D3DM_OK);
    // Three is the test's reference, the device's stream binding and this AddRef.
    EXPECT_EQ(vb->AddRef(), 3u);
    EXPECT_EQ(vb->Release(), 2u);
    EXPECT_EQ(ib->Release(), 1u);  // the device keeps it alive
    // Resources do not hold the device; the device lets its bindings and the object go.
    IDirect3DMobileSurface* surface = nullptr;
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DMFMT_R5G6B5, &surface), D3DM_OK);
    // The device reaches 0 although a vertex buffer is bound and a surface exists. It drops its
    // bindings on the way: the index buffer, held by the device alone, goes with it and is not
    // touched again, while the vertex buffer still has the test's one reference.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
    D3DMLOCKED_RECT locked{};
    // The surface must stay usable without its device, so it is locked and written after the
    // device has gone.
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3DM_OK);
    static_cast<uint16_t*>(locked.pBits)[0] = 0x1234;
    EXPECT_EQ(surface->UnlockRect(), D3DM_OK);
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(D3dmObject, LockRoundTrips) {
    D3dmDevice device(8, 8);
    ASSERT_TRUE(device.ok());
    IDirect3DMobileVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(112, 0, 0x143, D3DMPOOL_SYSTEMMEM, &vb), D3DM_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 112, &data, 0), D3DM_OK);
    // Multiplying by an odd number keeps all 112 byte values different, so a byte read back later
    // tells which offset it came from.
    for (int i = 0; i < 112; ++i) static_cast<uint8_t*>(data)[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(vb->Lock(0, 112, &data, 0), D3DMERR_INVALIDCALL) << "one lock at a time";
    ASSERT_EQ(vb->Unlock(), D3DM_OK);
    EXPECT_EQ(vb->Unlock(), D3DMERR_INVALIDCALL);
    // 100 + 13 is 113, one byte past the 112 of the buffer. The buffer is unlocked at this point,
    // so the range is the reason for the refusal.
    EXPECT_EQ(vb->Lock(100, 13, &data, 0), D3DMERR_INVALIDCALL) << "beyond the end";
    // A lock with an offset must return a pointer to that offset: the first byte seen is number
    // 28, written as 28 * 7 = 196.
    ASSERT_EQ(vb->Lock(28, 28, &data, 0), D3DM_OK);
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], static_cast<uint8_t>(28 * 7));
    vb->Unlock();
    D3DMVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3DM_OK);
    EXPECT_EQ(desc.Size, 112u);
    EXPECT_EQ(desc.FVF, 0x143u);
    vb->Release();

    IDirect3DMobileTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &texture), D3DM_OK);
    D3DMLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DM_OK);
    // Five texels of two bytes need at least 10 bytes a row. Rows may be padded beyond that, so
    // the code steps by Pitch and not by the width.
    EXPECT_GE(locked.Pitch, 10);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = uint16_t(y * 100 + x);
    ASSERT_EQ(texture->UnlockRect(0), D3DM_OK);
    // The rectangle is left 2, top 1, right 4, bottom 3. The pointer then starts at texel (2, 1),
    // which holds 1 * 100 + 2 = 102. The pitch is still that of the whole texture, so one row down
    // and one texel right is (3, 2), holding 203.
    const RECT part{2, 1, 4, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &part, D3DMLOCK_READONLY), D3DM_OK);
    EXPECT_EQ(static_cast<uint16_t*>(locked.pBits)[0], 102);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[1], 203);
    texture->UnlockRect(0);
    // The right edge of 6 passes the width of 5, while the rows are in range.
    const RECT outside{3, 0, 6, 1};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DMERR_INVALIDCALL);
    texture->Release();
}

TEST(D3dmObject, ScenesStatesAndRefusedDraws) {
    D3dmDevice device(8, 8);
    ASSERT_TRUE(device.ok());
    EXPECT_EQ(device->EndScene(), D3DMERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3DM_OK);
    // The refused second BeginScene must leave the open scene alone, since the EndScene after it
    // has to succeed.
    EXPECT_EQ(device->BeginScene(), D3DMERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3DM_OK);
    // Clear works outside a scene, as the switcher's frame uses it; depth does not exist.
    EXPECT_EQ(device->Clear(0, nullptr, D3DMCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3DM_OK);
    EXPECT_EQ(device.pixel(7, 7), 0xF800);
    EXPECT_EQ(device->Clear(0, nullptr, D3DMCLEAR_TARGET | D3DMCLEAR_ZBUFFER, 0, 1.0f, 0), D3DMERR_INVALIDCALL);

    // A refused state leaves the previous one.
    ASSERT_EQ(device->SetTextureStageState(0, D3DMTSS_MINFILTER, D3DMTEXF_LINEAR), D3DM_OK);
    EXPECT_EQ(device->SetTextureStageState(0, D3DMTSS_MINFILTER, 7), D3DMERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(1, D3DMTSS_COLOROP, D3DMTOP_MODULATE), D3DMERR_INVALIDCALL);
    DWORD value = 0;
    ASSERT_EQ(device->GetTextureStageState(0, D3DMTSS_MINFILTER, &value), D3DM_OK);
    EXPECT_EQ(value, DWORD{D3DMTEXF_LINEAR});
    // This state was never set here, so the value read is the device's default.
    ASSERT_EQ(device->GetTextureStageState(0, D3DMTSS_ALPHAOP, &value), D3DM_OK);
    EXPECT_EQ(value, DWORD{D3DMTOP_SELECTARG1});
    EXPECT_EQ(device->SetRenderState(D3DMRS_CULLMODE, 9), D3DMERR_INVALIDCALL);
    // D3DMCULL_NONE was set by the fixture's constructor, so it is that earlier setting which has
    // to survive the refused value 9.
    ASSERT_EQ(device->GetRenderState(D3DMRS_CULLMODE, &value), D3DM_OK);
    EXPECT_EQ(value, DWORD{D3DMCULL_NONE});

    // Indices outside the stream or the declared range are refused and draw nothing.
    IDirect3DMobileVertexBuffer* vb = nullptr;
    IDirect3DMobileIndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * 28, 0, 0x143, D3DMPOOL_SYSTEMMEM, &vb), D3DM_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DMFMT_INDEX16, D3DMPOOL_SYSTEMMEM, &ib), D3DM_OK);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    const taskreel::test::QuadVertex quad[4] = {taskreel::test::vertexAt(0, 0, 0xFF0000FF), taskreel::test::vertexAt(8, 0, 0xFF0000FF),
                                                taskreel::test::vertexAt(8, 8, 0xFF0000FF), taskreel::test::vertexAt(0, 8, 0xFF0000FF)};
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    // The first triangle is 0, 1, 2 and valid; the second uses index 4, although the four vertices
    // end at index 3. Asking for one or two triangles thus chooses between a good and a bad draw.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 4};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device->SetStreamSource(0, vb, 28);
    device->SetIndices(ib);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DMERR_INVALIDCALL) << "outside a scene";
    device->BeginScene();
    // Declaring five vertices brings index 4 into the declared range, but the buffer holds 112 /
    // 28 = 4 vertices, so the stream's end must stop it.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 5, 0, 2), D3DMERR_INVALIDCALL) << "vertex 4";
    // Two triangles from start index 1 need positions 1 to 6, and the index buffer ends at
    // position 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DMERR_INVALIDCALL) << "index 6";
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DM_OK);
    // The short stride is accepted when it is set. It is the draw that compares it with the 28
    // bytes of the vertex format and refuses.
    EXPECT_EQ(device->SetStreamSource(0, vb, 20), D3DM_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DMERR_INVALIDCALL) << "stride";
    EXPECT_EQ(device->DrawPrimitive(D3DMPT_LINELIST, 0, 1), D3DMERR_INVALIDCALL) << "lines are not drawn";
    device->EndScene();
    // The triangle (0, 0), (8, 0), (8, 8) covers the upper right half, so (6, 1) turns blue. The
    // lower left keeps the red of the first Clear, which also shows that the refused Clear with
    // the depth flag wiped nothing.
    EXPECT_EQ(device.pixel(6, 1), 0x001F) << "the one good triangle";
    EXPECT_EQ(device.pixel(1, 6), 0xF800) << "the refused ones drew nothing";
    vb->Release();
    ib->Release();
}

// The switcher's texture update: GDI draws into an image surface through its DC, CopyRects puts
// the picture into a texture's level, and the texture drawn one to one shows it.
TEST(D3dmObject, ImageSurfaceDcThenCopyRectsIntoATexture) {
    // The back buffer is twice as wide as the quad drawn at the end, so pixels to the right of the
    // quad can be checked as untouched.
    D3dmDevice device(16, 8);
    ASSERT_TRUE(device.ok());
    IDirect3DMobileSurface* surface = nullptr;
    ASSERT_EQ(device->CreateImageSurface(6, 4, D3DMFMT_R5G6B5, &surface), D3DM_OK);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), D3DM_OK);
    ASSERT_NE(dc, nullptr);
    HDC second = nullptr;
    EXPECT_EQ(surface->GetDC(&second), D3DMERR_INVALIDCALL);
    D3DMLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DMERR_INVALIDCALL) << "not while the DC is out";
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive, so the fill covers x 1 to 3 and y 1 to 2.
    RECT area{1, 1, 4, 3};
    ASSERT_TRUE(FillRect(dc, &area, red));
    DeleteObject(red);
    // A blit from another DC, as the screen capture does.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP green = CreateBitmap(2, 2, 1, 16, nullptr);
    HGDIOBJ old = SelectObject(memory, green);
    HBRUSH greenBrush = CreateSolidBrush(RGB(0, 255, 0));
    RECT all{0, 0, 2, 2};
    FillRect(memory, &all, greenBrush);
    DeleteObject(greenBrush);
    // The 2 by 2 blit fills x 4 to 5 and y 2 to 3, the bottom right corner of the 6 by 4 surface.
    ASSERT_TRUE(BitBlt(dc, 4, 2, 2, 2, memory, 0, 0, SRCCOPY));
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected.
    SelectObject(memory, old);
    DeleteObject(green);
    DeleteDC(memory);
    ASSERT_EQ(surface->ReleaseDC(dc), D3DM_OK);
    EXPECT_EQ(surface->ReleaseDC(dc), D3DMERR_INVALIDCALL);

    // The texture starts all blue, so texels outside the copy can be told from copied ones. The
    // fixture owns it, so the test does not release it.
    IDirect3DMobileTexture* texture = device.texture(8, 8, [](int, int) { return uint16_t(0x001F); });
    IDirect3DMobileSurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3DM_OK);
    // The right edge of 7 is beyond the 6 texels of the source surface. The destination would have
    // had room.
    const RECT bad{0, 0, 7, 4};
    EXPECT_EQ(device->CopyRects(surface, &bad, 1, level, nullptr), D3DMERR_INVALIDCALL);
    // Source texel (x, y) lands at (x + 1, y + 2). The black (0, 0) goes to (1, 2), the red (1, 1)
    // to (2, 3) and the green (4, 2) to (5, 4).
    const RECT picture{0, 0, 6, 4};
    const POINT at{1, 2};
    ASSERT_EQ(device->CopyRects(surface, &picture, 1, level, &at), D3DM_OK);
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DMLOCK_READONLY), D3DM_OK);
    // The lambda reads through the current lock, so it may be called only until UnlockRect.
    auto texel = [&](int x, int y) { return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x]; };
    EXPECT_EQ(texel(0, 0), 0x001F) << "outside the copy";
    EXPECT_EQ(texel(1, 2), 0x0000) << "the surface's own black";
    EXPECT_EQ(texel(2, 3), 0xF800) << "the red fill";
    EXPECT_EQ(texel(5, 4), 0x07E0) << "the green blit";
    EXPECT_EQ(texel(7, 7), 0x001F);
    level->UnlockRect();
    level->Release();

    device.clear(0xFF000000);
    device->SetTexture(0, texture);
    // Eight texels over eight pixels each way gives one texel per pixel, so the pixels can be
    // compared with the same positions as the texels above.
    ASSERT_EQ(device.quad(0, 0, 8, 8, 0xFFFFFFFF), D3DM_OK);
    EXPECT_EQ(device.pixel(2, 3), 0xF800);
    EXPECT_EQ(device.pixel(5, 4), 0x07E0);
    EXPECT_EQ(device.pixel(0, 0), 0x001F);
    EXPECT_EQ(device.pixel(9, 0), 0x0000);
    surface->Release();
}

// The device draws from copies it keeps of a texture's texels and of the back buffer: every way
// of changing them (a lock, a DC, CopyRects) must reach the next draw and the next read.
TEST(D3dmObject, ChangesReachTheNextDrawAndRead) {
    D3dmDevice device(4, 4);
    ASSERT_TRUE(device.ok());
    IDirect3DMobileTexture* texture = device.texture(4, 4, [](int, int) { return uint16_t(0xF800); });
    device->SetTexture(0, texture);
    ASSERT_EQ(device.quad(0, 0, 4, 4, 0xFFFFFFFF), D3DM_OK);
    // This first draw matters: it makes the device use the red texels, so the later checks would
    // catch a kept copy that was not refreshed.
    ASSERT_EQ(device.pixel(1, 1), 0xF800);

    D3DMLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DM_OK);
    static_cast<uint16_t*>(locked.pBits)[1] = 0x07E0;  // texel (1, 0)
    texture->UnlockRect(0);
    // The texture is not bound again after the change. The unlock alone has to make the new texel
    // visible to this draw.
    device.quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(device.pixel(1, 0), 0x07E0) << "after a lock";

    IDirect3DMobileSurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3DM_OK);
    HDC dc = nullptr;
    ASSERT_EQ(level->GetDC(&dc), D3DM_OK);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // With exclusive right and bottom edges this is the single texel (2, 2). The DC is given back
    // before the draw.
    RECT square{2, 2, 3, 3};
    FillRect(dc, &square, blue);
    DeleteObject(blue);
    level->ReleaseDC(dc);
    device.quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(device.pixel(2, 2), 0x001F) << "after a DC";

    IDirect3DMobileSurface* white = nullptr;
    ASSERT_EQ(device->CreateImageSurface(1, 1, D3DMFMT_R5G6B5, &white), D3DM_OK);
    ASSERT_EQ(white->LockRect(&locked, nullptr, 0), D3DM_OK);
    static_cast<uint16_t*>(locked.pBits)[0] = 0xFFFF;
    white->UnlockRect();
    const POINT at{3, 3};
    // A null rectangle list with a count of 0 copies the whole source, here one white texel, to
    // the single point (3, 3).
    ASSERT_EQ(device->CopyRects(white, nullptr, 0, level, &at), D3DM_OK);
    device.quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(device.pixel(3, 3), 0xFFFF) << "after CopyRects";
    white->Release();
    level->Release();

    // A write into the back buffer is what the next blend sees.
    IDirect3DMobileSurface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DMBACKBUFFER_TYPE_MONO, &back), D3DM_OK);
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3DM_OK);
    // Pixel (0, 0) becomes blue behind the device's back; the blend below must read this value and
    // not the one it drew last.
    static_cast<uint16_t*>(locked.pBits)[0] = 0x001F;
    back->UnlockRect();
    device->SetTexture(0, nullptr);
    // With no texture bound, the source alpha has to come from the vertex colour, whose alpha is
    // 0x80.
    device->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE);
    device->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
    device->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
    device.quad(0, 0, 1, 1, 0x80FF0000);
    // Source alpha is 128 of 255: red gives 255 * 128 / 255 = 128, and the blue already there
    // keeps 255 * 127 / 255 = 127. In R5G6B5 that is 0x800F.
    EXPECT_EQ(device.pixel(0, 0), rgb565(128, 0, 127));
    // The back buffer keeps the last frame after the device has gone.
    const uint16_t last = device.pixel(2, 2);
    // The pixel above is read first because the fixture reads through the device. Calling forget
    // afterwards clears the fixture's pointer, so its destructor does not release the device a
    // second time, and releases the fixture's textures.
    device->Release();
    device.forget();
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DMLOCK_READONLY), D3DM_OK);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + 2 * locked.Pitch)[2], last);
    back->UnlockRect();
    back->Release();
}

// With TASKREEL_D3DM_BLOCK_CREATE=1 CreateDevice does not return; a caller that gives up can
// terminate the thread it called from, as the switcher's time-out does.
TEST(D3dmObject, CreateDeviceCanBeToldToBlock) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not support ending a thread by cancellation (TerminateThread uses pthread_cancel)";
#endif
    ::setenv("TASKREEL_D3DM_BLOCK_CREATE", "1", 1);
    // The test and the thread share this through a pointer to the test's stack, so the thread must
    // have ended before the test returns. The flags are atomic because one thread writes them
    // while the other reads.
    struct Call {
        IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
        std::atomic<bool> entered{false};
        std::atomic<bool> returned{false};
    } call;
    // The lambda captures nothing, so it can be passed as a plain thread function; the shared
    // state comes in through the parameter.
    auto thread = [](LPVOID parameter) -> DWORD {
        auto* c = static_cast<Call*>(parameter);
        D3DMPRESENT_PARAMETERS parameters{16, 16, D3DMFMT_R5G6B5, 1, D3DMMULTISAMPLE_NONE, D3DMSWAPEFFECT_COPY, TRUE,
                                          FALSE, D3DMFMT_UNKNOWN, 0, 0};
        IDirect3DMobileDevice* device = nullptr;
        // Set just before the call, so the test does not end a thread that has not yet got this
        // far.
        c->entered = true;
        c->d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, D3DMCREATE_MULTITHREADED, &parameters, &device);
        c->returned = true;
        return 0;
    };
    HANDLE handle = CreateThread(nullptr, 0, thread, &call, 0, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(taskreel::test::waitUntil([&] { return call.entered.load(); }));
    EXPECT_TRUE(TerminateThread(handle, 0));
    // Termination is only a request until the handle is signalled. After this wait the thread can
    // no longer touch the shared structure, and the flag still being false shows that CreateDevice
    // never returned.
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(call.returned.load());
    CloseHandle(handle);
    ::unsetenv("TASKREEL_D3DM_BLOCK_CREATE");
    // Without the variable the same call returns a device.
    IDirect3DMobileDevice* device = nullptr;
    D3DMPRESENT_PARAMETERS parameters{16, 16, D3DMFMT_R5G6B5, 1, D3DMMULTISAMPLE_NONE, D3DMSWAPEFFECT_COPY, TRUE, FALSE,
                                      D3DMFMT_UNKNOWN, 0, 0};
    // The same object is used again, so the call that was cut off must not have left it locked or
    // otherwise unable to create a device.
    ASSERT_EQ(call.d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, nullptr, 0, &parameters, &device), D3DM_OK);
    device->Release();
    call.d3d->Release();
}

}  // namespace
