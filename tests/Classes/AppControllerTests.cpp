/*
 * Drives an AppController through launch, frames, pausing, input, advertising, alerts and
 * termination against a fake player, a fake clock and a captured console. A test fills m_Settings
 * first, calls Make(), then moves the controller on by hand: Repaint() runs one frame, or
 * RunMainLoop() runs frames until a hook in the player's loop step calls WillTerminate(). Results
 * are read back from the fakes' counters, from m_Lines and from process-wide input state such as
 * GetAcceleration(). Tests that change shared state, such as the startup registry, the shell's
 * screen size or the pause functions, put it back at their end, because later tests in the same
 * process would see it.
 */
#include "Classes/AppController.h"
#include "Classes/LocalAdvertisingClient.h"
#include "Classes/MoviePlayerContext.h"
#include "Classes/PlatformGLView.h"
#include "Classes/SystemInfoLib.h"
#include "Classes/WebViewController.h"
#include "Platform/os/OSAlertView.h"
#include "Platform/os/OSDigest.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "ShellTestSupport.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Mirel;

namespace
{

// Records what the controller asks of it and shows nothing, so a test can count requests and
// compare the identity it was given. The delegate is kept as a bare pointer and is never called or
// freed here.
class FakeAdvertisingClient : public AdvertisingClient
{
public:
    void SetDelegate(void* d) override { delegate = d; }
    void SetIdentity(const std::string& id, const std::string& sig) override
    {
        appId = id;
        signature = sig;
    }
    void LogInstall() override { ++installs; }
    void ShowInterstitial() override { ++interstitials; }
    void ShowMoreApps() override {}

    void* delegate = nullptr;
    std::string appId, signature;
    int installs = 0, interstitials = 0;
};

class AppControllerTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so both layers are in place
    // before the player and the clock exist and outlast them.
    ScopedLayerState m_PlayerRuntime{"player runtime"};
    ScopedLayerState m_PhonePlatform{"phone platform"};
    void SetUp() override
    {
        // The entry points hold the address of a fixture member, which is why TearDown sets them
        // back to null before the fixture goes away.
        SetPlayerEntryPoints(&m_Player);
        ResetTouchInput();
        m_Settings.bundlePath = "/opt/vexil";
        // With the thread off, frames run when a test calls for them and can be counted exactly.
        // The tests that use RunMainLoop() turn it on again before Make().
        m_Settings.startPacingThread = false;
    }
    void TearDown() override { SetPlayerEntryPoints(nullptr); }

    std::unique_ptr<AppController> Make()
    {
        std::unique_ptr<AppController> app(new AppController(m_Player, m_Settings, m_Clock));
        // The sink captures the fixture, so a controller must not outlive the test body; the tests
        // hold it in a local. Lines of several controllers made by one test gather in the same
        // m_Lines.
        app->SetPutLine([this](const char* line) { m_Lines.push_back(line); });
        return app;
    }
    // Matches whole lines, not parts of lines, and counts over every controller the test has made
    // so far.
    int Count(const std::string& line) const { return int(std::count(m_Lines.begin(), m_Lines.end(), line)); }

    FakePlayer m_Player;
    FakeClock m_Clock{1000.0};
    AppControllerSettings m_Settings;
    std::vector<std::string> m_Lines;
};

} // namespace

TEST_F(AppControllerTest, LaunchStartsThePlayerAndRunsTwoFrames)
{
    auto app = Make();
    EXPECT_TRUE(app->DidFinishLaunching());
    // ASSERT rather than EXPECT, since the next check reads element 0, which an empty list does
    // not have.
    ASSERT_EQ(m_Player.startups.size(), 1u);
    EXPECT_EQ(m_Player.startups[0], "/opt/vexil");
    EXPECT_EQ(m_Player.loopSteps, 2) << "Repaint twice, directly";
    ASSERT_FALSE(m_Lines.empty());
    EXPECT_EQ(m_Lines[0], "-> applicationDidFinishLaunching()");
    EXPECT_FALSE(app->HasAdvertisingController()) << "advertising is off by default";
}

