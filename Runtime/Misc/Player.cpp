/*
 * Runs the life of the player: staged start-up, one frame per step, pause and quit, and the final
 * teardown. PlayerStartup brings up the managed runtime, the engine without graphics, the graphics
 * device, the graphics part of the engine and then the first level, and a failed stage ends the
 * process. After that PlayerLoopStep drives PlayerLoop, which runs the phases in a fixed order and
 * hands a quit request to PlayerCleanup. The functions share gPlayerRuntimeState, which holds the
 * pause state, the once-only flags and the default transform, so InstallPlayerRuntime has to come
 * before them. Engine and library work goes through the hook tables.
 */
#include "Runtime/Misc/Player.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirel
{

namespace
{

// The lines a log reader knows these reports by.
constexpr int kPlayerLoopRecursionLine = 1137;
constexpr int kSkippedRenderingLine = 1466;

// A failed start-up stage: its line, then the end of the process.
bool StartupFailed(const char* line)
{
    PrintConsoleLevel5("%s", line);
    // Start-up can fail before the console is opened, when printed lines are still held back, so
    // they are flushed before the process ends.
    FlushPendingConsoleOutput();
    GetPlayerEngineHooks().exitProcess(1);
    return false;
}

// The mask selects which kind of delayed call is due at this point of the frame; without a manager
// nothing happens.
void DelayedCalls(int mask)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(mask);
}

// Instance IDs of the live objects of a class, in ID order.
std::vector<int> LiveObjectIDs(int classID)
{
    // IDs are handed out rather than pointers because destroying one object can take others with
    // it. Callers look each ID up again and skip those that no longer resolve.
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Adapter from the entry point interface to the free functions. The Mirel:: qualifier is needed:
// inside the class the bare name would find the member itself and recurse without end. The result
// of PlayerStartup is dropped here, as a failure has already called exitProcess.
class EnginePlayer : public PlayerEntryPoints
{
public:
    void PlayerStartup(const std::string& bundlePath) override { Mirel::PlayerStartup(bundlePath); }
    void PlayerLoopStep() override { Mirel::PlayerLoopStep(); }
    void PlayerPause(bool paused) override { Mirel::PlayerPause(paused); }
    bool PlayerQuit() override { return Mirel::PlayerQuit(); }
    int GetPlayerPauseState() const override { return Mirel::GetPlayerPauseState(); }
};

} // namespace

LayerState<PlayerRuntimeState> gPlayerRuntimeState("player runtime");

// Created on first use and owned by the runtime state, so the reference must not be kept beyond
// the state's cleanup.
PlayerEntryPoints& GetEnginePlayerEntryPoints()
{
    PlayerRuntimeState& state = *gPlayerRuntimeState;
    if (state.enginePlayer == nullptr)
        state.enginePlayer.reset(new EnginePlayer());
    return *state.enginePlayer;
}

// --- start-up ---

void SetPlayerDataFolderOverride(const std::string& dataFolder)
{
    gPlayerRuntimeState->dataFolderOverride = dataFolder;
}

// A non-empty override wins over the bundle path; otherwise the folder is "Data" inside the
// bundle, so "/opt/game" gives "/opt/game/Data".
std::string GetPlayerDataFolder(const std::string& bundlePath)
{
    return gPlayerRuntimeState->dataFolderOverride.empty() ? AppendPathName(bundlePath, "Data")
                                                           : gPlayerRuntimeState->dataFolderOverride;
}

// Each allowed entry sets the bit 1 << (code - 1) of its orientation code. With entries 0 and 3
// allowed, portrait gives 1 and landscape left (code 3) gives 4, so the mask is 5; all four give
// 15.
int AutorotationMaskFromSettings(const bool allowedAutorotateTo[4])
{
    // The settings list landscape right before landscape left; the
    // orientation codes are the other way round.
    static const int kBits[4] = {1, 2, 8, 4};
    int mask = 0;
    for (int i = 0; i < 4; ++i)
        if (allowedAutorotateTo[i])
            mask |= kBits[i];
    return mask;
}

// Settings 2 and 3 become codes 4 and 3, the same swap as in AutorotationMaskFromSettings. A
// setting outside 0 to 4 gives 0, which none of the known settings produces.
int RequestedOrientationFromSetting(int defaultScreenOrientation)
{
    switch (defaultScreenOrientation)
    {
    case 0:
        return 1; // portrait
    case 1:
        return 2; // portrait upside down
    case 2:
        return 4; // landscape right
    case 3:
        return 3; // landscape left
    case 4:
        return 5; // automatic rotation
    default:
        return 0;
    }
}

// The order of the stages matters: the orientation settings are applied once the global managers
// have been preloaded but before the device starts, and the graphics half of the engine needs that
// device. The return after each failure covers an exitProcess hook that comes back.
bool PlayerStartup(const std::string& bundlePath)
{
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    const std::string dataFolder = GetPlayerDataFolder(bundlePath);
    const std::string managedFolder = AppendPathName(dataFolder, "Managed");

    if (!engine.initializeManagedRuntime(std::vector<std::string>(1, managedFolder), managedFolder))
        return StartupFailed("   mono intialization failed\n");
    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        return StartupFailed("   engine intialization failed\n");
    library.applyOrientationSettings();
    // Prints its own failure line.
    if (PlayerStartupGfxDevice() != 0)
    {
        engine.exitProcess(1);
        return false;
    }
    if (!PlayerInitEngineGraphics())
        return StartupFailed("   gfx intialization failed\n");
    if (GetStartupRegistry().startGyroscope)
        InitGyroscope();
    // This platform hook is optional, so it is tested before the call; the engine and library
    // hooks used here are called without a test and must be installed.
    if (GetPlayerPlatform().resetTouchInput)
        GetPlayerPlatform().resetTouchInput();
    PlayerLoadFirstLevel();
    // Reset after the level load, so that the statistics start with the first frame and not with
    // the loading work.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->ResetFrameStats();
    return true;
}

// First half of the engine start, up to the point where settings can be read. The check for
// mainData comes before anything is created, so a wrong data folder fails with nothing to undo.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    if (!IsFileCreated(AppendPathName(dataFolder, "mainData")))
    {
        PrintConsoleLevel5("No mainData file was found, quitting player!\n");
        return false;
    }
    library.createPersistentManager();
    // "mainData", "level%d" and "sharedassets%d.assets" resolve against it.
    SetCurrentDirectory(dataFolder);
    library.setPathMapping("library/mirel default resources", AppendPathName(dataFolder, "mirel default resources"));
    if (!InitializeEngine())
    {
        PrintConsoleLevel5("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // An empty string means success. The error is looked at only after the console has had its
    // chance to open, so that the failure line can reach it.
    const std::string error = engine.preloadGlobalManagers("mainData");
    // The console opens with the player settings manager: what was printed
    // before is written now, and later lines go straight out.
    if (GetManagerPtrFromContext(kPlayerSettingsSlot) != nullptr)
        OpenConsole();
    if (!error.empty())
    {
        PrintConsoleLevel5("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Classes must be registered before InitializeAllClasses can walk them, and the calling thread is
// recorded as the main thread before any of that work. There is no failing path; the result is
// there for the caller's check.
bool InitializeEngine()
{
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    SetMainThreadID(GetCurrentThreadID());
    engine.registerAllClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    GetManagerContext().InitializeClassIDs();
    TagManager::RegisterDefaultTagsAndLayers();
    library.createEngineSingletons();
    return true;
}

bool InitializeEngineGraphics()
{
    if (gPlayerRuntimeState->engineGraphicsInitialized)
        return true;
    // Set before the work, so a repeated or nested call returns true at once and does not create a
    // second job scheduler.
    gPlayerRuntimeState->engineGraphicsInitialized = true;
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    CreateJobScheduler();
    engine.initializeShaderSystem();
    // Class post-initialisation registers message handlers (behaviours and
    // script components among them) before the handler tables are built.
    Object::CallPostInitializeForAllClasses();
    GameObject::InitializeMessageHandlers();
    library.createBuiltinResources();
    return true;
}

// Second half of the engine start. It goes back to mainData, which PlayerInitEngineNoGraphics has
// already preloaded from, now that the shader system and the message handlers exist.
bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsoleLevel5("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string error = GetPlayerEngineHooks().playerLoadGlobalManagers("mainData");
    if (!error.empty())
    {
        PrintConsoleLevel5("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Needs the classes to be set up, since the transform is produced by class ID; CleanupEngine
    // destroys it again.
    CreateDefaultTransform();
    return true;
}

void PlayerLoadFirstLevel()
{
    // The clock is reset after the load and not before it, so that the time spent loading does not
    // come after the reset.
    GetPlayerEngineHooks().loadFirstLevel();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime();
}

void InitGyroscope()
{
    if (gPlayerRuntimeState->gyroscopeStarted)
        return;
    gPlayerRuntimeState->gyroscopeStarted = true;
    // No motion sensor stands in for the gyroscope on this platform: there
    // is no motion manager to start.
}

// --- pause and quit ---

int GetPlayerPauseState()
{
    return gPlayerRuntimeState->pauseState;
}

// Reports false while no player settings are loaded.
bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings && settings->runInBackground;
}

void SetRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (settings == nullptr)
        return;
    const bool was = settings->runInBackground;
    settings->runInBackground = runInBackground;
    // Only the change from off to on resumes a paused player. Switching it off, or on when it
    // already was, leaves the pause state alone.
    if (runInBackground && !was)
        SetPlayerPause(kPlayerStateRunning);
}

// The preferences are synced on pausing and on resuming alike, even when SetPlayerPause finds
// nothing to change.
void PlayerPause(bool paused)
{
    SetPlayerPause(paused ? kPlayerStatePausedOrQuitting : kPlayerStateRunning);
    GetPlayerLibraryHooks().playerPrefsSync();
}

void SetPlayerPause(int newState)
{
    // Repeating the current state sends no second message, and before the build settings manager
    // exists a request is dropped, not remembered.
    if (newState == gPlayerRuntimeState->pauseState || GetGameManagerIfExists(kBuildSettingsSlot) == nullptr)
        return;
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    const bool paused = newState != kPlayerStateRunning;
    engine.setAudioPause(paused);
    if (TimeManager* time = GetTimeManager())
        time->SetPause();
    if (paused)
        library.clearScreenMouseAndCursorLock();
    // Stored before the message goes out, so a handler that asks for the pause state already gets
    // the new one.
    gPlayerRuntimeState->pauseState = paused ? kPlayerStatePausedOrQuitting : kPlayerStateRunning;
    MessageData data;
    data.SetBool(paused);
    library.sendMessageToAllGameObjects(kOnApplicationPause, data);
}

// Asks the scripts whether the player may quit, and returns false if they refuse. Without player
// settings no one is asked and the answer is true.
bool NotifyPlayerQuit(bool forced)
{
    if (GetGameManagerIfExists(kPlayerSettingsSlot) == nullptr)
        return true;
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    // The request flag doubles as the answer: it is raised before the message, and a handler
    // cancels the quit by clearing it. With forced set, the flag is not read back.
    library.setQuitRequested(true);
    MessageData none;
    library.sendMessageToAllGameObjects(kOnApplicationQuit, none);
    if (!forced && !library.getQuitRequested())
        return false;
    // Reached only once the quit is certain, so a cancelled quit leaves the network managers and
    // the preload thread running.
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        if (GameManager* manager = GetGameManagerIfExists(slot))
            manager->PlayerQuitting();
    library.clearScreenMouseAndCursorLock();
    engine.stopPreloadThread();
    return true;
}

bool PlayerCleanup(bool fullCleanup, bool forced)
{
    // A second quit (the window closed after a script quit) finds nothing
    // left to take down.
    if (gPlayerRuntimeState->cleanedUp)
        return true;
    // Set ahead of the message so that handlers see the player as quitting; a refused quit sets it
    // back to running.
    gPlayerRuntimeState->pauseState = kPlayerStatePausedOrQuitting;
    if (!NotifyPlayerQuit(forced))
    {
        gPlayerRuntimeState->pauseState = kPlayerStateRunning;
        return false;
    }
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    // The preload thread was stopped in NotifyPlayerQuit, so its manager is taken down after it
    // and before the engine's objects go.
    engine.deletePreloadManager();
    library.playerPrefsSync();
    if (fullCleanup)
    {
        // Objects are destroyed while the managed runtime is still up, because the destruction in
        // CleanupEngine can run callbacks.
        CleanupEngine();
        engine.shutdownManagedRuntime();
    }
    if (GetPlayerPlatform().shutdownTouchInput)
        GetPlayerPlatform().shutdownTouchInput();
    library.deletePersistentManager();
    // Set only when the teardown is complete; a refused quit leaves it clear, so that a later
    // attempt runs in full.
    gPlayerRuntimeState->cleanedUp = true;
    return true;
}

// A forced, full quit: scripts get the quit message but cannot stop it, so the result is true.
bool PlayerQuit()
{
    return PlayerCleanup(true, true);
}

// Takes the engine down from the outside in: scene objects, the default transform, other objects,
// managers, what is left, then class data and singletons. Non-manager objects go before the
// managers because their clean-up may still call on them.
void CleanupEngine()
{
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    engine.flushTextMeshes();

    // Scene objects first, through the full destruction; objects that must
    // survive unloading wait for the second pass, which also catches game
    // objects made by the first one's callbacks.
    for (int id : LiveObjectIDs(GameObject::kClassID))
    {
        // Looked up afresh, since destroying an earlier game object may have removed this one, for
        // example a child with its parent.
        Object* object = Object::LookupInstanceID(id);
        if (object && !object->IsPersistent() && !(object->GetObjectFlags() & kDontUnloadUnusedAssetFlag))
            library.destroyObjectHighLevel(object);
    }
    for (int id : LiveObjectIDs(GameObject::kClassID))
    {
        Object* object = Object::LookupInstanceID(id);
        if (object && !object->IsPersistent())
            library.destroyObjectHighLevel(object);
    }

    DestroyDefaultTransform();

    // The map stays locked for the whole bulk deletion, which is why the lookups from here to the
    // unlock use the NoLock variant.
    Object::LockObjectMap();
    engine.flushTextMeshes();
    engine.destroyTemporaryRenderTextures();
    for (int id : LiveObjectIDs(Object::kClassID))
    {
        Object* object = Object::LookupInstanceIDNoLock(id);
        if (object && !object->IsDerivedFrom(GameManager::kClassID))
            Object::DeleteWithAllocator(object);
    }
    // Player settings (slot 0) go last: the console and other managers'
    // clean-up may still read them.
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        if (GameManager* manager = GetManagerPtrFromContext(slot))
        {
            library.forgetManagerFile(manager);
            // The slot is emptied before the manager is deleted, so code running during the
            // deletion finds null there and not a dying object.
            SetManagerPtrInContext(slot, nullptr);
            Object::DeleteWithAllocator(manager);
        }
    }
    // Catches what the earlier passes left: the player settings, managers that sit in no slot and
    // objects created during the deletions.
    for (int id : LiveObjectIDs(Object::kClassID))
        if (Object* object = Object::LookupInstanceIDNoLock(id))
            Object::DeleteWithAllocator(object);
    Object::UnlockObjectMap();

    MessageIdentifier::CleanupRegisteredMessages();
    // The shader system goes with the shaders' class clean-up.
    Object::CallCleanupForAllClasses();

    library.deleteEngineSingletons();
    DestroyJobScheduler();
}

// --- the frame ---

int GetApplicationTargetFrameRate()
{
    return gPlayerRuntimeState->targetFrameRate;
}

void SetApplicationTargetFrameRate(int rate)
{
    gPlayerRuntimeState->targetFrameRate = rate;
}

// VSync overrides the application's own rate: a 60 Hz screen with a count of 2 gives 30, and an
// unknown refresh rate counts as 60. The division is a whole-number one, so 75 Hz with a count of
// 2 gives 37. A negative rate means no limit was asked for and becomes 1000, which is also the
// upper bound; 0 is passed on as it is.
int GetTargetFrameRate()
{
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    int rate = gPlayerRuntimeState->targetFrameRate;
    const int vSyncCount = library.getVSyncCount();
    if (vSyncCount > 0)
    {
        int refresh = library.getScreenRefreshRate();
        if (refresh < 1)
            refresh = 60;
        rate = refresh / vSyncCount;
    }
    if (rate < 0)
        return 1000;
    return std::min(rate, 1000);
}

void BeginPlayerFrame()
{
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        device->PresentFrame();
        device->ResetFrameStats();
    }
}

void UpdateMouseInsideWindow()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    const Vector2f& mouse = input->GetMousePosition();
    // Both edges count as inside: on a 1280 by 720 screen, x from 0 to 1280 and y from 0 to 720
    // are accepted.
    const bool inside = mouse.x >= 0.0f && mouse.x <= float(library.getScreenWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= float(library.getScreenHeight());
    library.setMouseInsideScreen(inside);
}

void PlayerLoopStep()
{
    // A paused player does nothing here: no frame runs, the heap countdown stands still and a quit
    // request waits until the player resumes.
    if (gPlayerRuntimeState->pauseState != kPlayerStateRunning)
        return;
    PlayerLoop(true);
    // Counts once per frame that ran. A collection inside PlayerLoop sets the count to 90, so this
    // frame's call makes it 89, the 90th call makes it 0 and the 91st returns the heap.
    ReturnFreedHeapWhenDue();
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    // Read after the frame is complete, so a script that asks to quit in mid-frame still gets the
    // rest of that frame.
    if (library.getQuitRequested())
    {
        PlayerQuit();
        engine.exitProcess(0);
    }
}

bool PlayerLoop(bool performRendering)
{
    // A phase or script that calls back into the loop gets an error in the log and returns with
    // nothing run. The outer frame goes on, and its flag stays set.
    if (gPlayerRuntimeState->insidePlayerLoop)
    {
        ReportLogMessage("PlayerLoop called recursively!", 0, MIREL_SOURCE_FILE, kPlayerLoopRecursionLine,
                         kLogModeError, 0, 0);
        return true;
    }
    gPlayerRuntimeState->insidePlayerLoop = true;
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();

    RunPlayerLoopPhase(kPhaseInputFeed);
    UpdateMouseInsideWindow();
    // The previous frame's image is shown at the start of the next frame.
    if (!gPlayerRuntimeState->firstFrame)
        BeginPlayerFrame();
    // The first frame has no earlier image to present, so BeginPlayerFrame is skipped just that
    // once.
    gPlayerRuntimeState->firstFrame = false;
    GfxDevice* device = GetGfxDevicePtr();
    if (device)
    {
        // A frame kept off the screen is one frame: this one shows again.
        if (device->IsFrameKeptOffScreen())
            device->SetFrameKeptOffScreen(false);
        device->BeginFrame();
    }
    // Read once, so that the whole frame follows one answer even if the state changes in a phase.
    const bool playing = IsGamePlaying();

    TimeManager* time = GetTimeManager();
    if (time)
    {
        // The wait comes before Update, so the time spent waiting counts towards the new frame's
        // time.
        time->WaitForTargetFrameRate(GetTargetFrameRate());
        time->Update();
    }
    RunPlayerLoopPhase(kPhaseWebStreams);
    RunPlayerLoopPhase(kPhasePreloading);
    RunPlayerLoopPhase(kPhaseSceneFrameStart);
    if (time)
        time->IncreaseRenderFrameCount();
    RunPlayerLoopPhase(kPhaseCollectUnusedRenderTextures);
    RunPlayerLoopPhase(kPhaseCollectUnusedTextMeshes);
    if (playing)
        RunPlayerLoopPhase(kPhaseInputAxes);
    DelayedCalls(DelayedCallManager::kRunStartupFrame);
    // Compared with a tolerance: a scale of 0.0000001 counts as stopped, one of 0.00001 does not.
    if (time && std::fabs(time->GetTimeScale()) < 1e-6f)
        RunPlayerLoopPhase(kPhaseTimeScaleZeroFrame);

    // Fixed steps until fixed time has caught up with the frame; when not
    // playing the due steps are consumed without work.
    bool firstFixedStep = true;
    // With three steps due while playing, kPhaseBeforeFixedSteps runs once, the body three times
    // and kPhaseAfterFixedSteps once. With none due, the first is skipped but the last still runs.
    while (time && time->StepFixedTime())
    {
        if (!playing)
            continue;
        if (firstFixedStep)
            RunPlayerLoopPhase(kPhaseBeforeFixedSteps);
        firstFixedStep = false;
        RunPlayerLoopPhase(kPhaseFixedAudio);
        if (BehaviourManagersExist())
            GetFixedBehaviourManager().Update();
        RunPlayerLoopPhase(kPhaseFixedAnimation);
        RunPlayerLoopPhase(kPhaseFixedStep);
        DelayedCalls(DelayedCallManager::kRunFixedFrameRate);
    }
    if (playing)
        RunPlayerLoopPhase(kPhaseAfterFixedSteps);

    // Remembered before the GUI events are handled, for the comparison at the end of the frame
    // that detects a text field taking the keyboard.
    const bool textFieldInputAtStart = library.getTextFieldInput();
    RunPlayerLoopPhase(kPhaseGUIInputEvents);
    if (BehaviourManagersExist())
        GetBehaviourManager().Update();
    DelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
    if (playing)
    {
        RunPlayerLoopPhase(kPhaseAnimation);
        RunPlayerLoopPhase(kPhaseAfterBehaviourUpdate);
        RunPlayerLoopPhase(kPhaseNetwork);
    }
    if (BehaviourManagersExist())
        GetLateBehaviourManager().Update();
    // Second run with the same mask in this frame: the first follows the normal behaviour update,
    // this one the late update.
    DelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
    RunPlayerLoopPhase(kPhaseAudio);
    RunPlayerLoopPhase(kPhaseParticles);

    // Also false when there is no device at all, so that case takes the warning branch below too.
    const bool deviceValid = device && device->IsValidState();
    if (playing && deviceValid)
        RunPlayerLoopPhase(kPhaseBeforeRendering);
    RunPlayerLoopPhase(kPhaseUpdateDirtyRenderers);
    if (deviceValid)
        RunPlayerLoopPhase(kPhaseSkinVisibleMeshes);
    RunPlayerLoopPhase(kPhaseQueuedScriptMessages);
    if (BehaviourManagersExist())
        GetUpdateManager().Update();
    if (deviceValid)
    {
        // Turning rendering off leaves out the cameras only; the GUI repaint and the end-of-frame
        // calls still run.
        if (performRendering)
            RunPlayerLoopPhase(kPhaseRenderCameras);
        RunPlayerLoopPhase(kPhaseGUIRepaint);
        CallDelayedEndOfFrame();
        RunPlayerLoopPhase(kPhaseSceneEndOfFrame);
    }
    else
    {
        ReportLogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                         MIREL_SOURCE_FILE, kSkippedRenderingLine, kLogModeWarning, 0, 0);
    }
    // Pairs with BeginFrame above, and so runs for an invalid device as well.
    if (device)
        device->EndFrame();

    RunPlayerLoopPhase(kPhaseScreenRequests);
    if (InputManager* input = GetInputManagerPtr())
        input->EndFrame();
    // A GUI text field that took the keyboard during this frame starts it
    // with clean key and axis state.
    if (library.getTextFieldInput() && !textFieldInputAtStart)
        library.resetInputState();
    RunPlayerLoopPhase(kPhaseFreeFrameAllocations);

    // Cleared as the last step, so that a call from any phase, the frame's clean-up included,
    // still counts as recursive.
    gPlayerRuntimeState->insidePlayerLoop = false;
    return true;
}

void CreateDefaultTransform()
{
    // An existing transform is kept, so a repeated call neither replaces nor leaks it.
    if (static_cast<Transform*>(gPlayerRuntimeState->defaultTransform))
        return;
    if (Transform* transform = static_cast<Transform*>(Object::Produce(Transform::kClassID)))
    {
        transform->SetObjectFlags(kHideAndDontSaveFlags);
        transform->Reset();
        gPlayerRuntimeState->defaultTransform = transform;
    }
}

void DestroyDefaultTransform()
{
    if (Transform* transform = gPlayerRuntimeState->defaultTransform)
        DestroySingleObject(transform);
    // Cleared after the destruction, so GetDefaultTransform no longer hands it out and
    // CreateDefaultTransform can make a new one.
    gPlayerRuntimeState->defaultTransform = PPtr<Transform>();
}

Transform* GetDefaultTransform()
{
    // Renderers ask for it in every engine, also where no player runs.
    const PlayerRuntimeState* process = gPlayerRuntimeState.TryGet();
    // The other functions here use the state without a test; this one returns null when it is not
    // installed, or when no default transform has been made, and callers must expect that.
    return process != nullptr ? static_cast<Transform*>(process->defaultTransform) : nullptr;
}

void InstallPlayerRuntime()
{
    gPlayerRuntimeState.Install();
}

void CleanupPlayerRuntime()
{
    gPlayerRuntimeState.Cleanup();
}

} // namespace Mirel
