/*
 * Provides the player's engine and library operations as two records of function pointers that can
 * be replaced member by member. Engine hooks cover the layers above the player library and default
 * to doing nothing, apart from making default managers and ending the process. Library hooks
 * default to functions here that look up a global manager on each call and tolerate its absence.
 * In both records a member left null means the default, and FillFrom puts it in: on reading for
 * the engine hooks, on installation for the library hooks. The GUI manager made here belongs to
 * the player runtime state, which must exist by then.
 */
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace Mirel
{

namespace
{

// What is installed and substituted, and the quit request without an
// input manager.
struct PlayerHookState
{
    // Stored exactly as installed, null members included; GetPlayerEngineHooks fills the gaps in
    // the copy it returns.
    PlayerEngineHooks engine;
    // Already complete when stored, so it can be handed out by reference. It counts only while
    // substituted is true.
    PlayerLibraryHooks substitute;
    bool substituted = false;
    bool quitRequested = false;
};

PlayerHookState gPlayerHooks;
// Blocks of a file on disk kept in memory at once.
constexpr int kPersistentManagerCachedBlocks = 2;

// Every empty slot of [first, last] whose class is registered gets a
// default-made manager.
void CreateDefaultManagers(int first, int last)
{
    ManagerContext& context = GetManagerContext();
    for (int slot = first; slot <= last; ++slot)
    {
        // Skipping occupied slots lets the preload pass and the full pass overlap without making a
        // manager twice.
        if (context.m_Managers[slot] != nullptr || context.m_ManagerClassIDs[slot] < 0)
            continue;
        Object* object = Object::Produce(context.m_ManagerClassIDs[slot]);
        GameManager* manager = dynamic_cast<GameManager*>(object);
        // Null means either that nothing was produced or that the object is no GameManager; only
        // in the second case is there something to destroy.
        if (manager == nullptr)
        {
            if (object)
                DestroySingleObject(object);
            continue;
        }
        manager->Reset();
        manager->CheckConsistency();
        // The slot is set after the values are in order and before AwakeObject, so awakening code
        // that asks the context for this manager gets a consistent one.
        SetManagerPtrInContext(slot, manager);
        manager->AwakeObject(kDidLoadFromDisk);
    }
}

int InstanceIDForFileAndLocalID(const std::string& path, int localIdentifierInFile)
{
    // This is handed to InitializeBuiltinResources as a callback, so it looks the manager up on
    // each call instead of holding a pointer that could go stale.
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager ? manager->GetInstanceIDForFileAndLocalID(path, localIdentifierInFile) : 0;
}

// --- what the player library does without the engine above it ---

bool StartNoManagedRuntime(const std::vector<std::string>&, const std::string&)
{
    // True reports success, so start-up does not take the absent managed runtime for a failed
    // stage.
    return true;
}

void Nothing()
{
}

void NoAudioPause(bool)
{
}

std::string PreloadDefaultGlobalManagers(const char*)
{
    // Player settings, input manager, build settings, render manager, quality settings.
    for (int slot :
         {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kRenderManagerSlot, kQualitySettingsSlot})
        CreateDefaultManagers(slot, slot);
    // The empty text means no error. One slot is filled per call above, so slots outside the list
    // stay empty until LoadDefaultGlobalManagers runs.
    return std::string();
}

std::string LoadDefaultGlobalManagers(const char*)
{
    CreateDefaultManagers(0, kGlobalManagerCount - 1);
    return std::string();
}

// --- the player library's own operations ---

void CreatePersistentManager()
{
    if (GetPersistentManagerPtr() == nullptr)
        new PathNamePersistentManager(kPersistentManagerCachedBlocks);
}

void SetPathMapping(const std::string& pathName, const std::string& actualPath)
{
    // Without a persistent manager the mapping is dropped, not remembered, so
    // createPersistentManager has to come first.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->SetPathMapping(pathName, actualPath);
}

void DeletePersistentManager()
{
    // The counterpart of the unkept new in CreatePersistentManager; with no manager this deletes
    // null, which does nothing.
    delete GetPersistentManagerPtr();
}

void CreateBuiltinResources()
{
    // The default shader joins here with the shader system.
    InitializeBuiltinResources(&InstanceIDForFileAndLocalID);
}

void ForgetManagerFile(Object* manager)
{
    // Only the instance ID is needed, but the object must still be alive to give it, so this has
    // to precede its destruction.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
}

void ApplyOrientationSettings()
{
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    ScreenManager* screen = GetScreenManagerPtr();
    // Both managers are needed: the settings are the source and the screen manager the target.
    // Called before either exists, this changes nothing and has to be called again.
    if (settings == nullptr || screen == nullptr)
        return;
    const bool allowed[4] = {settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
                             settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft};
    const int mask = AutorotationMaskFromSettings(allowed);
    // All four bits are written, so a direction switched off in the settings is also withdrawn
    // from the screen manager. With a mask of 10, bits 2 and 8 are allowed while 1 and 4 are
    // refused.
    for (int bit : {1, 2, 4, 8})
        screen->SetOrientationAllowed(bit, (mask & bit) != 0);
    screen->SetRequestedOrientation(RequestedOrientationFromSetting(settings->defaultScreenOrientation));
}

void CreateEngineSingletons()
{
    if (GetScreenManagerPtr() == nullptr && GetPlayerPlatform().initScreenManager)
        GetPlayerPlatform().initScreenManager();
    if (GetGUIManagerPtr() == nullptr)
    {
        // The runtime state is used without a test, so it must be installed before this runs with
        // no GUI manager set. The state owns the new manager; SetGUIManager is given only the raw
        // pointer.
        PlayerRuntimeState& state = *gPlayerRuntimeState;
        state.engineGUIManager.reset(new GUIManager());
        SetGUIManager(state.engineGUIManager.get());
    }
}

void DeleteEngineSingletons()
{
    GUIManager* manager = GetGUIManagerPtr();
    // The global pointer is cleared before the object is destroyed, so nothing that runs during
    // the destruction can reach a half-destroyed manager through it.
    SetGUIManager(nullptr);
    PlayerRuntimeState* state = gPlayerRuntimeState.TryGet();
    // A manager owned by the state must be released through its owner, since a plain delete would
    // leave the owner to delete it again. One set by someone else, or met after the state is gone,
    // is deleted directly. With no manager at all, either branch does nothing.
    if (state != nullptr && manager == state->engineGUIManager.get())
        state->engineGUIManager.reset();
    else
        delete manager;
    CleanupScreenManager();
}

void DestroyObject(Object* object)
{
    DestroyObjectHighLevel(object);
}

void SendMessageToAll(const MessageIdentifier& message, MessageData& data)
{
    SendMessageToAllGameObjects(message, data);
}

void SyncPreferencesOnPlatform()
{
    if (GetPlayerPlatform().syncPreferences)
        GetPlayerPlatform().syncPreferences();
}

void ClearScreenMouseAndCursorLock()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetMouseInsideScreen(false);
        screen->SetCursorLockAllowed(false);
    }
}