TEST_F(AppControllerTest, LaunchMakesTheKeyboardAndFramesTakeTheReplayedInputWhileRunning)
{
    OSInputReplay replay;
    std::string error;
    // Each replay line begins with the frame it belongs to. The launch runs frames 1 and 2, so the
    // first reading is due within the launch and the second waits for one more running frame.
    ASSERT_TRUE(replay.Parse("2 accelerometer 0.5 0.25 -1\n3 accelerometer 0 0 1\n", nullptr, error)) << error;
    m_Settings.inputReplay = &replay;
    {
        // The inner scope destroys the controller before the last check, which looks at what its
        // destruction leaves behind.
        auto app = Make();
        app->DidFinishLaunching();
        EXPECT_NE(nullptr, GetKeyboardDelegate()) << "start-up makes the keyboard";
        EXPECT_EQ(2, replay.GetFrame()) << "the two frames of the launch";
        EXPECT_EQ(GetAcceleration(), Vector3f(0.5f, 0.25f, -1.0f)) << "frame 2's reading, through the accelerometer";
        app->WillResignActive();
        // The replay advances with the input step, which a paused player skips, so this frame
        // leaves it at 2 and the reading for frame 3 is still to come.
        app->Repaint();
        EXPECT_EQ(2, replay.GetFrame()) << "a paused player takes no input";
        app->DidBecomeActive();
        app->Repaint();
        EXPECT_EQ(3, replay.GetFrame());
        EXPECT_EQ(GetAcceleration(), Vector3f(0.0f, 0.0f, 1.0f));
    }
    EXPECT_EQ(nullptr, GetKeyboardDelegate()) << "the keyboard goes with the application";
}

TEST_F(AppControllerTest, TheReplaySendsTheApplicationAwayAndBringsItBack)
{
    OSInputReplay replay;
    std::string error;
    // The launch uses frames 1 and 2, so the five Repaint() calls that follow are frames 3 to 7:
    // away at 3, still away at 4 and 5, back at 6, and a reading at 7.
    ASSERT_TRUE(replay.Parse("3 app resign\n6 app active\n7 accelerometer 0 0 1\n", nullptr, error)) << error;
    m_Settings.inputReplay = &replay;
    auto app = Make();
    app->DidFinishLaunching();
    app->Repaint();
    EXPECT_EQ(m_Player.pauses, std::vector<bool>{true}) << "frame 3 sends it away";
    app->Repaint();
    app->Repaint();
    // This differs from a pause by the platform: if the counter stopped here as well, frame 6
    // would never be reached and the replay could not bring the application back.
    EXPECT_EQ(5, replay.GetFrame()) << "while away the replay's frames go on with the shell's";
    app->Repaint();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_Player.pauses, (std::vector<bool>{true, false})) << "frame 6 brings it back";
    app->Repaint();
    EXPECT_EQ(GetAcceleration(), Vector3f(0.0f, 0.0f, 1.0f)) << "and input goes on";
    // The same call as the platform makes. The replay has used frame 7 and must stay there, since
    // this absence was not of its making.
    app->WillResignActive();
    app->Repaint();
    EXPECT_EQ(7, replay.GetFrame()) << "sent away by the platform, the replay waits";
}

