// The application, debug, input and text-asset members as scripts reach
// them: levels by name and index, quitting, paths, the log handler's round
// trip, touches and text assets, and the bad input they refuse.

#include "ScriptTestSupport.h"

#include "Platform/os/OSTouch.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/MirelEngineApplication.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "support/FixtureCall.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TransferRoundTrip.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// The end of the message for a level that can't be loaded. Each test puts the level's name and
// index in front and compares the whole text.
const char* const kNotInBuild = "couldn't be loaded because it has not been added to the build settings.\nTo add a "
                                "level to the build settings use the menu File->Build Settings...";

// Tests call methods of the script class ApplicationCalls, which record outcomes as events, and
// compare those events with the expected text. The fixtures for paths, levels and input build on
// this one.
class ApplicationCallTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        // A test that stops early can leave its script handler set. It is removed before the base
        // class tears down, so no line logged from there on calls into it.
        SetLogCallback(nullptr, false);
        ScriptTest::TearDown();
    }

    void Call(const char* method, std::vector<void*> arguments)
    {
        CallFixture(ScriptMethod("Behaviours", "ApplicationCalls", method, int(arguments.size())),
                    std::string("ApplicationCalls.") + method, arguments);
    }
    // Earlier events are dropped first, so the result holds only what this call recorded,
    // including lines that an installed log handler saw meanwhile.
    Events Calls(const char* method, std::vector<void*> arguments)
    {
        Drain();
        Call(method, arguments);
        return Drain();
    }
    // For methods that record exactly one event. With none it fails the expectation and returns an
    // empty string, since back() on an empty list is undefined; with several it fails and returns
    // the last.
    std::string Recorded(const char* method, std::vector<void*> arguments)
    {
        const Events events = Calls(method, arguments);
        EXPECT_EQ(1u, events.size()) << "ApplicationCalls." << method << " records one outcome";
        return events.empty() ? std::string() : events.back();
    }
    // A null text becomes a null managed string, not an empty one.
    static MonoString* S(const char* text) { return text ? CreateManagedString(text) : nullptr; }
    // A managed bool argument: one byte.
    static void* B(bool value) { return value ? &kTrue : &kFalse; }
    // The runtime takes value arguments by address. These are static so that the address B returns
    // outlives the expression that builds the argument list.
    static MonoBoolean kTrue;
    static MonoBoolean kFalse;
};

MonoBoolean ApplicationCallTest::kTrue = 1;
MonoBoolean ApplicationCallTest::kFalse = 0;

TEST_F(ApplicationCallTest, TheLogHandlerSeesNativeAndScriptLinesWithTypeAndTrace)
{
    LogCapture log;
    Call("SetHandler", {B(true)});
    ErrorString("a native error");
    WarningString("a native warning");
    LogString("a native line");
    EXPECT_EQ(
        Events({"Error:a native error:no trace", "Warning:a native warning:no trace", "Log:a native line:no trace"}),
        Drain())
        << "native lines reach the script's handler with their types";

    // The handler's record comes before "logged", so the handler runs inside the Debug call and
    // not at some later time.
    EXPECT_EQ(Events({"Log:hello:no trace", "logged"}), Calls("Log", {S("Log"), S("hello")}));
    EXPECT_EQ(Events({"Warning:careful:no trace", "logged"}), Calls("Log", {S("LogWarning"), S("careful")}));
    EXPECT_EQ(Events({"Error:broken:no trace", "logged"}), Calls("Log", {S("LogError"), S("broken")}));
    const Events exception = Calls("Log", {S("LogException"), S("boom")});
    ASSERT_EQ(2u, exception.size());
    // Only the start is compared, because the stack trace that follows depends on the script's
    // code. The check below asks just that a trace is there.
    EXPECT_EQ(0u, exception[0].find("Exception:InvalidOperationException: boom")) << exception[0];
    EXPECT_NE(std::string::npos, exception[0].find(":trace"))
        << "an exception carries its stack trace: " << exception[0];

    // The capture holds the native lines as well. The file name keeps only lines logged through
    // the Debug class, in the order they were made.
    std::vector<int> modes;
    for (const CapturedLogMessage& message : log.Messages())
        if (message.file.find("MirelEngineDebug") != std::string::npos)
            modes.push_back(message.mode);
    EXPECT_EQ(std::vector<int>({0x4400, 0x4200, 0x4100}), modes) << "Log, LogWarning and LogError modes";

    Call("SetHandler", {B(false)});
    ErrorString("after removal");
    EXPECT_EQ(Events(), Drain()) << "a removed handler sees nothing";
}

