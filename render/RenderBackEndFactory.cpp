// The render back end factory. A new back end adds its class and one case here.
#include "render/RenderBackEndFactory.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/GdiBackEnd.h"
#include "render/OpenGLBackEnd.h"
#include "render/RealtimeBackEnd.h"

namespace {

// Stands for a back end this build does not have: it cannot be created, and the pass cannot go
// on. It draws nothing and takes captures like the 3D back ends, so that the steps before its
// creation (the skins) go as they would with the real one.
class ChUnavailableBackEnd : public ChRenderBackEnd {
public:
    explicit ChUnavailableBackEnd(RenderType eRender) : m_eRender(eRender) {}
    bool create(HWND) override {
        trace(L"Render back end %d is not available\n", static_cast<int>(m_eRender));
        return false;
    }
    void render(ChFrameContent&) override {}
    void destroy() override {}
    std::unique_ptr<ChTaskPicture> createPicture() override { return nullptr; }

private:
    RenderType m_eRender;
};

}  // namespace

std::unique_ptr<ChRenderBackEnd> createRenderBackEnd(RenderType eRender) {
    switch (eRender) {
    case RenderType::GDI: return std::make_unique<ChGdiBackEnd>();
    case RenderType::Realtime: return std::make_unique<ChRealtimeBackEnd>();
    case RenderType::OpenGL: return std::make_unique<ChOpenGLBackEnd>();
    default: return std::make_unique<ChUnavailableBackEnd>(eRender);
    }
}
