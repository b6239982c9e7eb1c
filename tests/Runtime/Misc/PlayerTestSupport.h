/*
 * Supplies the doubles with which a test drives the player and then reads back what happened as
 * one ordered list of strings. Hooks, phase functions, graphics device, managers, behaviour and
 * delayed calls all append through Record, so events from different sources keep their true
 * relative order. A test fills in a RecordingPlayerHooks object, installs it, fills the phases
 * where needed and brings up the classes with InitializePlayerTestEngine before it creates
 * objects. Hooks and phases are process-wide state, so they have to be put back after the test:
 * the hooks by installing null, the phases by ResetPlayerLoopPhasesForTests.
 */
#pragma once

// A player under test: recording player hooks, recording frame phases, a
// recording graphics device, recording network managers (for the quit), a
// recording behaviour and delayed calls of every frame point, all on a fake
// clock. Every call lands in one event list, so that a test reads the order
// of a frame's phases.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "support/FakeClock.h"
#include "support/UpdateListNodes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

// The local static gives one list for the whole program even though the header may be included in
// several places. Record only appends, so a test that compares the full order has to clear the
// list first.
inline std::vector<std::string>& PlayerEvents()
{
    static std::vector<std::string> events;
    return events;
}

inline void Record(const std::string& event)
{
    PlayerEvents().push_back(event);
}

// Records the player's engine and library operations while installed
// (InstallRecordingPlayerHooks). The library's own operations run where a
// test needs their effect (the global managers, the messages).
class RecordingPlayerHooks
{
public:
    // What initializeManagedRuntime answers; false lets a test follow the player through a failed
    // start. The attempt is recorded either way.
    bool managedRuntimeStarts = true;
    // When not empty, this text is returned as the result and the library's own preload does not
    // run. loadError does the same for the load step.
    std::string preloadError;
    std::string loadError;
    int refreshRate = 60;
    int vSyncCount = 0;
    // Successive answers of the text-field-input byte; the last one repeats.
    std::vector<bool> textFieldInput;
    // Optional; called after the event is recorded, so a test can register just the classes it
    // needs at the moment the player asks for them.
    std::function<void()> registerClasses;
    // Optional; called for each message sent to all objects, after it is recorded and before it is
    // delivered.
    std::function<void(const MessageIdentifier&)> onSend;

    // The lambdas below capture nothing and find their object through this pointer. It is returned
    // by reference so that InstallRecordingPlayerHooks can assign it. It must be set while the
    // hooks are in place, and the object must outlive the installation, since the answers are read
    // at the time of each call.
    static RecordingPlayerHooks*& Current()
    {
        static RecordingPlayerHooks* current = nullptr;
        return current;
    }

    static PlayerEngineHooks EngineHooks()
    {
        PlayerEngineHooks hooks;
        hooks.initializeManagedRuntime = [](const std::vector<std::string>& folders, const std::string& config)
        {
            // Only the first folder goes into the event, or nothing when the list is empty: folder
            // \"Managed\" with config \"cfg\" gives \"managedRuntime:Managed|cfg\".
            Record("managedRuntime:" + (folders.empty() ? std::string() : folders[0]) + "|" + config);
            return Current()->managedRuntimeStarts;
        };
        hooks.shutdownManagedRuntime = [] { Record("shutdownManagedRuntime"); };
        hooks.registerAllClasses = []
        {
            Record("registerAllClasses");
            if (Current()->registerClasses)
                Current()->registerClasses();
        };
        hooks.preloadGlobalManagers = [](const char* path)
        {
            Record(std::string("preloadGlobalManagers:") + path);
            // With no error set, the library's own operation does the real work and its result is
            // passed on, so the managers are really preloaded.
            return Current()->preloadError.empty() ? GetPlayerLibraryEngineHooks().preloadGlobalManagers(path)
                                                   : Current()->preloadError;
        };
        hooks.playerLoadGlobalManagers = [](const char* path)
        {
            Record(std::string("loadGlobalManagers:") + path);
            return Current()->loadError.empty() ? GetPlayerLibraryEngineHooks().playerLoadGlobalManagers(path)
                                                : Current()->loadError;
        };
        hooks.initializeShaderSystem = [] { Record("shaderSystem"); };
        hooks.loadFirstLevel = [] { Record("loadFirstLevel"); };
        hooks.stopPreloadThread = [] { Record("stopPreloadThread"); };
        hooks.deletePreloadManager = [] { Record("deletePreloadManager"); };
        // This operation and the next do nothing and leave no event, so they never appear in an
        // expected order.
        hooks.flushTextMeshes = [] {};
        hooks.destroyTemporaryRenderTextures = [] {};
        hooks.setAudioPause = [](bool paused) { Record(paused ? "audioPause(true)" : "audioPause(false)"); };
        // Records the status instead of ending the process, so the test goes on running after the
        // player has quit and can check the code.
        hooks.exitProcess = [](int status) { Record("exit:" + std::to_string(status)); };
        return hooks;
    }

