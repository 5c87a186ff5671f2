// A texture whose picture fills only its corner, as the switcher's screenshots fill their
// power-of-two textures, must draw exactly as the same texels written whole: the device widens
// only the written corner for pixman, and every address mode, filter and reach of a quad must
// still see the zero texels beyond it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "D3dmFixture.h"

namespace taskreel::test {
namespace {

// Draws the same textured quad from differently filled 16x16 textures and compares the resulting
// pixels one by one. A row of kCases gives the quad and the sampling states, drawn() turns it into
// pixels on a fresh device, and a callable passed to drawn() decides how the texture gets its
// texels. The texture written whole is the reference for the corner locked alone and the corner
// copied in, and a texture of zeros is the reference for one left unwritten. A separate test keeps
// one device and one texture and alternates writes with draws, so there the order of the steps is
// what is tested.
constexpr int kTextureSize = 16;
constexpr int kPictureWidth = 6, kPictureHeight = 5;

// Neighbours differ wildly, so a texel read from the wrong place shows.
uint16_t pictureTexel(int x, int y) { return static_cast<uint16_t>((x * 0x1F3B + y * 0x6A27) ^ 0x5A5A); }

// The picture ends before column 6 and row 5: (5, 4) is its last texel, while (6, 4) and (5, 5)
// give 0. The whole and the corner writes both take their values from here, so the two textures
// hold the same texels.
uint16_t texelOrZero(int x, int y) { return x < kPictureWidth && y < kPictureHeight ? pictureTexel(x, y) : 0; }

// A null area locks and fills the whole level. Being void, the helper can use ASSERT_EQ, which on
// failure leaves this function but not its caller.
void writeTexels(IDirect3DMobileTexture* texture, const RECT* area) {
    D3DMLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, area, 0), D3DM_OK);
    const RECT all{0, 0, kTextureSize, kTextureSize};
    const RECT& r = area ? *area : all;
    for (LONG y = r.top; y < r.bottom; ++y) {
        // pBits points at the first texel of the locked area, not of the texture, so r.top and
        // r.left are subtracted. Pitch counts bytes, hence the step through uint8_t before the
        // cast to texels.
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + (y - r.top) * locked.Pitch);
        for (LONG x = r.left; x < r.right; ++x) row[x - r.left] = texelOrZero(x, y);
    }
    texture->UnlockRect(0);
}

// The picture copied in from an image surface, as the switcher uploads a screenshot.
void copyPicture(D3dmDevice& device, IDirect3DMobileTexture* texture) {
    // The image surface and the level each hold a reference taken here, and both are released at
    // the end; the texture itself stays with the caller.
    IDirect3DMobileSurface* picture = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kPictureWidth, kPictureHeight, D3DMFMT_R5G6B5, &picture), D3DM_OK);
    D3DMLOCKED_RECT locked{};
    ASSERT_EQ(picture->LockRect(&locked, nullptr, 0), D3DM_OK);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = pictureTexel(x, y);
    picture->UnlockRect();
    IDirect3DMobileSurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3DM_OK);
    // With no rectangles and no points the whole 6x5 source lands at the level's top left, the
    // same texels that a lock of the corner would write.
    ASSERT_EQ(device->CopyRects(picture, nullptr, 0, level, nullptr), D3DM_OK);
    level->Release();
    picture->Release();
}

// Corners x0 to y1 are in target pixels, u0 to v1 in texture widths and heights. The one address
// mode serves both u and v, the one filter both enlarging and reducing, and the top byte of color
// is the blend alpha.
struct QuadCase {
    const char* name;
    DWORD address;
    DWORD filter;
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    DWORD color;
};

// The picture's share of the texture: 6 / 16 = 0.375 across and 5 / 16 = 0.3125 down.
const float kU = float(kPictureWidth) / kTextureSize, kV = float(kPictureHeight) / kTextureSize;

