// The render back end factory. A new back end adds its class and one case here.
#include "render/RenderBackEndFactory.h"

#include "render/D3DMobileBackEnd.h"
#include "render/GdiBackEnd.h"
#include "render/OpenGLBackEnd.h"
#include "render/RealtimeBackEnd.h"

std::unique_ptr<ChRenderBackEnd> createRenderBackEnd(RenderType eRender) {
    switch (eRender) {
    case RenderType::GDI: return std::make_unique<ChGdiBackEnd>();
    case RenderType::Realtime: return std::make_unique<ChRealtimeBackEnd>();
    case RenderType::D3D: return std::make_unique<ChD3DMobileBackEnd>();
    case RenderType::OpenGL: return std::make_unique<ChOpenGLBackEnd>();
    }
    // Config/Render decodes every text to one of the four types.
    return std::make_unique<ChOpenGLBackEnd>();
}