TEST_F(ApplicationCallTest, AHandlerForAnyThreadSeesLinesOfOtherThreads)
{
    Call("SetHandler", {B(true)});
    // Joining before Drain means the worker's line has been logged in full, so an empty result
    // can't just be a matter of timing.
    std::thread([] { ErrorString("from a worker, unseen"); }).join();
    EXPECT_EQ(Events(), Drain()) << "the main-thread handler sees no other thread's lines";

    Call("SetHandlerAnyThread", {B(true)});
    std::thread([] { ErrorString("from a worker"); }).join();
    EXPECT_EQ(Events({"Error:from a worker:no trace"}), Drain()) << "the worker attaches to the runtime to call it";
    // The handler is removed through the same kind of call that set it, so no other thread reaches
    // it after the test.
    Call("SetHandlerAnyThread", {B(false)});
}

TEST_F(ApplicationCallTest, NullMessagesLogNullOrRaise)
{
    LogCapture log;
    // No handler is installed here, so "logged" is the only event. It shows that the call returned
    // without raising.
    EXPECT_EQ(Events({"logged"}), Calls("Log", {S("Log"), nullptr}));
    EXPECT_EQ(1, log.Count("Null")) << "Debug.Log(null) logs the fixed text";
    const char* const raised = "System.NullReferenceException: Object reference not set to an instance of an object";
    EXPECT_EQ(raised, Recorded("Log", {S("LogWarning"), nullptr})) << "Debug.LogWarning(null) raises";
    EXPECT_EQ(raised, Recorded("Log", {S("LogError"), nullptr})) << "Debug.LogError(null) raises";
    // Only the exception's class is compared here, not the message after it.
    EXPECT_EQ(0u, Recorded("Log", {S("LogException"), nullptr}).find("System.NullReferenceException"))
        << "Debug.LogException(null) raises";
    // The three calls that raise must do so before they log anything, which leaves the single line
    // from Debug.Log.
    EXPECT_EQ(1u, log.Messages().size()) << "only Debug.Log(null) reached the log";
}

TEST_F(ApplicationCallTest, CallsIntoTheHostingPageAreOnlyLogged)
{
    LogCapture log;
    // The script makes five calls and each records "called", so none of them raises even though
    // there is no page to answer.
    EXPECT_EQ(Events(5, "called"), Calls("External", {}));
    // Strings and characters are quoted, with quotes, backslashes and line breaks escaped, so a
    // line break is logged as a backslash and an n. Numbers and null stand bare, and an array
    // becomes a new Array expression.
    EXPECT_EQ(
        std::vector<std::string>({
            "External Call: f();",
            "External Call: g(1, \"a\\\"b\\\\c\\nd\", 2.5, 0.25, \"c\", \"\\\"\", null, new Array(1, 2), \"5\", 7);",
            "External Call: x();",
            "External Call: y();",
            "External Call: ",
        }),
        log.All())
        << "arguments as expressions of the page's language; a 64-bit integer is quoted as text";
    for (const CapturedLogMessage& message : log.Messages())
        EXPECT_EQ(kLogModeInfo, message.mode) << "a plain log line";
}

TEST_F(ApplicationCallTest, PlayerFactsAnswerAsThisPlayer)
{
    // The playing flag is global and this fixture doesn't restore it, so the test does so at its
    // end.
    const bool wasPlaying = IsGamePlaying();
    SetIsGamePlaying(true);
    EXPECT_EQ("playing True, editor False, player True, web False, platform 8 IPhonePlayer, version 3.4.0f5",
              Recorded("Facts", {}));
    SetIsGamePlaying(false);
    // Only the start is compared, since the flag that changed is the first fact in the text.
    EXPECT_EQ(0u, Recorded("Facts", {}).find("playing False"));
    SetIsGamePlaying(wasPlaying);
}

