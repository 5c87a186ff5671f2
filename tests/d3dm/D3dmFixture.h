// A Direct3D Mobile device without a window, drawing into a back buffer of a chosen size, with
// helpers to make textures, draw one quad or triangle in the switcher's vertex format, and read
// the back buffer. The device needs no display: only Present does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/d3dm.h"

namespace taskreel::test {

// The switcher's vertex (FVF 0x143, 28 bytes).
struct QuadVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD kQuadFvf = D3DMFVF_XYZRHW_FLOAT | D3DMFVF_DIFFUSE | D3DMFVF_TEX1;

inline QuadVertex vertexAt(float x, float y, DWORD color, float u = 0, float v = 0) {
    return QuadVertex{x, y, 0.5f, 1.0f, color, u, v};
}

// R5G6B5 from 8-bit channels by truncation, as the device stores colours.
constexpr uint16_t rgb565(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// True when each channel differs by at most `units` of its own width (5, 6, 5 bits).
inline bool near565(uint16_t a, uint16_t b, int units = 1) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a >> 11, b >> 11) <= units && d((a >> 5) & 0x3F, (b >> 5) & 0x3F) <= units && d(a & 0x1F, b & 0x1F) <= units;
}

class D3dmDevice {
public:
    D3dmDevice(int width, int height, HWND window = nullptr) : m_width(width), m_height(height) {
        m_d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
        D3DMPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = static_cast<UINT>(width);
        parameters.BackBufferHeight = static_cast<UINT>(height);
        parameters.BackBufferFormat = D3DMFMT_R5G6B5;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DMSWAPEFFECT_COPY;
        parameters.Windowed = TRUE;
        if (m_d3d) m_result = m_d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, window, 0, &parameters, &m_device);
        if (m_device) m_device->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_NONE);
    }
    ~D3dmDevice() {
        for (IUnknown* object : m_owned) object->Release();
        if (m_device) m_device->Release();
        if (m_d3d) m_d3d->Release();
    }
    D3dmDevice(const D3dmDevice&) = delete;
    D3dmDevice& operator=(const D3dmDevice&) = delete;

    bool ok() const { return m_device != nullptr; }
    // The test released the device itself (and the textures went with their own counts).
    void forget() {
        for (IUnknown* object : m_owned) object->Release();
        m_owned.clear();
        m_device = nullptr;
    }
    HRESULT createResult() const { return m_result; }
    IDirect3DMobile* d3d() const { return m_d3d; }
    IDirect3DMobileDevice* operator->() const { return m_device; }
    IDirect3DMobileDevice* get() const { return m_device; }

    // A texture filled by texel(x, y), or left as created (zero) without it, owned by the fixture.
    IDirect3DMobileTexture* texture(int width, int height, const std::function<uint16_t(int, int)>& texel) {
        IDirect3DMobileTexture* created = nullptr;
        if (FAILED(m_device->CreateTexture(width, height, 1, 0x18, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &created)))
            return nullptr;
        D3DMLOCKED_RECT locked{};
        if (texel && SUCCEEDED(created->LockRect(0, &locked, nullptr, 0))) {
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < width; ++x) row[x] = texel(x, y);
            }
            created->UnlockRect(0);
        }
        m_owned.push_back(created);
        return created;
    }

    // Draws the vertices as a triangle list (indices 0,1,2,0,2,3 for four, 0,1,2 for three)
    // through 32-bit indices, inside a scene. Returns the draw's result.
    HRESULT draw(const std::vector<QuadVertex>& vertices) {
        IDirect3DMobileVertexBuffer* vb = nullptr;
        IDirect3DMobileIndexBuffer* ib = nullptr;
        const UINT vbBytes = static_cast<UINT>(vertices.size() * sizeof(QuadVertex));
        const std::vector<uint32_t> indices =
            vertices.size() == 4 ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<uint32_t>{0, 1, 2};
        m_device->CreateVertexBuffer(vbBytes, 0, kQuadFvf, D3DMPOOL_SYSTEMMEM, &vb);
        m_device->CreateIndexBuffer(static_cast<UINT>(indices.size() * 4), 0, D3DMFMT_INDEX32, D3DMPOOL_SYSTEMMEM, &ib);
        void* data = nullptr;
        vb->Lock(0, vbBytes, &data, 0);
        std::memcpy(data, vertices.data(), vbBytes);
        vb->Unlock();
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, indices.data(), indices.size() * 4);
        ib->Unlock();
        m_device->SetStreamSource(0, vb, sizeof(QuadVertex));
        m_device->SetIndices(ib);
        m_device->BeginScene();
        const HRESULT result = m_device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices.size()),
                                                              0, static_cast<UINT>(indices.size() / 3));
        m_device->EndScene();
        vb->Release();
        ib->Release();
        return result;
    }

    // A quad from (x0, y0) to (x1, y1) with texture coordinates (u0, v0) to (u1, v1), clockwise.
    HRESULT quad(float x0, float y0, float x1, float y1, DWORD color, float u0 = 0, float v0 = 0, float u1 = 1,
                 float v1 = 1) {
        return draw({vertexAt(x0, y0, color, u0, v0), vertexAt(x1, y0, color, u1, v0), vertexAt(x1, y1, color, u1, v1),
                     vertexAt(x0, y1, color, u0, v1)});
    }

    void clear(D3DMCOLOR color) { m_device->Clear(0, nullptr, D3DMCLEAR_TARGET, color, 1.0f, 0); }

    // The back buffer, row by row.
    std::vector<uint16_t> pixels() const {
        std::vector<uint16_t> out(size_t(m_width) * m_height, 0xDEAD);
        IDirect3DMobileSurface* back = nullptr;
        if (FAILED(m_device->GetBackBuffer(0, D3DMBACKBUFFER_TYPE_MONO, &back))) return out;
        D3DMLOCKED_RECT locked{};
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DMLOCK_READONLY))) {
            for (int y = 0; y < m_height; ++y)
                std::memcpy(&out[size_t(y) * m_width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, m_width * 2);
            back->UnlockRect();
        }
        back->Release();
        return out;
    }
    uint16_t pixel(int x, int y) const { return pixels()[size_t(y) * m_width + x]; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    IDirect3DMobile* m_d3d = nullptr;
    IDirect3DMobileDevice* m_device = nullptr;
    HRESULT m_result = E_FAIL;
    std::vector<IUnknown*> m_owned;
};

inline std::string hex16(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace taskreel::test
