// The frame: the order of its phases, the fixed steps, the frame-rate wait,
// the recursion guard, the device-lost frame, the text-field reset and the
// quit after a frame. A quit cleans the whole engine up, so, like every
// native test here, each test runs in a process of its own (CTest).

#include "Platform/os/OSTouch.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Misc/PlayerTestSupport.h"
#include "support/LogCapture.h"
#include "tests/support/EngineTestReset.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace Mirel;

// Has the signature the platform's present hook takes. It drops the statistics and writes into the
// same event list as the recording hooks, so a present can be placed in order among the frame's
// other events.
void RecordPresent(const GfxDeviceStats&)
{
    Record("present");
}

// GoogleTest builds a new fixture object for each test, while the managers, hooks and event list
// live in engine-wide state. SetUp therefore installs everything afresh, and TearDown withdraws
// the pointers to the fixture's own members before those members are destroyed.
class PlayerLoopTest : public ::testing::Test
{
protected:
    // Declared ahead of the clock, hooks and device, so these two are constructed first and
    // destroyed last, after everything below them is gone.
    ScopedLayerState m_PlayerRuntime{"player runtime"};
    ScopedLayerState m_PhonePlatform{"phone platform"};
    static void SetUpTestSuite() { InitializePlayerTestEngine(); }

    void SetUp() override
    {
        // A test that quits cleans the engine up, behaviour managers included.
        Behaviour::InitializeClass();
        ResetLayerStateForTests("player runtime");
        // The event list is shared by the whole process, so entries left over from earlier work
        // would otherwise count as events of the test's first frame.
        PlayerEvents().clear();
        InstallRecordingPlayerHooks(&dependencies);
        FillRecordingPlayerLoopPhases();
        SetGfxDevice(&device);
        SetPlatformPresentFrame(RecordPresent);
        time = Produce<TimeManager>(kTimeManagerSlot);
        delayed = Produce<DelayedCallManager>(kDelayedCallManagerSlot);
        input = Produce<InputManager>(kInputManagerSlot);
        // Physics, network and master server get recording managers in their slots. The label
        // becomes the prefix of each event, which is how "physics:FixedStep" and
        // "network:NetworkUpdate" can be told apart although one class records both.
        physics = Produce<RecordingPhaseManager>(kPhysicsManagerSlot);
        physics->label = "physics";
        network = Produce<RecordingPhaseManager>(kNetworkManagerSlot);
        network->label = "network";
        masterServer = Produce<RecordingPhaseManager>(kMasterServerInterfaceSlot);
        masterServer->label = "masterServer";
        behaviour = static_cast<LoopBehaviour*>(Object::Produce(LoopBehaviour::kClassID));
        behaviour->AddToManager();
        // The tests expect these calls as "delayed:1" at the end of each fixed step, "delayed:4"
        // early in the frame, "delayed:2" after both Update and LateUpdate, and "delayed:32" after
        // the GUI repaint.
        ScheduleRecordingDelayedCalls(behaviour);
        // No frame-rate wait unless a test asks for one.
        SetApplicationTargetFrameRate(0);
    }

    void TearDown() override
    {
        // Null after a test that quit, because the engine's cleanup has already destroyed the
        // behaviour; touching it again would use a dead object.
        if (behaviour)
        {
            behaviour->RemoveFromManager();
            DestroySingleObject(behaviour);
        }
        // Looks each manager up by slot instead of using the fixture's pointers, which dangle once
        // a quit has cleaned up. An empty slot is skipped. Slots outside this list are left to the
        // test that fills them.
        for (int slot : {kTimeManagerSlot, kDelayedCallManagerSlot, kInputManagerSlot, kPhysicsManagerSlot,
                         kNetworkManagerSlot, kMasterServerInterfaceSlot})
            if (GameManager* manager = GetManagerPtrFromContext(slot))
                DestroySingleObject(manager);
        // The device and the hooks are members of this fixture, so the engine must let go of them
        // here, before the fixture is destroyed.
        SetPlatformPresentFrame(nullptr);
        SetGfxDevice(nullptr);
        ResetPlayerLoopPhasesForTests();
        InstallRecordingPlayerHooks(nullptr);
    }

