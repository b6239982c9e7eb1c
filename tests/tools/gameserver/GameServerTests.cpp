// The game server as the game meets it: the program started on 127.0.0.1
// with a port of its own and a scratch database, each request kind posted
// as the client posts it, the replies read against the reply grammar.

#include "tools/gameserver/Digest.h"
#include "tools/gameserver/GameServer.h"
#include "tools/gameserver/WireFormat.h"

#include "support/GameServerProcess.h"
#include "support/PostgresCluster.h"
#include "support/RawConnection.h"
#include "support/ScratchFolder.h"
#include "support/TlsTestServer.h"

#include <httplib.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using GameServer::Sha1Hex;
using Mirel::GameServerProcess;
using Mirel::ScratchFolder;

const char kSecret[] = "test-secret-not-for-play";

using Fields = std::vector<std::pair<std::string, std::string>>;

// Requests are written down with the values that they sign (Sign); as they
// are posted (Encode), the proof of the moment goes in before the
// signature, where the client's request builder puts it: the request's
// time, a new nonce and the session of the account's last sign-in here,
// and the signature over the values, the time and the nonce. A time, nonce
// or session that a test writes down itself is kept as written, and a
// signature written as a digest is sent as it is.
constexpr char kSignMark = '\x01';
constexpr char kValueSeparator = '\x1f';

std::string Sign(const std::vector<std::string>& values)
{
    std::string marked(1, kSignMark);
    for (size_t i = 0; i < values.size(); ++i)
        marked += (i ? std::string(1, kValueSeparator) : "") + values[i];
    return marked;
}

// The session token of each account's last sign-in.
std::map<std::string, std::string>& Sessions()
{
    static std::map<std::string, std::string> sessions;
    return sessions;
}

std::string NowText()
{
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}

std::string NewNonce()
{
    static std::mt19937_64 random{std::random_device{}()};
    char text[40];
    std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

std::string Digest(const std::string& marked, const std::string& when, const std::string& nonce)
{
    if (marked.empty() || marked[0] != kSignMark)
        return marked;
    std::string input;
    for (char c : marked.substr(1))
        if (c != kValueSeparator)
            input += c;
    return GameServer::Signature({input}, when, nonce, kSecret);
}

std::string Encode(const Fields& written)
{
    std::string when, nonce, account;
    bool hasWhen = false, hasNonce = false, hasSession = false;
    for (const auto& field : written)
    {
        if (field.first == WireFormat::FieldRequestTime)
            when = field.second, hasWhen = true;
        else if (field.first == WireFormat::FieldNonce)
            nonce = field.second, hasNonce = true;
        else if (field.first == WireFormat::FieldSession)
            hasSession = true;
        else if (field.first == WireFormat::FieldAccountName)
            account = field.second;
    }
    Fields fields;
    for (const auto& field : written)
    {
        if (field.first != WireFormat::FieldSignature)
        {
            fields.push_back(field);
            continue;
        }
        if (!hasWhen)
        {
            when = NowText();
            fields.push_back({WireFormat::FieldRequestTime, when});
        }
        if (!hasNonce)
        {
            nonce = NewNonce();
            fields.push_back({WireFormat::FieldNonce, nonce});
        }
        if (!hasSession && Sessions().count(account))
            fields.push_back({WireFormat::FieldSession, Sessions()[account]});
        fields.push_back({field.first, Digest(field.second, when, nonce)});
    }
    std::string body;
    for (const auto& field : fields)
    {
        if (!body.empty())
            body += '&';
        body +=
            httplib::detail::encode_query_param(field.first) + "=" + httplib::detail::encode_query_param(field.second);
    }
    return body;
}

struct Answer
{
    int status = 0;
    std::string body;
};

template <class Client>
Answer PostBody(Client& client, const std::string& path, const std::string& body)
{
    auto result = client.Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
    if (!result)
        return {-1, httplib::to_string(result.error())};
    return {result->status, result->body};
}

template <class Client>
Answer Post(Client& client, const std::string& path, const Fields& fields)
{
    auto result = client.Post(("/" + path).c_str(), Encode(fields), "application/x-www-form-urlencoded");
    if (!result)
        return {-1, httplib::to_string(result.error())};
    return {result->status, result->body};
}

// The fetch of a player's pending pushes: its form posted.
template <class Client>
httplib::Result FetchPending(Client& client, const std::string& body)
{
    return client.Post((std::string("/") + WireFormat::PathPendingPushes).c_str(), body,
                       "application/x-www-form-urlencoded");
}

// One player of the tests: the requests as the game's client builds them.
struct TestPlayer
{
    std::string name, device, password;
    std::string id = "-1";

    std::string DeviceHash() const { return Sha1Hex(device); }

    Fields SignIn() const
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"}, {WireFormat::FieldAppName, "Vexil"}};
        if (!password.empty())
            f.push_back({WireFormat::FieldPasswordHash, Sha1Hex(password)});
        f.push_back({WireFormat::FieldAccountName, name});
        f.push_back({WireFormat::FieldDeviceHash, DeviceHash()});
        f.push_back({WireFormat::FieldSignature, Sign({name, DeviceHash()})});
        return f;
    }
    Fields Poll(const char* listField = nullptr, const std::string& list = "") const
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"}, {WireFormat::FieldPlayerId, id}};
        if (listField)
            f.push_back({listField, list});
        f.push_back({WireFormat::FieldAccountName, name});
        f.push_back({WireFormat::FieldDeviceHash, DeviceHash()});
        f.push_back({WireFormat::FieldSignature, Sign({id, name, DeviceHash()})});
        return f;
    }
    Fields CreateGame(const std::string& opponent, bool fresh, const std::string& state = "") const
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"},
                    {WireFormat::FieldOpponentId, opponent},
                    {WireFormat::FieldPlayerId, id},
                    {WireFormat::FieldAccountName, name},
                    {WireFormat::FieldDeviceHash, DeviceHash()},
                    {WireFormat::FieldGameCounter, fresh ? "0" : "1"},
                    {WireFormat::FieldResultCount, "18"},
                    {WireFormat::FieldResultValue, "2.5"},
                    {WireFormat::FieldGameText, "classic"},
                    {WireFormat::FieldFreshFlag, fresh ? "1" : "0"}};
        if (!fresh)
            f.push_back({WireFormat::FieldStateData, state});
        f.push_back({WireFormat::FieldSignature, Sign({id, opponent})});
        return f;
    }
    Fields Load(const std::string& game) const
    {
        return {{WireFormat::FieldClientVersion, "1"},
                {WireFormat::FieldPlayerId, id},
                {WireFormat::FieldGameId, game},
                {WireFormat::FieldAccountName, name},
                {WireFormat::FieldDeviceHash, DeviceHash()},
                {WireFormat::FieldSignature, Sign({id, game})}};
    }
    // A push from this player to another about a game: the custom value
    // is the kind, a line separator and the game.
    Fields Push(const std::string& to, const std::string& game, const std::string& text = "hi") const
    {
        return {{WireFormat::FieldClientVersion, "1"},   {WireFormat::FieldPushPlayerId, to},
                {WireFormat::FieldPushText, text},       {WireFormat::FieldPushCustom, "turn\n" + game},
                {WireFormat::FieldPushClass, "2"},       {WireFormat::FieldPlayerId, id},
                {WireFormat::FieldAccountName, name},    {WireFormat::FieldDeviceHash, DeviceHash()},
                {WireFormat::FieldSignature, Sign({to})}};
    }
    // The form of this player's pending-push fetch, as the client's fetch
    // posts it.
    std::string PendingBody() const
    {
        const std::string when = NowText(), nonce = NewNonce();
        const auto session = Sessions().find(name);
        return std::string("pid=") + id + "&acct=" + name + "&dev=" + DeviceHash() + "&when=" + when +
               "&nonce=" + nonce + "&sess=" + (session != Sessions().end() ? session->second : "") +
               "&sig=" + Digest(Sign({id, WireFormat::PathPendingPushes}), when, nonce);
    }
    // Acknowledge, remove or end a game: signed over the action and the
    // game (or, as older clients signed, over the account and device alone).
    Fields Action(const std::string& path, const std::string& game, bool oldSignature = false) const
    {
        return {{WireFormat::FieldClientVersion, "1"},
                {WireFormat::FieldAccountName, name},
                {WireFormat::FieldHardwareId, device},
                {WireFormat::FieldDeviceHash, DeviceHash()},
                {WireFormat::FieldPlayerId, id},
                {WireFormat::FieldGameId, game},
                {WireFormat::FieldSignature,
                 oldSignature ? Sign({name, DeviceHash()}) : Sign({name, DeviceHash(), path, game})}};
    }
    Fields Turn(const std::string& game, const std::string& counter, const std::string& state) const
    {
        return {{WireFormat::FieldClientVersion, "1"},
                {WireFormat::FieldAccountName, name},
                {WireFormat::FieldDeviceHash, DeviceHash()},
                {WireFormat::FieldGameId, game},
                {WireFormat::FieldPlayerId, id},
                {WireFormat::FieldGameCounter, counter},
                {WireFormat::FieldResultCount, "20"},
                {WireFormat::FieldResultValue, "1.25"},
                {WireFormat::FieldStateData, state},
                {WireFormat::FieldSignature, Sign({name, DeviceHash(), game, counter})},
                {WireFormat::FieldGameText, "classic"}};
    }
};

std::vector<std::string> Lines(const std::string& body)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < body.size())
    {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The sign-in's reply: status, player id, flag, session token, the
// server's time.
const std::regex kSignedIn("1\n([0-9]+)\n0\n([0-9a-f]{64})\n([0-9]+)\n");

void SignIn(httplib::Client& client, TestPlayer& player)
{
    const Answer answer = Post(client, WireFormat::PathSignIn, player.SignIn());
    ASSERT_EQ(200, answer.status) << answer.body;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(answer.body, match, kSignedIn)) << answer.body;
    player.id = match[1];
    Sessions()[player.name] = match[2];
}