TEST_F(AppControllerTest, ResignAndBecomeActivePauseAndResume)
{
    auto app = Make();
    // Printed like any other call but passed on to the player as nothing, because no resign came
    // before it.
    app->DidBecomeActive();
    EXPECT_TRUE(m_Player.pauses.empty()) << "become-active without a resign does not resume";
    app->WillResignActive();
    ASSERT_EQ(m_Player.pauses, std::vector<bool>{true});
    // Taken after the pause, so the next check measures the one Repaint() made while paused.
    const int steps = m_Player.loopSteps;
    app->Repaint();
    EXPECT_EQ(m_Player.loopSteps, steps + 1) << "Repaint still calls the loop step, which the player ignores";
    app->DidBecomeActive();
    EXPECT_EQ(m_Player.pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(app->IsPausedByResign());
    EXPECT_EQ(Count("-> applicationDidResignActive()"), 1);
    // Two lines for one resume: the call at the start of the test was printed too.
    EXPECT_EQ(Count("-> applicationDidBecomeActive()"), 2);
}

TEST_F(AppControllerTest, AccelerometerRegistrationIsForcedEvery90FramesUntilASampleArrives)
{
    auto app = Make();
    // No launch here, so these are the controller's first frames. Forcing falls on frames 1, 1 +
    // 90 = 91 and 91 + 90 = 181, and 181 frames are the fewest that show it three times.
    for (int frame = 0; frame < 181; ++frame)
        app->Repaint();
    EXPECT_EQ(Count("-> force accelerometer registration"), 3) << "frames 1, 91 and 181";
    app->DidAccelerate(0.0f, -1.0f, 0.0f, 5.0);
    // Without the sample the next forced frames would be 271 and 361. These 200 frames run to 381,
    // past both, so an unchanged count means the forcing has stopped.
    for (int frame = 0; frame < 200; ++frame)
        app->Repaint();
    EXPECT_EQ(Count("-> force accelerometer registration"), 3) << "samples arrive: no more forcing";
    EXPECT_EQ(GetAcceleration(), Vector3f(0.0f, -1.0f, 0.0f));
}

TEST_F(AppControllerTest, InterstitialAtMostOnceAnHourAndTheSignatureIsNeverPrinted)
{
    // Declared before the controller, which is given its address, and therefore destroyed after
    // it.
    FakeAdvertisingClient client;
    m_Settings.advertisingEnabled = true;
    m_Settings.advertisingClient = &client;
    m_Settings.advertisingAppId = "app-id-from-settings";
    m_Settings.advertisingAppSignature = "very-secret-signature";
    auto app = Make();
    app->DidFinishLaunching();
    ASSERT_TRUE(app->HasAdvertisingController());
    EXPECT_EQ(client.signature, "very-secret-signature") << "the client gets the signature";
    // The identity has reached the client by now, so the lines printed while passing it on are
    // among those searched.
    for (const std::string& line : m_Lines)
        EXPECT_EQ(line.find("very-secret-signature"), std::string::npos) << "printed: " << line;

    app->DidBecomeActive();
    // The clock reads 1000 at the first request and 2800 here, 1800 s later, so the rule holds
    // this one back. The next step reaches 4600, exactly 3600 s after the first, and that already
    // counts as an hour.
    m_Clock.Advance(1800.0);
    app->DidBecomeActive();
    EXPECT_EQ(client.interstitials, 1) << "twice within an hour: one request";
    m_Clock.Advance(1800.0);
    app->DidBecomeActive();
    EXPECT_EQ(client.interstitials, 2) << "an hour after the last request: another";
    // An installation is logged with each request that goes through, so this count follows the
    // interstitials and not the launches.
    EXPECT_EQ(client.installs, 2);

    app->WillTerminate();
    EXPECT_EQ(client.delegate, nullptr) << "the controller is gone at termination";
    EXPECT_EQ(m_Player.quits, 1);
}

// The local client through the launch and the rule on the fake clock: the
// ping is a line of its log, sent once per installation (the marker file);
// each request that the rule lets through logs the installation and the
// interstitial, which is refused while a game is in play and when the data
// folder has none of the card's pictures. A log that cannot be written is
// no successful ping.
TEST_F(AppControllerTest, TheLocalClientLogsThePingOnceAndEachRequestTheRuleLetsThrough)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string log = scratch.File("analytics.jsonl");
    // Captured by reference: the client asks at the time of a request, so changing the variable
    // later changes its next answer.
    bool inPlay = false;
    LocalAdvertisingClient client(log, [&] { return inPlay; });
    m_Settings.documentsPath = scratch.Path();
    m_Settings.deviceIdentifier = "abc";
    m_Settings.advertisingEnabled = true;
    m_Settings.advertisingClient = &client;
    m_Settings.advertisingAppId = LocalAdvertisingClient::kLocalAppId;
    m_Settings.advertisingAppSignature = "not-needed";
    m_Settings.appOpenPingEnabled = true;
    m_Settings.appOpenPingHost = LocalAdvertisingClient::kPingHost;
    m_Settings.storeAppId = "store id";
    m_Settings.appOpenPingGet = [&](const std::string& url) { return client.AnswerAppOpenPing(url); };
    // The ping has a getter of its own, set just above. Anything that reaches the general one
    // would have left for the network, so it fails the test.
    m_Settings.httpGet = [](const std::string& url) -> OSHttpResponse
    {
        ADD_FAILURE() << "sent to the network: " << url;
        return OSHttpResponse();
    };
    auto lines = [&]
    {
        std::ifstream file(log);
        std::vector<std::string> read;
        // Cuts each line before its time field, which differs from run to run. A line without that
        // field is kept whole, and a log that does not exist yet gives an empty list.
        for (std::string line; std::getline(file, line);)
            read.push_back(line.substr(0, line.find(",\"time\"")));
        return read;
    };

    for (int launch = 0; launch < 2; ++launch)
    {
        auto app = Make();
        app->DidFinishLaunching();
        // Waits for the ping's answer before terminating, so that the second launch finds the
        // marker the first one left.
        app->WaitForAppOpenPing();
        app->WillTerminate();
    }
    EXPECT_TRUE(std::filesystem::exists(scratch.File("admob_app_open")));
    const std::vector<std::string> ping = {"{\"advertising\":\"app_open\",\"request\":\"/f0?isu=" + MD5HexUpper("abc") +
                                           "&md5=1&app_id=store%20id\""};
    EXPECT_EQ(lines(), ping) << "one ping for two launches";

    auto app = Make();
    app->DidFinishLaunching();
    inPlay = true;
    // This request is refused because a game is in play, yet it uses up the hour: the call 3599 s
    // later logs nothing, although the game is over by then. One second more makes 3600 and the
    // next request goes through.
    app->DidBecomeActive();
    m_Clock.Advance(3599.0);
    inPlay = false;
    app->DidBecomeActive();
    m_Clock.Advance(1.0);
    app->DidBecomeActive();
    const std::string install = "{\"advertising\":\"install\",\"app_id\":\"vexil-house\"";
    std::vector<std::string> expected = ping;
    // Each request logs the installation first and the interstitial second. The reason changes
    // from the game in play to the missing pictures because inPlay was cleared in between.
    expected.insert(expected.end(),
                    {install, "{\"advertising\":\"interstitial\",\"reason\":\"in play\",\"shown\":false", install,
                     "{\"advertising\":\"interstitial\",\"reason\":\"no pictures\",\"shown\":false"});
    EXPECT_EQ(lines(), expected) << "a request at launch and one an hour later";
    EXPECT_FALSE(IsHouseCardShown());
    EXPECT_FALSE(HouseCardTakesTouch(true)) << "no card: the touches are the game's";
    for (const std::string& line : lines())
        EXPECT_EQ(line.find("not-needed"), std::string::npos) << line;

    // The marker checked above is a regular file, so a path beneath it can never be opened for
    // writing. This check therefore relies on the launches before it.
    LocalAdvertisingClient unwritable(scratch.File("admob_app_open/analytics.jsonl"));
    const OSHttpResponse refused = unwritable.AnswerAppOpenPing("http://house-ads.invalid/f0");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.status, 200);
}