    static PlayerLibraryHooks LibraryHooks()
    {
        PlayerLibraryHooks hooks;
        hooks.createPersistentManager = [] { Record("createPersistentManager"); };
        hooks.setPathMapping = [](const std::string& from, const std::string& to)
        { Record("pathMapping:" + from + "->" + to); };
        hooks.deletePersistentManager = [] { Record("deletePersistentManager"); };
        hooks.applyOrientationSettings = [] { Record("orientation"); };
        hooks.createBuiltinResources = [] { Record("builtinResources"); };
        // Recorded first and then really carried out, so whatever the deletion records itself
        // comes after this event in the list.
        hooks.deleteEngineSingletons = []
        {
            Record("deleteEngineSingletons");
            GetDefaultPlayerLibraryHooks().deleteEngineSingletons();
        };
        hooks.playerPrefsSync = [] { Record("prefsSync"); };
        hooks.sendMessageToAllGameObjects = [](const MessageIdentifier& message, MessageData& data)
        {
            // A bool argument becomes part of the event, as in \"(true)\" after the message name;
            // other parameter types add nothing, so their values cannot be told apart in the list.
            std::string argument = data.type == kBoolMessageParameter ? (data.data ? "(true)" : "(false)") : "";
            Record(std::string("send:") + message.messageName + argument);
            if (Current()->onSend)
                Current()->onSend(message);
            // Real delivery comes last. Events recorded by the receiving objects therefore follow
            // the \"send:\" event and whatever onSend did.
            GetDefaultPlayerLibraryHooks().sendMessageToAllGameObjects(message, data);
        };
        hooks.clearScreenMouseAndCursorLock = [] { Record("clearScreenMouse"); };
        hooks.setMouseInsideScreen = [](bool inside) { Record(inside ? "mouseInside" : "mouseOutside"); };
        // A fixed screen of 320 by 480, so that results do not depend on the machine running the
        // test.
        hooks.getScreenWidth = [] { return 320; };
        hooks.getScreenHeight = [] { return 480; };
        hooks.getScreenRefreshRate = [] { return Current()->refreshRate; };
        hooks.getVSyncCount = [] { return Current()->vSyncCount; };
        // Plays back the list one answer per call and keeps the final one: {true, false} answers
        // true, then false for every later call. An empty list answers false.
        hooks.getTextFieldInput = []
        {
            std::vector<bool>& answers = Current()->textFieldInput;
            if (answers.empty())
                return false;
            // Copied out before the erase below, because front() of a vector of bools gives a
            // proxy into the storage and not a value of its own.
            bool value = answers.front();
            if (answers.size() > 1)
                answers.erase(answers.begin());
            return bool(value);
        };
        hooks.resetInputState = [] { Record("resetInputState"); };
        return hooks;
    }
};

// Installs the recording operations (null restores the library's own and
// removes the engine's).
inline void InstallRecordingPlayerHooks(RecordingPlayerHooks* hooks)
{
    // Set before the hooks go in, since they read it as soon as they are called.
    RecordingPlayerHooks::Current() = hooks;
    if (hooks)
    {
        SetPlayerEngineHooks(RecordingPlayerHooks::EngineHooks());
        const PlayerLibraryHooks library = RecordingPlayerHooks::LibraryHooks();
        SetPlayerLibraryHooks(&library);
    }
    else
    {
        SetPlayerEngineHooks(PlayerEngineHooks());
        SetPlayerLibraryHooks(nullptr);
    }
}

