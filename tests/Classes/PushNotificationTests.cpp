/*
 * Checks push notifications from their arrival to what a script reads. A payload comes in as text,
 * as a launch file or through an inbox folder, becomes a record in a process-wide list, and is
 * read back by index through entry points found by name in the startup registry. The first fixture
 * empties the registry and the list around each test; the one derived from it adds a fake player,
 * a fake clock and an AppController, for what happens at launch and frame by frame. Registration
 * is checked both as a URL and as a request that reaches a local HTTP server.
 */
#include "Classes/AppController.h"
#include "Classes/PushNotifications.h"
#include "Platform/os/OSAlertView.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "ShellTestSupport.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace Mirel;

namespace
{

// The scripts' view: the entry points found by name, as the plug-in binds them.
template <class Function>
Function Entry(const char* name)
{
    // The cast checks nothing, so the caller must spell out the exact signature of the entry point
    // it names.
    return reinterpret_cast<Function>(GetStartupRegistry().FindNativeEntryPoint(name));
}

// Takes ownership of the C string an entry point returns: it copies the text and frees the
// original, so a result may be passed in only once. Null becomes "(none)", which keeps a missing
// field apart from an empty one and lets the tables below name it.
std::string Text(char* copy)
{
    if (copy == nullptr)
        return "(none)";
    std::string text = copy;
    std::free(copy);
    return text;
}

class PushNotificationTest : public ::testing::Test
{
protected:
    // As members, both are built before SetUp, in this order, and destroyed in reverse after
    // TearDown, so they last for the whole test.
    ScopedLayerState m_PlayerRuntime{"player runtime"};
    ScopedLayerState m_PhonePlatform{"phone platform"};
    void SetUp() override
    {
        // Cleared before registering, so that no entry point from an earlier test can still be
        // found by name.
        GetStartupRegistry().Clear();
        ClearPushNotifications();
        RegisterPushNotificationEntryPoints();
    }
    void TearDown() override
    {
        ClearPushNotifications();
        GetStartupRegistry().Clear();
    }
    std::string Field(const char* entry, int index) { return Text(Entry<char* (*)(int)>(entry)(index)); }
    int Count() { return Entry<int (*)()>("PN_GetPushNotificationCount")(); }
};

} // namespace

TEST_F(PushNotificationTest, PayloadTable)
{
    struct Case
    {
        // The fields after payload are the texts expected from the entry points, with "(none)"
        // where null is returned.
        const char* payload;
        const char* alert;
        const char* badge;
        const char* sound;
        const char* custom;
        const char* view;
    };
    // The button label may sit inside the alert dictionary, as in the first row, or beside a plain
    // alert string, as in the third. A badge reads as text whether it is the number 3 or the
    // string "7". In the fourth row each value has the wrong type: the payload is still stored,
    // and its fields read as missing. The last row shows that aps itself may be left out.
    const Case cases[] = {
        {R"({"aps":{"alert":{"body":"Tower fell","action-loc-key":"Rebuild"},"badge":3,"sound":"thud"},
             "customval":"level=2"})",
         "Tower fell", "3", "thud", "level=2", "Rebuild"},
        {R"({"aps":{"alert":"Plain","badge":"7"}})", "Plain", "7", "(none)", "(none)", "(none)"},
        {R"({"aps":{"alert":"Plain","action-loc-key":"Open"}})", "Plain", "(none)", "(none)", "(none)", "Open"},
        {R"({"aps":{"alert":5,"badge":true,"sound":1},"customval":2})", "(none)", "(none)", "(none)", "(none)",
         "(none)"},
        {R"({"customval":"only"})", "(none)", "(none)", "(none)", "only", "(none)"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        ASSERT_TRUE(StorePushPayload(c.payload, true, false, error)) << c.payload << error;
        // New records go to the end of the list, so the one just stored is at Count() - 1: 0 for
        // the first row, 4 for the fifth.
        const int index = Count() - 1;
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(c.alert, Field("PN_GetNotificationAlert", index));
        EXPECT_EQ(c.badge, Field("PN_GetNotificationBadge", index));
        EXPECT_EQ(c.sound, Field("PN_GetNotificationSound", index));
        EXPECT_EQ(c.custom, Field("PN_GetNotificationCustomVal", index));
        EXPECT_EQ(c.view, Field("PN_GetNotificationViewText", index));
    }
    // The first two are well-formed JSON but not dictionaries; they get the same message as broken
    // text and empty input. The count of 5 afterwards proves that none of them left a record.
    for (const char* dropped : {"[1,2]", "\"text\"", "{not json", ""})
    {
        std::string error;
        EXPECT_FALSE(StorePushPayload(dropped, false, true, error)) << dropped;
        EXPECT_EQ("push payload dropped: not a JSON dictionary", error);
    }
    EXPECT_EQ(5, Count());
}

