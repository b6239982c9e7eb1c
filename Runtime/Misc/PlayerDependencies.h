#pragma once

// Everything the player's start-up, frame and shutdown ask of the rest of the
// engine, each operation named after the engine call it stands for. The
// defaults call what the player library reaches itself (settings, input,
// screen, destruction, queued messages, preferences) and do nothing, or give
// the neutral answer, for the subsystems that join the frame as they are
// built (loading, physics, audio, animation, rendering, GUI, networking). The
// engine's implementation in the application shell adds what lies above the
// player library: the managed runtime and start-up class registration. Tests
// record the calls. Wiring a subsystem is a change to this one seam.

#include <string>
#include <vector>

namespace Mirel
{

class MessageIdentifier;
class Object;
struct MessageData;

class PlayerDependencies
{
public:
    virtual ~PlayerDependencies() {}

    // --- start-up and shutdown ---

    // InitializeManagedRuntime; false is fatal.
    virtual bool InitializeManagedRuntime(const std::vector<std::string>& assemblyFolders,
                                          const std::string& configFolder)
    {
        return true;
    }
    virtual void ShutdownManagedRuntime() {}
    // The path-name persistent manager becomes the global persistent manager.
    virtual void CreatePersistentManager();
    // PersistentManager::SetPathMapping.
    virtual void SetPathMapping(const std::string& pathName, const std::string& actualPath);
    virtual void DeletePersistentManager();
    // The persistent manager forgets a manager's file entry before the
    // clean-up deletes it.
    virtual void ForgetManagerFile(Object* manager);
    // RegisterAllClasses: every engine class's start-up entry.
    virtual void RegisterAllClasses() {}
    // PreloadGlobalManagers and PlayerLoadGlobalManagers: the error text, empty
    // on success. Without the persistent manager every slot of the range gets
    // a default manager of its registered class, as for a file without them.
    virtual std::string PreloadGlobalManagers(const char* path);
    virtual std::string PlayerLoadGlobalManagers(const char* path);
    // PlayerSettings' orientation flags into the screen manager
    // (see AutorotationMaskFromSettings, RequestedOrientationFromSetting).
    virtual void ApplyOrientationSettings();
    // The render-buffer manager, the phone screen manager, the GUI manager and
    // the GUI clip state.
    virtual void CreateEngineSingletons();
    virtual void DeleteEngineSingletons();
    // The shader system; the built-in resource table and the default shader.
    virtual void InitializeShaderSystem() {}
    virtual void CreateBuiltinResources();
    virtual void ReleaseShaderSystem() {}
    // The start-up flag of the generated registration; off in this build.
    virtual bool ShouldStartGyroscope();
    virtual void InitGyroscope() {}
    // PlayerLoadFirstLevel before the time reset: the level state reset,
    // ValidateLoadedManagers, the synchronous load of level 0 through the
    // preload manager and the release of its operation.
    virtual void LoadFirstLevel() {}
    // NotifyPlayerQuit: the preload manager's thread stops.
    virtual void StopPreloadThread() {}
    virtual void DeletePreloadManager() {}
    virtual void PlayerPrefsSync();
    // TextMeshGenerator2::Flush.
    virtual void FlushTextMeshes() {}
    // The render-buffer manager destroys its temporary render textures.
    virtual void DestroyTemporaryRenderTextures() {}
    // DestroyObjectHighLevel.
    virtual void DestroyObjectHighLevel(Object* object);
    // SendMessageToAllGameObjects.
    virtual void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);
    // Ends the process with the status; the default flushes the console and
    // exits. Tests and the command-line player return instead.
    virtual void ExitProcess(int status);

    // --- pause and quit ---

    virtual void SetAudioPause(bool paused) {}
    // The screen manager's mouse-inside-screen flag and cursor-lock permission
    // are cleared.
    virtual void ClearScreenMouseAndCursorLock();
    // The InputManager's quit byte (MirelEngine.Application::Quit sets it,
    // CancelQuit clears it); without an input manager, a byte of its own.
    virtual bool GetQuitRequested();
    virtual void SetQuitRequested(bool quit);

    // --- the frame ---

    virtual void UpdateWebStreams() {}
    virtual void UpdatePreloading() {}
    // The scene's per-frame update and end-of-frame work.
    virtual void SceneFrameUpdate(unsigned short renderFrame) {}
    virtual void SceneEndOfFrame() {}
    // RenderBufferManager::GarbageCollect and TextMeshCache::CollectUnused.
    virtual void CollectUnusedRenderTextures() {}
    virtual void CollectUnusedTextMeshes() {}
    virtual void ProcessInputAxes();
    virtual void AudioFixedUpdate() {}
    virtual void AudioUpdate() {}
    virtual void AnimationUpdate() {}
    // The GUI manager's queued input events; until the scripts' GUI handlers
    // read them they are dropped, so that the queue never outgrows a frame.
    virtual void GUIProcessInputEvents();
    virtual void GUIRepaint() {}
    virtual void UpdateAllParticleSystems() {}
    // Renderer::UpdateAllDirtyRenderers and the skinning of visible meshes.
    virtual void UpdateAllDirtyRenderers() {}
    virtual void SkinVisibleMeshes() {}
    // The script message queue's DispatchQueuedMessages.
    virtual void DispatchQueuedMessages();
    // The render manager's two camera passes.
    virtual void RenderCameras() {}
    // ScreenManager::ApplyPendingRequests.
    virtual void ApplyScreenPendingRequests();
    virtual void SetMouseInsideScreen(bool inside);
    // The screen size in pixels and its refresh rate (0 when unknown).
    virtual int GetScreenWidth();
    virtual int GetScreenHeight();
    virtual int GetScreenRefreshRate();
    // The current quality level's vSyncCount; 0 without quality settings.
    virtual int GetVSyncCount();
    // The InputManager's text-field-input byte and ResetInputState.
    virtual bool GetTextFieldInput();
    virtual void ResetInputState();
    // The process-wide block allocator of per-frame scratch memory keeps its
    // first block, rewound (BlockAllocator::FreeAllBlocks(false)).
    virtual void FreeFrameTemporaryAllocations() {}

private:
    bool m_QuitRequested = false;
};

// The player's dependencies; a default instance until one is installed.
PlayerDependencies& GetPlayerDependencies();
// Installs (null restores the default) and returns the previous installed
// one; the caller keeps ownership.
PlayerDependencies* SetPlayerDependencies(PlayerDependencies* dependencies);

} // namespace Mirel