TEST_F(AppControllerTest, PacedFramesRunOnTheMainThreadUntilTermination)
{
    m_Settings.startPacingThread = true;
    auto app = Make();
    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    // Runs inside every loop step, and the fake clock's advance stands for 10 ms of work. The
    // player counts a step before calling the hook, so terminating at 12 leaves the count at 12,
    // the two frames of the launch included.
    m_Player.onLoopStep = [&]
    {
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        m_Clock.Advance(0.010);
        if (m_Player.loopSteps == 12)
            app->WillTerminate();
    };
    app->DidFinishLaunching();
    EXPECT_EQ(app->RunMainLoop(nullptr), 0);
    EXPECT_TRUE(allOnMain) << "every frame runs on the main thread";
    EXPECT_EQ(m_Player.loopSteps, 12) << "no frame after termination";
    EXPECT_EQ(m_Player.quits, 1);
    // The pacer starts before the two frames that launching runs directly,
    // so its first measured frame may include them; the paced frames after
    // it sleep the rest of the frame.
    const std::vector<double> sleeps = m_Clock.Sleeps();
    ASSERT_FALSE(sleeps.empty());
    // The remainder is 1/60 - 0.010, about 0.00667 s. The tolerance of 1e-9 allows for rounding in
    // the clock's sums.
    const auto restOfFrame = [](double sleep) { return std::fabs(sleep - (1.0 / 60.0 - 0.010)) < 1e-9; };
    EXPECT_TRUE(std::any_of(sleeps.begin(), sleeps.end(), restOfFrame)) << "a paced frame sleeps the rest of the frame";
    for (double sleep : sleeps)
        EXPECT_LE(sleep, 1.0 / 60.0) << "never more than a frame";
}

