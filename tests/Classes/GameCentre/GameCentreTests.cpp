// The game-centre module over the local game centre, driven through the
// entry points the scripts bind to and polled the way the scripts poll them,
// frame by frame, while the service answers on its own thread.

#include "Classes/GameCentre/GCLib.h"
#include "Classes/GameCentre/LocalGameCentre.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Mirel
{
namespace GameCentreTesting
{

// Finds an entry point by name and casts it to the type the caller gives. The cast checks nothing,
// so Function has to match the entry's real signature. The name must be registered too: the
// expectation only reports a missing one, and the helpers below call the returned pointer at once.
template <class Function>
Function Entry(const char* name)
{
    const NativeEntryPoint function = GetStartupRegistry().FindNativeEntryPoint(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<Function>(function);
}

int IntOf(const char* name)
{
    return Entry<int (*)()>(name)();
}

int IntOf(const char* name, int argument)
{
    return Entry<int (*)(int)>(name)(argument);
}

void Call(const char* name)
{
    Entry<void (*)()>(name)();
}

// A text result, taken over and freed as the scripts' runtime does; "(null)"
// for a null pointer.
std::string TextOf(const char* name)
{
    char* text = Entry<char* (*)()>(name)();
    const std::string value = text ? text : "(null)";
    // The text belongs to the caller, so it is copied first and freed here; freeing a null result
    // does nothing.
    std::free(text);
    return value;
}

std::string TextOf(const char* name, int argument)
{
    char* text = Entry<char* (*)(int)>(name)(argument);
    const std::string value = text ? text : "(null)";
    std::free(text);
    return value;
}

// Polls like a frame loop until the condition holds (5 s at most).
template <class Condition>
bool PollUntil(Condition condition)
{
    // The steady clock keeps the limit right when the system's time is changed. The condition is
    // tried before the first sleep, so one that already holds costs no wait, and it runs on the
    // test's own thread as a script's poll would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Parses with exceptions turned off, so a missing or broken file gives a discarded value and not
// an exception.
nlohmann::json ReadJson(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

// Two players who are friends, a third who is not, and a board of 15
// scores, one of them without a formatted value.
nlohmann::json ThreePlayers()
{
    nlohmann::json board = nlohmann::json::array();
    // Scores fall in steps of 10 from 1000 to 860, already best first, so entry i has rank i + 1.
    // Ann is entry 4 and so stands at rank 5 with 960.
    for (int i = 0; i < 15; ++i)
    {
        const std::string player = i == 4 ? "G:ann" : "G:other" + std::to_string(i);
        nlohmann::json entry = {{"player", player}, {"score", 1000 - i * 10}, {"time", 100 + i}};
        if (i != 2)
            entry["formatted"] = std::to_string(1000 - i * 10) + " blocks";
        board.push_back(entry);
    }
    return {{"localPlayer", "G:ann"},
            {"players",
             {{{"id", "G:ann"},
               {"alias", "Ann"},
               {"underAge", true},
               {"friends", {"G:bob"}},
               {"achievements",
                {{"ach.first", {{"percent", 100.0}, {"hidden", true}}}, {"ach.unknown", {{"percent", 5.0}}}}}},
              {{"id", "G:bob"}, {"alias", "Bob"}},
              {{"id", "G:cyd"}, {"alias", "Cyd"}, {"friends", nlohmann::json::array()}}}},
            {"boards", {{"tower", board}}}};
}

class GameCentreTest : public ::testing::Test
{
protected:
    // Clears the registry and the layer before registering, so nothing from an earlier test is
    // found. The delay of 20 ms is long enough for a test to see a request pending and short
    // enough to poll through.
    void SetUp() override
    {
        GetStartupRegistry().Clear();
        ResetLayerStateForTests("game centre");
        RegisterGameCentreEntryPoints();
        SetGameCentreDelay(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        ResetLayerStateForTests("game centre");
        GetStartupRegistry().Clear();
    }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the service can read it.
    std::string WriteFile(const nlohmann::json& data)
    {
        std::ofstream(m_Path) << data.dump(2);
        return m_Path;
    }

    // Starts the module as the application controller does: the two boards
    // and two achievements, then authentication.
    void Start()
    {
        // The file has to be named before the support check, because the first answer to that
        // check is kept until the layer is reset.
        SetGameCentreFile(m_Path);
        ASSERT_EQ(IntOf("GCLib_CheckSupported"), 1);
        Call("GCLib_Init");
        const auto addBoard = Entry<int (*)(const char*)>("GCLib_AddLeaderboardDefinition");
        const auto addAchievement = Entry<int (*)(const char*)>("GCLib_AddAchievementDefinition");
        // An index is given in the order of adding and is what later calls pass: board 0 is
        // "tower", which ThreePlayers fills, and board 1 is "target", which starts empty. The
        // achievements are numbered the same way.
        EXPECT_EQ(addBoard("tower"), 0);
        EXPECT_EQ(addBoard("target"), 1);
        EXPECT_EQ(addAchievement("ach.first"), 0);
        EXPECT_EQ(addAchievement("ach.second"), 1);
    }
    // Waits for all the player's data and not just the sign-in, so friends and achievement
    // progress can be read straight away.
    void SignedIn()
    {
        Start();
        Call("GCLib_AuthenticateUser");
        ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_IsAllPlayerDataLoaded") == 1; }));
    }

    // Declared before m_Path, whose initializer asks this folder for the file's name; members are
    // initialized in the order of their declaration.
    ScratchFolder m_Folder;
    const std::string m_Path = m_Folder.File("centre.json");
};

TEST_F(GameCentreTest, SupportFollowsTheFileAndIsComputedOnce)
{
    EXPECT_EQ(IntOf("GCLib_CheckSupported"), 0) << "no file named: no game centre";
    EXPECT_EQ(GameCentreLaunchLine(), "Game centre: no service on this system (no game_centre_file setting)");
    SetGameCentreFile(m_Path);
    EXPECT_EQ(IntOf("GCLib_CheckSupported"), 0) << "the first answer stays";
    // Forgets the kept answer. The file is then named again, and the support check gives 1
    // although no file has been written there.
    ResetLayerStateForTests("game centre");
    SetGameCentreFile(m_Path);
    EXPECT_EQ(IntOf("GCLib_CheckSupported"), 1);
    EXPECT_NE(GameCentreLaunchLine().find(m_Path), std::string::npos);
}

TEST_F(GameCentreTest, AuthenticationIsPolledThroughPendingToSuccessWithOneAttempt)
{
    WriteFile(ThreePlayers());
    Start();
    // The result codes as these tests show them: 6 before anything is asked or after an
    // acknowledgement, 2 while pending, 1 for success and 0 for failure.
    EXPECT_EQ(IntOf("GCLib_GetAuthenticationResult"), 6);
    Call("GCLib_AuthenticateUser");
    EXPECT_EQ(IntOf("GCLib_GetAuthenticationResult"), 2);
    Call("GCLib_AuthenticateUser");
    EXPECT_EQ(IntOf("GCLib_GetAuthenticationResult"), 2);
    EXPECT_EQ(IntOf("GCLib_IsAuthenticated"), 0);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetAuthenticationResult") != 2; }));
    EXPECT_EQ(IntOf("GCLib_GetAuthenticationResult"), 1);
    EXPECT_EQ(GetLocalGameCentre()->GetAuthenticationAttempts(), 1) << "a second call while pending starts nothing";
    EXPECT_EQ(IntOf("GCLib_IsAuthenticated"), 1);
    EXPECT_EQ(IntOf("GCLib_IsLocalPlayerLoaded"), 1) << "the player's own information loads at once";
    EXPECT_EQ(TextOf("GCLib_GetLocalPlayerAlias"), "Ann");
    EXPECT_EQ(TextOf("GCLib_GetLocalPlayerPlayerID"), "G:ann");
    EXPECT_EQ(IntOf("GCLib_GetLocalPlayerUnderAge"), 1);

    // Friends and achievements arrive in a second step after the sign-in, so they need a wait of
    // their own.
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_IsAllPlayerDataLoaded") == 1; }));
    ASSERT_EQ(IntOf("GCLib_GetFriendCount"), 1);
    EXPECT_EQ(TextOf("GCLib_GetFriendAlias", 0), "Bob");
    EXPECT_EQ(TextOf("GCLib_GetFriendPlayerID", 0), "G:bob");
    EXPECT_FLOAT_EQ(Entry<float (*)(int)>("GCLib_GetAchievementProgress")(0), 100.0f);
    EXPECT_EQ(IntOf("GCLib_GetAchievementHidden", 0), 1);
    EXPECT_FLOAT_EQ(Entry<float (*)(int)>("GCLib_GetAchievementProgress")(1), 0.0f)
        << "an achievement the service has no record of keeps 0; one without a definition changes nothing";
    EXPECT_EQ(IntOf("GCLib_GetAchievementDefinitionCount"), 2);
}

TEST_F(GameCentreTest, AFirstSignInMakesThePlayerAndKeepsItInTheFile)
{
    // No file is written first, so the service finds none and has to make the player itself. By
    // the time the result is 1 the new player is already in the file.
    Start();
    Call("GCLib_AuthenticateUser");
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetAuthenticationResult") == 1; }));
    EXPECT_EQ(TextOf("GCLib_GetLocalPlayerAlias"), "Player");
    const nlohmann::json file = ReadJson(m_Path);
    EXPECT_EQ(file["localPlayer"], "G:1");
    EXPECT_FALSE(std::filesystem::exists(m_Path + ".tmp")) << "written beside and renamed into place";
}

TEST_F(GameCentreTest, AnUnreadableFileFailsAuthenticationAndIsLeftAsItIs)
{
    std::ofstream(m_Path) << "{ not json";
    // Begun before the start, so the complaint is caught whichever step reads the file.
    LogCapture log;
    Start();
    Call("GCLib_AuthenticateUser");
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetAuthenticationResult") != 2; }));
    EXPECT_EQ(IntOf("GCLib_GetAuthenticationResult"), 0);
    EXPECT_EQ(IntOf("GCLib_IsAuthenticated"), 0);
    std::ifstream file(m_Path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "{ not json");
    EXPECT_EQ(log.CountContaining("is not a game-centre file"), 1);
}

TEST_F(GameCentreTest, ASignOutAfterTheScriptsAskedRetriesWithTheRetryLine)
{
    WriteFile(ThreePlayers());
    SignedIn();
    // Opened after the sign-in, so the text compared below holds only what the sign-out causes.
    ConsoleCapture console(ConsoleCapture::kOpen);
    GetLocalGameCentre()->SignOut();
    // The new attempt is awaited first, because the result may still be the 1 of the first sign-in
    // and the second poll would then pass too early.
    ASSERT_TRUE(PollUntil([] { return GetLocalGameCentre()->GetAuthenticationAttempts() == 2; }));
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetAuthenticationResult") == 1; }));
    EXPECT_EQ(console.Text(), "**GCLib** Want authentication, so trying to authenticate..\n");
    EXPECT_EQ(IntOf("GCLib_IsAuthenticated"), 1);
}

TEST_F(GameCentreTest, ASignOutBeforeTheScriptsAskedOnlyFreesThePlayer)
{
    WriteFile(ThreePlayers());
    Start();
    std::string error;
    // Signs in at the service directly, without GCLib_AuthenticateUser, so the module learns of
    // the player while the scripts have asked for nothing. That is why the sign-out below must not
    // start a retry.
    ASSERT_TRUE(GetLocalGameCentre()->SignIn({"G:ann", "Ann", false}, error)) << error;
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_IsAllPlayerDataLoaded") == 1; }))
        << "the service's sign-in settles the result without the scripts asking";
    ConsoleCapture console(ConsoleCapture::kOpen);
    GetLocalGameCentre()->SignOut();
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetAuthenticationResult") == 6; }));
    EXPECT_EQ(IntOf("GCLib_IsLocalPlayerLoaded"), 0);
    EXPECT_EQ(IntOf("GCLib_GetFriendCount"), 0);
    EXPECT_EQ(console.Text(), "");
}

TEST_F(GameCentreTest, AnotherPlayersSignInFreesTheFirstPlayersDataAndKeepsTheDefinitions)
{
    WriteFile(ThreePlayers());
    SignedIn();
    Entry<void (*)(int, int, int, int, int)>("GCLib_RequestLeaderboardItems")(0, 0, 5, 2, 0);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetRequestLeaderboardItemsResult") == 1; }));
    ASSERT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 5);

    std::string error;
    ASSERT_TRUE(GetLocalGameCentre()->SignIn({"G:cyd", "Cyd", false}, error)) << error;
    // Checks the alias as well, because the loaded flag can still be the one from Ann's data when
    // the first poll runs.
    ASSERT_TRUE(PollUntil(
        [] { return IntOf("GCLib_IsAllPlayerDataLoaded") == 1 && TextOf("GCLib_GetLocalPlayerAlias") == "Cyd"; }));
    EXPECT_EQ(IntOf("GCLib_GetFriendCount"), 0) << "Ann's friend went with her";
    EXPECT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 0);
    EXPECT_EQ(IntOf("GCLib_GetRequestLeaderboardItemsResult"), 6);
    EXPECT_EQ(IntOf("GCLib_GetAchievementDefinitionCount"), 2);
    EXPECT_EQ(TextOf("GCLib_GetAchievementIdentifier", 1), "ach.second");
    EXPECT_FLOAT_EQ(Entry<float (*)(int)>("GCLib_GetAchievementProgress")(0), 100.0f)
        << "progress survives the change of player";
}

TEST_F(GameCentreTest, EntriesZeroToNineAreRanksOneToTen)
{
    WriteFile(ThreePlayers());
    SignedIn();
    // The arguments are the board index, the first entry counted from 0, the number of entries, a
    // value that is 2 throughout these tests, and a flag that is 1 for friends only.
    const auto request = Entry<void (*)(int, int, int, int, int)>("GCLib_RequestLeaderboardItems");
    request(0, 0, 10, 2, 0);
    EXPECT_EQ(IntOf("GCLib_GetRequestLeaderboardItemsResult"), 2);
    // Sent while the first is pending and refused. Had it been taken, the board of 15 would give
    // only the 5 entries from index 10 on, with ranks 11 to 15, and the count of 10 below would
    // fail.
    request(0, 10, 10, 2, 0);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetRequestLeaderboardItemsResult") != 2; }));
    ASSERT_EQ(IntOf("GCLib_GetRequestLeaderboardItemsResult"), 1);
    ASSERT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 10) << "the request while pending was refused";
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemRank", i), i + 1);
        EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemScore", i), 1000 - i * 10);
    }
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemFormattedScore", 0), "1000 blocks");
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemFormattedScore", 2), "0") << "an entry without a formatted value";
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemPlayerAlias", 4), "Ann");
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemPlayerID", 4), "G:ann");
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemPlayerAlias", 0), "") << "a player the service does not know";
    EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemLocalPlayerRank"), 5);
    EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemLocalPlayerScore"), 960);
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemLocalPlayerFormattedScore"), "960 blocks");

    Call("GCLib_AcknowledgeRequestLeaderboardResult");
    EXPECT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 10) << "acknowledging keeps the items";
    // Ten entries are asked for from index 10, but the board ends at 15, so 5 come back and the
    // first has rank 11.
    request(0, 10, 10, 2, 0);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetRequestLeaderboardItemsResult") == 1; }));
    ASSERT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 5);
    EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemRank", 0), 11);

    // Acknowledged before the next request, so that the poll for 1 cannot be met by the previous
    // answer.
    Call("GCLib_AcknowledgeRequestLeaderboardResult");
    request(0, 0, 10, 2, 1);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetRequestLeaderboardItemsResult") == 1; }));
    EXPECT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 1) << "friends only: Ann and Bob, and Bob has no score";

    Call("GCLib_FreeRequestedLeaderboardItems");
    EXPECT_EQ(IntOf("GCLib_GetNumRequestedLeaderboardItems"), 0);
    EXPECT_EQ(IntOf("GCLib_GetRequestLeaderboardItemsResult"), 6);
}