// Only the frame's begin and end are recorded, since they are what matters for the order of
// phases; the other overrides do nothing, and ReadPixels reports failure. Clear valid to let the
// player meet a device whose state is lost.
class RecordingGfxDevice : public GfxDeviceNull
{
public:
    void BeginFrame() override { Record("device:BeginFrame"); }
    void EndFrame() override { Record("device:EndFrame"); }
    bool IsValidState() const override { return valid; }
    void WaitForGPU() override {}
    void InvalidateState() override {}
    void Clear(int, const ColorRGBAf&, float, int) override {}
    bool ReadPixels(int, int, int, int, void*) override { return false; }
    bool valid = true;
};

// Records the quit the player tells its slot.
class RecordingPhaseManager : public GlobalGameManager
{
    // The class IDs 180 to 182 used by the doubles in this header have to differ from each other
    // and fit under the maximum set in RegisterPlayerTestClasses.
    MIREL_DECLARE_OBJECT(RecordingPhaseManager, GlobalGameManager, 180)
    RecordingPhaseManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }
    void PlayerQuitting() override { Record(label + ":PlayerQuitting"); }
    // Put in front of the event, so that several managers of this one class can be told apart in
    // the list.
    std::string label;
};

// What a phase records: the name the frame's golden order uses. The physics
// phases record as the physics manager's, the network phase as the network
// manager's and the master server's updates; the input feed is left empty,
// as in the player.
inline void RecordPhase(PlayerLoopPhase phase)
{
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // newly added phase. Without a case of its own, a phase would record nothing.
    switch (phase)
    {
    case kPhaseInputFeed:
    case kPlayerLoopPhaseCount:
        break;
    case kPhaseWebStreams:
        return Record("webStreams");
    case kPhasePreloading:
        return Record("preloading");
    case kPhaseSceneFrameStart:
    {
        // The frame count is part of the event, so the list also shows whether the time manager
        // had already moved on to the new frame when this phase ran. Without a time manager the
        // count reads 0.
        const TimeManager* time = GetTimeManager();
        return Record("sceneFrameUpdate:" + std::to_string(time ? time->GetRenderFrameCount() : 0));
    }
    case kPhaseCollectUnusedRenderTextures:
        return Record("collectRenderTextures");
    case kPhaseCollectUnusedTextMeshes:
        return Record("collectTextMeshes");
    case kPhaseInputAxes:
        return Record("inputAxes");
    case kPhaseTimeScaleZeroFrame:
        return Record("physics:TimeScaleZeroFrame");
    case kPhaseBeforeFixedSteps:
        return Record("physics:BeforeFixedSteps");
    case kPhaseFixedAudio:
        return Record("audioFixedUpdate");
    // Both animation phases record the same name. Only the position in the list, inside or outside
    // the fixed steps, tells which of them ran.
    case kPhaseFixedAnimation:
    case kPhaseAnimation:
        return Record("animation");
    case kPhaseFixedStep:
        return Record("physics:FixedStep");
    case kPhaseAfterFixedSteps:
        return Record("physics:AfterFixedSteps");
    case kPhaseGUIInputEvents:
        return Record("guiInputEvents");
    case kPhaseAfterBehaviourUpdate:
        return Record("physics:AfterBehaviourUpdate");
    case kPhaseNetwork:
        // One phase, two events, always in this order.
        Record("network:NetworkUpdate");
        return Record("masterServer:NetworkUpdate");
    case kPhaseAudio:
        return Record("audioUpdate");
    case kPhaseParticles:
        return Record("particles");
    case kPhaseBeforeRendering:
        return Record("physics:BeforeRendering");
    case kPhaseUpdateDirtyRenderers:
        return Record("renderers");
    case kPhaseSkinVisibleMeshes:
        return Record("skinning");
    case kPhaseQueuedScriptMessages:
        return Record("queuedMessages");
    case kPhaseRenderCameras:
        return Record("cameras");
    case kPhaseGUIRepaint:
        return Record("guiRepaint");
    case kPhaseSceneEndOfFrame:
        return Record("sceneEndOfFrame");
    case kPhaseScreenRequests:
        return Record("screenRequests");
    case kPhaseFreeFrameAllocations:
        return Record("freeFrameAllocations");
    }
}

// A phase function takes no arguments and so cannot be told which phase it serves. Making the
// phase number a template parameter gives each phase a function of its own.
template <int Phase>
void RecordPhaseFunction()
{
    RecordPhase(PlayerLoopPhase(Phase));
}