    // Creates a manager by class id and puts it in the slot the engine reads. The cast is
    // unchecked, so T::kClassID has to be the id of T itself. The returned pointer is for access
    // only: destruction goes through the slot, in TearDown or in the engine's cleanup.
    template <class T>
    T* Produce(int slot)
    {
        T* manager = static_cast<T*>(Object::Produce(T::kClassID));
        SetManagerPtrInContext(slot, manager);
        return manager;
    }

    // Runs the first two frames (the first fixed step at time 0, then the
    // default 0.02 s step), leaving the event list empty.
    void RunFirstTwoFrames()
    {
        PlayerLoop();
        PlayerLoop();
        PlayerEvents().clear();
    }

    // Starts far from zero, so an expected frame time such as 0.02 shows that game time counts
    // from the first frame and not from the clock's own reading.
    FakeClock clock{100.0};
    RecordingPlayerHooks dependencies;
    RecordingGfxDevice device;
    TimeManager* time = nullptr;
    DelayedCallManager* delayed = nullptr;
    InputManager* input = nullptr;
    RecordingPhaseManager* physics = nullptr;
    RecordingPhaseManager* network = nullptr;
    RecordingPhaseManager* masterServer = nullptr;
    LoopBehaviour* behaviour = nullptr;
};

// What one fixed step records, in order. The frame test repeats this list once per step that is
// due.
std::vector<std::string> FixedStepEvents()
{
    return {"audioFixedUpdate", "behaviour:FixedUpdate", "animation", "physics:FixedStep", "delayed:1"};
}

TEST_F(PlayerLoopTest, AFrameRunsItsPhasesInOrderWithSeveralFixedStepsAndTheFrameRateWait)
{
    RunFirstTwoFrames();
    // A target of 10 frames a second: the frame waits 0.0999 s after the
    // previous frame start, so frame time moves 0.0999 s from 0.02, which
    // leaves four 0.02 s fixed steps due (0.04 to 0.10).
    SetApplicationTargetFrameRate(10);
    // The clock keeps the waits of all frames in one list, so the count before the frame is needed
    // to show that this frame added exactly one.
    const size_t sleepsBefore = clock.m_Sleeps.size();
    PlayerLoop();
    ASSERT_EQ(clock.m_Sleeps.size(), sleepsBefore + 1) << "one frame-rate wait";
    EXPECT_NEAR(clock.m_Sleeps.back(), 0.0999, 1e-9) << "the wait lasts the rest of 1/10 s - 0.0001";

    std::vector<std::string> expected = {"mouseInside",
                                         "present",
                                         "device:BeginFrame",
                                         "webStreams",
                                         "preloading",
                                         "sceneFrameUpdate:2",
                                         "collectRenderTextures",
                                         "collectTextMeshes",
                                         "inputAxes",
                                         "delayed:4",
                                         "physics:BeforeFixedSteps"};
    // Frame time ends at 0.02 + 0.0999 = 0.1199. Steps at 0.04, 0.06, 0.08 and 0.10 fit; the next,
    // at 0.12, is 0.0001 s too late and waits for another frame.
    for (int step = 0; step < 4; ++step)
        for (const std::string& event : FixedStepEvents())
            expected.push_back(event);
    for (const char* event : {"physics:AfterFixedSteps",
                              "guiInputEvents",
                              "behaviour:Update",
                              "delayed:2",
                              "animation",
                              "physics:AfterBehaviourUpdate",
                              "network:NetworkUpdate",
                              "masterServer:NetworkUpdate",
                              "behaviour:LateUpdate",
                              "delayed:2",
                              "audioUpdate",
                              "particles",
                              "physics:BeforeRendering",
                              "renderers",
                              "skinning",
                              "queuedMessages",
                              "cameras",
                              "guiRepaint",
                              "delayed:32",
                              "sceneEndOfFrame",
                              "device:EndFrame",
                              "screenRequests",
                              "freeFrameAllocations"})
        expected.push_back(event);
    // Compares the complete list, so a missing, extra, repeated or moved event fails. A new
    // recorded phase has to be added to the expectation at its exact place.
    EXPECT_EQ(PlayerEvents(), expected);
    EXPECT_NEAR(time->GetCurTime(), 0.02 + 0.0999, 1e-6) << "frame time after the wait";
    // Two warm-up frames and this one make three; the four fixed steps do not add to the count.
    EXPECT_EQ(time->GetRenderFrameCount(), 3) << "one render frame per loop";
}