TEST_F(ApplicationCallTest, PlayerSettingsAreReadAndStored)
{
    // The override makes the answer independent of the machine's real network. It is global, so it
    // is set back to -1 below.
    SetInternetReachabilityOverride(1);
    EXPECT_EQ("frame rate -1 then 30, priority Normal then High, reachability ReachableViaCarrierDataNetwork, "
              "streamed 0, progress 1, web security False '', page '' ''",
              Recorded("Settings", {}));
    SetInternetReachabilityOverride(-1);
    // The script changed the rate from -1 to 30 to read it back, and a rate left at 30 would carry
    // over into later tests.
    EXPECT_EQ(-1, GetApplicationTargetFrameRate()) << "the script put the frame rate back";
    // The level tests delete the preload manager in their TearDown. This test has to do it itself
    // so that no later test inherits the manager.
    DeletePreloadManager();
}

TEST_F(ApplicationCallTest, CommitSuicideOfTheFatalKindOnlyLogs)
{
    LogCapture log;
    // The native function is called directly, without a script. Only kind 1 may log, and the test
    // can go on because that line does not end the process.
    Application_CUSTOM_CommitSuicide(1);
    Application_CUSTOM_CommitSuicide(3);
    Application_CUSTOM_CommitSuicide(-1);
    ASSERT_EQ(1u, log.Messages().size()) << "types other than 0 to 2 do nothing";
    EXPECT_EQ("Intentionally caused fatal error", log.Messages()[0].message);
    EXPECT_EQ(kLogModeFatal, log.Messages()[0].mode);
}

TEST_F(ApplicationCallTest, QuitAndCancelQuitSetThePlayersRequest)
{
    const PlayerLibraryHooks& player = GetPlayerLibraryHooks();
    // The request is state of the player, not of the test, so it is cleared first. Otherwise an
    // old request could pass for the one the script makes.
    player.setQuitRequested(false);
    EXPECT_EQ("quit", Recorded("Quit", {B(false)}));
    EXPECT_TRUE(player.getQuitRequested()) << "the player quits at the end of the frame";
    // With true the script cancels the quit it asked for. This also leaves no request behind for
    // the tests that follow.
    EXPECT_EQ("cancelled", Recorded("Quit", {B(true)}));
    EXPECT_FALSE(player.getQuitRequested());
}

// The user's folders stand in for the phone's: documents and caches in the
// XDG folders, made on first use.
class ApplicationPathTest : public ApplicationCallTest
{
protected:
    void SetUp() override
    {
        ApplicationCallTest::SetUp();
        // The folder is checked before anything is changed, because the paths below would
        // otherwise start at the root.
        ASSERT_FALSE(m_Home.Path().empty());
        Remember("XDG_DATA_HOME", m_Home.File("data"));
        Remember("XDG_CACHE_HOME", m_Home.File("cache"));
        // Remember unsets a variable when the value is empty. Without both display variables the
        // tests start as on a machine without a desktop.
        Remember("DISPLAY", "");
        Remember("WAYLAND_DISPLAY", "");
        SetApplicationName("vexil-test");
        SetBundlePath(m_Home.Path());
        // The services are installed last, after the folders, the application's name and the
        // bundle path they are used with have been set.
        InstallPhoneSystemServices();
    }
    void TearDown() override
    {
        SetPlatformServices(PlatformServices());
        SetBundlePath("");
        SetApplicationName("");
        // The saved values are put back from first to last. Each name may therefore be remembered
        // only once, as a second entry would restore the test's own value over the original.
        for (auto& saved : m_Saved)
        {
            if (saved.second.first)
                setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
            else
                unsetenv(saved.first.c_str());
        }
        // Taking the request clears it, so a screenshot asked for by a failed test isn't left
        // pending.
        TakeScreenshotRequest();
        SetURLOpener(nullptr);
        ApplicationCallTest::TearDown();
    }
    // Saves the present value, then sets the new one, where an empty value means unset. The flag
    // in the pair tells a variable that was not set from one that was set to nothing.
    void Remember(const char* name, const std::string& value)
    {
        const char* old = getenv(name);
        // The old value is copied here because the pointer from getenv may become invalid once
        // setenv or unsetenv changes the variable.
        m_Saved.push_back({name, {old != nullptr, old ? old : ""}});
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }

