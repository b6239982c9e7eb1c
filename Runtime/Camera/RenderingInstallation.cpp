#include "Runtime/Camera/RenderingInstallation.h"

#include "Runtime/Camera/RenderingState.h"

namespace Mirel
{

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