// The two flags passed with a payload say how it came: launched with it (true, false), arrived
// while active (false, true), or opened the application (false, false). Only the second starts out
// unseen, since in the other two the user came in through the notification. The badge number
// follows a payload received while active, but not the one at launch.
TEST_F(PushNotificationTest, SeenAndBadgeAtLaunchAndOnReceipt)
{
    const char* payload = R"({"aps":{"alert":"a","badge":3}})";
    std::string error;
    ASSERT_TRUE(StorePushPayload(payload, true, false, error));
    EXPECT_EQ(0, Entry<int (*)()>("PN_GetBadgeNumber")()) << "not at launch";
    ASSERT_TRUE(StorePushPayload(payload, false, true, error));
    EXPECT_EQ(3, Entry<int (*)()>("PN_GetBadgeNumber")()) << "on receipt";
    ASSERT_TRUE(StorePushPayload(R"({"aps":{"alert":"b"}})", false, false, error));
    const auto seen = Entry<int (*)(int)>("PN_GetNotificationBeenSeen");
    EXPECT_EQ(1, seen(0)) << "launched with";
    EXPECT_EQ(0, seen(1)) << "arrived while active";
    EXPECT_EQ(1, seen(2)) << "opened the application";
    Entry<void (*)(int, int)>("PN_SetNotificationBeenSeen")(1, 1);
    EXPECT_EQ(1, seen(1));
    // Out of range: nothing, and null or 0.
    Entry<void (*)(int, int)>("PN_SetNotificationBeenSeen")(-1, 1);
    EXPECT_EQ(0, seen(7));
    EXPECT_EQ(0, seen(-1));
    // Three records are stored, so index 3 is the first one past the end.
    EXPECT_EQ("(none)", Field("PN_GetNotificationAlert", 3));
    EXPECT_EQ("(none)", Field("PN_GetNotificationAlert", -2));
}

TEST_F(PushNotificationTest, ClearingMovesLaterRecordsUp)
{
    std::string error;
    for (const char* alert : {"one", "two", "three"})
        ASSERT_TRUE(StorePushPayload(std::string(R"({"aps":{"alert":")") + alert + "\"}}", false, true, error));
    const auto clear = Entry<void (*)(int)>("PN_ClearNotification");
    // An index past the end or below zero changes nothing; the count stays at 3.
    clear(5);
    clear(-1);
    EXPECT_EQ(3, Count());
    // Removing index 1 closes the gap, so "three" moves from index 2 to index 1. An index kept
    // from before a clear may therefore name another record or none.
    clear(1);
    ASSERT_EQ(2, Count());
    EXPECT_EQ("three", Field("PN_GetNotificationAlert", 1));
    // The same index twice empties the list, because the second record has moved to place 0 by
    // then.
    clear(0);
    clear(0);
    EXPECT_EQ(0, Count());
}

