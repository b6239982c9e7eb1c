// Start-up in its order and with each failing stage, pause and resume, the
// quit paths and the engine's clean-up. A start-up or a quit changes the
// process-wide class registry, so each test runs in a process of its own
// (CTest).

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PlayerTestSupport.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "support/ConsoleCapture.h"
#include "support/EngineTestReset.h"
#include "support/LayerWiringTests.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace
{

using namespace Mirel;

// MakeStartupDevice is a plain function without captures, so it reaches the fixture's device
// through this pointer. The fixture owns the device.
RecordingGfxDevice* gStartupDevice = nullptr;

GfxDevice* MakeStartupDevice()
{
    return gStartupDevice;
}

// Compares the whole event text, arguments included, and says nothing about how often or in what
// order the event came.
bool Happened(const std::string& event)
{
    return std::find(PlayerEvents().begin(), PlayerEvents().end(), event) != PlayerEvents().end();
}

// Asking for the base class counts objects of every class. No result list is passed, as the number
// is all the tests need.
int LiveObjectCount()
{
    return Object::FindAllDerivedObjects(Object::kClassID, nullptr);
}

// An application folder with a data folder, with or without "mainData".
class StartupTest : public FreshEngineTest
{
protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans both.
    ScopedLayerState m_PlayerRuntime{"player runtime"};
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        ResetLayerStateForTests("player runtime");
        PlayerEvents().clear();
        ASSERT_FALSE(scratch.Path().empty());
        bundle = scratch.Path();
        // Makes "Data" as well as "Managed"; WriteMainData relies on that, because opening a file
        // stream does not create folders.
        std::filesystem::create_directories(bundle / "Data" / "Managed");
        dependencies.registerClasses = RegisterPlayerTestClasses;
        // Installed by address: tests change fields of `dependencies` later, just before they call
        // PlayerStartup, and those changes take effect.
        InstallRecordingPlayerHooks(&dependencies);
        gStartupDevice = &device;
        SetPlatformGLViewFactory(MakeStartupDevice);
        previousDirectory = GetCurrentDirectory();
    }
    // Takes back what points into the fixture. The device and the hooks are members that die with
    // it, so the engine must not hold them afterwards, and the current directory may still be the
    // scratch data folder that a start-up switched to.
    void TearDown() override
    {
        SetCurrentDirectory(previousDirectory);
        SetPlatformGLViewFactory(nullptr);
        SetGfxDevice(nullptr);
        InstallRecordingPlayerHooks(nullptr);
        FreshEngineTest::TearDown();
    }
    // One character is enough, because the stages that load managers are recorded by the hooks.
    // The temporary stream closes at the end of the statement, so the file is complete before
    // start-up looks for it.
    void WriteMainData() { std::ofstream(bundle / "Data" / "mainData") << "x"; }
    std::string Bundle() const { return bundle.string(); }
    std::string DataFolder() const { return (bundle / "Data").string(); }

    ScratchFolder scratch;
    std::filesystem::path bundle;
    std::string previousDirectory;
    RecordingPlayerHooks dependencies;
    RecordingGfxDevice device;
};