TEST_F(AppControllerTest, UnpacedFramesRunBackToBackUntilTermination)
{
    m_Settings.startPacingThread = true;
    m_Settings.paceFrames = false;
    auto app = Make();
    EXPECT_FALSE(app->GetFramePacer().IsPaced());
    // Each step takes 1 ms, far less than a frame, so a paced loop would have slept here. That
    // makes the empty list of sleeps a real test of the setting.
    m_Player.onLoopStep = [&]
    {
        m_Clock.Advance(0.001);
        if (m_Player.loopSteps == 12)
            app->WillTerminate();
    };
    app->DidFinishLaunching();
    EXPECT_EQ(app->RunMainLoop(nullptr), 0);
    EXPECT_EQ(m_Player.loopSteps, 12);
    EXPECT_TRUE(m_Clock.Sleeps().empty()) << "nothing waits for the wall clock";
}

TEST_F(AppControllerTest, InputStepRunsOnlyWhileThePlayerRuns)
{
    auto app = Make();
    // The touch frame counter belongs to the process, not to the controller, so the checks compare
    // with its value on entry.
    const uint32_t frame = GetTouchFrame();
    app->Repaint();
    EXPECT_EQ(GetTouchFrame(), frame + 1) << "the touch frame closes once per frame";
    m_Player.state = kPlayerPausedOrQuitting;
    app->Repaint();
    EXPECT_EQ(GetTouchFrame(), frame + 1) << "no input step while paused";
}

TEST(AppControllerHashedISU, MD5OfTheIdentifierInUpperCaseHex)
{
    // Outside the fixture, so the test sets up the one layer it needs and a controller of its own.
    // It never launches: the hash is worked out from the settings alone.
    ScopedLayerState phonePlatform("phone platform");
    FakePlayer player;
    FakeClock clock(1000.0);
    AppControllerSettings settings;
    settings.startPacingThread = false;
    settings.deviceIdentifier = "abc";
    AppController app(player, settings, clock);
    EXPECT_EQ(app.HashedISU(), "900150983CD24FB0D6963F7D28E17F72") << "MD5 of \"abc\"";
}

TEST_F(AppControllerTest, AppOpenPingIsSentOncePerInstallationAndOnlyWhenEnabled)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string documents = scratch.Path();
    const std::string marker = documents + "/admob_app_open";

    std::vector<std::string> requests;
    OSHttpResponse reply;
    reply.ok = true;
    reply.status = 200;
    reply.body = "ok";
    m_Settings.documentsPath = documents;
    m_Settings.deviceIdentifier = "abc";
    m_Settings.appOpenPingHost = "127.0.0.1:9";
    // A space and an ampersand, both of which would break the query if sent as they are. They must
    // arrive as %20 and %26.
    m_Settings.storeAppId = "12 34&x";
    // The reply is captured by reference, so changing it between launches changes what the next
    // ping receives.
    m_Settings.httpGet = [&](const std::string& url)
    {
        requests.push_back(url);
        return reply;
    };

    // One whole run of the application, with a new controller each time. What passes from one run
    // to the next is the marker file in the scratch folder.
    auto launch = [&]
    {
        auto app = Make();
        app->DidFinishLaunching();
        app->WaitForAppOpenPing();
    };

    launch();
    EXPECT_TRUE(requests.empty()) << "off by default";

    // The launch asks the system-information module whether this is the HD
    // build: a main screen 768 points wide is.
    GetStartupRegistry().Clear();
    RegisterSystemInfoEntryPoints();
    // A reference into the shell's shared state, so writing to it changes the screen the launch
    // sees. The copy on the next line is what restores it at the end.
    OSGLContextConfig& screen = GetShellGLState().config;
    const OSGLContextConfig shellScreen = screen;
    m_Settings.appOpenPingEnabled = true;
    screen.width = 768;
    screen.height = 1024;
    launch();
    EXPECT_TRUE(requests.empty()) << "never in the HD build";

    screen.width = 320;
    screen.height = 480;
    // Now 320 wide, so the ping is sent. Three requests follow, answered by a 500, by a 200 with
    // no body and by a 200 with a body; the last alone leaves the marker.
    reply.status = 500;
    launch();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "http://127.0.0.1:9/f0?isu=900150983CD24FB0D6963F7D28E17F72&md5=1&app_id=12%2034%26x")
        << "the query fields, with the identifier escaped";
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a failed ping is tried again next launch";

    reply.status = 200;
    reply.body.clear();
    launch();
    EXPECT_FALSE(std::filesystem::exists(marker)) << "an empty answer does not count";

    reply.body = "ok";
    launch();
    EXPECT_TRUE(std::filesystem::exists(marker)) << "success leaves the marker";
    // The file is empty: its existence is the whole record.
    EXPECT_EQ(std::filesystem::file_size(marker), 0u);
    launch();
    EXPECT_EQ(requests.size(), 3u) << "not sent again once the marker exists";
    screen = shellScreen;
    GetStartupRegistry().Clear();
}