bool GetQuitRequested()
{
    InputManager* input = GetInputManagerPtr();
    // The request lives in the input manager when there is one and in gPlayerHooks otherwise.
    // SetQuitRequested picks the store by the same test, so a request is read back from where it
    // was written as long as the input manager neither appears nor goes in between.
    return input ? input->ShouldQuit() : gPlayerHooks.quitRequested;
}

void SetQuitRequested(bool quit)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(quit);
    else
        gPlayerHooks.quitRequested = quit;
}

bool GetTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    // No input manager counts as no text field being edited.
    return input && input->GetTextFieldInput();
}

void ResetInputState()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputState();
}

void SetMouseInsideScreen(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetMouseInsideScreen(inside);
}

int GetScreenWidth()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Zero stands for an unknown size, so callers must be ready for it before they divide by the
    // width or height.
    return screen ? screen->GetWidth() : 0;
}

int GetScreenHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetHeight() : 0;
}

int GetScreenRefreshRate()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetCurrentResolution().refreshRate : 0;
}

int GetVSyncCount()
{
    QualitySettings* quality = GetQualitySettingsIfExists();
    // Without quality settings the count is 0, the same answer as a quality level whose vSyncCount
    // is 0.
    return quality ? quality->GetCurrent().vSyncCount : 0;
}

PlayerLibraryHooks MakeDefaultLibraryHooks()
{
    // This record is the fallback for partial substitutes, so a member added to PlayerLibraryHooks
    // needs its function here too; otherwise FillFrom has nothing to put in its place.
    PlayerLibraryHooks hooks;
    hooks.createPersistentManager = &CreatePersistentManager;
    hooks.setPathMapping = &SetPathMapping;
    hooks.deletePersistentManager = &DeletePersistentManager;
    hooks.forgetManagerFile = &ForgetManagerFile;
    hooks.applyOrientationSettings = &ApplyOrientationSettings;
    hooks.createEngineSingletons = &CreateEngineSingletons;
    hooks.deleteEngineSingletons = &DeleteEngineSingletons;
    hooks.createBuiltinResources = &CreateBuiltinResources;
    hooks.playerPrefsSync = &SyncPreferencesOnPlatform;
    hooks.destroyObjectHighLevel = &DestroyObject;
    hooks.sendMessageToAllGameObjects = &SendMessageToAll;
    hooks.clearScreenMouseAndCursorLock = &ClearScreenMouseAndCursorLock;
    hooks.getQuitRequested = &GetQuitRequested;
    hooks.setQuitRequested = &SetQuitRequested;
    hooks.setMouseInsideScreen = &SetMouseInsideScreen;
    hooks.getScreenWidth = &GetScreenWidth;
    hooks.getScreenHeight = &GetScreenHeight;
    hooks.getScreenRefreshRate = &GetScreenRefreshRate;
    hooks.getVSyncCount = &GetVSyncCount;
    hooks.getTextFieldInput = &GetTextFieldInput;
    hooks.resetInputState = &ResetInputState;
    return hooks;
}