TEST_F(PlayerLoopTest, TheFirstFramePresentsNothingAndTheSecondPresentsBeforeWaiting)
{
    PlayerLoop();
    EXPECT_EQ(std::count(PlayerEvents().begin(), PlayerEvents().end(), "present"), 0)
        << "nothing was rendered before the first frame";
    PlayerEvents().clear();
    PlayerLoop();
    // Stops the test here if the list is too short, since the next lines index into it.
    ASSERT_GE(PlayerEvents().size(), 3u);
    EXPECT_EQ(PlayerEvents()[1], "present") << "the previous frame is shown at the start of the next";
    EXPECT_EQ(PlayerEvents()[2], "device:BeginFrame");
}

TEST_F(PlayerLoopTest, WithTimeScaleZeroNoFixedStepRunsButTheZeroTimeScaleHookDoes)
{
    RunFirstTwoFrames();
    time->SetTimeScale(0.0f);
    // Real time moves on by many steps' worth, so the absence of a fixed step comes from the time
    // scale and not from a clock that stood still.
    clock.Advance(0.5);
    PlayerLoop();
    const std::vector<std::string>& events = PlayerEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "physics:TimeScaleZeroFrame"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "physics:FixedStep"), events.end()) << "no fixed step is due";
    EXPECT_EQ(std::find(events.begin(), events.end(), "physics:BeforeFixedSteps"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "physics:AfterFixedSteps"), events.end())
        << "the after-steps hook runs every playing frame";
    // The hook comes after the frame-start delayed calls and before the Update pass.
    auto zero = std::find(events.begin(), events.end(), "physics:TimeScaleZeroFrame");
    // If "delayed:4" were absent, find would return end(), which is not before the hook, so this
    // also shows that the call ran.
    EXPECT_LT(std::find(events.begin(), events.end(), "delayed:4"), zero);
    EXPECT_LT(zero, std::find(events.begin(), events.end(), "behaviour:Update"));
}

TEST_F(PlayerLoopTest, ReenteringTheLoopIsRefusedWithAnErrorAndTheFrameGoesOn)
{
    LogCapture log;
    bool reentered = false;
    // Calls the loop from inside the Update pass, while the outer frame is still running. The
    // lambda holds references to this test's locals.
    behaviour->onUpdate = [&]
    {
        reentered = true;
        EXPECT_TRUE(PlayerLoop()) << "a refused loop still answers true";
    };
    PlayerLoop();
    ASSERT_TRUE(reentered);
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const CapturedLogMessage& message = messages[0];
    EXPECT_EQ(message.message, "PlayerLoop called recursively!");
    EXPECT_EQ(message.file, "Runtime/Misc/Player") << "the name every report of this source uses";
    EXPECT_EQ(message.line, 1137);
    EXPECT_EQ(message.mode, kLogModeError);
    EXPECT_EQ(std::count(PlayerEvents().begin(), PlayerEvents().end(), "device:BeginFrame"), 1)
        << "the inner call ran nothing";
    EXPECT_EQ(PlayerEvents().back(), "freeFrameAllocations") << "the outer frame ran to its end";
    // Without this the next frame would re-enter again and log a second error, which would hide
    // whether the guard had been cleared.
    behaviour->onUpdate = nullptr;
    PlayerEvents().clear();
    PlayerLoop();
    EXPECT_EQ(log.Messages().size(), 1u) << "the guard was cleared at the end of the frame";
}

TEST_F(PlayerLoopTest, ADeviceInAnInvalidStateSkipsRenderingWithAWarning)
{
    RunFirstTwoFrames();
    device.valid = false;
    // Starts capturing after the warm-up frames, so the one expected message belongs to the frame
    // with the invalid device.
    LogCapture log;
    PlayerLoop();
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Skipped rendering frame because GfxDevice is in invalid state (device lost)");
    EXPECT_EQ(messages[0].mode, kLogModeWarning);
    EXPECT_EQ(messages[0].line, 1466);
    const std::vector<std::string>& events = PlayerEvents();
    // Drawing work is dropped, but the frame is still closed: the second list includes
    // "device:EndFrame", along with the renderer update and the queued messages.
    for (const char* skipped :
         {"cameras", "guiRepaint", "delayed:32", "sceneEndOfFrame", "skinning", "physics:BeforeRendering"})
        EXPECT_EQ(std::find(events.begin(), events.end(), skipped), events.end()) << skipped << " must not run";
    for (const char* kept : {"renderers", "queuedMessages", "device:EndFrame", "screenRequests"})
        EXPECT_NE(std::find(events.begin(), events.end(), kept), events.end()) << kept << " still runs";
}