// Linear filtering reads past the picture even when the coordinates stop at its edge. In the
// enlarged cases pixel 3 has its centre 0.2 into a quad 24.6 wide, at texel 0.2 / 24.6 * 6 = 0.05;
// less the half texel that is -0.45, so column -1 takes part. Wrapping makes that column 15, a
// zero, while clamping and mirroring make it column 0. A u of 0.6 reaches texel 9.6, well into the
// zeros.
const QuadCase kCases[] = {
    {"PictureEnlargedBlended", D3DMTADDRESS_WRAP, D3DMTEXF_LINEAR, 3.3f, 2.6f, 27.9f, 23.2f, 0, 0, kU, kV, 0xC0FFFFFF},
    {"PictureEnlargedClamped", D3DMTADDRESS_CLAMP, D3DMTEXF_LINEAR, 3.3f, 2.6f, 27.9f, 23.2f, 0, 0, kU, kV, 0xFFFFFFFF},
    {"PictureEnlargedMirrored", D3DMTADDRESS_MIRROR, D3DMTEXF_LINEAR, 3.3f, 2.6f, 27.9f, 23.2f, 0, 0, kU, kV, 0xFFFFFFFF},
    {"PictureReduced", D3DMTADDRESS_WRAP, D3DMTEXF_LINEAR, 1.0f, 1.0f, 4.5f, 3.5f, 0, 0, kU, kV, 0x80FFFFFF},
    {"WholeTextureWrapped", D3DMTADDRESS_WRAP, D3DMTEXF_LINEAR, 0, 0, 32, 32, 0, 0, 1, 1, 0xFFFFFFFF},
    {"BeyondThePictureWrapped", D3DMTADDRESS_WRAP, D3DMTEXF_LINEAR, 0, 0, 32, 32, 0, 0, 0.6f, 0.55f, 0xFFFFFFFF},
    {"BeyondThePictureMirrored", D3DMTADDRESS_MIRROR, D3DMTEXF_LINEAR, 0, 0, 32, 32, 0, 0, 0.6f, 0.55f, 0xFFFFFFFF},
    {"BeforeAndBeyondWrapped", D3DMTADDRESS_WRAP, D3DMTEXF_LINEAR, 0, 0, 32, 32, -0.3f, -0.2f, 0.7f, 0.6f, 0xFFFFFFFF},
    {"BeforeAndBeyondMirrored", D3DMTADDRESS_MIRROR, D3DMTEXF_LINEAR, 0, 0, 32, 32, -0.6f, -0.5f, 0.5f, 0.9f, 0xFFFFFFFF},
    {"BeforeAndBeyondClamped", D3DMTADDRESS_CLAMP, D3DMTEXF_LINEAR, 0, 0, 32, 32, -0.6f, -0.5f, 1.5f, 1.2f, 0xFFFFFFFF},
    {"OneToOneBeyondPoint", D3DMTADDRESS_WRAP, D3DMTEXF_POINT, 2, 3, 18, 19, 0, 0, 1, 1, 0xFFFFFFFF},
    {"TwoTexturesWidePoint", D3DMTADDRESS_WRAP, D3DMTEXF_POINT, 0, 0, 32, 32, 0, 0, 2, 2, 0xFFFFFFFF},
};

class D3dmPartialTexture : public ::testing::TestWithParam<QuadCase> {
protected:
    // The case drawn over a grey back with the texture as written by write.
    template <class Write>
    std::vector<uint16_t> drawn(Write write) {
        // Each call builds its own device, so no state or texel from one way of writing reaches
        // the next.
        const QuadCase& c = GetParam();
        D3dmDevice device(32, 32);
        // A function that returns a value can't use the ASSERT macros, so failures are recorded
        // with EXPECT or ADD_FAILURE and an empty vector is returned. Two empty vectors compare
        // equal later, but the test has failed by then.
        EXPECT_TRUE(device.ok());
        if (!device.ok()) return {};
        IDirect3DMobileTexture* texture = device.texture(kTextureSize, kTextureSize, nullptr);
        if (texture == nullptr) ADD_FAILURE() << "no texture";
        if (texture == nullptr) return {};
        write(device, texture);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DMTSS_ADDRESSU, c.address);
        device->SetTextureStageState(0, D3DMTSS_ADDRESSV, c.address);
        device->SetTextureStageState(0, D3DMTSS_MAGFILTER, c.filter);
        device->SetTextureStageState(0, D3DMTSS_MINFILTER, c.filter);
        // The blend alpha comes from the quad's colour alone, so 0xC0 in a case weighs the texture
        // by 192 / 255.
        device->SetTextureStageState(0, D3DMTSS_ALPHAOP, D3DMTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DMTSS_ALPHAARG1, D3DMTA_DIFFUSE);
        device->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
        device->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
        // The back is not black, so at full alpha a zero texel that was drawn can be told from a
        // pixel that was not.
        device.clear(0xFF406080);
        EXPECT_EQ(device.quad(c.x0, c.y0, c.x1, c.y1, c.color, c.u0, c.v0, c.u1, c.v1), D3DM_OK);
        return device.pixels();
    }
};

// The sizes must agree before the loop indexes both vectors. Reporting stops after five pixels,
// and the 32 in the coordinates is the width of the device made in drawn(), so the two must change
// together.
void expectSame(const std::vector<uint16_t>& expected, const std::vector<uint16_t>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    int wrong = 0;
    for (size_t i = 0; i < expected.size() && wrong < 5; ++i)
        if (expected[i] != actual[i]) {
            ++wrong;
            ADD_FAILURE() << "pixel (" << i % 32 << ", " << i / 32 << "): " << hex16(actual[i]) << ", written whole "
                          << hex16(expected[i]);
        }
}