    ScratchFolder m_Home;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_Saved;
};

TEST_F(ApplicationPathTest, PathsPointIntoTheUsersFoldersAndAreMade)
{
    const std::string documents = m_Home.File("data/vexil-test/Documents");
    const std::string caches = m_Home.File("cache/vexil-test");
    EXPECT_FALSE(IsDirectoryCreated(documents));
    // "Data" comes from the bundle path and "data" from XDG_DATA_HOME. The two differ only in case
    // and are separate folders below the scratch folder.
    EXPECT_EQ(m_Home.File("Data") + ";" + documents + ";" + caches, Recorded("Paths", {}));
    EXPECT_TRUE(IsDirectoryCreated(documents)) << "the documents folder is made when missing";
    EXPECT_TRUE(IsDirectoryCreated(caches));
}

TEST_F(ApplicationPathTest, AScreenshotNameWithAFolderIsRefused)
{
    LogCapture log;
    // Each name would leave the documents folder, go into a subfolder, or name no file at all. The
    // backslash counts as a separator too.
    for (const char* name : {"../escape.png", "sub/shot.png", "..", "a\\b.png", "", "/etc/shot.png"})
    {
        log.Clear();
        // The script still records "asked", so a refused name raises nothing and shows only in the
        // log.
        EXPECT_EQ("asked", Recorded("Screenshot", {S(name)}));
        EXPECT_EQ(1, log.CountContaining("is not a plain file name")) << "'" << name << "' is refused";
        EXPECT_EQ("", TakeScreenshotRequest()) << "nothing is pending for '" << name << "'";
    }
    EXPECT_EQ("asked", Recorded("Screenshot", {S("first.png")}));
    EXPECT_EQ("asked", Recorded("Screenshot", {S("shot.png")}));
    EXPECT_EQ(m_Home.File("data/vexil-test/Documents/shot.png"), TakeScreenshotRequest())
        << "a plain name goes into the documents folder and replaces a pending request";
}

// The opener is a plain function pointer and can't capture a test's locals, so the addresses go
// into a global that the test clears before use.
std::vector<std::string> gOpened;
bool RecordOpened(const std::string& url)
{
    gOpened.push_back(url);
    return true;
}

TEST_F(ApplicationPathTest, OpenURLOpensOnlyWebAddressesAndOnlyOnADesktop)
{
    LogCapture log;
    gOpened.clear();
    SetURLOpener(&RecordOpened);
    // The address itself is fine, so the missing desktop is the only thing that can keep it from
    // being opened.
    EXPECT_EQ("asked", Recorded("OpenURL", {S("https://example.com/page")}));
    EXPECT_TRUE(gOpened.empty()) << "without a desktop nothing is opened";
    EXPECT_EQ(1, log.CountContaining("there is no desktop to open https://example.com/page on"));

    // Set directly, without Remember: SetUp has already saved the original value, and TearDown
    // puts that back.
    setenv("DISPLAY", ":99", 1);
    // There is a desktop now, so only the address can be the reason to refuse. The list has other
    // schemes, http without a host, a space in the host and a character in front of the scheme.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "http://",
                                "https://exa mple.com", "-https://example.com", "mailto:a@b.c"})
    {
        log.Clear();
        EXPECT_EQ("asked", Recorded("OpenURL", {S(refused)}));
        EXPECT_EQ(1, log.CountContaining("only http and https addresses can be opened")) << refused;
    }
    EXPECT_TRUE(gOpened.empty());
    // The scheme is matched without regard to case, and the address reaches the opener exactly as
    // the script wrote it.
    Recorded("OpenURL", {S("HTTP://example.com")});
    Recorded("OpenURL", {S("https://example.com/a?b=c")});
    EXPECT_EQ(std::vector<std::string>({"HTTP://example.com", "https://example.com/a?b=c"}), gOpened);
}