// Follows one whole life of the player: start-up, a loop step with a small scene, the quit, and a
// second quit.
TEST_F(StartupTest, StartsInOrderFromTheBundlesDataFolderAndQuitsLeavingNoObject)
{
    WriteMainData();
    ConsoleCapture console;
    ASSERT_TRUE(PlayerStartup(Bundle())) << console.Text();
    const std::string managed = DataFolder() + "/Managed";
    // The complete list is compared, so an extra, missing or moved stage fails the test. The
    // settings are preloaded before the graphics stages, while the remaining global managers load
    // after the shaders and built-in resources.
    const std::vector<std::string> expected = {
        "managedRuntime:" + managed + "|" + managed,
        "createPersistentManager",
        "pathMapping:library/mirel default resources->" + DataFolder() + "/mirel default resources",
        "registerAllClasses",
        "preloadGlobalManagers:mainData",
        "orientation",
        "shaderSystem",
        "builtinResources",
        "loadGlobalManagers:mainData",
        "loadFirstLevel",
    };
    EXPECT_EQ(PlayerEvents(), expected);
    EXPECT_EQ(GetCurrentDirectory(), DataFolder()) << "relative engine file names resolve in the data folder";
    EXPECT_EQ(GetGfxDevicePtr(), &device);
    EXPECT_NE(GetTimeManager(), nullptr) << "every registered global manager class gets a default manager";
    EXPECT_NE(GetDelayedCallManager(), nullptr);
    EXPECT_NE(GetInputManagerPtr(), nullptr);
    EXPECT_TRUE(BehaviourManagersExist()) << "class post-initialisation ran";
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning);
    // A start-up that succeeds prints nothing; StartupFailureTest covers the lines of those that
    // fail.
    EXPECT_EQ(console.Text(), "");

    // A scene: a game object with a transform and a behaviour, and settings.
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    ASSERT_NE(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr), nullptr);
    ASSERT_NE(AddComponent(*gameObject, LoopBehaviour::kClassID, nullptr, nullptr), nullptr);
    // Activated after both components are added, so that the step below meets a finished object.
    gameObject->Activate();
    // The quit message depends on this slot: with it empty, NotifyPlayerQuit sends nothing, as a
    // test further down shows.
    SetManagerPtrInContext(kPlayerSettingsSlot, static_cast<GameManager*>(Object::Produce(StandInSettings::kClassID)));
    PlayerLoopStep();
    EXPECT_TRUE(Happened("behaviour:Update")) << "the scene runs";
    // Without this check, the count of zero after the quit could pass although there had been
    // nothing to destroy.
    ASSERT_GT(LiveObjectCount(), 0);

    // Drops the start-up events, so what is found below was caused by the quit.
    PlayerEvents().clear();
    EXPECT_TRUE(PlayerQuit());
    EXPECT_EQ(LiveObjectCount(), 0) << "no object outlives the clean-up, the player settings included";
    EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettingsSlot), nullptr);
    // This loop checks presence alone. The comparison after it needs both of its events to exist,
    // because a missing "shutdownManagedRuntime" would give the end iterator and let the order
    // check pass.
    for (const char* event : {"send:OnApplicationQuit", "stopPreloadThread", "deletePreloadManager", "prefsSync",
                              "deleteEngineSingletons", "shutdownManagedRuntime", "deletePersistentManager"})
        EXPECT_TRUE(Happened(event)) << event;
    EXPECT_LT(std::find(PlayerEvents().begin(), PlayerEvents().end(), "deleteEngineSingletons"),
              std::find(PlayerEvents().begin(), PlayerEvents().end(), "shutdownManagedRuntime"))
        << "the engine goes before the managed runtime";
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);

    PlayerEvents().clear();
    EXPECT_TRUE(PlayerQuit()) << "a second quit (the window closed after a script quit) finds nothing to do";
    EXPECT_TRUE(PlayerEvents().empty());
}

// The console opens when start-up has preloaded the player settings manager,
// and writes first what was printed before; without that manager it stays
// closed and keeps the lines for the exit.
TEST_F(StartupTest, TheConsoleOpensOnceThePlayerSettingsManagerIsPreloaded)
{
    WriteMainData();
    for (bool withSettings : {true, false})
    {
        // The pass before has registered classes and filled process-wide state. Both resets are
        // needed for the second pass to start without a registered PlayerSettings class.
        ResetEngineGlobalsForTests();
        ResetLayerStateForTests("player runtime");
        // Captures by value because the function is stored in the fixture's hooks, which outlive
        // this round of the loop.
        dependencies.registerClasses = [withSettings]
        {
            RegisterPlayerTestClasses();
            if (withSettings)
                RegisterClassStartup<PlayerSettings>();
        };
        // A new capture for each pass, so that the text starts empty and the console starts
        // closed.
        ConsoleCapture console(ConsoleCapture::kClosed);
        PrintConsoleLevel5("before start-up\n");
        ASSERT_TRUE(PlayerStartup(Bundle()));
        // Registering the class is the whole difference between the passes: start-up then fills
        // the slot with a default manager, and the console opens on finding it.
        EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettingsSlot) != nullptr, withSettings);
        EXPECT_EQ(IsConsoleOpen(), withSettings);
        PrintConsoleLevel5("after start-up\n");
        EXPECT_EQ(console.Text(), withSettings ? "before start-up\nafter start-up\n" : "")
            << (withSettings ? "with" : "without") << " player settings";
        EXPECT_TRUE(PlayerQuit());
        if (!withSettings)
        {
            // Nothing has reached the console up to here. The flush writes both kept lines in the
            // order they were printed.
            FlushPendingConsoleOutput();
            EXPECT_EQ(console.Text(), "before start-up\nafter start-up\n") << "kept for the exit";
        }
    }
}

