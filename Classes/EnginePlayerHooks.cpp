/*
 * Fills two tables of callbacks, one for the player's start-up, running and shutdown and one for
 * level loading, and hands both over in a single call. The adapters in the unnamed namespace give
 * engine functions the signatures the player table wants, cope with managers that do not exist,
 * and turn script assembly failures into error text. An empty string from the global manager load
 * means success. Nothing is kept here: after installation the tables live behind
 * SetPlayerEngineHooks and SetLevelLoadHooks, and removal overwrites them with default-constructed
 * ones.
 */
#include "Classes/EnginePlayerHooks.h"
#include "Classes/RegisterClasses.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Shaders/DevicePassSupport.h"
#include "Runtime/Shaders/GrabPass.h"

namespace Mirel
{

namespace
{

// A linear search by class ID, used by RegisterEngineClasses to avoid registering a class twice.
bool IsInRegistrationTable(int classID)
{
    size_t count = 0;
    const ClassRegistration* registrations = GetClassRegistrations(count);
    for (size_t i = 0; i < count; ++i)
        if (registrations[i].classID == classID)
            return true;
    return false;
}

void InvalidateGraphicsState()
{
    // There may be no device yet or any more; then there is no state to invalidate.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->InvalidateState();
}

bool StartManagedRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder)
{
    // A result of zero counts as failure, and the scripting hooks are then not installed.
    if (Mirel::InitializeManagedRuntime(assemblyFolders, configFolder) == 0)
        return false;
    InstallScripting();
    return true;
}

void StopManagedRuntime()
{
    // The reverse of StartManagedRuntime: scripting is taken out while the runtime it relies on
    // still exists.
    UninstallScripting();
    Mirel::ShutdownManagedRuntime();
}

void RegisterEngineClasses()
{
    // The table's classes go first. The three classes below are added by hand when the table does
    // not list them; MonoScript has no start-up or clean-up callbacks to pass.
    Mirel::RegisterAllClasses();
    // Behaviours and script components: their class callbacks create the
    // update lists and script handlers before the message tables are built.
    if (!IsInRegistrationTable(Behaviour::kClassID))
        RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    if (!IsInRegistrationTable(MonoBehaviour::kClassID))
        RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
    if (!IsInRegistrationTable(MonoScript::kClassID))
        RegisterClassStartup<MonoScript>();
}

std::string PreloadEngineGlobalManagers(const char* path)
{
    return Mirel::PreloadGlobalManagers(path);
}

std::string LoadEngineGlobalManagers(const char* path)
{
    // The first failure wins: when the managers themselves cannot be read, that text is returned
    // and the script checks are skipped.
    const std::string error = Mirel::PlayerLoadGlobalManagers(path);
    if (!error.empty())
        return error;
    // The script manager loaded the assemblies as it was read: without the
    // engine's own assembly no script can run, and the player stops.
    const MonoManager* scripts = GetMonoManagerIfExists();
    // An assembly count of zero skips this check, so having no assemblies at all is not reported
    // as a missing engine assembly.
    if (scripts && scripts->GetAssemblyCount() > 0 &&
        scripts->GetLastReloadResult() == MonoManager::kReloadNoEngineAssembly)
        return "The engine assembly \"" + scripts->GetAssemblyPath(MonoManager::kEngineAssembly) +
               "\" could not be loaded: scripts cannot run";
    // Nor does a game whose own scripts are missing.
    if (scripts && scripts->GetLastReloadResult() == MonoManager::kReloadAssemblyFailed)
        return scripts->GetAssemblyFailure() + ": the game's scripts cannot run";
    // A non-empty error has returned above, so this is the empty string that reports success.
    return error;
}

void LoadLevelZero()
{
    // The level state is reset and the loaded managers are validated before the load is requested,
    // so that the first level starts from state set for level 0.
    ResetLevelState(0);
    ValidateLoadedManagers(std::vector<int>());
    PreloadManager& preload = GetPreloadManager();
    PreloadLevelOperation* operation = preload.LoadLevel("mainData", "sharedassets0.assets", 0, kLoadFirstLevel, true);
    // Blocks until the preloads are done, which makes the first level's load synchronous for the
    // caller. The reference to the operation is given up after the wait, and LoadLevel may have
    // returned none.
    preload.WaitForAllPreloadsToComplete();
    if (operation)
        operation->Release();
}

void StopPreloading()
{
    GetPreloadManager().Stop();
}

void DeleteEnginePreloadManager()
{
    Mirel::DeletePreloadManager();
}

void PauseAudio(bool paused)
{
    // Without an audio manager the pause request is dropped; it is not remembered for a manager
    // made later.
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->SetPause(paused);
}

void StartShaderSystem()
{
    // The graphics start-up runs with the device made: passes, texture
    // bindings and built-in values reach it before the built-in textures
    // and the first shader.
    ShaderLab::InstallShaderDeviceSupport();
}

void FlushEngineTextMeshes()
{
    TextMeshGenerator2::Flush();
}

void DestroyRenderTexturePool()
{
    // The pool may be missing, but the grab textures are reset in either case.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
    ShaderLab::ResetGrabTextures();
}

} // namespace

void InstallEnginePlayer(void (*exitProcess)(int status))
{
    // The table is filled as a local and handed over whole, so the player does not see it half
    // filled. A hook added to PlayerEngineHooks needs its line here as well.
    PlayerEngineHooks player;
    player.initializeManagedRuntime = &StartManagedRuntime;
    player.shutdownManagedRuntime = &StopManagedRuntime;
    player.registerAllClasses = &RegisterEngineClasses;
    player.preloadGlobalManagers = &PreloadEngineGlobalManagers;
    player.playerLoadGlobalManagers = &LoadEngineGlobalManagers;
    player.initializeShaderSystem = &StartShaderSystem;
    player.loadFirstLevel = &LoadLevelZero;
    player.stopPreloadThread = &StopPreloading;
    player.deletePreloadManager = &DeleteEnginePreloadManager;
    player.flushTextMeshes = &FlushEngineTextMeshes;
    player.destroyTemporaryRenderTextures = &DestroyRenderTexturePool;
    player.setAudioPause = &PauseAudio;
    player.exitProcess = exitProcess ? exitProcess : &ExitPlayerProcess;
    SetPlayerEngineHooks(player);

    // Most entries point straight at engine functions whose signature already fits; the graphics
    // state entry goes through the local adapter for its null check.
    LevelLoadHooks level;
    level.flushCameraCulling = FlushAllCullers;
    level.closeOnScreenKeyboard = HideKeyboardIfCreated;
    level.invalidateGraphicsState = InvalidateGraphicsState;
    level.updateAllDirtyRenderers = Renderer::UpdateAllDirtyRenderers;
    level.mergeAdditiveLightmaps = MergeAdditiveLevelLightmaps;
    level.refreshRenderTextures = RenderTexture::ReleaseAll;
    level.flushTextMeshGenerator = TextMeshGenerator2::Flush;
    level.collectManagedGarbage = CollectManagedGarbage;
    level.updateAllParticleSystems = ParticleEmitter::UpdateAllParticleSystems;
    level.reseedRandomGenerators = ReseedParticleRandomGenerators;
    SetLevelLoadHooks(level);
}

void UninstallEnginePlayer()
{
    // Both tables are replaced, so that neither keeps pointing at the functions installed above.
    SetPlayerEngineHooks(PlayerEngineHooks());
    SetLevelLoadHooks(LevelLoadHooks());
}

} // namespace Mirel