// An alert passes through three states: open, closed with a result waiting, and idle with a result
// of -1. PN_ShowAlert opens one only when idle and is otherwise ignored without an error, so a
// script has to acknowledge each result before it can show the next alert. The result is the index
// of the pressed button: 0 for Close, 1 for the one beside it.
TEST_F(PushNotificationTest, AlertOpensOnceAndWaitsForItsResultToBeAcknowledged)
{
    std::string error;
    ASSERT_TRUE(StorePushPayload(R"({"aps":{"alert":"first"}})", false, true, error));
    ASSERT_TRUE(StorePushPayload(R"({"aps":{"alert":{"body":"second","action-loc-key":"Go"}}})", false, true, error));
    const auto show = Entry<void (*)(int)>("PN_ShowAlert");
    const auto open = Entry<int (*)()>("PN_AlertOpen");
    const auto result = Entry<int (*)()>("PN_GetAlertResult");
    show(5);
    EXPECT_FALSE(open());
    show(0);
    ASSERT_TRUE(open());
    OSAlertView* alert = OSAlertView::GetVisibleAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_EQ("", alert->GetTitle());
    EXPECT_EQ("first", alert->GetMessage());
    // The first payload brings no label, so the second button is called View; the second payload's
    // "Go" takes that place further down.
    EXPECT_EQ((std::vector<std::string>{"Close", "View"}), alert->GetButtonTitles());
    show(1);
    EXPECT_EQ("first", OSAlertView::GetVisibleAlert()->GetMessage()) << "one alert at a time";
    // The press closes this alert, so the pointer is not used again; the next alert is fetched
    // anew.
    alert->PressButton(1);
    EXPECT_FALSE(open());
    EXPECT_EQ(1, result());
    show(1);
    EXPECT_FALSE(open()) << "not before the result is acknowledged";
    Entry<void (*)()>("PN_AcknowledgeAlertResult")();
    EXPECT_EQ(-1, result());
    show(1);
    ASSERT_TRUE(open());
    EXPECT_EQ((std::vector<std::string>{"Close", "Go"}), OSAlertView::GetVisibleAlert()->GetButtonTitles());
    OSAlertView::GetVisibleAlert()->PressButton(0);
    EXPECT_EQ(0, result());
}

// Fixes the order of the parameters and their encoding. In the device uid, & becomes %26 and =
// becomes %3D, so that the value cannot be read as a further parameter; the space in the name
// becomes %20.
TEST_F(PushNotificationTest, RegistrationUrlGolden)
{
    PushRegistration registration;
    registration.appName = "Vexil Tower";
    registration.appVersion = "1.0";
    registration.deviceUid = "uid&x=1";
    registration.deviceUidSha1 = "abc";
    registration.deviceToken = "tok";
    registration.deviceName = "desk";
    registration.deviceModel = "x86_64";
    registration.deviceVersion = "6.1";
    // 5 is 1 + 4, which the query shows as badge and alert enabled; the bit left out, 2, is sound.
    registration.types = 5;
    const std::string query = "/apns.php?task=register&appname=Vexil%20Tower&appversion=1.0&deviceuid=uid%26x%3D1"
                              "&deviceuidsha1=abc&devicetoken=tok&devicename=desk&devicemodel=x86_64"
                              "&deviceversion=6.1&pushbadge=enabled&pushalert=enabled&pushsound=disabled"
                              "&server=production";
    // A slash at the end of the host is not doubled, a host without a scheme gets http, and https
    // is kept.
    EXPECT_EQ("http://push.example" + query, BuildPushRegistrationUrl("http://push.example/", registration));
    EXPECT_EQ("http://push.example" + query, BuildPushRegistrationUrl("push.example", registration));
    EXPECT_EQ("https://push.example" + query, BuildPushRegistrationUrl("https://push.example/", registration));
    // An empty host, or one that brings a path and a query along, gives an empty URL.
    EXPECT_EQ("", BuildPushRegistrationUrl("", registration));
    EXPECT_EQ("", BuildPushRegistrationUrl("evil.example/x?y=", registration));
}