// One start-up with a single stage made to fail, and what it must print. The other fields hold the
// values of a start-up that works.
struct StartupFailure
{
    // Becomes the end of the test's name, so it has to be unique among the rows and use letters
    // and digits.
    const char* name;
    bool writeMainData;
    bool managedRuntimeStarts;
    // Empty means that preloading the settings succeeds; loadError works the same way for the
    // global managers.
    const char* preloadError;
    // False removes the factory that SetUp installed, so no device can be made.
    bool hasDevice;
    const char* loadError;
    // The exact text, with leading spaces and line ends.
    const char* console;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages; without
// it, the struct would appear as raw bytes.
void PrintTo(const StartupFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

// Adds the parameter through WithParamInterface because StartupTest is already a test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<StartupFailure>
{
};

TEST_P(StartupFailureTest, EachFailingStagePrintsItsLineAndExitsWithStatusOne)
{
    const StartupFailure& failure = GetParam();
    if (failure.writeMainData)
        WriteMainData();
    // The fixture's SetUp has already run, so these assignments change hooks that are installed
    // but not yet used.
    dependencies.managedRuntimeStarts = failure.managedRuntimeStarts;
    dependencies.preloadError = failure.preloadError;
    dependencies.loadError = failure.loadError;
    if (!failure.hasDevice)
        SetPlatformGLViewFactory(nullptr);
    ConsoleCapture console;
    EXPECT_FALSE(PlayerStartup(Bundle()));
    EXPECT_EQ(console.Text(), failure.console);
    // The exit hook records the event and returns, which lets the test go on and look at the
    // result. Being last and occurring once together show that start-up stopped at the failing
    // stage.
    EXPECT_EQ(PlayerEvents().back(), "exit:1") << "the failing stage ends the process, and nothing runs after it";
    EXPECT_EQ(std::count(PlayerEvents().begin(), PlayerEvents().end(), "exit:1"), 1);
}

// The rows follow the order of the checks they break as far as the messages show: a missing
// "mainData" and damaged settings both end in the engine line, a missing manager in the gfx line.
// Where a stage has a reason to give, its own line comes first. The function at the end turns a
// row into a name such as
// "Stages/StartupFailureTest.EachFailingStagePrintsItsLineAndExitsWithStatusOne/GfxDevice".
INSTANTIATE_TEST_SUITE_P(
    Stages, StartupFailureTest,
    ::testing::Values(StartupFailure{"NoMainData", false, true, "", true, "",
                                     "No mainData file was found, quitting player!\n   engine intialization failed\n"},
                      StartupFailure{"ManagedRuntime", true, false, "", true, "", "   mono intialization failed\n"},
                      StartupFailure{"PreloadedSettings", true, true, "the settings are damaged", true, "",
                                     "PlayerInitEngineNoGraphics settings: the settings are damaged\n"
                                     "   engine intialization failed\n"},
                      StartupFailure{"GfxDevice", true, true, "", false, "", "   gfx device intialization failed\n"},
                      StartupFailure{"GlobalManagers", true, true, "", true, "a manager is missing",
                                     "PlayerInitEngineGraphics: a manager is missing\n   gfx intialization failed\n"}),
    [](const ::testing::TestParamInfo<StartupFailure>& info) { return std::string(info.param.name); });

// The engine without start-up: classes, messages and managers, as the loop
// tests make them, plus stand-ins for the build and player settings.
class PauseAndQuitTest : public ::testing::Test
{
protected:
    ScopedLayerState m_PlayerRuntime{"player runtime"};
    void SetUp() override
    {
        ResetLayerStateForTests("player runtime");
        PlayerEvents().clear();
        // Comes before the first Produce below, which needs the classes to be registered.
        InitializePlayerTestEngine();
        InstallRecordingPlayerHooks(&dependencies);
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
        SetManagerPtrInContext(kTimeManagerSlot, time);
        // Both slots get the same recording class. The label tells them apart in the event list,
        // as "network:PlayerQuitting" and "masterServer:PlayerQuitting".
        for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        {
            RecordingPhaseManager* manager =
                static_cast<RecordingPhaseManager*>(Object::Produce(RecordingPhaseManager::kClassID));
            manager->label = slot == kNetworkManagerSlot ? "network" : "masterServer";
            SetManagerPtrInContext(slot, manager);
        }
    }
    void TearDown() override
    {
        // Runs while the hooks are still installed, since clean-up reports to them. A test that
        // quits has already cleaned up, so this can be the second call in a row.
        CleanupEngine();
        InstallRecordingPlayerHooks(nullptr);
    }
    void AddSettings(int slot)
    {
        SetManagerPtrInContext(slot, static_cast<GameManager*>(Object::Produce(StandInSettings::kClassID)));
    }

    // A member, so the fake time of 10.0 is in place before SetUp produces the time manager.
    FakeClock clock{10.0};
    RecordingPlayerHooks dependencies;
    // Not owned: the manager context's slot holds the same object, and clean-up destroys it.
    TimeManager* time = nullptr;
};

TEST_F(PauseAndQuitTest, APauseRequestBeforeTheBuildSettingsAreLoadedIsIgnored)
{
    // AddSettings has not been called, and that is the one difference from the pausing test that
    // follows.
    PlayerPause(true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning);
    EXPECT_EQ(PlayerEvents(), std::vector<std::string>{"prefsSync"}) << "only the preferences are written";
}

TEST_F(PauseAndQuitTest, PausingTwiceSendsOneMessageAndResumingFromRunningSendsNone)
{
    AddSettings(kBuildSettingsSlot);
    PlayerPause(false);
    EXPECT_EQ(PlayerEvents(), std::vector<std::string>{"prefsSync"}) << "resuming a running player does nothing";

    PlayerEvents().clear();
    PlayerPause(true);
    PlayerPause(true);
    // The first call gives the three pause events and a "prefsSync". The second finds the player
    // paused and adds just another "prefsSync", which is why two stand at the end.
    const std::vector<std::string> paused = {"audioPause(true)", "clearScreenMouse", "send:OnApplicationPause(true)",
                                             "prefsSync", "prefsSync"};
    EXPECT_EQ(PlayerEvents(), paused);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);

    PlayerEvents().clear();
    PlayerPause(false);
    // Resuming does not clear the mouse, so this list is one event shorter than a single pause
    // gives.
    const std::vector<std::string> resumed = {"audioPause(false)", "send:OnApplicationPause(false)", "prefsSync"};
    EXPECT_EQ(PlayerEvents(), resumed);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning);
}