const PlayerLibraryHooks& DefaultLibraryHooks()
{
    // Built on the first call, so it does not depend on the order in which globals of different
    // source files are initialised. It lives until the process ends, which makes returning a
    // reference to it sound.
    static const PlayerLibraryHooks hooks = MakeDefaultLibraryHooks();
    return hooks;
}

// Each null member of the record takes the fallback's. The members are
// copied as bytes: the record is a row of function pointers of different
// types.
template <class Record>
Record FillFrom(Record record, const Record& fallback)
{
    typedef void (*Function)();
    // The loop below walks in steps of one function pointer, so the size must be an exact
    // multiple. The asserts check size and copyability only; keeping other kinds of data out of
    // the record is up to whoever extends it, as a zero value would be taken for an unset hook.
    static_assert(sizeof(Record) % sizeof(Function) == 0, "a hook record holds function pointers only");
    static_assert(std::is_trivially_copyable<Record>::value, "a hook record holds function pointers only");
    unsigned char* members = reinterpret_cast<unsigned char*>(&record);
    const unsigned char* fallbacks = reinterpret_cast<const unsigned char*>(&fallback);
    // Both records have the same type, so one offset names the same member in each. With 8-byte
    // pointers the third member lies at offset 16; if it is null there, the 8 bytes at offset 16
    // of the fallback replace it.
    for (size_t offset = 0; offset < sizeof(Record); offset += sizeof(Function))
    {
        Function member = nullptr;
        // memcpy reads the member without accessing it through a pointer type it was not declared
        // with. The copied value is only compared with null here, never called.
        std::memcpy(&member, members + offset, sizeof(Function));
        if (member == nullptr)
            std::memcpy(members + offset, fallbacks + offset, sizeof(Function));
    }
    // The record came in by value, so the caller's own keeps its null members.
    return record;
}

} // namespace

void ExitPlayerProcess(int status)
{
    // The console's pending text is written out before stdout is flushed, so the last lines, such
    // as the reason for a failed start, are not lost. Control does not come back from std::exit.
    FlushPendingConsoleOutput();
    std::fflush(stdout);
    std::exit(status);
}

PlayerEngineHooks GetPlayerLibraryEngineHooks()
{
    // This is a fresh copy on each call, so a caller can change a few members and install the
    // result without touching the defaults.
    PlayerEngineHooks hooks;
    hooks.initializeManagedRuntime = &StartNoManagedRuntime;
    hooks.shutdownManagedRuntime = &Nothing;
    hooks.registerAllClasses = &Nothing;
    hooks.preloadGlobalManagers = &PreloadDefaultGlobalManagers;
    hooks.playerLoadGlobalManagers = &LoadDefaultGlobalManagers;
    hooks.initializeShaderSystem = &Nothing;
    hooks.loadFirstLevel = &Nothing;
    hooks.stopPreloadThread = &Nothing;
    hooks.deletePreloadManager = &Nothing;
    hooks.flushTextMeshes = &Nothing;
    hooks.destroyTemporaryRenderTextures = &Nothing;
    hooks.setAudioPause = &NoAudioPause;
    hooks.exitProcess = &ExitPlayerProcess;
    return hooks;
}

void SetPlayerEngineHooks(const PlayerEngineHooks& hooks)
{
    // This replaces the whole record: a member left null goes back to the library's default and
    // does not keep the function installed before.
    gPlayerHooks.engine = hooks;
    SeamRegistry::Note("SetPlayerEngineHooks", hooks);
}

PlayerEngineHooks GetPlayerEngineHooks()
{
    // The result is a filled copy, so one held by a caller does not follow a later
    // SetPlayerEngineHooks; fetch it again to see new hooks.
    return FillFrom(gPlayerHooks.engine, GetPlayerLibraryEngineHooks());
}

const PlayerLibraryHooks& GetDefaultPlayerLibraryHooks()
{
    return DefaultLibraryHooks();
}

const PlayerLibraryHooks& GetPlayerLibraryHooks()
{
    // While a substitute is installed, the reference points into gPlayerHooks, and the next
    // SetPlayerLibraryHooks changes the functions seen through it.
    return gPlayerHooks.substituted ? gPlayerHooks.substitute : DefaultLibraryHooks();
}

void SetPlayerLibraryHooks(const PlayerLibraryHooks* hooks)
{
    gPlayerHooks.substituted = hooks != nullptr;
    // The record is copied, so the caller's need not outlive the call. A test that sets only
    // getScreenWidth gets its own width and the library's functions for the rest. Gaps are filled
    // from the defaults, not from the previous substitute, so substitutes do not stack; null
    // brings the defaults back.
    gPlayerHooks.substitute = hooks ? FillFrom(*hooks, DefaultLibraryHooks()) : PlayerLibraryHooks();
    // A substitute starts, and the library's own comes back, without a
    // pending quit of their own.
    gPlayerHooks.quitRequested = false;
}

} // namespace Mirel