std::string CreateGame(httplib::Client& client, const TestPlayer& owner, const TestPlayer& opponent)
{
    const Answer answer = Post(client, WireFormat::PathCreateGame, owner.CreateGame(opponent.id, false, "AAEC"));
    std::smatch match;
    EXPECT_TRUE(std::regex_match(answer.body, match, std::regex("1\\|~ig0\\|~ng([0-9]+)\n"))) << answer.body;
    return match.size() > 1 ? match[1].str() : "";
}

std::string Load(httplib::Client& client, const TestPlayer& player, const std::string& game)
{
    return Post(client, WireFormat::PathLoadGame, player.Load(game)).body;
}

class GameServerTest : public ::testing::Test
{
protected:
    ScratchFolder folder;
};

} // namespace

TEST_F(GameServerTest, RequestKindsAnswerInTheReplyGrammar)
{
    GameServerProcess server(folder, kSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", "secret pw"};
    TestPlayer bob{"bob", "device-b", ""};
    SignIn(client, ann);
    SignIn(client, bob);

    // Signing in again from the same device finds the same account.
    TestPlayer annAgain = ann;
    SignIn(client, annAgain);
    EXPECT_EQ(ann.id, annAgain.id);

    // Name check: taken names come with suggestions (code 11, a count,
    // the names); free ones with status 1 and code 0.
    auto check = [&](const std::string& name)
    {
        const std::string digest = Sha1Hex("typed");
        return Post(client, WireFormat::PathCheckName,
                    {{WireFormat::FieldClientVersion, "1"},
                     {WireFormat::FieldAccountName, name},
                     {WireFormat::FieldDeviceHash, digest},
                     {WireFormat::FieldSignature, Sign({name, digest})}})
            .body;
    };
    EXPECT_EQ("0\n11\n3\nann1\nann2\nann3\n", check("ann"));
    EXPECT_EQ("1\n3\n", check("cid"));

    // Create account: a taken name is refused with code 7.
    auto create = [&](const std::string& name)
    {
        const std::string device = Sha1Hex("device-c");
        return Post(client, WireFormat::PathCreateAccount,
                    {{WireFormat::FieldClientVersion, "1"},
                     {WireFormat::FieldAppName, "Vexil"},
                     {WireFormat::FieldAccountName, name},
                     {WireFormat::FieldHardwareId, "device-c"},
                     {WireFormat::FieldDeviceHash, device},
                     {WireFormat::FieldSignature, Sign({name, device})}})
            .body;
    };
    // A new account comes with its session: id, token, the server's time.
    EXPECT_TRUE(std::regex_match(create("cid"), std::regex("1\n[0-9]+\n[0-9a-f]{64}\n[0-9]+\n")));
    EXPECT_EQ("0\n7\n", create("cid"));

    // Identity link: answered with status 1, and stored.
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"},
                    {WireFormat::FieldAccountName, bob.name},
                    {WireFormat::FieldHardwareId, bob.device},
                    {WireFormat::FieldDeviceHash, bob.DeviceHash()},
                    {WireFormat::FieldPlayerId, bob.id},
                    {WireFormat::FieldSignature, Sign({bob.id, bob.name, bob.DeviceHash()})},
                    {WireFormat::FieldGcPlayerId, "G:1234"}};
        EXPECT_EQ("1\n", Post(client, WireFormat::PathLinkIdentity, f).body);
    }

    // A random opponent for the account: the first searcher waits (the
    // queue's refusal); the next is given them: id, game count, name.
    auto matchAccount = [&](const TestPlayer& who)
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"},
                    {WireFormat::FieldAccountName, who.name},
                    {WireFormat::FieldDeviceHash, who.DeviceHash()},
                    {WireFormat::FieldPlayerId, who.id},
                    {WireFormat::FieldSignature, Sign({who.id, who.name, who.DeviceHash()})}};
        return Post(client, WireFormat::PathMatchAccount, f).body;
    };
    EXPECT_EQ("0\n" + std::to_string(WireFormat::RefusalSearchQueued) + "\n", matchAccount(bob));
    EXPECT_EQ("1\n" + bob.id + "\n0\nbob\n", matchAccount(ann));
    // Matching for the device gives a player of another device: id, name.
    // The device's account asks, with the identifier of the device; a
    // device without an account asks with its identifier alone.
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"},     {WireFormat::FieldDeviceHash, ann.DeviceHash()},
                    {WireFormat::FieldHardwareId, ann.device}, {WireFormat::FieldAccountName, ann.name},
                    {WireFormat::FieldPlayerId, ann.id},       {WireFormat::FieldSignature, Sign({ann.DeviceHash()})}};
        EXPECT_TRUE(
            std::regex_match(Post(client, WireFormat::PathMatchDevice, f).body, std::regex("1\n[0-9]+\n(bob|cid)\n")));
        f = {{WireFormat::FieldClientVersion, "1"},
             {WireFormat::FieldDeviceHash, Sha1Hex("device-new")},
             {WireFormat::FieldHardwareId, "device-new"},
             {WireFormat::FieldSignature, Sign({Sha1Hex("device-new")})}};
        EXPECT_TRUE(std::regex_match(Post(client, WireFormat::PathMatchDevice, f).body,
                                     std::regex("1\n[0-9]+\n(ann|bob|cid)\n")));
    }
    // Search: a count, then id, game count and name per candidate; the
    // search text is a literal, never a pattern.
    auto search = [&](const std::string& text)
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"}, {WireFormat::FieldAccountName, ann.name}};
        if (!text.empty())
            f.push_back({WireFormat::FieldSearchHash, Sha1Hex(text)});
        f.push_back({WireFormat::FieldDeviceHash, ann.DeviceHash()});
        f.push_back({WireFormat::FieldPlayerId, ann.id});
        f.push_back({WireFormat::FieldSearchText, text});
        f.push_back({WireFormat::FieldSignature, Sign({ann.id, ann.name, ann.DeviceHash()})});
        return Post(client, WireFormat::PathSearch, f).body;
    };
    EXPECT_EQ("1\n1\n" + bob.id + "\n0\nbob\n", search("bo"));
    EXPECT_EQ("1\n0\n", search("%"));
    EXPECT_TRUE(std::regex_match(search(""), std::regex("1\n2\n([0-9]+\n0\n(bob|cid)\n){2}")));

    // Opponent details: name and game count.
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"},
                    {WireFormat::FieldAccountName, ann.name},
                    {WireFormat::FieldDeviceHash, ann.DeviceHash()},
                    {WireFormat::FieldPlayerId, ann.id},
                    {WireFormat::FieldTargetPlayerId, bob.id},
                    {WireFormat::FieldSignature, Sign({ann.id, ann.name, ann.DeviceHash()})}};
        EXPECT_EQ("1\nbob\n0\n", Post(client, WireFormat::PathOpponentDetails, f).body);
    }

    // Ann creates a game with her first move: it waits for Bob.
    const std::string game = CreateGame(client, ann, bob);
    ASSERT_FALSE(game.empty());

    // Bob's status poll: status, interval, the game identifiers.
    EXPECT_EQ("1\n10\n" + game + "\n", Post(client, WireFormat::PathStatus, bob.Poll()).body);
    // Game details: 14 lines an entry; Bob is to move (turn = Bob), with
    // news, Ann as the opponent; an unknown game is "0" and a code.
    {
        const Answer details =
            Post(client, WireFormat::PathGameDetails, bob.Poll(WireFormat::FieldPollGameIdList, game + ",999"));
        const std::vector<std::string> lines = Lines(details.body);
        ASSERT_EQ(16u, lines.size()) << details.body;
        const std::vector<std::string> expected = {"1", "classic", "",   ann.id, bob.id, bob.id,
                                                   "1", "0",       "18", "ann",  "0",    "0"};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], lines[i]) << "line " << i;
        EXPECT_TRUE(std::regex_match(lines[12], std::regex("[0-9]+")));
        EXPECT_EQ("0", lines[13]);
        EXPECT_EQ("0", lines[14]);
        EXPECT_EQ("4", lines[15]);
    }
    // Player details: one tagged line a player; an unknown player "0".
    {
        const Answer players = Post(client, WireFormat::PathPlayerDetails,
                                    bob.Poll(WireFormat::FieldPollPlayerIdList, bob.id + "|" + ann.id + "|999"));
        EXPECT_EQ("1|~id" + bob.id + "|~v11|~v20|~lb|~v30|~r10|~r20|~r30|~nt0\n1|~id" + ann.id +
                      "|~v11|~v20|~lb|~v30|~r10|~r20|~r30|~nt0\n0\n",
                  players.body);
    }

    // Load: the tagged tokens in marker order, the state in Base64.
    {
        EXPECT_EQ("1|~op" + ann.id + "|~en0|~sf1|~ct1|~fd0|~gi18|~stAAEC|~fa2.5|~fb0|~fc0|~gtclassic\n",
                  Load(client, bob, game));
    }

    // Bob's turn, then the same turn again: code 10, the server has it.
    EXPECT_EQ("1|~ig0\n", Post(client, WireFormat::PathSubmitTurn, bob.Turn(game, "2", "AAAA")).body);
    EXPECT_EQ("0\n10\n", Post(client, WireFormat::PathSubmitTurn, bob.Turn(game, "2", "AAAA")).body);
    // Not Bob's turn any more.
    EXPECT_EQ("0\n14\n", Post(client, WireFormat::PathSubmitTurn, bob.Turn(game, "3", "AAAA")).body);

    // Acknowledge, end early, confirm, remove.
    auto action = [&](const char* path, const TestPlayer& p) { return Post(client, path, p.Action(path, game)).body; };
    EXPECT_EQ("1\n", action(WireFormat::PathAcknowledgeGame, ann));
    // An acknowledgement signed as older clients signed it is not taken.
    EXPECT_EQ("0\n6\n", Post(client, WireFormat::PathAcknowledgeGame, ann.Action("", game, true)).body);
    EXPECT_EQ("1\n", action(WireFormat::PathEndGame, ann));
    {
        Fields f = {{WireFormat::FieldClientVersion, "1"},
                    {WireFormat::FieldAccountName, bob.name},
                    {WireFormat::FieldDeviceHash, bob.DeviceHash()},
                    {WireFormat::FieldPlayerId, bob.id},
                    {WireFormat::FieldGameId, game},
                    {WireFormat::FieldSignature, Sign({bob.id, bob.name, bob.DeviceHash()})}};
        EXPECT_EQ("1\n", Post(client, WireFormat::PathConfirmGame, f).body);
    }
    EXPECT_EQ("1\n", action(WireFormat::PathRemoveGame, ann));
    EXPECT_EQ("1\n10\n\n", Post(client, WireFormat::PathStatus, ann.Poll()).body);
    EXPECT_EQ("1\n10\n" + game + "\n", Post(client, WireFormat::PathStatus, bob.Poll()).body);

    // A push to Bob is kept until the shell fetches it, once.
    {
        EXPECT_EQ("1\n", Post(client, WireFormat::PathPushMessage, ann.Push(bob.id, game, "ann moved")).body);
        const std::string query = bob.PendingBody();
        // The session is never taken from a URL (where proxies log it).
        auto inUrl = client.Get((std::string("/") + WireFormat::PathPendingPushes + "?" + query).c_str());
        ASSERT_TRUE(inUrl);
        EXPECT_NE(200, inUrl->status);
        auto first = FetchPending(client, query);
        ASSERT_TRUE(first);
        EXPECT_EQ("{\"aps\": {\"alert\": \"ann moved\"}, \"customval\": \"turn\\u000a" + game + "\"}\n", first->body);
        auto second = FetchPending(client, bob.PendingBody());
        ASSERT_TRUE(second);
        EXPECT_EQ("", second->body);
        // The same query again is a replay.
        auto replayed = FetchPending(client, query);
        ASSERT_TRUE(replayed);
        EXPECT_EQ(403, replayed->status);
        auto forged = FetchPending(client, std::regex_replace(query, std::regex("sig=.*"), "sig=" + Sha1Hex("guess")));
        ASSERT_TRUE(forged);
        EXPECT_EQ(403, forged->status);
    }
}

