// Finding an opponent: the opponent picker's tabs, its look-up of platform
// friends and their names on the game server (posts recorded, replies
// scripted), its rows' status lines, removal, edit mode and new game; and
// the online account screen's input and request phases. The screens run
// frame by frame on a front end of the fixtures' own.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Picker(const char* method, std::vector<void*> arguments = {})
{
    return CallText(std::string("PickerFixtures.") + method, arguments);
}

std::string PickerWithText(const char* method, const std::string& text)
{
    MonoString* managed = ToText(text);
    return Picker(method, {managed});
}

TEST(OpponentPicker, FortyFiveFriendsAreLookedUpInThreeBatchesThenNamedOneByOne)
{
    // Batches of 20, 20 and 5 ids; -1 entries skipped; the signed fields in
    // order (the password digest only when the profile has a password; the
    // request's time and nonce before the signature), then the platform and
    // the ids; a name request per opponent in friend
    // order, the opponent first; rows sorted by name, equal names in their
    // order, each with its own platform name; the marker taken off.
    const std::string rows = " | Ann/Friend 19/119 Bee/Friend 3/103 Bee/Friend 22/122 Cat/Friend 44/144";
    bool password = true;
    EXPECT_EQ(Picker("PickerLookup", {&password}),
              "lookup 20,20,5 | ver,pid,app,acct,pw,dev,when,nonce,sig,plat,ids | names 103,119,122,144 | "
              "ver,opp,pid,app,acct,pw,dev,when,nonce,sig | signed pw" +
                  rows);
    password = false;
    EXPECT_EQ(Picker("PickerLookup", {&password}),
              "lookup 20,20,5 | ver,pid,app,acct,dev,when,nonce,sig,plat,ids | names 103,119,122,144 | "
              "ver,opp,pid,app,acct,dev,when,nonce,sig | signed" +
                  rows);
}