TEST_P(D3dmPartialTexture, CornerDrawsAsTheWholeTexture) {
    const auto whole = drawn([](D3dmDevice&, IDirect3DMobileTexture* t) { writeTexels(t, nullptr); });
    // The traces stay in force to the end of the test, so a later failure lists the earlier steps
    // too; the one added last names the step that failed.
    SCOPED_TRACE("the picture locked alone");
    const RECT corner{0, 0, kPictureWidth, kPictureHeight};
    expectSame(whole, drawn([&](D3dmDevice&, IDirect3DMobileTexture* t) { writeTexels(t, &corner); }));
    SCOPED_TRACE("the picture copied in");
    expectSame(whole, drawn([](D3dmDevice& d, IDirect3DMobileTexture* t) { copyPicture(d, t); }));
    SCOPED_TRACE("never written");
    // The reference for an untouched texture: the write at (15, 15) stretches the written part to
    // the far corner without changing any value from zero. The texture compared with it gets no
    // write at all.
    const auto zero = drawn([](D3dmDevice&, IDirect3DMobileTexture* t) {
        const RECT none{kTextureSize - 1, kTextureSize - 1, kTextureSize, kTextureSize};
        D3DMLOCKED_RECT locked{};
        t->LockRect(0, &locked, &none, 0);  // a zero written at the far corner: the whole is zero
        *static_cast<uint16_t*>(locked.pBits) = 0;
        t->UnlockRect(0);
    });
    expectSame(zero, drawn([](D3dmDevice&, IDirect3DMobileTexture*) {}));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Quads, D3dmPartialTexture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<QuadCase>& quad) { return std::string(quad.param.name); });

// A texture drawn from its corner and then written further, through a lock, a DC and CopyRects,
// draws the new texels: the copy grows with what is written.
TEST(D3dmPartialTextureGrowth, LaterWritesBeyondTheCornerAreDrawn) {
    // Target and texture are both 16x16 and the quad covers both, so pixel (x, y) shows texel (x,
    // y) and the checks can name texels directly.
    D3dmDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    IDirect3DMobileTexture* texture = device.texture(kTextureSize, kTextureSize, nullptr);
    ASSERT_NE(texture, nullptr);
    const RECT corner{0, 0, 2, 2};
    writeTexels(texture, &corner);
    device->SetTexture(0, texture);
    // This draw has to come before the later writes: it makes the device use the texture while
    // just its 2x2 corner is written, and what follows must then show up in spite of that.
    ASSERT_EQ(device.quad(0, 0, 16, 16, 0xFFFFFFFF), D3DM_OK);
    EXPECT_EQ(device.pixel(1, 1), pictureTexel(1, 1));
    EXPECT_EQ(device.pixel(9, 9), 0x0000);

    D3DMLOCKED_RECT locked{};
    // A lock of the single texel (9, 9), so pBits points straight at it.
    const RECT beyond{9, 9, 10, 10};
    ASSERT_EQ(texture->LockRect(0, &locked, &beyond, 0), D3DM_OK);
    *static_cast<uint16_t*>(locked.pBits) = 0xF800;
    texture->UnlockRect(0);
    ASSERT_EQ(device.quad(0, 0, 16, 16, 0xFFFFFFFF), D3DM_OK);
    EXPECT_EQ(device.pixel(9, 9), 0xF800) << "after a lock beyond the corner";
    // The first corner must survive the growth, so an old texel is checked next to the new one.
    EXPECT_EQ(device.pixel(1, 1), pictureTexel(1, 1));

    // The level stays referenced through both the DC and the CopyRects steps and is released after
    // the last copy.
    IDirect3DMobileSurface* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3DM_OK);
    HDC dc = nullptr;
    ASSERT_EQ(level->GetDC(&dc), D3DM_OK);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // FillRect leaves out the right and bottom edges, so this paints the one texel (14, 13).
    RECT square{14, 13, 15, 14};
    FillRect(dc, &square, blue);
    DeleteObject(blue);
    // The DC is given back before the next draw, which has to see what GDI painted.
    level->ReleaseDC(dc);
    ASSERT_EQ(device.quad(0, 0, 16, 16, 0xFFFFFFFF), D3DM_OK);
    EXPECT_EQ(device.pixel(14, 13), 0x001F) << "after a DC";
    EXPECT_EQ(device.pixel(9, 9), 0xF800);

    // The texels copied out, one row changed, and all copied back in: only that row differs.
    IDirect3DMobileSurface* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kTextureSize, kTextureSize, D3DMFMT_R5G6B5, &image), D3DM_OK);
    ASSERT_EQ(device->CopyRects(level, nullptr, 0, image, nullptr), D3DM_OK);
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3DM_OK);
    // Row 11, column 4: the row offset is in bytes, the column in 16-bit texels.
    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + 11 * locked.Pitch)[4] = 0x07E0;
    image->UnlockRect();
    ASSERT_EQ(device->CopyRects(image, nullptr, 0, level, nullptr), D3DM_OK);
    image->Release();
    level->Release();
    ASSERT_EQ(device.quad(0, 0, 16, 16, 0xFFFFFFFF), D3DM_OK);
    EXPECT_EQ(device.pixel(4, 11), 0x07E0) << "after CopyRects of a changed row";
    // The copy back rewrote the whole level, so the texels from the DC and from the first lock
    // must have come through the round trip unchanged.
    EXPECT_EQ(device.pixel(14, 13), 0x001F);
    EXPECT_EQ(device.pixel(1, 1), pictureTexel(1, 1));
}

}  // namespace
}  // namespace taskreel::test
