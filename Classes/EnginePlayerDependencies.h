#pragma once

// The player's dependencies as the whole engine provides them: beside what the
// player library reaches itself, the managed runtime and its hooks, start-up
// class registration, the global managers and levels read from the data
// folder, and the graphics start-up and clean-up (see PlayerDependencies.h).

#include "Runtime/Misc/PlayerDependencies.h"

namespace Mirel
{

class EnginePlayerDependencies : public PlayerDependencies
{
public:
    bool InitializeManagedRuntime(const std::vector<std::string>& assemblyFolders,
                                  const std::string& configFolder) override;
    void ShutdownManagedRuntime() override;
    void RegisterAllClasses() override;
    std::string PreloadGlobalManagers(const char* path) override;
    std::string PlayerLoadGlobalManagers(const char* path) override;
    void LoadFirstLevel() override;
    void StopPreloadThread() override;
    void DeletePreloadManager() override;
    void SetAudioPause(bool paused) override;

    // Rendering: the shader system joins the graphics device; the level
    // loader's rendering hooks. (The frame's rendering phases are the
    // graphics layer's own: InstallGraphics.)
    void CreateEngineSingletons() override;
    void InitializeShaderSystem() override;
    // Nothing beyond the shaders' class clean-up (Shader::CleanupShared),
    // which the engine's clean-up runs.
    void ReleaseShaderSystem() override;
    // The temporary-buffer pool is destroyed with the engine's objects.
    void DestroyTemporaryRenderTextures() override;
    // Not built yet: no gyroscope (its start-up flag is off) and no text
    // meshes to flush.
    void InitGyroscope() override;
    void FlushTextMeshes() override;
};

} // namespace Mirel
