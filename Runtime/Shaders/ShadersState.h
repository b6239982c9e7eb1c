#pragma once

// The shader assets' process-wide state, in one record: made by
// InstallShaders, destroyed by CleanupShaders, started over by tests through
// ResetLayerStateForTests("shaders"). Private to the shaders' sources.

#include "Runtime/Utilities/LayerState.h"

#include <memory>

namespace Mirel
{

class Material;
class Shader;

namespace ShaderLab
{
class IntShader;
} // namespace ShaderLab

struct ShadersState
{
    ShadersState();
    ~ShadersState();
    ShadersState(const ShadersState&) = delete;
    ShadersState& operator=(const ShadersState&) = delete;

    // The runtime shader every shader without a drawable one of its own
    // draws with, parsed on first use: its property IDs are those of the
    // shader language's tables at that time, so a reset of both starts them
    // over together.
    std::unique_ptr<ShaderLab::IntShader> defaultShaderLab;
    // The hidden shader asset of materials without a shader, and the hidden
    // material of renderers without a usable one; both are objects, the
    // record only finds them (their destructors forget them).
    Shader* defaultShader = nullptr;
    Material* internalFallback = nullptr;
};

extern LayerState<ShadersState> gShadersState;

} // namespace Mirel
