/*
 * Defines the shaders' state record and the two calls that make and destroy it.
 */
#include "Runtime/Shaders/ShadersInstallation.h"

#include "External/shaderlab/Library/IntShader.h"
#include "Runtime/Shaders/ShadersState.h"

namespace Mirel
{

LayerState<ShadersState> gShadersState("shaders");

// Defined here, where IntShader is complete, because the record's unique_ptr must be able to
// delete one.
ShadersState::ShadersState() = default;
ShadersState::~ShadersState() = default;

void InstallShaders()
{
    gShadersState.Install();
}

void CleanupShaders()
{
    gShadersState.Cleanup();
}

} // namespace Mirel