TEST_F(GameCentreTest, ScoresAndAchievementsSurviveARestart)
{
    WriteFile(ThreePlayers());
    SignedIn();
    // The score comes first and the board index second, so both scores here go to "target".
    const auto submit = Entry<void (*)(int, int)>("GCLib_SubmitScore");
    submit(2000, 1);
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 2);
    submit(5000, 1);
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 2);
    // The second score is not refused for the first still pending: both
    // reach the board, which keeps the best.
    const std::string path = m_Path;
    // Watches the file and not the result, since the result may already report the first score
    // alone. Until a score is written the board is missing, reads as null with size 0, and polling
    // goes on.
    ASSERT_TRUE(PollUntil(
        [&path]
        {
            const nlohmann::json board = ReadJson(path)["boards"]["target"];
            return board.size() == 1 && board[0]["score"] == 5000;
        }))
        << "the score sent while one was pending was refused";
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetSubmitScoreResult") != 2; }));
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 1);
    Call("GCLib_AcknowledgeSubmitScoreResult");
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 6);
    // Two boards are defined, with indices 0 and 1, so 2 is the first index outside.
    submit(7, 2);
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 6) << "a board index outside the definitions does nothing";

    const auto achieve = Entry<void (*)(int, float)>("GCLib_SubmitAchievement");
    achieve(1, 100.0f);
    EXPECT_EQ(IntOf("GCLib_GetSubmitAchievementResult"), 2);
    // The file already has 100 for "ach.first", so this lower report must not reduce it; the file
    // check further down still expects 100.
    achieve(0, 50.0f);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetSubmitAchievementResult") != 2; }));
    EXPECT_EQ(IntOf("GCLib_GetSubmitAchievementResult"), 1);
    EXPECT_FLOAT_EQ(Entry<float (*)(int)>("GCLib_GetAchievementProgress")(1), 100.0f);

    const nlohmann::json file = ReadJson(m_Path);
    ASSERT_EQ(file["boards"]["target"].size(), 1u);
    EXPECT_EQ(file["boards"]["target"][0]["score"], 5000);
    EXPECT_EQ(file["players"][0]["achievements"]["ach.second"]["percent"], 100.0);
    EXPECT_EQ(file["players"][0]["achievements"]["ach.first"]["percent"], 100.0);

    // The shutdown has to drop the definitions too: SignedIn adds them again and expects the
    // indices 0 and 1 as before. Progress and scores then come back from the file.
    Call("GCLib_Shutdown");
    SignedIn();
    EXPECT_FLOAT_EQ(Entry<float (*)(int)>("GCLib_GetAchievementProgress")(1), 100.0f);
    Entry<void (*)(int, int, int, int, int)>("GCLib_RequestLeaderboardItems")(1, 0, 10, 2, 0);
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetRequestLeaderboardItemsResult") == 1; }));
    EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemLocalPlayerScore"), 5000);

    Call("GCLib_ResetAllAchievements");
    ASSERT_TRUE(PollUntil([] { return IntOf("GCLib_GetResetAllAchievementsResult") == 1; }));
    EXPECT_FLOAT_EQ(Entry<float (*)(int)>("GCLib_GetAchievementProgress")(1), 0.0f);
    // The reset takes the whole achievements entry out of the player's record; it does not leave
    // entries with 0 percent.
    EXPECT_FALSE(ReadJson(m_Path)["players"][0].contains("achievements"));
}

