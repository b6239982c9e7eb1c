/*
 * Creates and destroys the process-wide RenderingState record behind gRenderingState;
 * InstallRendering has to run before code that reads the record, and CleanupRendering after it.
 */
#include "Runtime/Camera/RenderingInstallation.h"

#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Filters/RenderingState.h"

namespace Mirel
{

RenderingState::RenderingState() = default;
RenderingState::~RenderingState() = default;

LayerState<RenderingState> gRenderingState("rendering");

void InstallRendering()
{
    gRenderingState.Install();
}

void CleanupRendering()
{
    gRenderingState.Cleanup();
}

} // namespace Mirel