TEST_F(PauseAndQuitTest, TheFirstStepAfterAPauseIsTheDefaultStep)
{
    AddSettings(kBuildSettingsSlot);
    // Two updates at time 10.0 put the first frames behind, so the third measures the advance to
    // 10.05 and gives 0.05.
    time->Update();
    time->Update();
    clock.Advance(0.05);
    time->Update();
    EXPECT_NEAR(time->GetDeltaTime(), 0.05, 1e-6) << "frame time follows real time";
    PlayerPause(true);
    // The clock now reads 40.05. Measured from the last update the step would be 30 seconds; the
    // resume makes it the default 0.02 instead.
    clock.Advance(30.0);
    PlayerPause(false);
    time->Update();
    EXPECT_NEAR(time->GetDeltaTime(), 0.02, 1e-6) << "a long pause is not one huge step";
}

TEST_F(PauseAndQuitTest, AScriptCancelsAnUnforcedQuitButNotAForcedOne)
{
    AddSettings(kPlayerSettingsSlot);
    dependencies.onSend = [&](const MessageIdentifier& message)
    {
        // Message identifiers are compared by address, so this matches the one global object and
        // not any message of the same name.
        if (&message == &kOnApplicationQuit)
            GetPlayerLibraryHooks().setQuitRequested(false); // MirelEngine.Application.CancelQuit
    };
    // The hook withdraws the request while the message is being sent. The unforced quit sees that
    // afterwards and returns false before the network managers are told.
    EXPECT_FALSE(PlayerCleanup(true, false));
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning) << "the player runs on";
    EXPECT_FALSE(Happened("network:PlayerQuitting"));
    EXPECT_FALSE(Happened("deletePreloadManager"));
    EXPECT_NE(GetTimeManager(), nullptr) << "nothing was cleaned up";

    PlayerEvents().clear();
    // The cancelling hook is still installed and runs again, but this quit is forced and goes on
    // regardless.
    EXPECT_TRUE(PlayerQuit());
    const std::vector<std::string> start = {"send:OnApplicationQuit",
                                            "network:PlayerQuitting",
                                            "masterServer:PlayerQuitting",
                                            "clearScreenMouse",
                                            "stopPreloadThread",
                                            "deletePreloadManager",
                                            "prefsSync"};
    // Guards the range built below, which would run past the end of a shorter list.
    ASSERT_GE(PlayerEvents().size(), start.size());
    // Just the first seven events are compared; what the engine clean-up adds after them is left
    // open here.
    EXPECT_EQ(std::vector<std::string>(PlayerEvents().begin(), PlayerEvents().begin() + long(start.size())), start);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);
    EXPECT_EQ(LiveObjectCount(), 0);
}