// Levels of the script test data folder, named by a build settings object of
// the test's own.
class ApplicationLevelTest : public ApplicationCallTest
{
protected:
    void SetUp() override
    {
        ApplicationCallTest::SetUp();
        m_Previous = GetCurrentDirectory();
        // Level files are found by plain names such as "level0", so the data folder must be the
        // working folder while a test runs.
        SetCurrentDirectory(MIREL_SCRIPT_TEST_DATA_DIR);
        m_Persistent.reset(new PathNamePersistentManager(2));
        m_Settings = static_cast<BuildSettings*>(CreateObjectWithDefaults(BuildSettings::kClassID));
        // Level 0 is "mainData", level 1 the file "level0", level 2 a file
        // that the folder does not have.
        m_Settings->levels = {"Assets/Scenes/Empty.scene", "Assets/Scenes/Scripted.scene",
                              "Assets/Scenes/Missing.scene"};
        m_Settings->AwakeObject(0);
        SetManagerInContext(kBuildSettingsSlot, m_Settings);
        // Level 0 counts as loaded from the start, which LevelsAreAnsweredFromTheBuildSettings
        // reads back as "loaded 0 'Empty'".
        ResetLevelState(0);
        m_Preload = &GetPreloadManager();
    }
    void TearDown() override
    {
        // The pointer is cleared before the manager is deleted, so nothing in the base fixture can
        // use it afterwards. The manager is stopped first so that no load is running when it goes.
        m_Preload = nullptr;
        GetPreloadManager().Stop();
        DeletePreloadManager();
        // These objects came from a level file and not from NewGameObject, so the test finds them
        // by name and destroys them.
        for (GameObject* gameObject : FindScripted())
            DestroyGameObject(gameObject);
        ApplicationCallTest::TearDown();
        // The persistent manager and the working folder outlast the base teardown and go in the
        // reverse order of their setup.
        m_Persistent.reset();
        SetCurrentDirectory(m_Previous);
    }
    // Searches all game objects by name and returns a list of its own, so TearDown can destroy the
    // objects while it walks the list.
    std::vector<GameObject*> FindScripted()
    {
        std::vector<Object*> all;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &all);
        std::vector<GameObject*> found;
        for (Object* object : all)
            if (std::string(static_cast<GameObject*>(object)->GetName()) == "Scripted")
                found.push_back(static_cast<GameObject*>(object));
        return found;
    }
    // Frames until the scripted level's object exists.
    bool FramesUntilLoaded()
    {
        // Loading goes on beside the frames, so each round sleeps for a millisecond. The 2000
        // rounds allow at least two seconds before a load that never ends fails the test instead
        // of hanging it.
        for (int frame = 0; frame < 2000; ++frame)
        {
            Frame();
            // The object alone is not enough, as it may exist while the load is still being
            // completed.
            if (!FindScripted().empty() && !GetPreloadManager().IsLoading())
                return true;
            Thread::Sleep(0.001);
        }
        return false;
    }

    std::string m_Previous;
    std::unique_ptr<PathNamePersistentManager> m_Persistent;
    BuildSettings* m_Settings = nullptr;
};

TEST_F(ApplicationLevelTest, LevelsAreAnsweredFromTheBuildSettings)
{
    // With three levels the valid indices are 0 to 2, so -1 and the count itself are refused. A
    // level's name is its scene path without the folder and the ending, as in 'Empty'.
    EXPECT_EQ("count 3, loaded 0 'Empty', can -1 False, can 0 True, can count False, can by name True, can "
              "unknown False",
              Recorded("Levels", {}));
}

TEST_F(ApplicationLevelTest, LoadLevelByNameAndByIndexLoadsTheLevel)
{
    EXPECT_EQ("asked", Recorded("LoadLevelByName", {S("SCRIPTED")}));
    ASSERT_TRUE(FramesUntilLoaded()) << "the level named without regard to case is loaded";
    EXPECT_EQ(1u, FindScripted().size());
    Drain();

    int index = 1;
    EXPECT_EQ("asked", Recorded("LoadLevelByIndex", {&index}));
    // The object of the first load still exists, so finding it would prove nothing. This loop
    // watches only whether the manager is loading.
    for (int frame = 0; frame < 2000 && GetPreloadManager().IsLoading(); ++frame)
    {
        Frame();
        Thread::Sleep(0.001);
    }
    Frame();
    // Adding the level to what is there would give two objects with this name; one means that the
    // old one was replaced.
    EXPECT_EQ(1u, FindScripted().size()) << "a single load replaces the level's objects with the level's own";
    EXPECT_EQ(1, GetLoadedLevel());
    Drain();
}

