#pragma once

// What the player's start-up, pause and shutdown ask of the rest of the
// engine, each operation named after the engine call it stands for, and the
// few answers the frame asks for (the screen, vSync, text-field input). The
// frame's own work reaches subsystems through the phase table
// (PlayerLoopPhases.h), never through here. The defaults call what the
// player library reaches itself (settings, input, screen, destruction,
// preferences); the engine's implementation in the application shell adds
// what lies above the player library: the managed runtime, start-up class
// registration, loading and the graphics start-up. Tests record the calls.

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
                                          const std::string& configFolder) = 0;
    virtual void ShutdownManagedRuntime() = 0;
    // The path-name persistent manager becomes the global persistent manager.
    virtual void CreatePersistentManager();
    // PersistentManager::SetPathMapping.
    virtual void SetPathMapping(const std::string& pathName, const std::string& actualPath);
    virtual void DeletePersistentManager();
    // The persistent manager forgets a manager's file entry before the
    // clean-up deletes it.
    virtual void ForgetManagerFile(Object* manager);
    // RegisterAllClasses: every engine class's start-up entry.
    virtual void RegisterAllClasses() = 0;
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
    virtual void InitializeShaderSystem() = 0;
    virtual void CreateBuiltinResources();
    virtual void ReleaseShaderSystem() = 0;
    // The start-up flag of the generated registration; off in this build.
    virtual bool ShouldStartGyroscope();
    virtual void InitGyroscope() = 0;
    // PlayerLoadFirstLevel before the time reset: the level state reset,
    // ValidateLoadedManagers, the synchronous load of level 0 through the
    // preload manager and the release of its operation.
    virtual void LoadFirstLevel() = 0;
    // NotifyPlayerQuit: the preload manager's thread stops.
    virtual void StopPreloadThread() = 0;
    virtual void DeletePreloadManager() = 0;
    virtual void PlayerPrefsSync();
    // TextMeshGenerator2::Flush.
    virtual void FlushTextMeshes() = 0;
    // The render-buffer manager destroys its temporary render textures.
    virtual void DestroyTemporaryRenderTextures() = 0;
    // DestroyObjectHighLevel.
    virtual void DestroyObjectHighLevel(Object* object);
    // SendMessageToAllGameObjects.
    virtual void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);
    // Ends the process with the status; the default flushes the console and
    // exits. Tests and the command-line player return instead.
    virtual void ExitProcess(int status);

    // --- pause and quit ---

    virtual void SetAudioPause(bool paused) = 0;
    // The screen manager's mouse-inside-screen flag and cursor-lock permission
    // are cleared.
    virtual void ClearScreenMouseAndCursorLock();
    // The InputManager's quit byte (MirelEngine.Application::Quit sets it,
    // CancelQuit clears it); without an input manager, a byte of its own.
    virtual bool GetQuitRequested();
    virtual void SetQuitRequested(bool quit);

    // --- what the frame asks (its phases are in PlayerLoopPhases.h) ---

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

private:
    bool m_QuitRequested = false;
};

// The player library alone: what lies above it (the managed runtime, class
// registration, loading, the graphics start-up, audio, text meshes, the
// gyroscope) is absent and its operations do nothing; the managed runtime
// counts as started. The dependencies of tests and tools that install none.
class PlayerLibraryDependencies : public PlayerDependencies
{
public:
    bool InitializeManagedRuntime(const std::vector<std::string>& assemblyFolders,
                                  const std::string& configFolder) override;
    void ShutdownManagedRuntime() override;
    void RegisterAllClasses() override;
    void InitializeShaderSystem() override;
    void ReleaseShaderSystem() override;
    void InitGyroscope() override;
    void LoadFirstLevel() override;
    void StopPreloadThread() override;
    void DeletePreloadManager() override;
    void FlushTextMeshes() override;
    void DestroyTemporaryRenderTextures() override;
    void SetAudioPause(bool paused) override;
};

// The player's dependencies; the player library's own until some are installed.
PlayerDependencies& GetPlayerDependencies();
// Installs (null restores the default) and returns the previous installed
// one; the caller keeps ownership.
PlayerDependencies* SetPlayerDependencies(PlayerDependencies* dependencies);

} // namespace Mirel