TEST_F(PushNotificationTest, PayloadFilesThatAreNotRegularOrTooLargeAreDropped)
{
    ScratchFolder folder;
    std::string error;
    EXPECT_FALSE(StorePushPayloadFile(folder.Path(), true, false, error));
    EXPECT_NE(std::string::npos, error.find("is not a regular file"));
    // The x's alone fill the limit, and the 16 characters of JSON around them take the file over
    // it. The stream is a temporary, so the file is flushed and closed at the end of this
    // statement, before it is read.
    std::ofstream(folder.File("big.json")) << "{\"customval\":\"" << std::string(kMaxPushPayloadBytes, 'x') << "\"}";
    EXPECT_FALSE(StorePushPayloadFile(folder.File("big.json"), true, false, error));
    EXPECT_NE(std::string::npos, error.find("larger than 64 KB"));
    EXPECT_EQ(0, Count());
}

namespace
{

// Shared at file level because the spies are registered as plain function pointers and can capture
// nothing. SetUp clears it for each test.
std::vector<std::string> s_AnalyticsCalls;
int SpyAppIsHD()
{
    s_AnalyticsCalls.push_back("SI_AppIsHD");
    return 0;
}
void SpyStartSession()
{
    s_AnalyticsCalls.push_back("MP_StartSession");
}
void SpySetEventLogging(int on)
{
    s_AnalyticsCalls.push_back(std::string("MP_SetEventLogging(") + (on == 1 ? "true" : "false") + ")");
}

class PushLaunchTest : public PushNotificationTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the player is taken away while the push
        // state still stands.
        PushNotificationTest::SetUp();
        SetPlayerEntryPoints(&m_Player);
        s_AnalyticsCalls.clear();
        m_Settings.bundlePath = "/opt/vexil";
        // Without a pacing thread the tests step the frames themselves, through Repaint or
        // ReceivePushInbox.
        m_Settings.startPacingThread = false;
        m_Settings.deviceIdentifier = "device-1";
        m_Settings.appVersion = "2.0";
    }
    void TearDown() override
    {
        SetPlayerEntryPoints(nullptr);
        PushNotificationTest::TearDown();
    }
    // Change m_Settings before calling this. The controller is handed the fixture's player and
    // clock, and its line sink captures the fixture, so it must not outlive the test; each test
    // keeps it in a local variable, which ends before TearDown.
    std::unique_ptr<AppController> Make()
    {
        std::unique_ptr<AppController> app(new AppController(m_Player, m_Settings, m_Clock));
        app->SetPutLine([this](const char* line) { m_Lines.push_back(line); });
        return app;
    }
    FakePlayer m_Player;
    FakeClock m_Clock{1000.0};
    AppControllerSettings m_Settings;
    std::vector<std::string> m_Lines;
};

} // namespace

TEST_F(PushLaunchTest, LaunchAsksForTheBuildThenStartsTheAnalyticsSessionOnceWithEventLoggingOff)
{
    GetStartupRegistry().RegisterNativeEntryPoint("SI_AppIsHD", reinterpret_cast<NativeEntryPoint>(&SpyAppIsHD));
    // Writes into the same list as the spies, which places the player's start in order among the
    // analytics calls.
    m_Player.onStartup = [] { s_AnalyticsCalls.push_back("PlayerStartup"); };
    GetStartupRegistry().RegisterNativeEntryPoint("MP_StartSession",
                                                  reinterpret_cast<NativeEntryPoint>(&SpyStartSession));
    GetStartupRegistry().RegisterNativeEntryPoint("MP_SetEventLogging",
                                                  reinterpret_cast<NativeEntryPoint>(&SpySetEventLogging));
    auto app = Make();
    app->DidFinishLaunching();
    // A frame runs before the list is compared, so a session started a second time by that frame
    // would show up as an extra entry.
    app->Repaint();
    EXPECT_EQ((std::vector<std::string>{"SI_AppIsHD", "MP_StartSession", "MP_SetEventLogging(false)", "PlayerStartup"}),
              s_AnalyticsCalls)
        << "the build first, then the session, once, before the player starts";
    // Flags cross as 32-bit integers, a yes exactly 1.
    EXPECT_EQ(Entry<int (*)()>("PN_AlertsEnabled")(), 1);
    EXPECT_EQ(Entry<int (*)()>("PN_SoundsEnabled")(), 1);
    EXPECT_EQ(Entry<int (*)()>("PN_BadgesEnabled")(), 1);
}

