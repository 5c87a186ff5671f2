// DrawPrimitive and DrawIndexedPrimitive: read the vertices of the bound stream (through the
// bound indices when indexed) in the layout its flexible vertex format gives, check that every
// read stays inside the buffers, and hand the triangles of the primitive type to the rasteriser.
#include <cstring>

#include "Device.h"

namespace device::d3dm {

namespace {

// Where the parts of a vertex are, in bytes; size 0 when the format cannot be drawn.
struct Layout {
    size_t size = 0;
    // Offsets of the diffuse colour and the first texture coordinate pair; -1 means the format has
    // none, which readVertex tests before it reads.
    int diffuse = -1;
    int texture = -1;
};

Layout layoutOf(DWORD fvf) {
    Layout layout;
    // Returning the untouched Layout leaves size at 0, which draw() turns into
    // D3DMERR_INVALIDCALL.
    if ((fvf & D3DMFVF_POSITION_MASK) != D3DMFVF_XYZRHW_FLOAT || (fvf & D3DMFVF_NORMAL_MASK) != 0) return layout;
    // The position takes 16 bytes: x, y, z and rhw as four floats. With diffuse and one texture
    // set, the colour is at 16, the coordinates at 20 and the size is 28.
    size_t offset = 16;
    if (fvf & D3DMFVF_DIFFUSE) layout.diffuse = static_cast<int>(offset), offset += 4;
    // Specular is not read, but its four bytes still push the texture coordinates along.
    if (fvf & D3DMFVF_SPECULAR) offset += 4;
    const DWORD sets = (fvf & D3DMFVF_TEXCOUNT_MASK) >> D3DMFVF_TEXCOUNT_SHIFT;
    if (sets > 0) layout.texture = static_cast<int>(offset);
    // Each set counts as two floats. Only the first is drawn, yet the size covers them all.
    layout.size = offset + 8 * sets;
    return layout;
}

RasterVertex readVertex(const uint8_t* p, const Layout& layout) {
    RasterVertex v;
    // The buffer is plain bytes and the stride can be any number, so a vertex may be unaligned;
    // memcpy avoids reading through a misaligned float pointer.
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    if (layout.diffuse >= 0) std::memcpy(&v.diffuse, p + layout.diffuse, 4);
    if (layout.texture >= 0) {
        std::memcpy(&v.u, p + layout.texture, 4);
        std::memcpy(&v.v, p + layout.texture + 4, 4);
    }
    return v;
}

// How many vertices the primitives take, or 0 for a type that is not drawn.
size_t verticesFor(D3DMPRIMITIVETYPE type, size_t primitives) {
    switch (type) {
    case D3DMPT_TRIANGLELIST: return primitives * 3;
    case D3DMPT_TRIANGLESTRIP:
    // With zero primitives this still gives 2, so callers test primitiveCount separately.
    case D3DMPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// The k-th triangle of the primitive, as positions in the vertex order; strips keep the winding.
void triangleOf(D3DMPRIMITIVETYPE type, size_t k, size_t out[3]) {
    if (type == D3DMPT_TRIANGLELIST) {
        out[0] = 3 * k, out[1] = 3 * k + 1, out[2] = 3 * k + 2;
    } else if (type == D3DMPT_TRIANGLEFAN) {
        out[0] = 0, out[1] = k + 1, out[2] = k + 2;
    } else if (k % 2 == 0) {
        out[0] = k, out[1] = k + 1, out[2] = k + 2;
    } else {
        // Odd strip triangles swap their first two corners: k = 1 gives 2, 1, 3.
        out[0] = k + 1, out[1] = k, out[2] = k + 2;
    }
}

}  // namespace

// Callers hold m_mutex, have checked the stream, and pass an order of verticesFor(type,
// primitiveCount) entries, which covers the highest position triangleOf returns.
HRESULT Device::draw(D3DMPRIMITIVETYPE type, const std::vector<uint32_t>& order, size_t primitiveCount) {
    const Layout layout = layoutOf(m_pStream->fvf());
    const std::vector<uint8_t>& bytes = m_pStream->bytes();
    // Since size is not 0 here, this also refuses a zero stride before the division below.
    if (layout.size == 0 || m_nStride < layout.size) return D3DMERR_INVALIDCALL;
    // The last vertex needs only its layout.size bytes, not a whole stride: 100 bytes with size 28
    // and stride 32 give 72 / 32 + 1 = 3 vertices, the third ending at byte 92.
    const size_t available = bytes.size() < layout.size ? 0 : (bytes.size() - layout.size) / m_nStride + 1;
    std::vector<RasterVertex> triangles(primitiveCount * 3);
    for (size_t k = 0; k < primitiveCount; ++k) {
        size_t corner[3];
        triangleOf(type, k, corner);
        for (int i = 0; i < 3; ++i) {
            const uint32_t vertex = order[corner[i]];
            if (vertex >= available) return D3DMERR_INVALIDCALL;
            triangles[3 * k + i] = readVertex(bytes.data() + size_t(vertex) * m_nStride, layout);
        }
    }
    // Comes after every vertex has been checked and read, so a refused draw leaves the working
    // copy alone.
    loadWorking();
    drawTriangles(drawState(), triangles.data(), primitiveCount);
    // The back buffer's surface is now out of date until the working copy is stored into it.
    m_eSync = Sync::WorkingNewer;
    return D3DM_OK;
}

HRESULT Device::DrawPrimitive(D3DMPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const size_t count = verticesFor(type, primitiveCount);
    // The primitive limit is tested before order is allocated, so it also bounds that allocation.
    if (!m_bInScene || m_pStream == nullptr || m_pStream->locked() || count == 0 || primitiveCount == 0 ||
        primitiveCount > implementationCaps().MaxPrimitiveCount || !m_pBackBuffer->idle())
        return D3DMERR_INVALIDCALL;
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(startVertex + i);
    if (startVertex + count - 1 < startVertex) return D3DMERR_INVALIDCALL;
    return draw(type, order, primitiveCount);
}

HRESULT Device::DrawIndexedPrimitive(D3DMPRIMITIVETYPE type, INT baseVertexIndex, UINT minIndex, UINT vertexCount,
                                     UINT startIndex, UINT primitiveCount) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const size_t count = verticesFor(type, primitiveCount);
    if (!m_bInScene || m_pStream == nullptr || m_pStream->locked() || m_pIndices == nullptr ||
        m_pIndices->locked() || count == 0 || primitiveCount == 0 ||
        primitiveCount > implementationCaps().MaxPrimitiveCount || !m_pBackBuffer->idle())
        return D3DMERR_INVALIDCALL;
    const size_t indexSize = m_pIndices->format() == D3DMFMT_INDEX32 ? 4 : 2;
    const std::vector<uint8_t>& indices = m_pIndices->bytes();
    // Dividing first counts whole indices only: 7 bytes of 16-bit indices hold 3.
    if (size_t(startIndex) + count > indices.size() / indexSize) return D3DMERR_INVALIDCALL;
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        if (indexSize == 4) {
            std::memcpy(&index, indices.data() + (startIndex + i) * 4, 4);
        } else {
            uint16_t small = 0;
            std::memcpy(&small, indices.data() + (startIndex + i) * 2, 2);
            index = small;
        }
        // Signed 64-bit arithmetic lets a negative base work: base -4 with index 10 is vertex 6.
        const int64_t vertex = int64_t{baseVertexIndex} + index;
        // minIndex and vertexCount limit the index before the base is added: 10 and 4 admit 10 to
        // 13. Testing index < minIndex first keeps the unsigned subtraction from wrapping. The
        // bounds on vertex make the cast below lossless; draw() checks it against the stream's
        // size.
        if (index < minIndex || index - minIndex >= vertexCount || vertex < 0 || vertex > 0xFFFFFFFF)
            return D3DMERR_INVALIDCALL;
        order[i] = static_cast<uint32_t>(vertex);
    }
    return draw(type, order, primitiveCount);
}

}  // namespace device::d3dm