TEST_F(GameServerTest, RefusesBadSignaturesAndMalformedPostsStoringNothing)
{
    GameServerProcess server(folder, kSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", ""};

    Fields forged = ann.SignIn();
    forged.back().second = Sha1Hex("ann" + ann.DeviceHash() + "another secret");
    EXPECT_EQ("0\n6\n", Post(client, WireFormat::PathSignIn, forged).body);

    const std::string good = Encode(ann.SignIn());
    const struct
    {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"a pair without '='", good + "&junk", 400},
        {"a bad percent escape", good + "&x=%4", 400},
        {"a repeated field", good + "&acct=bob", 400},
        {"an unknown field", good + "&extra=1", 400},
        {"no client version first", good.substr(good.find('&') + 1) + "&ver=1", 400},
        {"a signature that is no digest", good.substr(0, good.rfind('=') + 1) + "xyz", 400},
        {"a name with a separator",
         Encode({{"ver", "1"},
                 {"app", "V"},
                 {"acct", "a|b"},
                 {"dev", ann.DeviceHash()},
                 {"sig", Sign({"a|b", ann.DeviceHash()})}}),
         400},
        {"an oversized body", good + "&pad=" + std::string(2 << 20, 'x'), 413},
    };
    for (const auto& c : cases)
    {
        auto result = client.Post("/signin", c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(c.status, result->status) << c.what;
        if (c.status == 400)
        {
            EXPECT_EQ("0\n12\n", result->body) << c.what;
        }
    }
    auto wrongType = client.Post("/signin", good, "text/plain");
    ASSERT_TRUE(wrongType);
    EXPECT_EQ(400, wrongType->status);
    EXPECT_EQ(404, Post(client, "no/such/path", ann.SignIn()).status);

    // Nothing was stored: the name is still free.
    const std::string digest = Sha1Hex("x");
    EXPECT_EQ("1\n3\n", Post(client, WireFormat::PathCheckName,
                             {{"ver", "1"}, {"acct", "ann"}, {"dev", digest}, {"sig", Sign({"ann", digest})}})
                            .body);

    // Another device cannot take over an account without its password.
    SignIn(client, ann);
    TestPlayer thief{"ann", "device-t", ""};
    EXPECT_EQ("0\n2\n", Post(client, WireFormat::PathSignIn, thief.SignIn()).body);
    thief.id = ann.id;
    EXPECT_EQ("0\n2\n", Post(client, WireFormat::PathStatus, thief.Poll()).body);
}

TEST_F(GameServerTest, KeepsEveryAcknowledgedGameThroughAKill)
{
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    std::vector<std::string> games;
    {
        GameServerProcess server(folder, kSecret);
        ASSERT_GT(server.Port(), 0) << server.Line();
        httplib::Client client("127.0.0.1", server.Port());
        SignIn(client, ann);
        SignIn(client, bob);
        for (int i = 0; i < 5; ++i)
            games.push_back(CreateGame(client, i % 2 ? bob : ann, i % 2 ? ann : bob));
        EXPECT_EQ("1|~ig0\n", Post(client, WireFormat::PathSubmitTurn, bob.Turn(games[0], "2", "QUJD")).body);
        EXPECT_EQ(SIGKILL, WTERMSIG(server.Stop(SIGKILL)));
    }
    GameServerProcess server(folder, kSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    std::string expected;
    for (auto game = games.rbegin(); game != games.rend(); ++game)
        expected += (expected.empty() ? "" : ",") + *game;
    EXPECT_EQ("1\n10\n" + expected + "\n", Post(client, WireFormat::PathStatus, ann.Poll()).body);
    const std::string loaded = Load(client, ann, games[0]);
    EXPECT_NE(std::string::npos, loaded.find("|~ct2|")) << loaded;
    EXPECT_NE(std::string::npos, loaded.find("|~stQUJD|")) << loaded;
}

TEST_F(GameServerTest, TwoPlayersReachItOverTls)
{
    // Network namespaces need privileges that the test machines do not
    // give: both players connect over loopback, each with its own client
    // that trusts only the server's certificate.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = Mirel::TlsTestServer::MakeSelfSigned(key);
    ASSERT_NE(nullptr, certificate);
    const std::string certPath = folder.File("server.pem"), keyPath = folder.File("server.key");
    FILE* file = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(file, certificate);
    std::fclose(file);
    file = std::fopen(keyPath.c_str(), "w");
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    X509_free(certificate);
    EVP_PKEY_free(key);

    GameServerProcess server(folder, kSecret, {"--cert", certPath, "--key", keyPath});
    ASSERT_GT(server.Port(), 0) << server.Line();
    EXPECT_NE(std::string::npos, server.Line().find("(https)"));

    auto makeClient = [&]
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.Port());
        client->set_ca_cert_path(certPath.c_str());
        client->enable_server_certificate_verification(true);
        return client;
    };
    auto annClient = makeClient();
    auto bobClient = makeClient();
    TestPlayer ann{"ann", "device-a", "pw"};
    TestPlayer bob{"bob", "device-b", "pw2"};
    auto signIn = [&](httplib::SSLClient& client, TestPlayer& player)
    {
        const Answer answer = Post(client, WireFormat::PathSignIn, player.SignIn());
        std::smatch match;
        ASSERT_TRUE(std::regex_match(answer.body, match, kSignedIn)) << answer.body;
        player.id = match[1];
        Sessions()[player.name] = match[2];
    };
    signIn(*annClient, ann);
    signIn(*bobClient, bob);
    const Answer created = Post(*annClient, WireFormat::PathCreateGame, ann.CreateGame(bob.id, true));
    std::smatch match;
    ASSERT_TRUE(std::regex_match(created.body, match, std::regex("1\\|~ig0\\|~ng([0-9]+)\n"))) << created.body;
    EXPECT_EQ("1\n10\n" + match[1].str() + "\n", Post(*bobClient, WireFormat::PathStatus, bob.Poll()).body);

    // A client that does not trust the certificate does not get through.
    httplib::SSLClient stranger("127.0.0.1", server.Port());
    stranger.enable_server_certificate_verification(true);
    stranger.set_ca_cert_path(folder.File("none.pem").c_str());
    EXPECT_EQ(-1, Post(stranger, WireFormat::PathStatus, bob.Poll()).status);
}