TEST_F(PushLaunchTest, WithoutTheAnalyticsModuleOneWarning)
{
    auto app = Make();
    app->DidFinishLaunching();
    app->Repaint();
    // The comparison in the loop adds 1 for a line that holds the text and 0 for any other, so
    // this counts lines.
    int warnings = 0;
    for (const std::string& line : m_Lines)
        warnings += line.find("no analytics module") != std::string::npos;
    EXPECT_EQ(1, warnings);
}

TEST_F(PushLaunchTest, LaunchPayloadAndInboxFilesAreStored)
{
    ScratchFolder folder;
    std::ofstream(folder.File("launch.json")) << R"({"aps":{"alert":"launched","badge":3}})";
    std::filesystem::create_directory(folder.File("inbox"));
    // The two paths work at different times: the launch file is already record 0 when
    // DidFinishLaunching returns, while the inbox is read by the frames that follow. The launch
    // record counts as seen, and its badge of 3 is not applied.
    m_Settings.pushLaunchPayloadPath = folder.File("launch.json");
    m_Settings.pushInboxPath = folder.File("inbox");
    auto app = Make();
    app->DidFinishLaunching();
    EXPECT_EQ(1, Count());
    EXPECT_EQ(1, Entry<int (*)(int)>("PN_GetNotificationBeenSeen")(0));
    EXPECT_EQ(0, GetApplicationBadgeNumber());
    std::ofstream(folder.File("inbox/1.json")) << R"({"aps":{"alert":"later","badge":4}})";
    // Well-formed JSON, but a list. It is removed from the inbox like the good file, yet leaves
    // only a line of output, so the count ends at 2 and not 3.
    std::ofstream(folder.File("inbox/2.json")) << "[]";
    app->Repaint();
    EXPECT_EQ(1, Count()) << "a file is read once it has held for a frame";
    app->Repaint();
    ASSERT_EQ(2, Count());
    EXPECT_EQ("later", Field("PN_GetNotificationAlert", 1));
    EXPECT_EQ(0, Entry<int (*)(int)>("PN_GetNotificationBeenSeen")(1)) << "arrived while running";
    EXPECT_EQ(4, GetApplicationBadgeNumber());
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("inbox"))) << "read files are removed";
    EXPECT_NE(m_Lines.end(), std::find(m_Lines.begin(), m_Lines.end(), "push payload dropped: not a JSON dictionary"));
}

TEST_F(PushLaunchTest, RegistrationReachesThePushHostOnlyWhenOneIsSet)
{
    HttpTestServer server([](const HttpTestRequest&)
                          { return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "ok"))}; });
    {
        // The inner block destroys the controller before the requests are looked at, so the empty
        // list covers its whole life.
        auto app = Make();
        app->DidFinishLaunching();
    }
    EXPECT_TRUE(server.Requests().empty()) << "no push host by default";
    m_Settings.pushHost = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    {
        auto app = Make();
        app->DidFinishLaunching();
        // The request is not bound to be finished when the launch returns, so it has to be waited
        // for before requests are counted.
        app->WaitForPushRegistration();
    }
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string& target = requests[0].target;
    EXPECT_EQ(0u, target.find("/apns.php?task=register&appname=Vexil&appversion=2.0&deviceuid=device-1"
                              "&deviceuidsha1="))
        << target;
    const char* order[] = {"&devicetoken=", "&devicename=", "&devicemodel=", "&deviceversion=",
                           "&pushbadge=enabled&pushalert=enabled&pushsound=enabled&server=production"};
    // Each search begins where the last field was found, so the fields must come in this order.
    // What stands between them, such as the token and the device name, is not compared.
    size_t at = 0;
    for (const char* field : order)
    {
        const size_t found = target.find(field, at);
        ASSERT_NE(std::string::npos, found) << field << " in " << target;
        at = found;
    }
}

