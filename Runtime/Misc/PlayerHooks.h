#pragma once

// What the player's start-up, pause and shutdown ask of the rest of the
// engine, each operation named after the engine call it stands for, and the
// few answers the frame asks for (the screen, vSync, text-field input). The
// frame's own work reaches subsystems through the phase table
// (PlayerLoopPhases.h), never through here.
//
// Two records of function pointers:
// - PlayerEngineHooks: what lies above the player library (the managed
//   runtime, class registration, loading, the graphics start-up, audio, text
//   meshes, the end of the process). The application shell installs it
//   (InstallEnginePlayer); it is a seam of the player's seam table, which
//   checks every member. Without it the player library stands alone: those
//   operations do nothing and the managed runtime counts as started.
// - PlayerLibraryHooks: what the player library does itself (settings,
//   input, screen, destruction, preferences, the persistent manager). Its
//   defaults are the library's own; tests substitute it to record the calls.

#include <string>
#include <vector>

namespace Mirel
{

class MessageIdentifier;
class Object;
struct MessageData;

struct PlayerEngineHooks
{
    // InitializeManagedRuntime; false is fatal.
    bool (*initializeManagedRuntime)(const std::vector<std::string>& assemblyFolders,
                                     const std::string& configFolder) = nullptr;
    void (*shutdownManagedRuntime)() = nullptr;
    // RegisterAllClasses: every engine class's start-up entry.
    void (*registerAllClasses)() = nullptr;
    // PreloadGlobalManagers and PlayerLoadGlobalManagers: the error text,
    // empty on success.
    std::string (*preloadGlobalManagers)(const char* path) = nullptr;
    std::string (*playerLoadGlobalManagers)(const char* path) = nullptr;
    // The shader system, before the class post-initialisation.
    void (*initializeShaderSystem)() = nullptr;
    // PlayerLoadFirstLevel before the time reset: the level state reset,
    // ValidateLoadedManagers, the synchronous load of level 0 through the
    // preload manager and the release of its operation.
    void (*loadFirstLevel)() = nullptr;
    // NotifyPlayerQuit: the preload manager's thread stops.
    void (*stopPreloadThread)() = nullptr;
    void (*deletePreloadManager)() = nullptr;
    // TextMeshGenerator2::Flush.
    void (*flushTextMeshes)() = nullptr;
    // The render-buffer manager destroys its temporary render textures.
    void (*destroyTemporaryRenderTextures)() = nullptr;
    void (*setAudioPause)(bool paused) = nullptr;
    // Ends the process with the status (ExitPlayerProcess flushes the
    // console and exits); the command-line player ends its main loop on a
    // script's quit instead.
    void (*exitProcess)(int status) = nullptr;
};

// Installs the record (an empty one removes it). A member left null falls
// back to the player library's own, and the seam check names it.
void SetPlayerEngineHooks(const PlayerEngineHooks& hooks);
// The installed record, each null member replaced by the library's own.
PlayerEngineHooks GetPlayerEngineHooks();
// What the player library does alone: nothing, the managed runtime counts
// as started, every empty global manager slot of a registered class gets a
// default manager, ExitPlayerProcess.
PlayerEngineHooks GetPlayerLibraryEngineHooks();
// Flushes the console and stdout and exits with the status.
void ExitPlayerProcess(int status);

struct PlayerLibraryHooks
{
    // The path-name persistent manager becomes the global persistent manager.
    void (*createPersistentManager)() = nullptr;
    // PersistentManager::SetPathMapping.
    void (*setPathMapping)(const std::string& pathName, const std::string& actualPath) = nullptr;
    void (*deletePersistentManager)() = nullptr;
    // The persistent manager forgets a manager's file entry before the
    // clean-up deletes it.
    void (*forgetManagerFile)(Object* manager) = nullptr;
    // PlayerSettings' orientation flags into the screen manager
    // (see AutorotationMaskFromSettings, RequestedOrientationFromSetting).
    void (*applyOrientationSettings)() = nullptr;
    // The phone screen manager and the GUI manager.
    void (*createEngineSingletons)() = nullptr;
    void (*deleteEngineSingletons)() = nullptr;
    // The built-in resource table and the default shader.
    void (*createBuiltinResources)() = nullptr;
    void (*playerPrefsSync)() = nullptr;
    void (*destroyObjectHighLevel)(Object* object) = nullptr;
    void (*sendMessageToAllGameObjects)(const MessageIdentifier& message, MessageData& data) = nullptr;
    // The screen manager's mouse-inside-screen flag and cursor-lock
    // permission are cleared.
    void (*clearScreenMouseAndCursorLock)() = nullptr;
    // The InputManager's quit byte (MirelEngine.Application::Quit sets it,
    // CancelQuit clears it); without an input manager, a byte of the
    // player's own.
    bool (*getQuitRequested)() = nullptr;
    void (*setQuitRequested)(bool quit) = nullptr;
    void (*setMouseInsideScreen)(bool inside) = nullptr;
    // The screen size in pixels and its refresh rate (0 when unknown).
    int (*getScreenWidth)() = nullptr;
    int (*getScreenHeight)() = nullptr;
    int (*getScreenRefreshRate)() = nullptr;
    // The current quality level's vSyncCount; 0 without quality settings.
    int (*getVSyncCount)() = nullptr;
    // The InputManager's text-field-input byte and ResetInputState.
    bool (*getTextFieldInput)() = nullptr;
    void (*resetInputState)() = nullptr;
};

// The player library's operations: its own unless a test substituted them.
const PlayerLibraryHooks& GetPlayerLibraryHooks();
// The library's own operations, every member filled.
const PlayerLibraryHooks& GetDefaultPlayerLibraryHooks();
// For tests: substitutes the operations (null restores the library's own;
// null members of a substitute fall back to the library's own).
void SetPlayerLibraryHooks(const PlayerLibraryHooks* hooks);

} // namespace Mirel