TEST_F(GameServerTest, StartUpRefusesUnsafeOrIncompleteSettings)
{
    const struct
    {
        const char* what;
        GameServer::Options options;
    } cases[] = {
        {"no secret", {"127.0.0.1", 0, folder.File("a.db"), "", "", "", 1 << 20, 10, {}}},
        {"plain HTTP off loopback", {"0.0.0.0", 0, folder.File("a.db"), "", "", "s", 1 << 20, 10, {}}},
        {"a certificate without key", {"127.0.0.1", 0, folder.File("a.db"), "c.pem", "", "s", 1 << 20, 10, {}}},
        {"a secret over 32 characters",
         {"127.0.0.1", 0, folder.File("a.db"), "", "", std::string(33, 's'), 1 << 20, 10, {}}},
        {"an unknown fault", {"127.0.0.1", 0, folder.File("a.db"), "", "", "s", 1 << 20, 10, {{"game/load", "slow"}}}},
        {"a fault off loopback",
         {"0.0.0.0", 0, folder.File("a.db"), "c.pem", "k.pem", "s", 1 << 20, 10, {{"game/load", "cut"}}}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(GameServer::Server server(c.options), std::runtime_error) << c.what;
}

TEST_F(GameServerTest, AnOpponentWithFifteenGamesCannotBeChallenged)
{
    GameServerProcess server(folder, kSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer bob{"bob", "device-b", ""};
    SignIn(client, bob);
    std::vector<TestPlayer> others;
    for (int i = 0; i < 15; ++i)
    {
        others.push_back({"p" + std::to_string(i), "device-" + std::to_string(i), ""});
        SignIn(client, others.back());
    }
    for (int i = 0; i < 14; ++i)
        ASSERT_FALSE(CreateGame(client, others[i], bob).empty()) << i;
    // Bob's 14 games: details and matching report them; a 15th is taken.
    const Fields details = {
        {WireFormat::FieldClientVersion, "1"},
        {WireFormat::FieldAccountName, others[14].name},
        {WireFormat::FieldDeviceHash, others[14].DeviceHash()},
        {WireFormat::FieldPlayerId, others[14].id},
        {WireFormat::FieldTargetPlayerId, bob.id},
        {WireFormat::FieldSignature, Sign({others[14].id, others[14].name, others[14].DeviceHash()})}};
    EXPECT_EQ("1\nbob\n14\n", Post(client, WireFormat::PathOpponentDetails, details).body);
    ASSERT_FALSE(CreateGame(client, others[14], bob).empty());
    EXPECT_EQ("1\nbob\n15\n", Post(client, WireFormat::PathOpponentDetails, details).body);
    // At 15 the server refuses another game with code 9.
    TestPlayer cid{"cid", "device-c", ""};
    SignIn(client, cid);
    EXPECT_EQ("0\n9\n", Post(client, WireFormat::PathCreateGame, cid.CreateGame(bob.id, false, "AAEC")).body);
    // Bob's poll lists his 15 games.
    const std::vector<std::string> status = Lines(Post(client, WireFormat::PathStatus, bob.Poll()).body);
    ASSERT_EQ(3u, status.size());
    EXPECT_EQ(15, std::count(status[2].begin(), status[2].end(), ',') + 1);
}

TEST_F(GameServerTest, TestFaultsSpoilTheRepliesOfTheirPathOnly)
{
    GameServerProcess server(
        folder, kSecret,
        {"--fault", "game/load=garbage", "--fault", "poll/status=cut", "--fault", "account/create=empty"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    // An empty reply, yet the account was made: the request was handled.
    auto create = [](const TestPlayer& p) -> Fields
    {
        return {{"ver", "1"},       {"app", "Vexil"},        {"acct", p.name},
                {"hwid", p.device}, {"dev", p.DeviceHash()}, {"sig", Sign({p.name, p.DeviceHash()})}};
    };
    EXPECT_EQ("", Post(client, WireFormat::PathCreateAccount, create(ann)).body);
    EXPECT_EQ("", Post(client, WireFormat::PathCreateAccount, create(bob)).body);
    const std::string digest = Sha1Hex("x");
    EXPECT_EQ("0\n11\n3\nann1\nann2\nann3\n",
              Post(client, WireFormat::PathCheckName,
                   {{"ver", "1"}, {"acct", "ann"}, {"dev", digest}, {"sig", Sign({"ann", digest})}})
                  .body);
    SignIn(client, ann);
    SignIn(client, bob);
    EXPECT_EQ("1", ann.id);
    EXPECT_EQ("2", bob.id);
    const std::string game = CreateGame(client, ann, bob);
    ASSERT_FALSE(game.empty());
    // The status reply "1\n10\nGAME\n" is cut in half.
    const std::string whole = "1\n10\n" + game + "\n";
    EXPECT_EQ(whole.substr(0, whole.size() / 2), Post(client, WireFormat::PathStatus, bob.Poll()).body);
    EXPECT_EQ("<html>Service unavailable</html>\n", Load(client, bob, game));
}

// Status polls posted at once, each on a plain connection of its own that
// the test closes itself (a client that gives up on its reply).
std::vector<std::unique_ptr<Mirel::RawConnection>> PostPolls(int port, const TestPlayer& player, int count)
{
    std::vector<std::unique_ptr<Mirel::RawConnection>> polls;
    for (int i = 0; i < count; ++i)
    {
        const std::string body = Encode(player.Poll());
        polls.push_back(std::make_unique<Mirel::RawConnection>(port));
        EXPECT_TRUE(polls.back()->Send(std::string("POST /") + WireFormat::PathStatus +
                                       " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                       "Content-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body));
    }
    return polls;
}

// What came on each of the connections by the time (none: a byte or a close).
std::vector<std::string> AnsweredBy(std::vector<std::unique_ptr<Mirel::RawConnection>>& polls,
                                    std::chrono::steady_clock::time_point until)
{
    std::vector<std::string> answers;
    for (auto& poll : polls)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        std::string got = poll->Receive(std::max(1, static_cast<int>(left.count())));
        answers.push_back(poll->ClosedByServer() ? got + "(closed)" : got);
    }
    return answers;
}

TEST_F(GameServerTest, ANothingFaultHoldsItsRequestsUntilTheClientsGiveUpAndServesTheOthers)
{
    GameServerProcess server(folder, kSecret, {"--fault", "poll/status=nothing"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", ""};
    SignIn(client, ann);

    // Held requests, more than the threads that serve the others: no reply
    // comes at all (not an empty one) for a second, and a request of
    // another path is answered while they are held. Then the clients give
    // up: they close their connections.
    TestPlayer bob{"bob", "device-b", ""};
    {
        const auto sent = std::chrono::steady_clock::now();
        auto held = PostPolls(server.Port(), ann, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ("1\n", Post(client, WireFormat::PathSignIn, bob.SignIn()).body.substr(0, 2));
        const std::vector<std::string> answers = AnsweredBy(held, sent + std::chrono::seconds(1));
        EXPECT_EQ(std::vector<std::string>(answers.size()), answers) << "a held request was answered";
    }

    // Their holds ended, so that as many requests as the server holds at
    // once are held again, none of them answered empty for want of room.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        const auto sent = std::chrono::steady_clock::now();
        auto held = PostPolls(server.Port(), ann, 16);
        const std::vector<std::string> answers = AnsweredBy(held, sent + std::chrono::milliseconds(500));
        EXPECT_EQ(std::vector<std::string>(answers.size()), answers) << "a request was not held";
    }

    // A server that holds requests still stops at once on SIGTERM.
    auto last = PostPolls(server.Port(), ann, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int status = server.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(GameServerTest, PollsAreAnsweredWhileEveryWorkerThatWritesWaitsForTheDatabase)
{
    GameServerProcess server(folder, kSecret, {"--workers", "2"});
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", ""};
    SignIn(client, ann);
    const std::string game = [&]
    {
        TestPlayer bob{"bob", "device-b", ""};
        SignIn(client, bob);
        return CreateGame(client, ann, bob);
    }();

    // Another program holds the database's write lock (a disk that stalls
    // a commit does the same): the new accounts wait for it, on every
    // worker that writes.
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder.File("games.db").c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    std::atomic<int> signedIn{0};
    std::vector<std::string> newcomers(3);
    std::vector<std::thread> waiting;
    for (size_t i = 0; i < newcomers.size(); ++i)
        waiting.emplace_back(
            [&, i]
            {
                httplib::Client own("127.0.0.1", server.Port());
                own.set_read_timeout(30, 0);
                TestPlayer newcomer{"new" + std::to_string(i), "device-n" + std::to_string(i), ""};
                newcomers[i] = Post(own, WireFormat::PathSignIn, newcomer.SignIn()).body.substr(0, 2);
                ++signedIn;
            });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Polls and loads only read: they are answered meanwhile.
    httplib::Client reader("127.0.0.1", server.Port());
    reader.set_read_timeout(20, 0);
    const Answer poll = Post(reader, WireFormat::PathStatus, ann.Poll());
    const std::string loaded = Load(reader, ann, game);
    const int signedInMeanwhile = signedIn;
    EXPECT_EQ("1\n10\n" + game + "\n", poll.body);
    EXPECT_EQ(0u, loaded.find("1|~op")) << loaded;
    EXPECT_EQ(0, signedInMeanwhile) << "the writes did not wait: the test shows nothing";

    // The lock let go, the waiting accounts are made.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (std::thread& thread : waiting)
        thread.join();
    EXPECT_EQ((std::vector<std::string>{"1\n", "1\n", "1\n"}), newcomers);
}

namespace
{

// The opponent picker's signed part: own id, application, account name,
// password digest (only with a password), device digest, signature over
// id, name and device digest.
Fields PickerFields(const TestPlayer& p, const Fields& leading = {}, const Fields& trailing = {})
{
    Fields f = {{WireFormat::FieldClientVersion, "1"}};
    f.insert(f.end(), leading.begin(), leading.end());
    f.push_back({WireFormat::FieldPlayerId, p.id});
    f.push_back({WireFormat::FieldAppName, "Vexil"});
    f.push_back({WireFormat::FieldAccountName, p.name});
    if (!p.password.empty())
        f.push_back({WireFormat::FieldPasswordHash, Sha1Hex(p.password)});
    f.push_back({WireFormat::FieldDeviceHash, p.DeviceHash()});
    f.push_back({WireFormat::FieldSignature, Sign({p.id, p.name, p.DeviceHash()})});
    f.insert(f.end(), trailing.begin(), trailing.end());
    return f;
}

void Link(httplib::Client& client, const TestPlayer& p, const char* field, const std::string& identity)
{
    const Fields f = {{WireFormat::FieldClientVersion, "1"},
                      {WireFormat::FieldAccountName, p.name},
                      {WireFormat::FieldHardwareId, p.device},
                      {WireFormat::FieldDeviceHash, p.DeviceHash()},
                      {WireFormat::FieldPlayerId, p.id},
                      {WireFormat::FieldSignature, Sign({p.id, p.name, p.DeviceHash()})},
                      {field, identity}};
    ASSERT_EQ("1\n", Post(client, WireFormat::PathLinkIdentity, f).body);
}

} // namespace

TEST_F(GameServerTest, FriendLookUpAndNamesAnswerFromTheStoreThroughARestart)
{
    auto server = std::make_unique<GameServerProcess>(folder, kSecret);
    ASSERT_GT(server->Port(), 0) << server->Line();
    TestPlayer ann{"ann", "device-a", "secret pw"};
    TestPlayer bob{"bob", "device-b", ""};
    TestPlayer cid{"cid", "device-c", ""};
    {
        httplib::Client client("127.0.0.1", server->Port());
        for (TestPlayer* p : {&ann, &bob, &cid})
            SignIn(client, *p);
        Link(client, ann, WireFormat::FieldSocialNetworkId, "sn-ann");
        Link(client, bob, WireFormat::FieldSocialNetworkId, "sn-bob");
        Link(client, cid, WireFormat::FieldGcPlayerId, "G:cid");
    }
    // Nothing is lost when the server stops between the seeding and the
    // look-up.
    server.reset();
    server = std::make_unique<GameServerProcess>(folder, kSecret);
    ASSERT_GT(server->Port(), 0) << server->Line();
    httplib::Client client("127.0.0.1", server->Port());

    auto lookup = [&](const TestPlayer& p, const std::string& platform, const std::string& ids)
    {
        return Post(client, WireFormat::PathFriendLookup,
                    PickerFields(p, {}, {{WireFormat::FieldPlatform, platform}, {WireFormat::FieldFriendIds, ids}}))
            .body;
    };
    // One player id per identifier in batch order; -1 for strangers and
    // for the asker's own identity.
    EXPECT_EQ("1\n1\n-1," + bob.id + ",-1\n", lookup(ann, "sn", "sn-nobody,sn-bob,sn-ann"));
    EXPECT_EQ("1\n1\n" + cid.id + "\n", lookup(bob, "gc", "G:cid"));
    EXPECT_EQ("1\n1\n-1\n", lookup(bob, "gc", "sn-ann")) << "an identity counts only on its own platform";
    std::string twenty = "f0";
    for (int i = 1; i < 20; ++i)
        twenty += ",f" + std::to_string(i);
    const std::string twentyOne = twenty + ",f20";
    EXPECT_EQ(0u, lookup(ann, "sn", twenty).rfind("1\n1\n-1,", 0));

    auto name = [&](const TestPlayer& p, const std::string& opponent) {
        return Post(client, WireFormat::PathPlayerName, PickerFields(p, {{WireFormat::FieldOpponentId, opponent}}))
            .body;
    };
    EXPECT_EQ("1\nbob\n", name(ann, bob.id));
    EXPECT_EQ("0\n4\n", name(ann, "999999"));

    // Refusals: malformed requests with 12, an unproven asker with 2.
    TestPlayer wrongDevice = bob;
    wrongDevice.device = "device-x";
    TestPlayer wrongPassword = ann;
    wrongPassword.password = "guess";
    TestPlayer otherName = bob;
    otherName.id = cid.id;
    const struct
    {
        const char* what;
        std::string reply, expected;
    } refusals[] = {
        {"21 identifiers", lookup(ann, "sn", twentyOne), "0\n12\n"},
        {"an unknown platform", lookup(ann, "xx", "sn-bob"), "0\n12\n"},
        {"an empty identifier", lookup(ann, "sn", "sn-bob,,sn-ann"), "0\n12\n"},
        {"a control character", lookup(ann, "sn", std::string("sn-b\x01ob")), "0\n12\n"},
        {"another device", lookup(wrongDevice, "sn", "sn-ann"), "0\n2\n"},
        {"a wrong password", lookup(wrongPassword, "sn", "sn-bob"), "0\n2\n"},
        {"another player's id", lookup(otherName, "sn", "sn-ann"), "0\n2\n"},
        {"a non-numeric opponent", name(ann, "bob"), "0\n12\n"},
        {"a name request by another device", name(wrongDevice, ann.id), "0\n2\n"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(r.expected, r.reply) << r.what;
    // The signature covers id, name and device digest (and the request's
    // time and nonce): a changed one is refused.
    Fields forged = PickerFields(ann, {}, {{WireFormat::FieldPlatform, "sn"}, {WireFormat::FieldFriendIds, "sn-bob"}});
    for (auto& field : forged)
        if (field.first == WireFormat::FieldSignature)
            field.second = Sha1Hex("forged");
    EXPECT_EQ("0\n6\n", Post(client, WireFormat::PathFriendLookup, forged).body);
    // The opponent comes first in a name request.
    Fields late = PickerFields(ann, {}, {{WireFormat::FieldOpponentId, bob.id}});
    EXPECT_EQ("0\n12\n", Post(client, WireFormat::PathPlayerName, late).body);
}

namespace
{

// The new-game panel's address requests: own id, account name, password
// digest (only with a password), the address digest, device digest; the
// registration also signs its digest.
Fields AddressFields(const TestPlayer& p, const char* digestField, const std::string& digest, bool signDigest)
{
    Fields f = {{WireFormat::FieldClientVersion, "1"}};
    if (!p.password.empty())
        f.push_back({WireFormat::FieldPasswordHash, Sha1Hex(p.password)});
    f.push_back({WireFormat::FieldAccountName, p.name});
    f.push_back({digestField, digest});
    f.push_back({WireFormat::FieldDeviceHash, p.DeviceHash()});
    f.push_back({WireFormat::FieldPlayerId, p.id});
    f.push_back({WireFormat::FieldSignature, Sign({p.id, p.name, p.DeviceHash(), signDigest ? digest : ""})});
    return f;
}

} // namespace

TEST_F(GameServerTest, PlayersAreFoundByTheDigestOfTheirAddressThroughARestart)
{
    auto server = std::make_unique<GameServerProcess>(folder, kSecret);
    ASSERT_GT(server->Port(), 0) << server->Line();
    TestPlayer ann{"ann", "device-a", "secret pw"};
    TestPlayer bob{"bob", "device-b", ""};
    TestPlayer cid{"cid", "device-c", ""};
    TestPlayer dan{"dan", "device-d", ""};
    const std::string shared = Sha1Hex("family@example.org"), bobs = Sha1Hex("bob@example.org");
    auto enrol = [](httplib::Client& client, const TestPlayer& p, const std::string& digest) {
        return Post(client, WireFormat::PathAddressRegister,
                    AddressFields(p, WireFormat::FieldAddressHash, digest, true));
    };
    {
        httplib::Client client("127.0.0.1", server->Port());
        for (TestPlayer* p : {&ann, &bob, &cid, &dan})
            SignIn(client, *p);
        EXPECT_EQ("1\n", enrol(client, ann, shared).body);
        EXPECT_EQ("1\n", enrol(client, bob, shared).body);
        // A second registration replaces the first.
        EXPECT_EQ("1\n", enrol(client, bob, bobs).body);
        EXPECT_EQ("1\n", enrol(client, cid, shared).body);
        EXPECT_EQ("1\n", enrol(client, dan, shared).body);
        // An empty digest forgets Dan's address.
        EXPECT_EQ("1\n", enrol(client, dan, "").body);
        CreateGame(client, cid, ann);
    }
    server.reset();
    server = std::make_unique<GameServerProcess>(folder, kSecret);
    ASSERT_GT(server->Port(), 0) << server->Line();
    httplib::Client client("127.0.0.1", server->Port());
    auto find = [&](const TestPlayer& p, const std::string& digest)
    {
        return Post(client, WireFormat::PathAddressLookup, AddressFields(p, WireFormat::FieldSearchHash, digest, false))
            .body;
    };

    // The candidate search's lines: count, then id, active games, name; the
    // asker is never among them.
    EXPECT_EQ("1\n1\n" + bob.id + "\n0\nbob\n", find(ann, bobs));
    EXPECT_EQ("1\n1\n" + cid.id + "\n1\ncid\n", find(ann, shared));
    EXPECT_EQ("1\n2\n" + ann.id + "\n1\nann\n" + cid.id + "\n1\ncid\n", find(bob, shared));
    EXPECT_EQ("0\n4\n", find(ann, Sha1Hex("nobody@example.org")));

    // The address never reaches the server: only digests are kept.
    for (const char* name : {"games.db", "games.db-wal"})
    {
        std::ifstream file(folder.File(name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::string::npos, bytes.find("example.org")) << name;
    }

    TestPlayer wrongDevice = bob;
    wrongDevice.device = "device-x";
    TestPlayer otherId = bob;
    otherId.id = cid.id;
    Fields forged = AddressFields(ann, WireFormat::FieldAddressHash, bobs, true);
    forged[2].second = "bob";
    Fields unsignedDigest = AddressFields(bob, WireFormat::FieldAddressHash, shared, false);
    Fields extra = AddressFields(ann, WireFormat::FieldSearchHash, bobs, false);
    extra.push_back({WireFormat::FieldSearchText, "bob@example.org"});
    const struct
    {
        const char* what;
        std::string reply, expected;
    } refusals[] = {
        {"a digest that is no digest", find(ann, "bob@example.org"), "0\n12\n"},
        {"an empty look-up", find(ann, ""), "0\n12\n"},
        {"the address in the clear", Post(client, WireFormat::PathAddressLookup, extra).body, "0\n12\n"},
        {"another device", find(wrongDevice, shared), "0\n2\n"},
        {"another player's id", find(otherId, shared), "0\n2\n"},
        {"a registration for another account", Post(client, WireFormat::PathAddressRegister, forged).body, "0\n6\n"},
        {"a registration whose digest is not signed",
         Post(client, WireFormat::PathAddressRegister, unsignedDigest).body, "0\n6\n"},
        {"a registration from another device", enrol(client, wrongDevice, shared).body, "0\n2\n"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(r.expected, r.reply) << r.what;
    // Nothing refused was kept: Bob is still found by his own address only.
    EXPECT_EQ("1\n2\n" + ann.id + "\n1\nann\n" + cid.id + "\n1\ncid\n", find(bob, shared));
}

// ---- several servers on one PostgreSQL database ----

class SharedDatabaseTest : public GameServerTest
{
protected:
    void SetUp() override
    {
        Mirel::PostgresCluster& cluster = Mirel::PostgresCluster::Shared();
        if (!cluster.Available())
            GTEST_SKIP() << cluster.SkipReason();
        database = cluster.NewDatabase();
    }

    std::unique_ptr<GameServerProcess> StartServer()
    {
        auto server =
            std::make_unique<GameServerProcess>(folder, kSecret, std::vector<std::string>{"--database", database});
        EXPECT_GT(server->Port(), 0) << server->Line();
        return server;
    }

    std::string database;
};

// Two players signed in on two servers play one game; either server's
// polls see every move; one server killed with -9 and started again loses
// nothing it acknowledged.
TEST_F(SharedDatabaseTest, PlayersOnTwoServersPlayOneGameThroughAKill)
{
    std::unique_ptr<GameServerProcess> first = StartServer(), second = StartServer();
    ASSERT_TRUE(first->Port() > 0 && second->Port() > 0);
    auto one = std::make_unique<httplib::Client>("127.0.0.1", first->Port());
    httplib::Client two("127.0.0.1", second->Port());
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    SignIn(*one, ann);
    SignIn(two, bob);
    const std::string game = CreateGame(*one, ann, bob);
    ASSERT_FALSE(game.empty());
    for (int counter = 2; counter <= 10; ++counter)
    {
        if (counter == 6)
        {
            EXPECT_EQ(SIGKILL, WTERMSIG(first->Stop(SIGKILL)));
            first = StartServer();
            one = std::make_unique<httplib::Client>("127.0.0.1", first->Port());
        }
        const bool bobs = counter % 2 == 0;
        httplib::Client& mover = bobs ? two : *one;
        const std::string ctr = std::to_string(counter);
        const std::string move = Encode((bobs ? bob : ann).Turn(game, ctr, "QUJD"));
        ASSERT_EQ("1|~ig0\n", PostBody(mover, WireFormat::PathSubmitTurn, move).body) << "move " << counter;
        // The same signed request replayed to the other server is refused
        // there as a replay: the servers share the nonces they have seen.
        if (counter == 4)
        {
            EXPECT_EQ("0\n18\n", PostBody(bobs ? *one : two, WireFormat::PathSubmitTurn, move).body);
        }
        for (httplib::Client* client : {one.get(), &two})
        {
            EXPECT_NE(std::string::npos, Load(*client, ann, game).find("|~ct" + ctr + "|")) << counter;
            EXPECT_EQ("1\n10\n" + game + "\n", Post(*client, WireFormat::PathStatus, bob.Poll()).body);
        }
    }
}

// 50 moves at once on one game, half through each server, from both
// players and with counters 2 to 6: no counter is taken twice, the taken
// ones follow each other from 2, and the game keeps the highest taken.
TEST_F(SharedDatabaseTest, ARaceOfMovesAcrossTwoServersTakesOnePerCounter)
{
    std::unique_ptr<GameServerProcess> first = StartServer(), second = StartServer();
    ASSERT_TRUE(first->Port() > 0 && second->Port() > 0);
    httplib::Client setup("127.0.0.1", first->Port());
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    SignIn(setup, ann);
    SignIn(setup, bob);
    const std::string game = CreateGame(setup, ann, bob);
    ASSERT_FALSE(game.empty());

    constexpr int kMoves = 50;
    std::vector<std::string> replies(kMoves);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < kMoves; ++i)
        threads.emplace_back(
            [&, i]
            {
                httplib::Client client("127.0.0.1", (i % 2 ? first : second)->Port());
                const TestPlayer& mover = (i / 2) % 2 ? ann : bob;
                const Fields move = mover.Turn(game, std::to_string(2 + i % 5), "QUJD");
                ++ready;
                while (ready.load() < kMoves)
                    std::this_thread::yield();
                replies[i] = Post(client, WireFormat::PathSubmitTurn, move).body;
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int> taken;
    for (int i = 0; i < kMoves; ++i)
    {
        if (replies[i] == "1|~ig0\n")
            taken.push_back(2 + i % 5);
        else
            EXPECT_TRUE(replies[i] == "0\n10\n" || replies[i] == "0\n14\n" || replies[i] == "0\n12\n") << replies[i];
    }
    ASSERT_FALSE(taken.empty());
    std::sort(taken.begin(), taken.end());
    EXPECT_TRUE(std::adjacent_find(taken.begin(), taken.end()) == taken.end()) << "a counter taken twice";
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(static_cast<int>(2 + i), taken[i]) << "a counter skipped";
    const std::string loaded = Load(setup, ann, game);
    EXPECT_NE(std::string::npos, loaded.find("|~ct" + std::to_string(taken.back()) + "|")) << loaded;
}

// A database file the server may not write is refused at start with the
// cause, instead of answering every write with a failure. As root (who may
// write any file) the server is run as the user nobody.
TEST_F(GameServerTest, ADatabaseFileThatCannotBeWrittenIsRefusedAtStart)
{
    {
        GameServerProcess server(folder, kSecret);
        ASSERT_GT(server.Port(), 0) << server.Line();
        httplib::Client client("127.0.0.1", server.Port());
        TestPlayer ann{"ann", "device-a", ""};
        SignIn(client, ann);
    }
    const std::string prefix = geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    ASSERT_EQ(0,
              std::system(("chmod 0755 " + folder.Path() + " && chmod 0444 " + folder.File("games.db") + "*").c_str()));
    const std::string command = prefix + VEXIL_SERVER_PATH + " --listen 127.0.0.1:0 --database " +
                                folder.File("games.db") + " --config " + folder.File("server.conf") +
                                " > /dev/null 2> " + folder.File("start.log");
    const int status = std::system(command.c_str());
    std::ifstream logFile(folder.File("start.log"));
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(std::string::npos, log.find("read-only")) << log;
}

// While its database is gone, the server answers with the storage refusal
// (not as if the request were malformed), and goes on by itself once the
// database is back; nothing it acknowledged before is lost.
TEST_F(SharedDatabaseTest, TheDatabaseLostAndBackIsAStorageRefusalMeanwhile)
{
    std::unique_ptr<GameServerProcess> server = StartServer();
    ASSERT_GT(server->Port(), 0);
    httplib::Client client("127.0.0.1", server->Port());
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    SignIn(client, ann);
    SignIn(client, bob);
    const std::string game = CreateGame(client, ann, bob);

    Mirel::PostgresCluster& cluster = Mirel::PostgresCluster::Shared();
    ASSERT_TRUE(cluster.Stop());
    const Answer refused = Post(client, WireFormat::PathSubmitTurn, bob.Turn(game, "2", "QUJD"));
    const bool started = cluster.Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(503, refused.status);
    EXPECT_EQ("0\n" + std::to_string(WireFormat::RefusalStorageFailed) + "\n", refused.body);

    EXPECT_EQ("1|~ig0\n", Post(client, WireFormat::PathSubmitTurn, bob.Turn(game, "2", "QUJD")).body);
    EXPECT_NE(std::string::npos, Load(client, ann, game).find("|~ct2|"));
}

TEST_F(GameServerTest, FieldsAtTheirLimitsAreRefusedWithACodeStoringNothing)
{
    GameServerProcess server(folder, kSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    SignIn(client, ann);
    SignIn(client, bob);
    // Bob's turn, counter 1, 18 results worth 2.5, state "AAEC".
    const std::string game = CreateGame(client, ann, bob);
    auto with = [](Fields fields, const std::string& name, const std::string& value)
    {
        for (auto& field : fields)
            if (field.first == name)
                field.second = value;
        return fields;
    };
    auto named = [](const std::string& name)
    {
        TestPlayer player{name, "device-x", ""};
        return player.SignIn();
    };
    const Fields turn = bob.Turn(game, "2", "QUJD");
    const Fields push = bob.Push(ann.id, game);
    const std::string malformed = "0\n12\n";
    const struct
    {
        const char* what;
        const char* path;
        Fields fields;
        std::string reply;
    } cases[] = {
        {"an empty name", WireFormat::PathSignIn, named(""), malformed},
        {"an over-long name", WireFormat::PathSignIn, named(std::string(33, 'n')), malformed},
        {"a name that is not UTF-8", WireFormat::PathSignIn, named("ann\xff\xfe"), malformed},
        {"a cut UTF-8 sequence", WireFormat::PathSignIn, named("ann\xc3"), malformed},
        {"an over-long device digest",
         WireFormat::PathSignIn,
         {{"ver", "1"},
          {"app", "Vexil"},
          {"acct", "dan"},
          {"dev", std::string(41, 'a')},
          {"sig", Sign({"dan", std::string(41, 'a')})}},
         malformed},
        {"a result that is not a number", WireFormat::PathSubmitTurn, with(turn, "rvalue", "nan"), malformed},
        {"an infinite result", WireFormat::PathSubmitTurn, with(turn, "rvalue", "1e999"), malformed},
        {"an empty result", WireFormat::PathSubmitTurn, with(turn, "rvalue", ""), malformed},
        {"a negative result count", WireFormat::PathSubmitTurn, with(turn, "rcount", "-3"), malformed},
        {"a huge result count", WireFormat::PathSubmitTurn, with(turn, "rcount", "99999999999"), malformed},
        {"a negative counter", WireFormat::PathSubmitTurn, bob.Turn(game, "-1", "QUJD"), "0\n10\n"},
        {"a huge counter", WireFormat::PathSubmitTurn, bob.Turn(game, "99999999999", "QUJD"), malformed},
        {"a negative game", WireFormat::PathSubmitTurn, bob.Turn("-5", "2", "QUJD"), "0\n4\n"},
        {"a huge game", WireFormat::PathSubmitTurn, bob.Turn("99999999999999999999", "2", "QUJD"), malformed},
        {"a state that is not base 64", WireFormat::PathSubmitTurn, bob.Turn(game, "2", "\xff\xfe"), malformed},
        {"an over-long game text", WireFormat::PathSubmitTurn, with(turn, "gtext", std::string(257, 't')), malformed},
        {"a game created with a negative counter", WireFormat::PathCreateGame,
         with(ann.CreateGame(bob.id, true), "ctr", "-1"), malformed},
        {"a game created with a result that is not a number", WireFormat::PathCreateGame,
         with(ann.CreateGame(bob.id, true), "rvalue", "nan"), malformed},
        {"an over-long push", WireFormat::PathPushMessage, with(push, "text", std::string(257, 'p')), malformed},
        {"a push that is not UTF-8", WireFormat::PathPushMessage, with(push, "text", "\xc0\xaf"), malformed},
        {"a push to a negative player", WireFormat::PathPushMessage, bob.Push("-1", game), "0\n8\n"},
    };
    for (const auto& c : cases)
    {
        const Answer answer = Post(client, c.path, c.fields);
        EXPECT_EQ(c.reply, answer.body) << c.what;
        EXPECT_EQ(c.reply == malformed ? 400 : 200, answer.status) << c.what;
    }

    // Nothing was kept: the one game as it was, no new player, no push.
    EXPECT_EQ("1\n10\n" + game + "\n", Post(client, WireFormat::PathStatus, ann.Poll()).body);
    EXPECT_EQ("1\n10\n" + game + "\n", Post(client, WireFormat::PathStatus, bob.Poll()).body);
    const std::string loaded = Load(client, ann, game);
    EXPECT_EQ("1|~op" + bob.id + "|~en0|~sf0|~ct1|~fd0|~gi18|~stAAEC|~fa2.5|~fb0|~fc0|~gtclassic\n", loaded);
    TestPlayer dan{"dan", "device-x", ""};
    SignIn(client, dan);
    EXPECT_EQ(std::to_string(std::stoi(bob.id) + 1), dan.id) << "a refused sign-in made an account";
    auto pending = FetchPending(client, ann.PendingBody());
    ASSERT_TRUE(pending);
    EXPECT_EQ("", pending->body);
}

// Requests that act for someone else, or out of step with a game: each is
// refused with its code, and afterwards the players, the game and the
// pushes are as they were.
TEST_F(GameServerTest, HostileRequestsAreRefusedLeavingEverythingAsItWas)
{
    GameServerProcess server(folder, kSecret);
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    TestPlayer ann{"ann", "device-a", ""};
    TestPlayer bob{"bob", "device-b", ""};
    TestPlayer eve{"eve", "device-e", ""};
    SignIn(client, ann);
    SignIn(client, bob);
    SignIn(client, eve);
    // Bob's turn, counter 1, state "AAEC".
    const std::string game = CreateGame(client, ann, bob);
    ASSERT_FALSE(game.empty());
    // Eve has as many invitations open as one may (to Fay and Gus, who
    // have not answered them).
    TestPlayer fay{"fay", "device-f", ""};
    TestPlayer gus{"gus", "device-g", ""};
    SignIn(client, fay);
    SignIn(client, gus);
    std::vector<std::string> invitations;
    for (int i = 0; i < 15; ++i)
        invitations.push_back(CreateGame(client, eve, i % 2 ? fay : gus));
    auto with = [](Fields fields, const std::string& name, const std::string& value)
    {
        for (auto& field : fields)
            if (field.first == name)
                field.second = value;
        return fields;
    };
    // A field written down in front of the signature.
    auto plus = [](Fields fields, const std::string& name, const std::string& value)
    {
        fields.insert(fields.end() - 1, {name, value});
        return fields;
    };
    const auto code = [](int refusal) { return "0\n" + std::to_string(refusal) + "\n"; };
    // Requests taken off the wire once and sent again: a sign-in (which
    // would open a session for whoever sends it) and an acknowledgement.
    const Fields annSignIn = plus(ann.SignIn(), WireFormat::FieldNonce, "captured-sign-in-0001");
    ASSERT_TRUE(std::regex_match(Post(client, WireFormat::PathSignIn, annSignIn).body, kSignedIn));
    const std::string annSession = Sessions()[ann.name];
    const Fields annAck =
        plus(ann.Action(WireFormat::PathAcknowledgeGame, game), WireFormat::FieldNonce, "captured-ack-000001");
    ASSERT_EQ("1\n", Post(client, WireFormat::PathAcknowledgeGame, annAck).body);
    const std::string longAgo = std::to_string(std::time(nullptr) - 3600);
    const std::string nextHour = std::to_string(std::time(nullptr) + 3600);
    const std::string stale = code(WireFormat::RefusalStaleRequest) + "[0-9]+\n";
    // The device's matched opponent, asked for Ann's device.
    const Fields annDeviceMatch = {{"ver", "1"},       {"dev", ann.DeviceHash()}, {"hwid", ann.device},
                                   {"acct", ann.name}, {"pid", ann.id},           {"sig", Sign({ann.DeviceHash()})}};
    const std::string malformed = code(WireFormat::RefusalMalformed);
    const struct
    {
        const char* what;
        const char* path;
        Fields fields;
        std::string reply; // a pattern
    } cases[] = {
        // Replayed requests, requests of another time, and requests that
        // name a player without a session of theirs.
        {"a sign-in sent again", WireFormat::PathSignIn, annSignIn, code(WireFormat::RefusalReplayed)},
        {"an acknowledgement sent again", WireFormat::PathAcknowledgeGame, annAck, code(WireFormat::RefusalReplayed)},
        {"a move an hour old", WireFormat::PathSubmitTurn,
         plus(bob.Turn(game, "2", "QUJD"), WireFormat::FieldRequestTime, longAgo), stale},
        {"a move dated an hour ahead", WireFormat::PathSubmitTurn,
         plus(bob.Turn(game, "2", "QUJD"), WireFormat::FieldRequestTime, nextHour), stale},
        {"a sign-in an hour old", WireFormat::PathSignIn, plus(eve.SignIn(), WireFormat::FieldRequestTime, longAgo),
         stale},
        // Every kind of handler tells a stale request the server's time.
        {"an address look-up an hour old", WireFormat::PathAddressLookup,
         plus(AddressFields(ann, WireFormat::FieldSearchHash, Sha1Hex("bob@example.org"), false),
              WireFormat::FieldRequestTime, longAgo),
         stale},
        {"a friends look-up an hour old", WireFormat::PathFriendLookup,
         plus(PickerFields(ann, {}, {{WireFormat::FieldPlatform, "sn"}, {WireFormat::FieldFriendIds, "sn-bob"}}),
              WireFormat::FieldRequestTime, longAgo),
         stale},
        {"a move without a session", WireFormat::PathSubmitTurn,
         plus(bob.Turn(game, "2", "QUJD"), WireFormat::FieldSession, ""), code(WireFormat::RefusalNoSession)},
        {"a move with a made-up session", WireFormat::PathSubmitTurn,
         plus(bob.Turn(game, "2", "QUJD"), WireFormat::FieldSession, std::string(64, 'a')),
         code(WireFormat::RefusalNoSession)},
        {"a move with another player's session", WireFormat::PathSubmitTurn,
         plus(bob.Turn(game, "2", "QUJD"), WireFormat::FieldSession, annSession), code(WireFormat::RefusalNoSession)},
        {"a poll with another player's session", WireFormat::PathStatus,
         plus(bob.Poll(), WireFormat::FieldSession, annSession), code(WireFormat::RefusalNoSession)},
        {"a move whose signature leaves out its time", WireFormat::PathSubmitTurn,
         with(plus(bob.Turn(game, "2", "QUJD"), WireFormat::FieldRequestTime, NowText()), WireFormat::FieldSignature,
              Sha1Hex(bob.name + bob.DeviceHash() + game + "2" + kSecret)),
         code(WireFormat::RefusalBadSignature)},
        // The device's matched opponent only for the device itself, and,
        // once an account signed in from it, only for that account.
        {"a device's match asked by a stranger who knows its digest", WireFormat::PathMatchDevice,
         with(annDeviceMatch, "hwid", "guessed"), code(WireFormat::RefusalLoginRefused)},
        {"a device's match asked without its account",
         WireFormat::PathMatchDevice,
         {{"ver", "1"}, {"dev", ann.DeviceHash()}, {"hwid", ann.device}, {"sig", Sign({ann.DeviceHash()})}},
         code(WireFormat::RefusalLoginRefused)},
        {"a device's match asked by another account", WireFormat::PathMatchDevice,
         with(with(annDeviceMatch, "acct", eve.name), "pid", eve.id), code(WireFormat::RefusalLoginRefused)},
        {"a device's match asked with its account's name but no session", WireFormat::PathMatchDevice,
         plus(annDeviceMatch, WireFormat::FieldSession, ""), code(WireFormat::RefusalNoSession)},
        {"a device's match asked by digest alone",
         WireFormat::PathMatchDevice,
         {{"ver", "1"}, {"dev", Sha1Hex("guessed")}, {"sig", Sign({Sha1Hex("guessed")})}},
         malformed},
        {"a move whose counter skips to the largest", WireFormat::PathSubmitTurn, bob.Turn(game, "2147483647", "QUJD"),
         malformed},
        {"a move whose counter skips one", WireFormat::PathSubmitTurn, bob.Turn(game, "3", "QUJD"), malformed},
        {"a fresh game created with a counter", WireFormat::PathCreateGame,
         with(ann.CreateGame(eve.id, true), WireFormat::FieldGameCounter, "2147483647"), malformed},
        {"a game created with its first move and a counter past it", WireFormat::PathCreateGame,
         with(ann.CreateGame(eve.id, false, "AAEC"), WireFormat::FieldGameCounter, "2"), malformed},
        // Loading or creating names the player by id: the account and the
        // device it signed in from must be that player's.
        {"a stranger loading a game by its player's id", WireFormat::PathLoadGame,
         with(with(bob.Load(game), "acct", eve.name), "dev", eve.DeviceHash()), code(WireFormat::RefusalLoginRefused)},
        {"a load with the player's name from another device", WireFormat::PathLoadGame,
         with(bob.Load(game), "dev", eve.DeviceHash()), code(WireFormat::RefusalLoginRefused)},
        {"a load without account and device",
         WireFormat::PathLoadGame,
         {{"ver", "1"}, {"pid", bob.id}, {"gid", game}, {"sig", Sign({bob.id, game})}},
         malformed},
        {"a player loading a game of others", WireFormat::PathLoadGame, eve.Load(game),
         code(WireFormat::RefusalNotYourGame)},
        {"a stranger creating a game in another player's name", WireFormat::PathCreateGame,
         with(with(ann.CreateGame(eve.id, true), "acct", eve.name), "dev", eve.DeviceHash()),
         code(WireFormat::RefusalLoginRefused)},
        {"a game created without account and device",
         WireFormat::PathCreateGame,
         {{"ver", "1"},
          {"opp", eve.id},
          {"pid", ann.id},
          {"ctr", "0"},
          {"rcount", "18"},
          {"rvalue", "0"},
          {"gtext", ""},
          {"fresh", "1"},
          {"sig", Sign({ann.id, eve.id})}},
         malformed},
        // A captured acknowledgement, replayed as an end or a removal, or
        // an action signed for one game sent for another.
        {"an acknowledgement replayed as an end", WireFormat::PathEndGame,
         bob.Action(WireFormat::PathAcknowledgeGame, game), code(WireFormat::RefusalBadSignature)},
        {"an acknowledgement replayed as a removal", WireFormat::PathRemoveGame,
         bob.Action(WireFormat::PathAcknowledgeGame, game), code(WireFormat::RefusalBadSignature)},
        {"an acknowledgement signed as older clients do, replayed as an end", WireFormat::PathEndGame,
         bob.Action("", game, true), code(WireFormat::RefusalBadSignature)},
        {"an acknowledgement signed as older clients do, replayed as a removal", WireFormat::PathRemoveGame,
         bob.Action("", game, true), code(WireFormat::RefusalBadSignature)},
        {"an end signed for another game", WireFormat::PathEndGame,
         with(bob.Action(WireFormat::PathEndGame, "999"), WireFormat::FieldGameId, game),
         code(WireFormat::RefusalBadSignature)},
        {"a stranger removing a game of others", WireFormat::PathRemoveGame,
         eve.Action(WireFormat::PathRemoveGame, game), code(WireFormat::RefusalNotYourGame)},
        {"a stranger ending a game by its player's id", WireFormat::PathEndGame,
         with(eve.Action(WireFormat::PathEndGame, game), WireFormat::FieldPlayerId, bob.id),
         code(WireFormat::RefusalLoginRefused)},
        // Pushes pass only between the two players of the game they name.
        {"a push from a stranger about a game of others", WireFormat::PathPushMessage, eve.Push(ann.id, game),
         code(WireFormat::RefusalNotYourGame)},
        {"a push about no game", WireFormat::PathPushMessage,
         with(bob.Push(ann.id, game), WireFormat::FieldPushCustom, "turn"), code(WireFormat::RefusalNotYourGame)},
        {"a push about a game that is not there", WireFormat::PathPushMessage, bob.Push(ann.id, "999"),
         code(WireFormat::RefusalNotYourGame)},
        {"a push to oneself about one's game", WireFormat::PathPushMessage, bob.Push(bob.id, game),
         code(WireFormat::RefusalNotYourGame)},
        {"a push sent in another player's name", WireFormat::PathPushMessage,
         with(eve.Push(ann.id, game), WireFormat::FieldPlayerId, bob.id), code(WireFormat::RefusalLoginRefused)},
        // A flood of invitations stops at the open ones' limit.
        {"one invitation more than may be open", WireFormat::PathCreateGame, eve.CreateGame(ann.id, false, "AAEC"),
         code(WireFormat::RefusalTooManyInvitations)},
        {"a fresh invitation more than may be open", WireFormat::PathCreateGame, eve.CreateGame(bob.id, true),
         code(WireFormat::RefusalTooManyInvitations)},
        {"a push without its sender",
         WireFormat::PathPushMessage,
         {{"ver", "1"},
          {"to", ann.id},
          {"text", "hi"},
          {"custom", "turn\n" + game},
          {"class", "2"},
          {"sig", Sign({ann.id})}},
         malformed},
    };
    for (const auto& c : cases)
    {
        const Answer answer = Post(client, c.path, c.fields);
        EXPECT_TRUE(std::regex_match(answer.body, std::regex(c.reply))) << c.what << ": " << answer.body;
    }

    // Everything as it was: the one game, still Bob's to move at counter
    // 1, no game of Eve's against Ann or Bob, no pushes for anyone.
    for (const TestPlayer* p : {&ann, &bob})
        EXPECT_EQ("1\n10\n" + game + "\n", Post(client, WireFormat::PathStatus, p->Poll()).body) << p->name;
    const Answer details = Post(client, WireFormat::PathGameDetails, bob.Poll(WireFormat::FieldPollGameIdList, game));
    const std::vector<std::string> lines = Lines(details.body);
    ASSERT_GT(lines.size(), 7u) << details.body;
    EXPECT_EQ(bob.id, lines[5]) << "the turn";
    EXPECT_EQ("1|~op" + ann.id + "|~en0|~sf1|~ct1|~fd0|~gi18|~stAAEC|~fa2.5|~fb0|~fc0|~gtclassic\n",
              Load(client, bob, game));
    // An invitation declined (removed by its opponent) or answered with a
    // move is no longer open: Eve may invite again, once for each.
    ASSERT_EQ("1\n",
              Post(client, WireFormat::PathRemoveGame, gus.Action(WireFormat::PathRemoveGame, invitations[0])).body);
    ASSERT_EQ("1|~ig0\n", Post(client, WireFormat::PathSubmitTurn, fay.Turn(invitations[1], "2", "QUJD")).body);
    const Answer again = Post(client, WireFormat::PathCreateGame, eve.CreateGame(fay.id, true));
    EXPECT_TRUE(std::regex_match(again.body, std::regex("1\\|~ig0\\|~ng[0-9]+\n"))) << again.body;
    const Answer more = Post(client, WireFormat::PathCreateGame, eve.CreateGame(gus.id, true));
    EXPECT_TRUE(std::regex_match(more.body, std::regex("1\\|~ig0\\|~ng[0-9]+\n"))) << more.body;
    EXPECT_EQ(code(WireFormat::RefusalTooManyInvitations),
              Post(client, WireFormat::PathCreateGame, eve.CreateGame(fay.id, true)).body);

    // Another player's pushes are not given to a stranger's account or
    // device.
    TestPlayer eveAsBob = eve;
    eveAsBob.id = bob.id;
    TestPlayer bobElsewhere = bob;
    bobElsewhere.device = eve.device;
    ASSERT_EQ("1\n", Post(client, WireFormat::PathPushMessage, ann.Push(bob.id, game, "for bob")).body);
    for (const TestPlayer* p : {&eveAsBob, &bobElsewhere})
    {
        auto taken = FetchPending(client, p->PendingBody());
        ASSERT_TRUE(taken);
        EXPECT_EQ(403, taken->status);
        EXPECT_EQ("", taken->body);
    }
    // Bob's own device whose session is gone is told so (and signs in
    // again); his pushes stay pending.
    const std::string bobSession = Sessions()[bob.name];
    for (const std::string& lost : {std::string(), std::string(64, 'e')})
    {
        Sessions()[bob.name] = lost;
        auto refused = FetchPending(client, bob.PendingBody());
        ASSERT_TRUE(refused);
        EXPECT_EQ(403, refused->status);
        EXPECT_EQ(code(WireFormat::RefusalNoSession), refused->body) << "session '" << lost << "'";
    }
    Sessions()[bob.name] = bobSession;
    auto own = FetchPending(client, bob.PendingBody());
    ASSERT_TRUE(own);
    EXPECT_EQ("{\"aps\": {\"alert\": \"for bob\"}, \"customval\": \"turn\\u000a" + game + "\"}\n", own->body);
    for (const TestPlayer* p : {&ann, &bob, &eve})
    {
        auto pending = FetchPending(client, p->PendingBody());
        ASSERT_TRUE(pending);
        EXPECT_EQ("", pending->body) << p->name;
    }
}
