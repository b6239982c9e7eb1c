// The online-play client against the real game server: the requests that
// the client builds (fields, order, signature with the shared secret) are
// posted to a vexil-server of the test's own and its replies fed back, so
// both sides' wire formats and signatures meet.

#include "SaveFixtureCalls.h"
#include "support/GameServerForms.h"
#include "support/GameServerProcess.h"
#include "support/HttpTestServer.h"
#include "support/ScratchFolder.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/WebStream/WWW.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

using Mirel::kFixtureSecret;
using Mirel::kSignedInReply;
using Mirel::SignedFormTail;

// Posts "path\nbody" as the client built it; the reply text.
std::string Carry(httplib::Client& client, const std::string& request)
{
    const size_t newline = request.find('\n');
    return Mirel::PostForm(client, request.substr(0, newline), request.substr(newline + 1));
}

// The client's digest of a text.
std::string Hash(const std::string& text)
{
    return CallText("OnlineFixtures.Hash", {ToText(text)});
}

std::string Call(const char* name, const std::string& a, const std::string& b)
{
    MonoString* first = ToText(a);
    MonoString* second = ToText(b);
    return CallText(name, {first, second});
}

} // namespace

TEST(OnlineServer, ClientRequestsAreSignedAsTheServerChecksThem)
{
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(folder, kFixtureSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());

    // Bob signs in (registers), then Ann.
    std::string request = Call("OnlineServerFixtures.SignIn", "device-b", "bob");
    EXPECT_EQ(0u, request.find("signin\nver=1.0&app=&acct=bob&dev=")) << request;
    std::smatch match;
    std::string reply = Carry(http, request);
    ASSERT_TRUE(std::regex_match(reply, match, kSignedInReply)) << reply;
    int bob = std::stoi(match[1]);
    EXPECT_EQ("player " + std::to_string(bob) + " signed True code 0 state 0",
              CallText("OnlineServerFixtures.Finish", {ToText(reply)}));

    request = Call("OnlineServerFixtures.SignIn", "device-a", "gc:ann");
    reply = Carry(http, request);
    ASSERT_TRUE(std::regex_match(reply, match, kSignedInReply)) << reply;
    int ann = std::stoi(match[1]);
    const std::string annSession = match[2];
    CallText("OnlineServerFixtures.Finish", {ToText(reply)});

    // Ann's first idle frame in the online mode links her game-centre
    // identity; the server takes the client's signature.
    request = CallText("OnlineServerFixtures.FirstIdleFrame", {});
    EXPECT_EQ(0u, request.find("account/link\n")) << request;
    EXPECT_EQ("1\n", Carry(http, request));

    // A game of Ann's against Bob, made as her client makes it.
    const std::string annDevice = Hash("device-a"), ids = std::to_string(ann) + std::to_string(bob);
    auto created = http.Post("/game/create",
                             "ver=1&opp=" + std::to_string(bob) + "&pid=" + std::to_string(ann) +
                                 "&acct=gc%3Aann&dev=" + annDevice + "&ctr=0&rcount=18&rvalue=0&gtext=&fresh=1&" +
                                 SignedFormTail(ids, annSession),
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(created);
    ASSERT_TRUE(std::regex_match(created->body, match, std::regex("1\\|~ig0\\|~ng([0-9]+)\n"))) << created->body;
    int game = std::stoi(match[1]);
    const std::string turn = "turn\\u000a" + std::to_string(game);

    // A push post about it reaches the server, and Bob's device fetches it.
    request = CallText("OnlineServerFixtures.Push", {&bob, &game});
    EXPECT_EQ("1\n", Carry(http, request));
    // The pending-push query is signed by the shell with the same secret,
    // and carries the account and the device that prove it is Bob's.
    request = Call("OnlineServerFixtures.SignIn", "device-b", "bob");
    CallText("OnlineServerFixtures.Finish", {ToText(Carry(http, request))});
    // The client asks for them as the server checks it, and drops each
    // payload into the push inbox as a file of its own; once fetched they
    // are delivered, and the next query has none.
    // It is a form post: the session token is never in the URL.
    const std::string query = CallText("OnlineServerFixtures.PendingPushesQuery", {&bob});
    EXPECT_TRUE(std::regex_match(
        query, std::regex("/push/pending pid=" + std::to_string(bob) + "&acct=bob&dev=" + Hash("device-b") +
                          "&when=[0-9]+&nonce=[0-9a-f]{32}&sess=[0-9a-f]{64}&sig=[0-9a-f]{40}")))
        << query;
    auto fetch = [&http](const std::string& pathAndForm)
    {
        const size_t space = pathAndForm.find(' ');
        return http.Post(pathAndForm.substr(0, space).c_str(), pathAndForm.substr(space + 1),
                         "application/x-www-form-urlencoded");
    };
    auto pending = fetch(query);
    ASSERT_TRUE(pending);
    EXPECT_EQ("{\"aps\": {\"alert\": \"Your turn\"}, \"customval\": \"" + turn + "\"}\n", pending->body);
    auto again = fetch(CallText("OnlineServerFixtures.PendingPushesQuery", {&bob}));
    ASSERT_TRUE(again);
    EXPECT_EQ(200, again->status);
    EXPECT_EQ("", again->body);
    Mirel::ScratchFolder inbox;
    EXPECT_EQ("1 | json {\"aps\": {\"alert\": \"Your turn\"}, \"customval\": \"" + turn + "\"}",
              CallText("OnlineServerFixtures.StorePendingPushes", {ToText(inbox.Path()), ToText(pending->body)}));

    // On the other player's device the notification becomes a message and
    // an immediate status poll.
    CallText("OnlineServerFixtures.AddGameToMyList", {&game, &ann});
    EXPECT_EQ("messages 1 kind 6 text Your turn poll sent http://127.0.0.1:9/poll/status",
              Call("OnlineServerFixtures.Receive", "turn\n" + std::to_string(game), "Your turn"));

    // A client with another secret is refused.
    request = Call("OnlineServerFixtures.SignIn", "device-c", "cid");
    const std::string forged = std::regex_replace(request, std::regex("sig=[0-9a-f]+"), "sig=" + std::string(40, '0'));
    EXPECT_EQ("0\n6\n", Carry(http, forged));
}

TEST(OnlineServer, AnAccountMadeWithATypedPasswordSignsInWithTheProfilesPassword)
{
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(folder, kFixtureSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());
    auto call = [](const char* name, const char* device, const char* account, const char* typed) {
        return CallText(name, {ToText(device), ToText(account), ToText(typed)});
    };

    std::string reply = Carry(http, call("OnlineServerFixtures.Register", "device-a", "dora", "Secret"));
    ASSERT_EQ(0u, reply.find("1\n")) << reply;
    CallText("OnlineServerFixtures.Finish", {ToText(reply)});
    // The profile keeps the password in its own form (lower case, digested);
    // the sign-in from another device proves the account by it.
    const struct
    {
        const char* typed;
        const char* reply;
    } cases[] = {{"Secret", "1\n"}, {"SECRET", "1\n"}, {"secret!", "0\n2\n"}, {"", "0\n2\n"}};
    for (const auto& c : cases)
    {
        reply = Carry(http, call("OnlineServerFixtures.SignInWithProfilePassword", "device-b", "dora", c.typed));
        EXPECT_EQ(0u, reply.find(c.reply)) << "typed '" << c.typed << "': " << reply;
    }

    // The opponent picker signs its look-ups with the same password digest
    // as every other request: a profile's kept digest and a password kept
    // as typed both prove the account.
    reply = Carry(http, call("OnlineServerFixtures.SignInWithProfilePassword", "device-b", "dora", "Secret"));
    std::smatch match;
    ASSERT_TRUE(std::regex_match(reply, match, kSignedInReply)) << reply;
    int dora = std::stoi(match[1]);
    CallText("OnlineServerFixtures.Finish", {ToText(reply)});
    const std::string digest = CallText("OnlineFixtures.PasswordDigest", {ToText("secret")});
    for (const std::string& kept : {digest, std::string("Secret")})
    {
        MonoString* keptText = ToText(kept);
        reply = Carry(http, CallText("OnlineServerFixtures.PickerNameLookup", {keptText, &dora}));
        EXPECT_EQ("1\ndora\n", reply) << "kept " << kept;
    }
}

namespace OnlineGameCalls
{

// Carries a step's posts to the server until the step is over; the
// replies, one a line.
std::string Step(httplib::Client& http, const std::string& who, const std::string& step)
{
    std::string post = CallText("OnlineGameFixtures.Start", {ToText(who), ToText(step)});
    std::string replies;
    while (!post.empty())
    {
        const std::string reply = Carry(http, post);
        replies += post.substr(0, post.find('\n')) + " -> " + reply;
        post = CallText("OnlineGameFixtures.Answer", {ToText(reply)});
    }
    return replies;
}

std::string State(const std::string& who)
{
    return CallText("OnlineGameFixtures.State", {ToText(who)});
}

} // namespace OnlineGameCalls

TEST(OnlineServer, TwoClientsPlayAGameThroughTheServer)
{
    using namespace OnlineGameCalls;
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(folder, kFixtureSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());
    CallText("OnlineGameFixtures.Reset", {ToText(folder.Path())});

    const std::string bobSignIn = Step(http, "bob", "signin");
    std::smatch signedIn;
    ASSERT_TRUE(std::regex_match(bobSignIn, signedIn, std::regex("signin -> 1\n1\n0\n([0-9a-f]{64})\n[0-9]+\n")))
        << bobSignIn;
    const std::string bobSession = signedIn[1];
    EXPECT_EQ(0u, Step(http, "ann", "signin").find("signin -> 1\n2\n0\n"));

    // A fresh game: list 0, no state sent, no push.
    EXPECT_EQ("game/create -> 1|~ig0|~ng1\n", Step(http, "ann", "create fresh"));
    EXPECT_EQ("code 0 lists [1][][] game 1 loaded False counter 0 ended False sent False file none messages 0",
              State("ann"));
    // A game with Ann's move: list 1, the state sent, a push for Bob.
    EXPECT_EQ("game/create -> 1|~ig0|~ng2\npush/send -> 1\n", Step(http, "ann", "create move"));
    const std::string annFile = State("ann").substr(State("ann").find(" file "), 14);
    EXPECT_EQ("code 0 lists [1][2][] game 2 loaded False counter 1 ended False sent False" + annFile + " messages 0",
              State("ann"));
    auto pending = http.Post(
        "/push/pending", "pid=1&acct=bob&dev=" + Hash("device-b") + "&" + SignedFormTail("1push/pending", bobSession),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(pending);
    EXPECT_EQ("{\"aps\": {\"alert\": \"ann has started a game with you\"}, \"customval\": \"turn\\u000a2\"}\n",
              pending->body);

    // Bob's poll: the game with Ann's move is his to play; the fresh one
    // waits for Ann's first move.
    EXPECT_EQ("poll/status -> 1\n10\n2,1\npoll/games -> 1\n", Step(http, "bob", "poll").substr(0, 40));
    EXPECT_EQ("code 0 lists [2][1][] game -1 loaded False counter 0 ended False sent False file none messages 0",
              State("bob"));
    // Loading it puts Ann's state in Bob's state file.
    Step(http, "bob", "load 2");
    EXPECT_EQ("code 0 lists [2][1][] game 2 loaded True counter 1 ended False sent False" + annFile + " messages 0",
              State("bob"));
    // Bob's turn ends the game: it goes to his list 2 and Ann is told.
    EXPECT_EQ("game/turn -> 1|~ig0\npush/send -> 1\n", Step(http, "bob", "end"));
    EXPECT_EQ(0u, State("bob").find("code 0 lists [][1][2] game 2 loaded True counter 2 ended True sent True"))
        << State("bob");

    // Ann's poll: the ended game is hers to confirm, announced once.
    Step(http, "ann", "poll");
    EXPECT_EQ(0u, State("ann").find("code 0 lists [2,1][][] game 2")) << State("ann");
    EXPECT_NE(std::string::npos, State("ann").find("messages 1 4 Your game has ended against bob.")) << State("ann");
    Step(http, "ann", "poll");
    EXPECT_NE(std::string::npos, State("ann").find("messages 1 4")) << State("ann");
    // Both confirm; then the game is finished for both.
    EXPECT_EQ("game/confirm -> 1\n", Step(http, "ann", "confirm 2"));
    EXPECT_EQ("game/confirm -> 1\n", Step(http, "bob", "confirm 2"));
    Step(http, "ann", "poll");
    Step(http, "bob", "poll");
    EXPECT_EQ(0u, State("ann").find("code 0 lists [1][][2]")) << State("ann");
    EXPECT_EQ(0u, State("bob").find("code 0 lists [][1][2]")) << State("bob");
}

TEST(OnlineServer, SpoiledRepliesOfTheRealServerChangeNothing)
{
    using namespace OnlineGameCalls;
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(
        folder, kFixtureSecret,
        {"--fault", "game/load=cut", "--fault", "poll/games=garbage", "--fault", "game/turn=empty"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());
    CallText("OnlineGameFixtures.Reset", {ToText(folder.Path())});
    Step(http, "bob", "signin");
    Step(http, "ann", "signin");
    Step(http, "ann", "create move");
    const std::string before = State("bob");
    // The games' details are garbage: the poll publishes nothing.
    Step(http, "bob", "poll");
    EXPECT_EQ(before, State("bob"));
    // A cut load reply: code 5, the state file untouched.
    Step(http, "bob", "load 1");
    EXPECT_EQ("code 5 lists [][][] game -1 loaded False counter 0 ended False sent False file none messages 0",
              State("bob"));
    // Ann's turn on the fresh game is taken by the server but the reply is
    // empty: the game stays in her list 0 and the turn counts as not sent.
    Step(http, "ann", "create fresh");
    EXPECT_EQ("game/turn -> ", Step(http, "ann", "turn"));
    EXPECT_EQ(0u, State("ann").find("code 5 lists [2][1][] game 2")) << State("ann");
    EXPECT_NE(std::string::npos, State("ann").find("sent False")) << State("ann");
}

TEST(OnlineServer, APlayerIsFoundByTheAddressTheirProfileRegistered)
{
    using namespace OnlineGameCalls;
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(folder, kFixtureSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());
    CallText("OnlineGameFixtures.Reset", {ToText(folder.Path())});
    auto found = [](const char* who) { return CallText("OnlineGameFixtures.Found", {ToText(who)}); };
    Step(http, "bob", "signin");
    Step(http, "ann", "signin");

    // Each profile's address is registered as typed; the look-up finds it
    // whatever its letter case and the spaces round it.
    EXPECT_EQ("match/address/own -> 1\n", Step(http, "bob", "address Bob@Example.org "));
    EXPECT_EQ("match/address/own -> 1\n", Step(http, "ann", "address ann@example.org"));
    EXPECT_EQ("match/address -> 1\n1\n1\n0\nbob\n", Step(http, "ann", "find  BOB@example.ORG"));
    EXPECT_EQ("code 0 found True [1 0 bob] told [OnOpponentLookupResult=True]", found("ann"));

    // Nobody else has that address (the asker's own is not theirs to find):
    // code 4, not found.
    EXPECT_EQ("match/address -> 0\n4\n", Step(http, "bob", "find bob@example.org"));
    EXPECT_EQ("code 4 found False [] told [OnOpponentLookupResult=False]", found("bob"));
    EXPECT_EQ("match/address -> 0\n4\n", Step(http, "ann", "find carl@example.org"));
    EXPECT_EQ(0u, found("ann").find("code 4 found False")) << found("ann");
    // An address of spaces only is not looked up.
    EXPECT_EQ("", Step(http, "ann", "find    "));
    EXPECT_EQ(0u, found("ann").find("code 4 found False")) << found("ann");
    EXPECT_NE(std::string::npos, found("ann").find("told [OnOpponentLookupResult=False]")) << found("ann");

    // Bob's profile drops its address: the server forgets it.
    EXPECT_EQ("match/address/own -> 1\n", Step(http, "bob", "address "));
    EXPECT_EQ("match/address -> 0\n4\n", Step(http, "ann", "find bob@example.org"));
}

namespace OnlineGameCalls
{

// The lists and the state file's digest of a player's state.
std::string ListsAndFile(const std::string& state)
{
    const size_t lists = state.find(" lists "), game = state.find(" game "), file = state.find(" file ");
    return state.substr(lists, game - lists) + state.substr(file, 14);
}

} // namespace OnlineGameCalls

TEST(OnlineServer, RequestsThatAreNeverAnsweredEndAsFailuresAndChangeNothing)
{
    using namespace OnlineGameCalls;
    Mirel::ScratchFolder folder;
    CallText("OnlineGameFixtures.Reset", {ToText(folder.Path())});
    {
        Mirel::GameServerProcess server(folder, kFixtureSecret);
        ASSERT_GT(server.Port(), 0) << server.Line();
        httplib::Client http("127.0.0.1", server.Port());
        Step(http, "bob", "signin");
        Step(http, "ann", "signin");
        Step(http, "ann", "create move");
        Step(http, "bob", "poll");
        Step(http, "bob", "load 1");
    }
    // The same store behind a server that takes these requests and never
    // answers them: each request waits out its time-out (30 frames of a
    // second), is given up and ends as a transport failure: code 5, the
    // lists and the state file as they were when it started, the listener
    // told where the request has one to tell; the poll ends and waits for
    // its next interval.
    Mirel::GameServerProcess server(folder, kFixtureSecret,
                                    {"--fault", "game/load=nothing", "--fault", "game/turn=nothing", "--fault",
                                     "game/create=nothing", "--fault", "game/confirm=nothing", "--fault",
                                     "poll/status=nothing", "--fault", "signin=nothing"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    const std::string root = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    const struct
    {
        const char* who;
        const char* step;
        int code;
        const char* told;
    } cases[] = {
        {"bob", "turn", 5, ""},         {"bob", "load 1", 5, "OnGameOpened"},
        {"ann", "create fresh", 5, ""}, {"ann", "confirm 1", 5, ""},
        {"bob", "poll", 0, ""},         {"ann", "signin", 5, ""},
    };
    for (const auto& c : cases)
    {
        CallText("OnlineGameFixtures.StartLive", {ToText(c.who), ToText(c.step), ToText(root)});
        const std::string started = State(c.who);
        int frames = 0;
        for (; frames < 100 && CallText("OnlineGameFixtures.StepLive", {}) == "waiting"; ++frames)
        {
            Mirel::UpdateWWWDownloads();
            Mirel::OSHttpTransfer::WaitForActivity(1);
        }
        const std::string ended = State(c.who);
        EXPECT_EQ(30, frames) << c.step << ": the request did not end with its time-out";
        EXPECT_EQ(0u, ended.find("code " + std::to_string(c.code) + " ")) << c.step << ": " << ended;
        EXPECT_EQ(ListsAndFile(started), ListsAndFile(ended)) << c.step;
        EXPECT_EQ(c.told, CallText("OnlineGameFixtures.Told", {ToText(c.who)})) << c.step;
    }
}

TEST(OnlineServer, AnUnansweredPushFetchIsGivenUpAndTheNextIntervalFetchesAgain)
{
    // The push host holds the first fetch without an answer and answers
    // the later ones with one payload.
    std::atomic<int> fetches{0};
    Mirel::HttpTestServer host(
        [&](const Mirel::HttpTestRequest&)
        {
            if (fetches++ == 0)
                return Mirel::HttpTestScript{Mirel::HttpTestStep::WaitGate(1)};
            return Mirel::HttpTestScript{
                Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, "{\"aps\": {\"alert\": \"Your turn\"}}\n"))};
        });
    Mirel::ScratchFolder inbox;
    CallText("OnlineServerFixtures.StartPushFetch", {ToText(host.Url("")), ToText(inbox.Path())});
    // Frames of a second each, the transfers run between them (each waits
    // at most waitMs for them); the frames until the fetch in flight has
    // ended.
    const auto frames = [](int waitMs)
    {
        int n = 1;
        for (; n < 100 && CallText("OnlineServerFixtures.PushFetchFrame", {}) == "waiting"; ++n)
        {
            Mirel::UpdateWWWDownloads();
            Mirel::OSHttpTransfer::WaitForActivity(waitMs);
        }
        return n;
    };
    ASSERT_EQ("waiting", CallText("OnlineServerFixtures.PushFetchFrame", {})) << "the first fetch goes out at once";
    // The frames below pass in a millisecond each: the first fetch must be
    // held by the host before they run, or a loaded machine gives it up
    // before it arrives and the host holds the second one instead.
    ASSERT_TRUE(host.WaitUntilWaitingAt(1)) << "the first fetch never reached the host";
    EXPECT_EQ(31, frames(1)) << "the unanswered fetch waits 30 s, then is given up";
    int idle = 0;
    while (idle < 20 && CallText("OnlineServerFixtures.PushFetchFrame", {}) == "idle")
        ++idle;
    EXPECT_EQ(9, idle) << "the next fetch goes out after the interval";
    EXPECT_LT(frames(200), 30) << "the answered fetch ends";
    EXPECT_EQ(2, fetches.load());
    int stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(inbox.Path()))
        stored += entry.path().extension() == ".json";
    EXPECT_EQ(1, stored) << "the second fetch's payload is in the push inbox";
    CallText("OnlineServerFixtures.EndPushFetch", {});
    host.OpenGate(1);
}

TEST(OnlineServer, APushFetchWithALostSessionSignsInAgainAndFetchesAtOnce)
{
    Mirel::ScratchFolder folder;
    Mirel::GameServerProcess server(folder, kFixtureSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client http("127.0.0.1", server.Port());
    std::smatch match;
    std::string reply = Carry(http, Call("OnlineServerFixtures.SignIn", "device-b", "bob"));
    ASSERT_TRUE(std::regex_match(reply, match, kSignedInReply)) << reply;
    int bob = std::stoi(match[1]);
    CallText("OnlineServerFixtures.Finish", {ToText(reply)});
    reply = Carry(http, Call("OnlineServerFixtures.SignIn", "device-a", "ann"));
    ASSERT_TRUE(std::regex_match(reply, match, kSignedInReply)) << reply;
    int ann = std::stoi(match[1]);
    const std::string annSession = match[2];
    CallText("OnlineServerFixtures.Finish", {ToText(reply)});
    const std::string ids = std::to_string(ann) + std::to_string(bob);
    auto created = http.Post("/game/create",
                             "ver=1&opp=" + std::to_string(bob) + "&pid=" + std::to_string(ann) +
                                 "&acct=ann&dev=" + Hash("device-a") + "&ctr=0&rcount=18&rvalue=0&gtext=&fresh=1&" +
                                 SignedFormTail(ids, annSession),
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(created);
    ASSERT_TRUE(std::regex_match(created->body, match, std::regex("1\\|~ig0\\|~ng([0-9]+)\n"))) << created->body;
    int game = std::stoi(match[1]);
    ASSERT_EQ("1\n", Carry(http, CallText("OnlineServerFixtures.Push", {&bob, &game})));

    // Bob's client, signed in, whose session the server no longer has: the
    // fetch is refused for want of a session, the client signs in again
    // once (with the profile's account and this device) and fetches at
    // once, not an interval later.
    reply = Carry(http, Call("OnlineServerFixtures.SignIn", "device-b", "bob"));
    CallText("OnlineServerFixtures.Finish", {ToText(reply)});
    Mirel::ScratchFolder inbox;
    CallText("OnlineServerFixtures.StartPushFetchWithLostSession",
             {ToText("http://127.0.0.1:" + std::to_string(server.Port()) + "/"), ToText(inbox.Path())});
    auto stored = [&inbox]
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(inbox.Path()))
            n += entry.path().extension() == ".json";
        return n;
    };
    std::string state;
    int frames = 0;
    for (; frames < 60 && stored() == 0; ++frames)
    {
        state = CallText("OnlineServerFixtures.PushFetchAndRequestsFrame", {});
        Mirel::UpdateWWWDownloads();
        Mirel::OSHttpTransfer::WaitForActivity(20);
    }
    ASSERT_EQ(1, stored()) << state;
    for (const auto& entry : std::filesystem::directory_iterator(inbox.Path()))
        if (entry.path().extension() == ".json")
        {
            std::ifstream file(entry.path(), std::ios::binary);
            EXPECT_EQ("{\"aps\": {\"alert\": \"Your turn\"}, \"customval\": \"turn\\u000a" + std::to_string(game) +
                          "\"}",
                      std::string(std::istreambuf_iterator<char>(file), {}));
        }
    EXPECT_LT(frames, 40) << "the fetch after signing in again waited for an interval: " << state;
    EXPECT_EQ(0u, state.find("idle [RenewSession] session new")) << state;
    CallText("OnlineServerFixtures.EndPushFetch", {});
}