TEST_F(ApplicationLevelTest, ACoroutineYieldingALevelLoadResumesWhenItCompletes)
{
    MonoClass* loaderClass = ScriptClass("Behaviours", "LevelLoader");
    ASSERT_NE(nullptr, loaderClass);
    // Static fields belong to a class within a domain, so the write needs the vtable for that
    // pair. The name must be in place before the coroutine starts and reads it.
    mono_field_static_set_value(mono_class_vtable(GetManagedDomain(), loaderClass),
                                mono_class_get_field_from_name(loaderClass, "s_LevelName"), S("scripted"));
    GameObject* host = NewGameObject("Host");
    // The load replaces the objects of the current level. The host has to survive it, or its
    // coroutine would be gone before it could resume.
    Mirel::DontDestroyOnLoad(host);
    MonoBehaviour* loader = AddScript(*host, Script("LevelLoader"));
    Drain();
    ASSERT_NE(nullptr, loader->StartCoroutineByName("LoadByName", nullptr));
    // The coroutine runs up to its first yield inside the start call, before any frame has passed.
    EXPECT_EQ(Events({"load:begin"}), Drain());
    Events resumed;
    for (int frame = 0; frame < 2000 && resumed.empty(); ++frame)
    {
        // A frame can record other events as well, so only the one that ends the load is kept. Its
        // prefix names the step of the frame in which it was recorded.
        for (const std::string& event : Frame())
            if (event.find("load:end") != std::string::npos)
                resumed.push_back(event);
        if (resumed.empty())
            Thread::Sleep(0.001);
    }
    EXPECT_EQ(Events({"preload:load:end level 1 Scripted"}), resumed) << "resumed by the preload step of the frame";
    EXPECT_EQ(1u, FindScripted().size());
    Drain();
}

TEST_F(ApplicationLevelTest, UnknownLevelsAreReportedAndNothingIsQueued)
{
    LogCapture log;
    EXPECT_EQ("asked", Recorded("LoadLevelByName", {S("Nowhere")}));
    // An unknown name resolves to index -1, and the message shows both. A load by index has no
    // name to show, hence the empty quotes in the other two messages.
    EXPECT_EQ(1, log.Count(std::string("Level 'Nowhere' (-1) ") + kNotInBuild));
    int outOfRange = 7;
    EXPECT_EQ("asked", Recorded("LoadLevelByIndex", {&outOfRange}));
    EXPECT_EQ(1, log.Count(std::string("Level '' (7) ") + kNotInBuild));
    // Index 2 is within the build settings, but its file doesn't exist. The script gets null
    // instead of an operation that would never complete.
    int missingFile = 2;
    EXPECT_EQ("null", Recorded("LoadLevelAsyncByIndex", {&missingFile})) << "a level whose file is missing";
    EXPECT_EQ(1, log.Count(std::string("Level '' (2) ") + kNotInBuild));
    EXPECT_FALSE(GetPreloadManager().IsLoading());
}

class ApplicationInputTest : public ApplicationCallTest
{
protected:
    // A scale of 2 and a height of 960 pixels are the numbers behind every position the touch test
    // expects. Both functions are static because they are passed as plain function pointers.
    static float ContentScale() { return 2.0f; }
    static int ScreenHeight() { return 960; }

    void SetUp() override
    {
        ApplicationCallTest::SetUp();
        m_Input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
        SetManagerInContext(kInputManagerSlot, m_Input);
        SetTouchScreenQueries(&ContentScale, &ScreenHeight);
        // Touches are kept outside the fixture, so they are cleared before and after each test.
        ResetTouchInput();
    }
    void TearDown() override
    {
        ResetTouchInput();
        SetTouchScreenQueries(nullptr, nullptr);
        ApplicationCallTest::TearDown();
    }
    // Passes one changed touch together with all touches on the screen. The list must include the
    // changed touch, even when it has just ended.
    void Send(OSTouch& touch, OSTouchPhase phase, std::vector<const OSTouch*> all)
    {
        touch.phase = phase;
        ProcessTouches({&touch}, all);
    }