// Only complete payload files are taken from the inbox: a file is read once
// it looks as it did a frame before, and names that mark a file still being
// written are left alone. Each case runs frame by frame: what is done to the
// inbox before the frame, then how many notifications there are after it and
// whether the file is still there.
TEST_F(PushLaunchTest, TheInboxTakesOnlyCompleteFiles)
{
    const std::string payload = R"({"aps":{"alert":"whole"}})";
    // The first half is the 10 characters up to the "a" of "alert". That is not valid JSON, so a
    // file read too early would be dropped and the count would never reach 1.
    const std::string half1 = payload.substr(0, 10), half2 = payload.substr(10);
    struct Frame
    {
        std::function<void(const std::string& inbox, const std::string& elsewhere)> before;
        int count;
        bool left;
    };
    const auto write = [](const std::string& name, const std::string& text, bool append = false)
    {
        // Captured by copy on purpose: name and text are references, often to temporaries made
        // from literals, and those are gone by the time the frame runs.
        return [=](const std::string& inbox, const std::string&)
        { std::ofstream(inbox + "/" + name, append ? std::ios::app : std::ios::trunc) << text; };
    };
    const auto nothing = [](const std::string&, const std::string&) {};
    struct Case
    {
        const char* label;
        const char* name;
        std::vector<Frame> frames;
    };
    // The second write in the first case changes the file, so the wait begins again and it is read
    // in frame 3, not 2. In the last case the file is not there under its final name in frame 1;
    // the rename in frame 2 makes it a new file, which is read in frame 3.
    const Case cases[] = {
        {"written in two writes",
         "1.json",
         {{write("1.json", half1), 0, true}, {write("1.json", half2, true), 0, true}, {nothing, 1, false}}},
        {"written whole", "1.json", {{write("1.json", payload), 0, true}, {nothing, 1, false}}},
        {"written elsewhere, then moved in",
         "1.json",
         {{[&](const std::string& inbox, const std::string& elsewhere)
           {
               // The stream is closed before the move, so the file arrives whole. It still waits a
               // frame, because the inbox did not hold it the frame before.
               std::ofstream(elsewhere + "/1.json") << payload;
               std::filesystem::rename(elsewhere + "/1.json", inbox + "/1.json");
           },
           0, true},
          {nothing, 1, false}}},
        {"hidden", ".1.json", {{write(".1.json", payload), 0, true}, {nothing, 0, true}, {nothing, 0, true}}},
        {"temporary", "1.json.tmp", {{write("1.json.tmp", payload), 0, true}, {nothing, 0, true}}},
        {"partial", "1.json.part", {{write("1.json.part", payload), 0, true}, {nothing, 0, true}}},
        {"renamed when complete",
         "1.json",
         {{write("1.json.part", payload), 0, false},
          {[](const std::string& inbox, const std::string&)
           { std::filesystem::rename(inbox + "/1.json.part", inbox + "/1.json"); },
           0, true},
          {nothing, 1, false}}},
    };
    for (const Case& c : cases)
    {
        ScratchFolder folder;
        std::filesystem::create_directory(folder.File("inbox"));
        m_Settings.pushInboxPath = folder.File("inbox");
        // The cases share one test, so the records of the case before are cleared here. A new
        // folder and a new controller keep files seen earlier from counting towards the wait.
        ClearPushNotifications();
        auto app = Make();
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            c.frames[i].before(folder.File("inbox"), folder.Path());
            // Runs the inbox step alone, without a launch or a Repaint, so that one call stands
            // for one frame.
            app->ReceivePushInbox();
            EXPECT_EQ(c.frames[i].count, Count()) << c.label << ", frame " << i + 1;
            EXPECT_EQ(c.frames[i].left, std::filesystem::exists(folder.File("inbox/") + c.name))
                << c.label << ", frame " << i + 1;
        }
        // Hidden, temporary and partial files end with no record, so there is no text to compare
        // for them.
        if (Count() == 1)
        {
            EXPECT_EQ("whole", Field("PN_GetNotificationAlert", 0)) << c.label << ": read whole";
        }
    }
}