TEST_F(PauseAndQuitTest, WithoutPlayerSettingsThereIsNoEngineToTell)
{
    // True means that the quit may go on. The network managers set up by the fixture are not told
    // either, as the empty event list shows.
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_TRUE(PlayerEvents().empty());
}

TEST_F(PauseAndQuitTest, CleanupDestroysSceneObjectsUnloadProtectedOnesAndManagers)
{
    AddSettings(kPlayerSettingsSlot);
    GameObject* kept = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    // These flags protect the object from being unloaded, but the final clean-up has to destroy it
    // all the same.
    kept->SetObjectFlags(kHideAndDontSaveFlags);
    GameObject* scene = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    ASSERT_NE(AddComponent(*scene, Transform::kClassID, nullptr, nullptr), nullptr);
    // A transform that belongs to no game object, so destroying the game objects alone would leave
    // it behind.
    Object::Produce(Transform::kClassID);
    CleanupEngine();
    EXPECT_EQ(LiveObjectCount(), 0);
    // Goes through the whole table, so it covers the time and network managers from SetUp as well
    // as the settings.
    for (int slot = 0; slot < kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << "slot " << slot;
    EXPECT_FALSE(BehaviourManagersExist()) << "class clean-up ran";
}

// The test executable installs the player's state before its first test, as
// the player does. A second installation, or a reset or a use of any part of
// the state once it is cleaned up, is a wiring fault.
TEST(PlayerRuntimeState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // Passes the layer's installation, its clean-up and a table of uses. Each row pairs the name
    // of a part with a call that touches that part. They are lambdas so that the helper decides
    // when they run, as each is expected to end its process.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "player runtime", [] { InstallPlayerRuntime(); }, [] { CleanupPlayerRuntime(); },
        {
            {"frame rate", [] { SetApplicationTargetFrameRate(30); }},
            {"screen manager", [] { SetScreenManager(new ScreenManager()); }},
            {"GUI manager", [] { SetGUIManager(new GUIManager()); }},
            {"preload manager", [] { GetPreloadManager(); }},
            {"loaded level", [] { GetLoadedLevel(); }},
            {"kept objects", [] { DontDestroyOnLoad(nullptr); }},
            {"in-game windows", [] { GetInGameWindowsIDList(); }},
            {"control IDs", [] { IDList().CalculateNextFromHintList(1); }},
            {"built-in resources", [] { GetBuiltinResourceTable(); }},
        });
}

