#pragma once

// The player's dependencies as the whole engine provides them: beside what the
// player library reaches itself, the managed runtime and its hooks, start-up
// class registration, the global managers and levels read from the data
// folder, and the rendering of the scene (see PlayerDependencies.h).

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
    void UpdatePreloading() override;
    void StopPreloadThread() override;
    void DeletePreloadManager() override;
    void SetAudioPause(bool paused) override;
    void AudioFixedUpdate() override;
    void AudioUpdate() override;
    // The animation manager's update: inside a fixed step the animate-physics
    // components, otherwise the others.
    void AnimationUpdate() override;

    // Rendering: the shader system joins the graphics device; the level
    // loader's rendering hooks; the scene's frame steps, the renderers'
    // update and the cameras.
    void CreateEngineSingletons() override;
    void InitializeShaderSystem() override;
    void SceneFrameUpdate(unsigned short renderFrame) override;
    void SceneEndOfFrame() override;
    void UpdateAllDirtyRenderers() override;
    // The skinning pass over the skinned renderers in the skin list, on the
    // job scheduler when there is one.
    void SkinVisibleMeshes() override;
    void RenderCameras() override;
    // The temporary-buffer pool: destroyed with the engine's objects,
    // collected once a frame.
    void DestroyTemporaryRenderTextures() override;
    void CollectUnusedRenderTextures() override;
};

} // namespace Mirel
