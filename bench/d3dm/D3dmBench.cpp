// One switcher frame on the software Direct3D Mobile device at 480x800: Clear, the back picture
// one to one without blending, the back-colour quad (half-transparent white), and 8 task quads of
// 256x512 textures at 0.8 scale, alpha 0xA0, bilinear. "Wheel" places the tasks a pitch apart as
// the wheel does (two or three on the screen, the rest clipped away); "Stacked" puts all 8 fully
// on the screen, the worst case. Each runs with the pixman fast paths (arg 1) and with the general
// triangle path alone (arg 0). Each frame ends by reading the back buffer, which stores the
// device's 32-bit working copy as R5G6B5, as Present does before its BitBlt (the BitBlt itself
// is measured in bench/gdi). With a display (DISPLAY set), "PresentedWheelFrame" adds Present into
// a 480x800 window. The goal for the switcher is a frame with 8 tasks in 3 ms or less.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "device/d3dm.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int kWidth = 480, kHeight = 800;

struct Vertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

class Frame {
public:
    explicit Frame(HWND window = nullptr) {
        m_d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
        D3DMPRESENT_PARAMETERS parameters{kWidth, kHeight, D3DMFMT_R5G6B5, 1, D3DMMULTISAMPLE_NONE,
                                          D3DMSWAPEFFECT_COPY, TRUE, FALSE, D3DMFMT_UNKNOWN, 0, 0};
        m_d3d->CreateDevice(0, D3DMDEVTYPE_DEFAULT, window, 0, &parameters, &m_device);
        m_device->SetRenderState(D3DMRS_CULLMODE, D3DMCULL_NONE);
        m_device->SetRenderState(D3DMRS_SRCBLEND, D3DMBLEND_SRCALPHA);
        m_device->SetRenderState(D3DMRS_DESTBLEND, D3DMBLEND_INVSRCALPHA);
        m_device->SetTextureStageState(0, D3DMTSS_ALPHAOP, D3DMTOP_BLENDCURRENTALPHA);
        m_device->SetTextureStageState(0, D3DMTSS_MINFILTER, D3DMTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DMTSS_MAGFILTER, D3DMTEXF_LINEAR);
        m_back = texture(512, 1024, 1);
        for (int i = 0; i < 8; ++i) m_tasks.push_back(texture(256, 512, i + 2));
        m_device->CreateIndexBuffer(24, 0, D3DMFMT_INDEX32, D3DMPOOL_SYSTEMMEM, &m_indices);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        void* data = nullptr;
        m_indices->Lock(0, 24, &data, 0);
        std::memcpy(data, indices, sizeof indices);
        m_indices->Unlock();
        m_device->SetIndices(m_indices);
        m_backQuad = quad(0, 0, kWidth, kHeight, 0xFFFFFFFF, kWidth / 512.0f, kHeight / 1024.0f);
        m_colorQuad = quad(0, 0, kWidth, kHeight, 0x80FFFFFF, 1, 1);
    }
    ~Frame() {
        m_device->SetTexture(0, nullptr);
        m_device->SetStreamSource(0, nullptr, 0);
        m_device->SetIndices(nullptr);
        for (auto* b : m_taskQuads) b->Release();
        m_backQuad->Release();
        m_colorQuad->Release();
        m_indices->Release();
        for (auto* t : m_tasks) t->Release();
        m_back->Release();
        m_device->Release();
        m_d3d->Release();
    }

    // Task i at its centre, 0.8 of the screen.
    void placeTasks(bool stacked) {
        const float hw = kWidth * 0.8f / 2, hh = kHeight * 0.8f / 2, pitch = float(int(kHeight * 0.8 + 40));
        for (int i = 0; i < 8; ++i) {
            const float cy = stacked ? kHeight / 2.0f + (i - 4) * 7.0f : kHeight / 2.0f + (i - 3) * pitch + 57;
            m_taskQuads.push_back(quad(kWidth / 2.0f - hw, cy - hh, kWidth / 2.0f + hw, cy + hh, 0xA0FFFFFF, 240 / 256.0f, 320 / 512.0f));
        }
    }

    void present() { m_device->Present(nullptr, nullptr, nullptr, nullptr); }

