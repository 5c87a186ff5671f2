// The one place that reads Config/Render: it picks the class of the pass's render back end.
#pragma once

#include <memory>

#include "render/RenderBackEnd.h"
#include "settings/Config.h"

// The back end of that render type, not yet created.
std::unique_ptr<ChRenderBackEnd> createRenderBackEnd(RenderType eRender);