// The fold over the comma operator makes one SetPlayerLoopPhase call per number in the sequence,
// from the lowest to the highest.
template <int... Phases>
void FillRecordingPhases(std::integer_sequence<int, Phases...>)
{
    (SetPlayerLoopPhase(PlayerLoopPhase(Phases), &RecordPhaseFunction<Phases>), ...);
}

// Every phase but the input feed records itself; ResetPlayerLoopPhasesForTests
// puts the player's own fills back.
inline void FillRecordingPlayerLoopPhases()
{
    // The sequence runs from 0 to kPlayerLoopPhaseCount - 1, so a new phase is picked up without a
    // change here. It covers the input feed too, which is why that one is emptied afterwards and
    // not before.
    FillRecordingPhases(std::make_integer_sequence<int, kPlayerLoopPhaseCount>());
    SetPlayerLoopPhase(kPhaseInputFeed, nullptr);
}

// Stands in for the build settings and the player settings, whose presence
// the player checks.
class StandInSettings : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(StandInSettings, GlobalGameManager, 181)
    StandInSettings(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }
};

// A behaviour that records the three update calls. It joins the update lists through m_Lists when
// it is added to its manager and leaves them when it is removed, so it records only while it is
// enrolled.
class LoopBehaviour : public Behaviour
{
    MIREL_DECLARE_OBJECT(LoopBehaviour, Behaviour, 182)
    LoopBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
        , m_Lists(this)
    {
    }
    void Update() override
    {
        Record("behaviour:Update");
        // Runs after the event is recorded, so anything the test does in the middle of the frame
        // appears after \"behaviour:Update\".
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override { Record("behaviour:FixedUpdate"); }
    void LateUpdate() override { Record("behaviour:LateUpdate"); }
    void AddToManager() override { m_Lists.Add(); }
    void RemoveFromManager() override { m_Lists.Remove(); }
    std::function<void()> onUpdate;

private:
    UpdateListNodes m_Lists;
};

inline void RegisterPlayerTestClasses()
{
    // The limit is set before any class registers and has to stay above the highest ID used by a
    // test, here 182.
    Object::SetMaxClassID(200);
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    // Behaviour comes before LoopBehaviour, which derives from it, and is the one class here
    // registered with initialise and cleanup functions of its own.
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<TimeManager>();
    RegisterClassStartup<DelayedCallManager>();
    RegisterClassStartup<InputManager>();
    RegisterClassStartup<RecordingPhaseManager>();
    RegisterClassStartup<StandInSettings>();
    RegisterClassStartup<LoopBehaviour>();
}

// The engine as start-up leaves it, without the start-up: the player test
// classes registered and initialised, the messages numbered and the handler
// tables built.
inline void InitializePlayerTestEngine()
{
    // The order matters: classes are registered before they are initialised, and messages are
    // numbered before the handler tables that are keyed on them are built at the end.
    RegisterPlayerTestClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    GetManagerContext().InitializeClassIDs();
    Object::CallPostInitializeForAllClasses();
    GameObject::InitializeMessageHandlers();
}

// A delayed call that records its mode at every pass it may run in and
// schedules itself again.
inline void RecordDelayedCall(Object* object, void* userData)
{
    // The user data is no address: it carries the mode as an integer packed into the pointer, put
    // there by ScheduleRecordingDelayedCalls. It must not be dereferenced or freed.
    const int mode = int(reinterpret_cast<intptr_t>(userData));
    Record("delayed:" + std::to_string(mode));
    // Passes on the same user data and mode, so the call keeps to its own point of the frame and
    // leaves one event each time it runs there. Nothing in this function ends the chain.
    CallDelayed(&RecordDelayedCall, PPtr<Object>(object), 0.0f, userData, 0.0f, nullptr, mode);
}

inline void ScheduleRecordingDelayedCalls(Object* object)
{
    // One chain per mode. A mode added to the manager needs an entry here before its point of the
    // frame shows up in the recorded order.
    for (int mode : {DelayedCallManager::kRunStartupFrame, DelayedCallManager::kRunFixedFrameRate,
                     DelayedCallManager::kRunDynamicFrameRate, DelayedCallManager::kEndOfFrame})
        CallDelayed(&RecordDelayedCall, PPtr<Object>(object), 0.0f, reinterpret_cast<void*>(intptr_t(mode)), 0.0f,
                    nullptr, mode);
}

} // namespace Mirel