TEST_F(PlayerLoopTest, ATextFieldThatTakesTheKeyboardDuringTheFrameResetsTheInputState)
{
    struct Case
    {
        std::vector<bool> answers; // at the start of the frame, then at its end
        bool reset;
    };
    // Only the change from false to true resets the input. A field that held the keyboard all
    // along, never had it, or gave it up during the frame leaves the input alone.
    for (const Case& c : {Case{{false, true}, true}, Case{{true, true}, false}, Case{{false, false}, false},
                          Case{{true, false}, false}})
    {
        // Refilled for each case, as one frame takes two answers: one at its start and one at its
        // end.
        dependencies.textFieldInput = c.answers;
        PlayerEvents().clear();
        PlayerLoop();
        const bool reset =
            std::find(PlayerEvents().begin(), PlayerEvents().end(), "resetInputState") != PlayerEvents().end();
        EXPECT_EQ(reset, c.reset) << "text field at start " << c.answers[0] << ", at end " << c.answers[1];
    }
}

TEST_F(PlayerLoopTest, InputEndsTheFrameWithItsPerFrameStateCleared)
{
    // One call sets both the held state and the pressed-this-frame bit. The frame must clear the
    // second and keep the first.
    input->SetKeyState(32, true);
    input->SetMouseDelta(Vector3f(3.0f, 4.0f, 0.0f));
    PlayerLoop();
    EXPECT_FALSE(input->GetKeyDown(32)) << "pressed-this-frame bits end with the frame";
    EXPECT_TRUE(input->GetKey(32)) << "a held key stays held";
    EXPECT_EQ(input->GetMouseDelta().x, 0.0f);
}

TEST_F(PlayerLoopTest, TheMouseOutsideTheScreenIsReported)
{
    // One unit past the right edge: x = 321 is outside, while the corner (320, 480) used below is
    // still inside.
    input->SetMousePosition(Vector2f(321.0f, 10.0f));
    PlayerLoop();
    EXPECT_EQ(PlayerEvents().front(), "mouseOutside");
    PlayerEvents().clear();
    input->SetMousePosition(Vector2f(320.0f, 480.0f));
    PlayerLoop();
    EXPECT_EQ(PlayerEvents().front(), "mouseInside") << "the edges count as inside";
}

// A plain test without the fixture, because the rate is computed from settings and hooks alone and
// no frame has to run.
TEST(PlayerTargetFrameRate, FollowsTheApplicationRateOrTheQualityLevelsVSync)
{
    ScopedLayerState playerRuntime("player runtime");
    struct Case
    {
        int applicationRate, vSyncCount, refreshRate, expected;
    };
    RecordingPlayerHooks dependencies;
    InstallRecordingPlayerHooks(&dependencies);
    // Without vSync the application rate counts: 30 stays 30, 0 stays 0, and both -1 and 5000 give
    // 1000. With vSync the refresh rate is divided by the count, so 60 / 2 = 30 and 75 / 1 = 75,
    // even for an application rate of 5000. A refresh rate of 0 gives the same result as 60.
    for (const Case& c : {Case{-1, 0, 60, 1000}, Case{5000, 0, 60, 1000}, Case{0, 0, 60, 0}, Case{30, 0, 60, 30},
                          Case{-1, 2, 60, 30}, Case{-1, 2, 0, 30}, Case{-1, 1, 75, 75}, Case{5000, 1, 60, 60}})
    {
        SetApplicationTargetFrameRate(c.applicationRate);
        dependencies.vSyncCount = c.vSyncCount;
        dependencies.refreshRate = c.refreshRate;
        EXPECT_EQ(GetTargetFrameRate(), c.expected)
            << "rate " << c.applicationRate << ", vSyncCount " << c.vSyncCount << ", refresh " << c.refreshRate;
    }
    SetApplicationTargetFrameRate(-1);
    // The hooks object is a local, so it is uninstalled before it goes out of scope.
    InstallRecordingPlayerHooks(nullptr);
}