// A score and an achievement handed to the service just before the game
// quits are not lost with the worker: stopping runs them at once (a slow
// service's delay is not waited out), and refuses what comes after.
TEST_F(GameCentreTest, ReportsStillQueuedWhenTheServiceStopsReachTheFile)
{
    WriteFile(ThreePlayers());
    // The service is used on its own, without the module. With a delay of ten minutes, nothing
    // posted can run during the test unless Stop runs it.
    LocalGameCentre service(m_Path, std::chrono::minutes(10));
    std::string error;
    // Called directly and not posted, so it finishes at once. The two reports below need a
    // signed-in player to belong to.
    ASSERT_TRUE(service.Authenticate(error)) << error;
    bool refusedRan = false;
    service.Post(
        [&service]
        {
            std::string failure;
            EXPECT_TRUE(service.ReportScore("target", 4321, failure)) << failure;
        });
    service.Post(
        [&service]
        {
            std::string failure;
            EXPECT_TRUE(service.ReportAchievement("ach.second", 100.0f, failure)) << failure;
        });
    const auto stopping = std::chrono::steady_clock::now();
    // Returns after the queued work has run, so the file can be checked without polling. The
    // queued functions refer to the service by reference, which is still alive here.
    service.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::minutes(1))
        << "stopping waited out the service's delay";
    service.Post([&refusedRan] { refusedRan = true; });
    // A second stop is allowed, and it gives work that was wrongly kept a chance to run before the
    // check.
    service.Stop();
    EXPECT_FALSE(refusedRan) << "work posted after the stop ran";

    const nlohmann::json file = ReadJson(m_Path);
    ASSERT_EQ(file["boards"]["target"].size(), 1u);
    EXPECT_EQ(file["boards"]["target"][0]["score"], 4321);
    EXPECT_EQ(file["players"][0]["achievements"]["ach.second"]["percent"], 100.0);
}