TEST_F(AppControllerTest, TheStandInAccelerometerFeedsSamplesAndStopsTheForcedRegistration)
{
    m_Settings.startPacingThread = true;
    // The third component is left as the settings have it, and the check below reads it back as 0.
    m_Settings.accelerometerConstant[0] = 0.5f;
    m_Settings.accelerometerConstant[1] = -0.5f;
    auto app = Make();
    m_Player.onLoopStep = [&]
    {
        m_Clock.Advance(0.010);
        // 200 frames run past 91 and 181, where forcing would come again if the constant reading
        // had not counted as a sample.
        if (m_Player.loopSteps == 200)
            app->WillTerminate();
    };
    app->DidFinishLaunching();
    EXPECT_EQ(app->RunMainLoop(nullptr), 0);
    EXPECT_EQ(GetAcceleration(), Vector3f(0.5f, -0.5f, 0.0f)) << "the configured reading arrives";
    EXPECT_EQ(Count("-> force accelerometer registration"), 1) << "only before the first sample";
}

TEST_F(AppControllerTest, AnUnreadableReplayFileIsReportedAndTheConstantServes)
{
    m_Settings.accelerometerReplayPath = "/nonexistent/tilt.txt";
    auto app = Make();
    app->DidFinishLaunching();
    bool reported = false;
    // Looks for the path anywhere in a line, so the wording of the message is free to change.
    for (const std::string& line : m_Lines)
        reported = reported || line.find("/nonexistent/tilt.txt") != std::string::npos;
    EXPECT_TRUE(reported) << "the bad file is named on the console";
}

namespace
{
// The pause hooks are plain function pointers and cannot capture a fixture, so the calls are
// recorded at namespace scope. Movie and web page share the list, which also shows their order.
std::vector<int> gShellPauses;
void RecordShellPause(int state)
{
    gShellPauses.push_back(state);
}
} // namespace

TEST_F(AppControllerTest, MovieRunsOnTheShellsFramesAndTakesTheTouchesAndEscapeClosesAWebPage)
{
    ScratchFolder folder;
    const std::string movie = folder.File("intro.mp4");
    ASSERT_TRUE(MirelTest::MakeTestMovie(movie, "--seconds 2"));
    gShellPauses.clear();
    MoviePlayerContext::SetPlayerPauseFunction(RecordShellPause);
    WebViewController::SetPlayerPauseFunction(RecordShellPause);
    MoviePlayerContext::ResetForNewRun();
    {
        auto app = Make();
        app->DidFinishLaunching();
        const float black[4] = {0, 0, 0, 1};
        PlayFullScreenMovie(movie, black, 0, 0, true);
        app->Repaint();
        OSTouch touch;
        touch.phase = kOSTouchEnded;
        OSTouchEvent event;
        event.touches.push_back(&touch);
        event.allTouches.push_back(&touch);
        // Half of the movie's two seconds. The movie must still be playing here, or its end could
        // be mistaken for the work of the touch below.
        m_Clock.Advance(1.0);
        app->Repaint();
        ASSERT_NE(GetFullScreenMovie(), nullptr) << "1 s of a 2 s movie";
        // The touch goes to the movie. The test looks for the movie's end after one more frame,
        // which gives the shell its turn to close it.
        app->TouchesEnded(event);
        app->Repaint();
        EXPECT_EQ(GetFullScreenMovie(), nullptr) << "the touch cancelled the movie";
        EXPECT_EQ(gShellPauses, (std::vector<int>{2, 0}));

        OpenWebView("http://127.0.0.1:9/");
        app->KeyChanged(27, true);
        EXPECT_EQ(GetOpenWebView(), nullptr) << "Escape is the page's Close button";
        // The page adds a single 0 to the list; 2 and the first 0 came from the movie.
        EXPECT_EQ(gShellPauses, (std::vector<int>{2, 0, 0}));
    }
    // The controller is gone by now, so the recorder can be taken out. The remaining resets keep
    // the movie and the rotation flag from reaching the next test.
    MoviePlayerContext::SetPlayerPauseFunction(nullptr);
    WebViewController::SetPlayerPauseFunction(nullptr);
    MoviePlayerContext::ResetForNewRun();
    GetShellGLState().rotationRefreshPending = false;
}

