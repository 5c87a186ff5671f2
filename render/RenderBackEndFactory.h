// The one place that reads Config/Render: it picks the class of the pass's render back end.
#pragma once

#include <memory>

#include "render/RenderBackEnd.h"
#include "settings/Config.h"

// The back end of that render type, not yet created. A type this build has no back end for
// (Direct3D Mobile) gets one whose create logs that and fails, so that the pass ends as it
// does on a device without it.
std::unique_ptr<ChRenderBackEnd> createRenderBackEnd(RenderType eRender);