// In a run at a fixed frame rate the delay is counted in frame time: the
// answers arrive in the frame their delay ends, however fast or slowly the
// frames run. 125 ms is 7.5 frames at 60 a second: the sign-in asked in the
// module's first frame (60) is in at frame 68, and the player data that the
// sign-in asks for eight frames later.
TEST_F(GameCentreTest, InFrameTimeAnswersArriveInTheFrameTheirDelayEnds)
{
    WriteFile(ThreePlayers());
    SetGameCentreDelay(std::chrono::milliseconds(125));
    SetGameCentreFrameTime(true);
    // Sets the service's time to 1 second, that of frame 60, before anything is asked, so the
    // first delay is counted from there.
    AdvanceGameCentre(60 / 60.0);
    Start();
    Call("GCLib_AuthenticateUser");
    int signedIn = 0, loaded = 0;
    // The sign-in is due at 1 + 0.125 = 1.125 s; frame 67 is at 1.117 and frame 68 at 1.133. The
    // data asked for in frame 68 is due at 1.258 s, between frame 75 at 1.25 and frame 76 at
    // 1.267.
    for (int frame = 61; frame <= 80; ++frame)
    {
        AdvanceGameCentre(frame / 60.0);
        if (signedIn == 0 && IntOf("GCLib_GetAuthenticationResult") == 1)
            signedIn = frame;
        if (loaded == 0 && IntOf("GCLib_IsAllPlayerDataLoaded") == 1)
            loaded = frame;
    }
    EXPECT_EQ(signedIn, 68);
    EXPECT_EQ(loaded, 76);

    // An earlier time handed on does not turn the service's time back: a
    // score sent then, in frame 80's time, is in at frame 88. One sent
    // just before the module shuts down still reaches the file.
    AdvanceGameCentre(10 / 60.0);
    Entry<void (*)(int, int)>("GCLib_SubmitScore")(4321, 1);
    // The score was sent at 80 / 60 = 1.333 s and is due at 1.458. Frame 87 at 1.45 is still too
    // early, and frame 88 at 1.467 is past it.
    AdvanceGameCentre(87 / 60.0);
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 2);
    AdvanceGameCentre(88 / 60.0);
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 1);
    Entry<void (*)(int, int)>("GCLib_SubmitScore")(5000, 1);
    // No frame time passes after the last score, so only the shutdown itself can bring it into the
    // file.
    Call("GCLib_Shutdown");
    const nlohmann::json file = ReadJson(m_Path);
    ASSERT_EQ(file["boards"]["target"].size(), 1u);
    EXPECT_EQ(file["boards"]["target"][0]["score"], 5000);
}