TEST_F(PlayerLoopTest, AQuitRequestedDuringAFrameQuitsAfterItWithStatusZero)
{
    Produce<StandInSettings>(kPlayerSettingsSlot);
    behaviour->onUpdate = [&] { GetPlayerLibraryHooks().setQuitRequested(true); };
    // Uses PlayerLoopStep and not PlayerLoop, since the step is what acts on a quit request once
    // the frame is over and refuses frames while paused or quitting.
    PlayerLoopStep();
    const std::vector<std::string>& events = PlayerEvents();
    auto endOfFrame = std::find(events.begin(), events.end(), "freeFrameAllocations");
    auto quit = std::find(events.begin(), events.end(), "send:OnApplicationQuit");
    ASSERT_NE(quit, events.end()) << "the player quit";
    EXPECT_LT(endOfFrame, quit) << "the frame finished before the quit";
    EXPECT_EQ(events.back(), "exit:0");
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);

    PlayerEvents().clear();
    PlayerLoopStep();
    EXPECT_TRUE(PlayerEvents().empty()) << "no frame runs after the quit";
    // The engine was cleaned up: nothing is left for TearDown.
    behaviour = nullptr;
}

// The request is a flag looked at after the frame, so the last value written wins and the earlier
// true leaves no trace.
TEST_F(PlayerLoopTest, QuitFollowedByCancelQuitInTheSameFrameDoesNotQuit)
{
    behaviour->onUpdate = [&]
    {
        GetPlayerLibraryHooks().setQuitRequested(true);
        GetPlayerLibraryHooks().setQuitRequested(false);
    };
    PlayerLoopStep();
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning);
    EXPECT_EQ(std::find(PlayerEvents().begin(), PlayerEvents().end(), "exit:0"), PlayerEvents().end());
}

TEST_F(PlayerLoopTest, NoFrameRunsWhilePaused)
{
    Produce<StandInSettings>(kBuildSettingsSlot);
    PlayerPause(true);
    // Drops whatever pausing itself recorded, so an empty list afterwards means that the step ran
    // no frame.
    PlayerEvents().clear();
    PlayerLoopStep();
    EXPECT_TRUE(PlayerEvents().empty());
    PlayerPause(false);
    PlayerLoopStep();
    EXPECT_FALSE(PlayerEvents().empty());
    // TearDown's slot list does not cover the build settings, so the test destroys what it
    // produced.
    DestroySingleObject(GetManagerPtrFromContext(kBuildSettingsSlot));
}

// Every touch becomes a GUI event; the player's frame dispatches them (to no
// handler here), so a long drag does not grow the queue.
TEST_F(PlayerLoopTest, ALongTouchReplayKeepsTheGUIEventQueueBounded)
{
    // Takes out the recording hooks and phases that SetUp installed, so the frame really
    // dispatches GUI events instead of just noting that the phase was reached.
    InstallRecordingPlayerHooks(nullptr);
    ResetPlayerLoopPhasesForTests();
    GUIManager gui;
    SetGUIManager(&gui);
    ResetTouchInput();
    OSTouch finger;
    size_t largestQueue = 0;
    for (int frame = 0; frame < 2000; ++frame)
    {
        // One unbroken touch: it begins in frame 0, moves in frames 1 to 1998 and ends in frame
        // 1999.
        finger.phase = frame == 0 ? kOSTouchBegan : frame == 1999 ? kOSTouchEnded : kOSTouchMoved;
        // The old position must be saved before x and y are overwritten. Both coordinates wrap, x
        // from 299 to 0 and y from 499 to 0, so the finger changes place in each frame after the
        // first.
        finger.previousX = finger.x;
        finger.previousY = finger.y;
        finger.x = float(frame % 300);
        finger.y = float(frame % 500);
        finger.timestamp = frame / 60.0;
        const std::vector<const OSTouch*> touches(1, &finger);
        ProcessTouches(touches, touches);
        UpdateTouches();
        // Measured after the touches are queued and before the frame empties the queue; after
        // PlayerLoop the size would say nothing about how many events had been waiting.
        largestQueue = std::max(largestQueue, gui.GetQueuedEvents().size());
        PlayerLoop();
    }
    EXPECT_TRUE(gui.GetQueuedEvents().empty()) << "the frame dispatched the queued events";
    EXPECT_GT(largestQueue, 0u) << "the touches reached the GUI queue";
    EXPECT_LE(largestQueue, 2u) << "no more than one frame's events wait";
    ShutdownTouchInput();
    // The GUI manager is a local of this test, so the global pointer is cleared before it is
    // destroyed.
    SetGUIManager(nullptr);
}

} // namespace