TEST(OpponentPicker, ALookUpThatDoesNotReadLeavesTheTabReadyAndEmptyWithOneLogLine)
{
    const std::string failed = "state 3 count 0 rows 0 logs 1 posts 1 'Nobody to play here yet'";
    const struct
    {
        const char* reply;
        std::string expected;
    } cases[] = {
        {"1\n1\n5,6\n", failed},   // short of the batch of 3
        {"1\n1\n5,x,6\n", failed}, // not a number
        {"<html>", failed},        // no status prefix
        {"", failed},              // empty
        {"(never)", failed},       // no answer in 30 s
        {"(net)", failed},         // transfer error
        {"0\n12\n", failed},       // refused
        {"1\n0\n", "state 3 count 0 rows 0 logs 0 posts 1 'Nobody to play here yet'"},
        {"1\n1\n-1,5,-1\n", "state 3 count 1 rows 1 logs 0 posts 2 ''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickerWithText("PickerBadLookup", c.reply), c.expected) << "reply '" << c.reply << "'";
}

TEST(OpponentPicker, ClosingLetsTheRequestInFlightGo)
{
    EXPECT_EQ(Picker("PickerClosesWithLookUpInFlight"),
              "posted True posts 1 | closed True posted False request False posts 1");
}

TEST(OpponentPicker, NameRepliesGiveNamesFallbacksOrAnEmptyTab)
{
    // Opponent 11 answers the case's reply, 12 is Zoe; names sort.
    const struct
    {
        std::string reply;
        std::string expected;
    } cases[] = {
        {"1\ngc:Max\n", "Max|Zoe rows 2 box 0 logs 0"},
        {"0\n4\n", "(account closed)|Zoe rows 2 box 0 logs 0"},
        {"(net)", "Player|Zoe rows 2 box 0 logs 0"},
        {"0\n99\n", "-|Zoe rows 2 box 0 logs 0"},
        {"0\n12\n", " rows 0 box 26 logs 0"},
        {"0\n5\n", " rows 0 box 8 logs 0"},
        {"", " rows 0 box 0 logs 1"},
        {"<html>", " rows 0 box 0 logs 1"},
        // Control characters go, and a name is cut to 32 characters.
        {"1\nA\x01"
         "B" +
             std::string(10240, 'x') + "\n",
         "AB" + std::string(30, 'x') + "|Zoe rows 2 box 0 logs 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickerWithText("PickerNames", c.reply), c.expected) << "reply '" << c.reply.substr(0, 20) << "'";
}

TEST(OpponentPicker, TabsGameCentreNeedsTwoFriendsAgainDoesNothingLoadedShowsWithoutRequest)
{
    EXPECT_EQ(Picker("PickerTabs"),
              "one friend: False, two: True | again changed False | back: posts 2->2 state 3 Dot/Friend 1/104");
}

TEST(OpponentPicker, StatusLineFactsTurnWithThePhase)
{
    const struct
    {
        std::string results;
        const char* expected;
    } cases[] = {
        // 3 wins, 2 losses, a streak of 2, no listed game: facts 0 1 3 3 4.
        {"WLLWW", "5 games played|2 wins in a row|3 games won|3 games won|2 games lost"},
        {"LLL", "3 games played|3 games lost|3 games lost|3 games lost|3 games lost"},
        {"", "||||"},
        {std::string(150, 'W'),
         "Over 100 games played|Over 5 wins in a row|Over 100 games won|Over 100 games won|Over 100 games won"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickerWithText("PickerStatus", c.results), c.expected) << c.results.substr(0, 8);
}

TEST(OpponentPicker, ALookUpRefusedForWantOfASessionSignsInAgainOnceAndAsksAgain)
{
    const struct
    {
        const char* signIn;
        const char* again;
        const char* expected;
    } cases[] = {
        {"1\n7\n0\nnew\n", "1\nCy\n", "[match/name,signin,match/name] again with new rows Cy=11"},
        // Refused again, or no new session: the refusal is the answer, and
        // the name stays blank as after any other refusal.
        {"1\n7\n0\nnew\n", "0\n19\n", "[match/name,signin,match/name] again with new rows =11"},
        {"0\n2\n", "1\nCy\n", "[match/name,signin] rows =11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Picker("PickerSessionLost", {ToText(c.signIn), ToText(c.again)})) << c.signIn << c.again;
}

TEST(OpponentPicker, EditModeRemovalAndBack)
{
    // 0 -> 1 (a tap on back while the rows pop is not taken) -> 2; a
    // removal moves the rows up; 2 -> 3 (a tap while they pop is not taken)
    // -> 0; removing the last ends edit mode and shows the empty text; back
    // shows message 1 and closes.
    EXPECT_EQ(Picker("PickerEditMode"),
              "rows Bo=12,Cy=11 edit True | tap: 1 back while popping: closing False | rest: 2 | removed: Cy=11 "
              "count 1 c26 | tap: 3 tap while popping: 3 | rest: 0 | last removed: mode 0 edit False 'Nobody to "
              "play here yet' | back: closed True box 1");
}

TEST(OpponentPicker, APlayTapStartsTheGameAndEachAnswerHasItsBox)
{
    const std::string asked = "box 28 state 1 opponent 11 still 11 | ";
    const struct
    {
        const char* answer;
        std::string expected;
    } cases[] = {
        {"ok", "box 28 '" + std::string("Connecting to the server...") + "' code 0 option 2 level loads 1 c27"},
        // The row's name as shown, shortened to its label.
        {"4", "box 33 '<shortened> cannot play just now' code 0 | ok: box 0 closed False"},
        {"9", "box 22 'Bo has too many games going' code 0 | ok: box 0 closed False"},
        {"5",
         "box 8 'The game server did not answer. Please try again later.' code 0 | ok: box 0 closed True screen 2"},
        {"12", "box 26 'Please update the game to play online.' code 0 | ok: box 0 closed "
               "True screen 2"},
        // Answers with no box of their own do not leave the notice up.
        {"0", "box 16 'The new game could not be started. Please try again later.' code 0 | ok: box 0 closed False"},
        {"7", "box 16 'The new game could not be started. Please try again later.' code 0 | ok: box 0 closed False"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickerWithText("PickerNewGame", c.answer), asked + c.expected) << "answer " << c.answer;
}

TEST(OnlineAccountScreen, EmptyNameAndBoxesTakeTheirOwnReleases)
{
    EXPECT_EQ(Picker("AccountInput"),
              "box 24 -> 0 | empty name: style 1 pressed False checking False started 0 | typed: 'tester' style 2 "
              "second shows '****' | under a box: checking False box 5 ok -> box 0 checking False | confirm: "
              "checking True box 2 started 05");
}

TEST(OnlineAccountScreen, SocialNetworkOfferFillsTheFieldsOrGivesUp)
{
    // Logged in: both fields filled on the next frame, no log-in notice.
    bool loggedIn = true, noNetwork = false;
    EXPECT_EQ(Picker("AccountSocial", {&loggedIn, &noNetwork}),
              "box 0 log-ins 0 fields 'Sam' '***************' | later box 0 waiting False");
    // Not logged in: the log-in starts under its notice, which gives the
    // fields back to the keyboard after the time-out.
    loggedIn = false;
    EXPECT_EQ(Picker("AccountSocial", {&loggedIn, &noNetwork}),
              "box 41 log-ins 1 fields '' '' | later box 0 waiting False");
    // No social network to log in to: the log-in ends as it starts, and a
    // box with an OK button says so at once instead of the notice, and
    // stays until it is answered.
    noNetwork = true;
    EXPECT_EQ(Picker("AccountSocial", {&loggedIn, &noNetwork}),
              "box 13 log-ins 1 fields '' '' | later box 13 waiting False");
}

TEST(OnlineAccountScreen, RequestPhasesOnScriptedAnswers)
{
    const std::string stored = " stored tester/digest screen 3 mode 33";
    const struct
    {
        const char* name;
        const char* script;
        std::string expected;
    } cases[] = {
        // A free name (3) registers; registered (0): stored, signing in on the
        // way to the online games.
        {"tester", "busy@1 3@3 0@3.5",
         "checking box 2 [05] name 'tester' | registering box 2 [05,06] name 'tester' | closed box 1 [05,06,03]" +
             stored},
        // 4 registers too; an existing account (3) signs in here.
        {"tester", "4@3 busy@0.5 3@3 signed@3.5",
         "registering box 2 [05,06] name 'tester' | registering box 2 [05,06] name 'tester' | signing box 1 "
         "[05,06,03] name 'tester' | closed box 0 [05,06,03]" +
             stored},
        {"tester", "names@3", "idle box 4 [05] name 'tester'"},
        {"tester", "11@3", "idle box 5 [05] name 'tester'"},
        {"tester", "3@3 8@3", "registering box 2 [05,06] name 'tester' | idle box 6 [05,06] name 'tester'"},
        {"tester", "3@3 2@3", "registering box 2 [05,06] name 'tester' | idle box 7 [05,06] name 'tester'"},
        {"tester", "12@3", "idle box 26 [05] name 'tester'"},
        // No reply shows 8 once the notice has been up 2 s.
        {"tester", "5@1.75 5@0.5", "checking box 2 [05] name 'tester' | idle box 8 [05] name 'tester'"},
        {"tester", "busy@29.75 busy@0.5", "checking box 2 [05] name 'tester' | idle box 8 [05] name 'tester'"},
        // A quick answer waits until the notice has been up 3 s.
        {"tester", "3@2.75 3@0.5", "checking box 2 [05] name 'tester' | registering box 2 [05,06] name 'tester'"},
        {"tester", "7@3", "idle box 16 [05] name 'tester'"},
        // A marked name is checked at once; refused, it is forgotten.
        {"gc:ann", "11@3", "idle box 40 [05] name ''"},
        // The sign-in's 4 closes its notice; its silence times out.
        {"tester", "3@3 3@3 4@3.5",
         "registering box 2 [05,06] name 'tester' | signing box 1 [05,06,03] name 'tester' | idle box 0 "
         "[05,06,03] name 'tester'"},
        {"tester", "3@3 3@3 0@30",
         "registering box 2 [05,06] name 'tester' | signing box 1 [05,06,03] name 'tester' | idle box 8 "
         "[05,06,03] name 'tester'"},
    };
    for (const auto& c : cases)
    {
        MonoString* name = ToText(c.name);
        MonoString* script = ToText(c.script);
        EXPECT_EQ(Picker("AccountPhases", {name, script}), c.expected) << c.name << ": " << c.script;
    }
}

} // namespace

#ifdef VEXIL_SERVER_PATH
#include "tools/gameserver/GameServer.h"
#include "tools/gameserver/WireFormat.h"

#include "support/GameServerForms.h"
#include "support/GameServerProcess.h"
#include "support/ScratchFolder.h"

#include <httplib.h>

#include <regex>

namespace
{

using Mirel::PostForm;
using Mirel::SignedFormTail;

// Signs a player in (made on first sign-in) and links a social identity;
// the player's id, and the session in session.
std::string SeedPlayer(httplib::Client& http, const std::string& name, const std::string& device,
                       const std::string& social, std::string* session = nullptr)
{
    const std::string digest = GameServer::Sha1Hex(device);
    const std::string reply =
        PostForm(http, WireFormat::PathSignIn,
                 "ver=1&app=Vexil&acct=" + name + "&dev=" + digest + "&" + SignedFormTail(name + digest, ""));
    std::smatch match;
    if (!std::regex_match(reply, match, Mirel::kSignedInReply))
        return "(" + reply + ")";
    const std::string id = match[1];
    if (session)
        *session = match[2];
    if (!social.empty())
        PostForm(http, WireFormat::PathLinkIdentity,
                 "ver=1&acct=" + name + "&hwid=" + device + "&dev=" + digest + "&pid=" + id + "&snid=" + social + "&" +
                     SignedFormTail(id + name + digest, match[2]));
    return id;
}

} // namespace

TEST(OpponentPicker, FindsSocialFriendsWhoPlayOnTheGameServer)
{
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(folder, Mirel::kFixtureSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());
    // The player signs in from the fixtures' device; three of its 45
    // social friends play, seeded through the server's own requests.
    std::string session;
    int own = std::stoi(SeedPlayer(http, "tester", "device-1", "sn-own", &session));
    PickerWithText("PickerServerSession", session);
    const std::string dee = SeedPlayer(http, "dee", "device-d", "sn44");
    const std::string bob = SeedPlayer(http, "bob", "device-b", "sn3");
    const std::string cid = SeedPlayer(http, "cid", "device-c", "sn25");

    std::string step = Picker("PickerServerBegin", {&own});
    std::string trace;
    for (int posts = 0; step.rfind("done", 0) != 0 && posts < 20; ++posts)
    {
        const size_t newline = step.find('\n');
        const std::string path = step.substr(0, newline);
        trace += (trace.empty() ? "" : " ") + path;
        if (path == WireFormat::PathFriendLookup)
        {
            const std::string ids = step.substr(step.find("&ids=") + 5);
            trace += ":" + std::to_string(std::count(ids.begin(), ids.end(), '%') + 1);
        }
        step = PickerWithText("PickerServerStep", PostForm(http, path, step.substr(newline + 1)));
    }
    // The ids' list separator goes percent-escaped: its count is the
    // batch's.
    EXPECT_EQ(trace, "match/friends:20 match/friends:20 match/friends:5 match/name match/name match/name");
    EXPECT_EQ(step, "done bob/Friend 3/" + bob + " cid/Friend 25/" + cid + " dee/Friend 44/" + dee + " logs 0");
}
#endif