TEST_F(GameCentreTest, CallsBeforeSignInAndGettersOutOfRangeAnswerNothing)
{
    WriteFile(ThreePlayers());
    Start();
    // The module is started but nobody is signed in, so these four requests start nothing and
    // their results stay at 6 and do not become pending.
    Entry<void (*)(int, int)>("GCLib_SubmitScore")(10, 0);
    Entry<void (*)(int, float)>("GCLib_SubmitAchievement")(0, 10.0f);
    Entry<void (*)(int, int, int, int, int)>("GCLib_RequestLeaderboardItems")(0, 0, 10, 2, 0);
    Call("GCLib_ResetAllAchievements");
    EXPECT_EQ(IntOf("GCLib_GetSubmitScoreResult"), 6);
    EXPECT_EQ(IntOf("GCLib_GetSubmitAchievementResult"), 6);
    EXPECT_EQ(IntOf("GCLib_GetRequestLeaderboardItemsResult"), 6);
    EXPECT_EQ(IntOf("GCLib_GetResetAllAchievementsResult"), 6);

    // Begun after the refused requests, so the count below covers only the seven calls that
    // follow. A text getter answers null for a bad index and a number getter answers 0.
    LogCapture log;
    EXPECT_EQ(TextOf("GCLib_GetLocalPlayerAlias"), "(null)");
    EXPECT_EQ(IntOf("GCLib_GetLeaderboardItemScore", 0), 0);
    EXPECT_EQ(TextOf("GCLib_GetLeaderboardItemPlayerID", -1), "(null)");
    EXPECT_EQ(TextOf("GCLib_GetFriendAlias", 3), "(null)");
    EXPECT_EQ(TextOf("GCLib_GetAchievementIdentifier", 2), "(null)");
    EXPECT_EQ(IntOf("GCLib_GetAchievementHidden", 99), 0);
    Entry<void (*)(int)>("GCLib_ShowLeaderboard")(5);
    EXPECT_EQ(log.All().size(), 7u) << "each getter asked out of range is logged";
    EXPECT_EQ(log.Count("GCLib_GetFriendAlias: index 3 is outside the table of 0"), 1);
}