TEST_F(AppControllerTest, AnAlertOnScreenTakesTheTouchesAndATapOnAButtonAnswersIt)
{
    const OSGLContextConfig screen = GetShellGLState().config;
    GetShellGLState().config.width = 320;
    GetShellGLState().config.height = 480;
    auto app = Make();
    std::vector<int> pressed;
    OSAlertView alert("", "Would you like to rate Vexil and be rewarded with 50 Arcade Coins?", {"No Thanks", "Sure"},
                      [&pressed](OSAlertView&, int button) { pressed.push_back(button); });
    alert.Show();
    // Uses the size just put in the shell's configuration, so the coordinates computed here fit
    // the screen on which the controller receives the taps.
    const OSAlertLayout layout = alert.Layout(320.0f, 480.0f);
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_LT(layout.buttons[0].x, layout.buttons[1].x) << "the cancel button on the left";
    const auto tap = [&app](float x, float y)
    {
        OSTouch touch;
        touch.x = x;
        touch.y = y;
        OSTouchEvent event;
        event.touches.push_back(&touch);
        event.allTouches.push_back(&touch);
        // The event holds the address of the touch, so changing the phase here and again below
        // alters what the event shows without rebuilding it.
        touch.phase = kOSTouchBegan;
        app->TouchesBegan(event);
        touch.phase = kOSTouchEnded;
        app->TouchesEnded(event);
    };
    // Two points in from the box's corner: on the alert, but on neither of its buttons.
    tap(layout.box.x + 2.0f, layout.box.y + 2.0f);
    EXPECT_TRUE(pressed.empty()) << "a tap beside the buttons answers nothing";
    EXPECT_TRUE(alert.IsVisible());
    tap(layout.buttons[1].x + layout.buttons[1].width / 2, layout.buttons[1].y + layout.buttons[1].height / 2);
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    EXPECT_FALSE(alert.IsVisible());
    EXPECT_EQ(GetTouchCount(), 0) << "the game saw none of the alert's touches";
    GetShellGLState().config = screen;
}

TEST_F(AppControllerTest, ALinkThatNoModuleTakesWaitsAsTheOpenURLRequest)
{
    ResetSystemInfoModule();
    GetStartupRegistry().Clear();
    RegisterSystemInfoEntryPoints();
    m_Settings.launchUrl = "vexil://gift/250";
    {
        // The controller is destroyed before the link is read, so the link must be kept by the
        // module and not by the application object.
        auto app = Make();
        app->DidFinishLaunching();
        EXPECT_EQ(Count("-> applicationHandleOpenURL()"), 1) << "the link itself is not printed";
    }
    typedef char* (*TextCall)();
    typedef int (*FlagCall)();
    // The registry gives back an untyped function pointer, so these types must match the real
    // functions exactly; the compiler cannot check the cast.
    const auto have = reinterpret_cast<FlagCall>(GetStartupRegistry().FindNativeEntryPoint("SI_HaveOpenURLReq"));
    const auto get = reinterpret_cast<TextCall>(GetStartupRegistry().FindNativeEntryPoint("SI_GetOpenURLReq"));
    ASSERT_TRUE(have && get);
    EXPECT_EQ(have(), 1);
    char* link = get();
    EXPECT_STREQ(link, "vexil://gift/250");
    // The text is the caller's to release, with free().
    std::free(link);
    ResetSystemInfoModule();
    GetStartupRegistry().Clear();
}