    InputManager* m_Input = nullptr;
};

TEST_F(ApplicationInputTest, TouchesFedToThePlatformLayerReadBackInScripts)
{
    EXPECT_EQ("count 0", Recorded("Touches", {}));

    OSTouch first;
    first.x = first.previousX = 10.0f;
    first.y = first.previousY = 20.0f;
    OSTouch second;
    second.x = second.previousX = 100.0f;
    second.y = second.previousY = 200.0f;
    second.tapCount = 2;
    // The first touch at 10,20 becomes x = 10 * 2 = 20 and y = 960 - 20 * 2 = 920. The second at
    // 100,200 becomes 200 and 960 - 400 = 560.
    Send(first, kOSTouchBegan, {&first});
    Send(second, kOSTouchBegan, {&first, &second});
    UpdateTouches();
    EXPECT_EQ("count 2; #0 Began at 20,920 moved 0,0 taps 1; #1 Began at 200,560 moved 0,0 taps 2",
              Recorded("Touches", {}))
        << "positions in pixels, flipped against the screen height";

    // The sender has to keep the previous position itself, so it is copied before the new one is
    // written.
    first.previousX = first.x;
    first.previousY = first.y;
    // From 10,20 to 15,10 is 5 right and 10 up, which gives a delta of 10,20 in pixels. Because y
    // is flipped, a smaller y on the phone is a larger one in the script: 960 - 20 = 940.
    first.x = 15.0f;
    first.y = 10.0f;
    Send(first, kOSTouchMoved, {&first, &second});
    // EndFrame closes the frame of the earlier touches before UpdateTouches opens the next. The
    // second touch got no new phase in between and so reads as Stationary.
    GetInputManager().EndFrame();
    UpdateTouches();
    EXPECT_EQ("count 2; #0 Moved at 30,940 moved 10,20 taps 1; #1 Stationary at 200,560 moved 0,0 taps 2",
              Recorded("Touches", {}))
        << "a moved touch has its delta, an untouched one becomes stationary";

    Send(second, kOSTouchEnded, {&first, &second});
    GetInputManager().EndFrame();
    UpdateTouches();
    // The ended touch keeps its place at index 1 for this frame, so a script can still see that it
    // ended.
    int index = 1;
    EXPECT_EQ("touch Ended", Recorded("TouchAt", {&index}));
}

TEST_F(ApplicationInputTest, ATouchIndexOutsideTheTouchesRaises)
{
    OSTouch only;
    Send(only, kOSTouchBegan, {&only});
    UpdateTouches();
    // With one touch only index 0 is valid. The list tries the count itself, a negative index and
    // one far beyond the end.
    for (int index : {1, -1, 16})
        EXPECT_EQ("MirelEngine.MirelException: Index out of bounds.", Recorded("TouchAt", {&index})) << index;
}

TEST_F(ApplicationCallTest, ATextAssetReadsItsTextToTheFirstZeroByteAndAllItsBytes)
{
    TextAsset* written = static_cast<TextAsset*>(Object::Produce(TextAsset::kClassID));
    written->AssignScriptText(std::string("h\xC3\xA9llo\0tail!", 12));
    const std::vector<unsigned char> bytes = WriteObjectBytes(*written);
    DestroySingleObject(written);
    // Read back as the persistent manager reads a data-folder file.
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(TextAsset::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*asset, bytes));
    // The text stops at the zero byte and has 5 characters, while the bytes run to the end, where
    // the last one is 33, the exclamation mark.
    EXPECT_EQ("text 'h\xC3\xA9llo' (5 chars), 12 bytes, last 33, ToString 'h\xC3\xA9llo'",
              Recorded("Text", {GetManagedWrapper(asset)}))
        << "UTF-8 text up to the zero byte; every byte";

    // The wrapper is fetched while the asset still exists. It outlives the native object, and
    // reading through it must raise instead of reaching freed memory.
    MonoObject* wrapper = GetManagedWrapper(asset);
    DestroySingleObject(asset);
    EXPECT_EQ("System.NullReferenceException: ", Recorded("Text", {wrapper})) << "a destroyed text asset";
}

} // namespace
} // namespace MirelTest