TEST_F(GameCentreTest, TheLeaderboardViewListsTheBoardBestFirst)
{
    WriteFile(ThreePlayers());
    GameCentreBoardView shown;
    // The presenter stands in for the screen and keeps the last view. It is called during
    // GCLib_ShowLeaderboard, which is why the lines are checked without polling.
    SetGameCentreViewPresenter([&](const GameCentreBoardView& view) { shown = view; });
    SignedIn();
    Entry<void (*)(int)>("GCLib_ShowLeaderboard")(0);
    ASSERT_EQ(shown.lines.size(), 15u);
    // A line holds the rank, the alias, or the player's ID where the service knows no alias, and
    // the formatted score. The entry at index 2 has no formatted score and shows 0.
    EXPECT_EQ(shown.lines[0], "1. G:other0  1000 blocks");
    EXPECT_EQ(shown.lines[2], "3. G:other2  0");
    EXPECT_EQ(shown.lines[4], "5. Ann  960 blocks");
    Entry<void (*)(int)>("GCLib_ShowLeaderboard")(1);
    EXPECT_EQ(shown.lines, std::vector<std::string>{"No scores yet"});
}

// Scripts poll every getter while the service answers on its thread: run
// under ThreadSanitizer, this shows the answers cross under the lock.
TEST_F(GameCentreTest, PollingWhileTheServiceAnswersIsSafe)
{
    WriteFile(ThreePlayers());
    // Without a delay the answers come while the loop below is polling, which gives the two
    // threads the most chances to meet.
    SetGameCentreDelay(std::chrono::milliseconds(0));
    Start();
    // Getters asked before the items arrive are logged; not the subject here.
    LogCapture quiet;
    // The sign-in is not waited for, so the first rounds may ask before there is a player, and
    // such requests do nothing.
    Call("GCLib_AuthenticateUser");
    const auto request = Entry<void (*)(int, int, int, int, int)>("GCLib_RequestLeaderboardItems");
    for (int round = 0; round < 50; ++round)
    {
        // The first entry moves from 0 to 9 and 5 are asked for, so a request stays within the 15
        // scores while the stored items keep changing.
        request(0, round % 10, 5, 2, 0);
        Entry<void (*)(int, int)>("GCLib_SubmitScore")(round, 1);
        for (int i = 0; i < 5; ++i)
        {
            // The answers are not checked, since they depend on timing; what counts is that the
            // getters read while the service writes.
            IntOf("GCLib_GetLeaderboardItemRank", 0);
            TextOf("GCLib_GetLeaderboardItemFormattedScore", 0);
            IntOf("GCLib_GetFriendCount");
            IntOf("GCLib_IsAllPlayerDataLoaded");
        }
        if (IntOf("GCLib_GetRequestLeaderboardItemsResult") == 1)
            Call("GCLib_AcknowledgeRequestLeaderboardResult");
        if (IntOf("GCLib_GetSubmitScoreResult") == 1)
            Call("GCLib_AcknowledgeSubmitScoreResult");
    }
    // Shuts down with requests possibly still under way; afterwards the result has to be back at
    // 6.
    Call("GCLib_Shutdown");
    EXPECT_EQ(IntOf("GCLib_GetAuthenticationResult"), 6);
}

// The test executable installs the game centre before its first test, as
// the player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(GameCentreState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // Takes the layer's name, the calls that install it and clean it up, and a table of named uses
    // to try without it. The test is a plain TEST, so the fixture's reset and registration do not
    // run around it.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "game centre", [] { InstallGameCentre(); }, [] { CleanupGameCentre(); },
        {{"GameCentreLaunchLine", [] { GameCentreLaunchLine(); }}});
}

} // namespace GameCentreTesting
} // namespace Mirel