    void render() {
        m_device->Clear(0, nullptr, D3DMCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        m_device->BeginScene();
        m_device->SetRenderState(D3DMRS_ALPHABLENDENABLE, FALSE);
        draw(m_back, m_backQuad);
        m_device->SetRenderState(D3DMRS_ALPHABLENDENABLE, TRUE);
        m_device->SetTextureStageState(0, D3DMTSS_COLOROP, D3DMTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DMTSS_COLORARG1, D3DMTA_DIFFUSE);
        draw(m_back, m_colorQuad);
        m_device->SetTextureStageState(0, D3DMTSS_COLOROP, D3DMTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DMTSS_COLORARG1, D3DMTA_TEXTURE);
        for (size_t i = 0; i < m_taskQuads.size(); ++i) draw(m_tasks[i], m_taskQuads[i]);
        m_device->EndScene();
        IDirect3DMobileSurface* back = nullptr;
        m_device->GetBackBuffer(0, D3DMBACKBUFFER_TYPE_MONO, &back);
        D3DMLOCKED_RECT locked{};
        back->LockRect(&locked, nullptr, D3DMLOCK_READONLY);
        benchmark::DoNotOptimize(locked.pBits);
        back->UnlockRect();
        back->Release();
    }

private:
    IDirect3DMobileTexture* texture(int width, int height, int seed) {
        IDirect3DMobileTexture* t = nullptr;
        m_device->CreateTexture(width, height, 1, 0x18, D3DMFMT_R5G6B5, D3DMPOOL_SYSTEMMEM, &t);
        D3DMLOCKED_RECT locked{};
        t->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x) row[x] = static_cast<uint16_t>((x * seed * 31) ^ (y * 977) ^ (x * y));
        }
        t->UnlockRect(0);
        return t;
    }
    IDirect3DMobileVertexBuffer* quad(float x0, float y0, float x1, float y1, DWORD color, float umax, float vmax) {
        const Vertex v[4] = {{x0, y0, 0.5f, 1, color, 0, 0}, {x1, y0, 0.5f, 1, color, umax, 0},
                             {x1, y1, 0.5f, 1, color, umax, vmax}, {x0, y1, 0.5f, 1, color, 0, vmax}};
        IDirect3DMobileVertexBuffer* buffer = nullptr;
        m_device->CreateVertexBuffer(112, 0, 0x143, D3DMPOOL_SYSTEMMEM, &buffer);
        void* data = nullptr;
        buffer->Lock(0, 112, &data, 0);
        std::memcpy(data, v, sizeof v);
        buffer->Unlock();
        return buffer;
    }
    void draw(IDirect3DMobileTexture* texture, IDirect3DMobileVertexBuffer* buffer) {
        m_device->SetTexture(0, texture);
        m_device->SetStreamSource(0, buffer, sizeof(Vertex));
        m_device->DrawIndexedPrimitive(D3DMPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }

    IDirect3DMobile* m_d3d = nullptr;
    IDirect3DMobileDevice* m_device = nullptr;
    IDirect3DMobileTexture* m_back = nullptr;
    std::vector<IDirect3DMobileTexture*> m_tasks;
    IDirect3DMobileIndexBuffer* m_indices = nullptr;
    IDirect3DMobileVertexBuffer* m_backQuad = nullptr;
    IDirect3DMobileVertexBuffer* m_colorQuad = nullptr;
    std::vector<IDirect3DMobileVertexBuffer*> m_taskQuads;
};

void run(benchmark::State& state, bool stacked) {
    device::d3dm::setFastPathsEnabled(state.range(0) != 0);
    Frame frame;
    frame.placeTasks(stacked);
    for (auto _ : state) frame.render();
    device::d3dm::setFastPathsEnabled(true);
}

void WheelFrame8Tasks(benchmark::State& state) { run(state, false); }
void StackedFrame8Tasks(benchmark::State& state) { run(state, true); }

void PresentedWheelFrame(benchmark::State& state, HWND window) {
    Frame frame(window);
    frame.placeTasks(false);
    for (auto _ : state) {
        frame.render();
        frame.present();
    }
}

BENCHMARK(WheelFrame8Tasks)->ArgName("fast")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(StackedFrame8Tasks)->ArgName("fast")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Display* display = nullptr;
    Window window = 0;
    if (HDC screen = GetDC(nullptr)) {
        ReleaseDC(nullptr, screen);
        display = XOpenDisplay(nullptr);
        if (display != nullptr) {
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
            XMapWindow(display, window);
            XSync(display, False);
            HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
            benchmark::RegisterBenchmark("PresentedWheelFrame", PresentedWheelFrame, handle)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (display != nullptr) {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    return 0;
}