// Without the player's state, code that only asks whether there is a screen
// or a GUI manager (the graphics layer's, a tool's) is told there is none,
// and forgetting them has nothing to do.
TEST(PlayerRuntimeState, WithoutItThereIsNoScreenOrGUIManager)
{
    // With this style the child process starts the test program afresh instead of going on from a
    // fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The clean-up happens in the child, so the state of this process stays installed. Exit code 3
    // means that a screen or GUI manager was still reported, and a crash in one of the calls
    // before it fails the test too.
    EXPECT_EXIT(
        {
            CleanupPlayerRuntime();
            SetScreenSize(10, 20);
            CleanupScreenManager();
            SetGUIManager(nullptr);
            std::exit(GetScreenManagerPtr() == nullptr && GetGUIManagerPtr() == nullptr ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A new life of the player starts with no screen (the one it owned is
// deleted), no GUI manager (not owned: only forgotten), no level and the
// control IDs from one again, and the built-in resources to be looked up
// again.
TEST(PlayerRuntimeState, AResetStartsTheScreenLevelsAndControlIDsOver)
{
    // Counts its deletions through a pointer to the test's own variable, which can still be read
    // when the screen is gone.
    class CountedScreen : public ScreenManager
    {
    public:
        explicit CountedScreen(int* deleted)
            : m_Deleted(deleted)
        {
        }
        ~CountedScreen() override { ++*m_Deleted; }

    private:
        int* m_Deleted;
    };
    int screensDeleted = 0;
    // Ownership passes to the player's state here, so the test must not delete the screen itself.
    SetScreenManager(new CountedScreen(&screensDeleted));
    SetScreenSize(320, 480);
    ASSERT_EQ(480, GetScreenManager().GetHeight());
    // Lives on the stack, so a reset that deleted the GUI manager instead of forgetting it would
    // be an error.
    GUIManager gui;
    SetGUIManager(&gui);
    // Any level other than -1 will do: it has to differ from the value expected after the reset.
    ResetLevelState(3);
    DontDestroyOnLoad(nullptr);
    // Takes control ID 1 from the common counter, which is why the separate list below gets 2.
    // After the reset the next ID is 1 again.
    GetInGameWindowsIDList().CalculateNextFromHintList(9);
    IDList list;
    EXPECT_EQ(2, list.CalculateNextFromHintList(7)) << "one counter for every list";
    // The lookup function returns the local ID as the instance ID, so the table becomes ready
    // without real resource files.
    InitializeBuiltinResources([](const std::string&, int localID) { return localID; });
    ASSERT_TRUE(GetBuiltinResourceTable().IsReady());

    ResetLayerStateForTests("player runtime");

    EXPECT_EQ(1, screensDeleted);
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    EXPECT_EQ(nullptr, GetGUIManagerPtr());
    EXPECT_EQ(-1, GetLoadedLevel());
    EXPECT_TRUE(GetKeptObjects().empty());
    EXPECT_TRUE(GetInGameWindowsIDList().GetEntries().empty());
    EXPECT_EQ(1, PeekNextControlID());
    EXPECT_FALSE(GetBuiltinResourceTable().IsReady()) << "the rows hold the instance IDs of the life before";
}

TEST(PlayerRunInBackground, SwitchingItOnWhilePausedResumesThePlayer)
{
    ScopedLayerState playerRuntime("player runtime");
    // Registration has to come before InitializeAllClasses, and the objects are produced once the
    // classes, messages and manager IDs are ready.
    RegisterPlayerTestClasses();
    RegisterClassStartup<PlayerSettings>();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    GetManagerContext().InitializeClassIDs();
    RecordingPlayerHooks dependencies;
    InstallRecordingPlayerHooks(&dependencies);
    SetManagerPtrInContext(kPlayerSettingsSlot, static_cast<GameManager*>(Object::Produce(PlayerSettings::kClassID)));
    SetManagerPtrInContext(kBuildSettingsSlot, static_cast<GameManager*>(Object::Produce(StandInSettings::kClassID)));

    EXPECT_FALSE(GetRunInBackground());
    PlayerPause(true);
    ASSERT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting);
    PlayerEvents().clear();
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStateRunning);
    EXPECT_TRUE(Happened("send:OnApplicationPause(false)"));

    // Running in the background is still on, yet an explicit pause takes effect.
    PlayerPause(true);
    PlayerEvents().clear();
    // The setting is already true, so this is no change and the player stays paused. Switching it
    // off next does not resume it either, and the empty event list covers both calls.
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerStatePausedOrQuitting) << "only switching it on resumes";
    SetRunInBackground(false);
    EXPECT_TRUE(PlayerEvents().empty());

    // Clean-up comes before the hooks are removed, because `dependencies` is a local that clean-up
    // may still report to.
    CleanupEngine();
    InstallRecordingPlayerHooks(nullptr);
}

TEST(PlayerOrientationSettings, MapsTheSettingsToOrientationCodes)
{
    // The entries stand for portrait, portrait upside down, landscape right and landscape left. An
    // allowed orientation n sets bit n - 1, so landscape right (4) gives 8 and landscape left (3)
    // gives 4, and all four give 1 + 2 + 8 + 4 = 15.
    const bool portraitOnly[4] = {true, false, false, false};
    const bool landscapeRight[4] = {false, false, true, false};
    const bool landscapeLeft[4] = {false, false, false, true};
    const bool all[4] = {true, true, true, true};
    EXPECT_EQ(AutorotationMaskFromSettings(portraitOnly), 1);
    EXPECT_EQ(AutorotationMaskFromSettings(landscapeRight), 8) << "landscape right is orientation 4";
    EXPECT_EQ(AutorotationMaskFromSettings(landscapeLeft), 4) << "landscape left is orientation 3";
    EXPECT_EQ(AutorotationMaskFromSettings(all), 15);
    // Settings 2 and 3 map to 4 and 3, crosswise, because the settings list landscape right before
    // landscape left while the orientation codes do the opposite.
    const int expected[] = {1, 2, 4, 3, 5, 0, 0};
    // The last round tests -1 instead of 6 (6 - 7), so values beyond both ends of the known range,
    // 5 and -1, must give 0. Its failure message still says 6.
    for (int setting = 0; setting < 7; ++setting)
        EXPECT_EQ(RequestedOrientationFromSetting(setting - (setting == 6 ? 7 : 0)), expected[setting])
            << "defaultScreenOrientation " << setting;
}

} // namespace
