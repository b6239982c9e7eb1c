// The game server's store, the same cases on both of its databases: a
// SQLite file in a scratch folder, and a fresh database in a throwaway
// PostgreSQL cluster of the test program's own.

#include "tools/gameserver/Store.h"

#include "tools/gameserver/Digest.h"
#include "tools/gameserver/Sql.h"

#include "support/PostgresCluster.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace GameServer;
using Mirel::PostgresCluster;
using Mirel::ScratchFolder;

class StoreTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (IsPostgres())
        {
            PostgresCluster& cluster = PostgresCluster::Shared();
            if (!cluster.Available())
                GTEST_SKIP() << cluster.SkipReason();
            database = cluster.NewDatabase();
        }
        else
            database = folder.File("games.db");
        store = OpenStore(database);
    }

    bool IsPostgres() const { return std::string(GetParam()) == "postgresql"; }

    int64_t NewPlayer(const std::string& name, const std::string& device = "d")
    {
        const std::optional<int64_t> id = store->CreatePlayer({name, "", device, "hw", "Vexil", 1});
        EXPECT_TRUE(id) << name;
        return id.value_or(-1);
    }

    int64_t NewGame(int64_t a, int64_t b, int64_t turn)
    {
        Game g;
        g.player1 = a;
        g.player2 = b;
        g.turn = turn;
        g.state = "AAAA";
        g.updated = 100;
        EXPECT_EQ(Store::Created::Yes, store->CreateGame(g, 15, 15));
        return g.id;
    }

    ScratchFolder folder;
    std::string database;
    std::unique_ptr<Store> store;
};

TEST_P(StoreTest, AccountsAreFoundByIdNameAndLinkedIdentity)
{
    const int64_t ann = NewPlayer("ann", "dev-a");
    const int64_t bob = NewPlayer("Bob", "dev-b");
    EXPECT_FALSE(store->CreatePlayer({"ann", "", "other", "", "", 2})) << "a taken name makes no account";
    EXPECT_EQ(ann, store->FindPlayerByName("ann")->id);
    EXPECT_EQ("Bob", store->FindPlayer(bob)->name);
    EXPECT_FALSE(store->FindPlayer(9999));

    store->SetPlayerDevice(ann, "dev-new");
    EXPECT_EQ("dev-new", store->FindPlayer(ann)->deviceHash);

    store->LinkPlayerIdentity(ann, std::string("sn-1"), std::nullopt);
    store->LinkPlayerIdentity(ann, std::nullopt, std::string("gc-1"));
    EXPECT_EQ(ann, store->FindPlayerBySocialId("sn-1"));
    EXPECT_EQ(ann, store->FindPlayerByGameCentreId("gc-1")) << "linking one identity keeps the other";
    EXPECT_FALSE(store->FindPlayerBySocialId("gc-1"));

    // The search text is literal (a wildcard matches itself only) and
    // ignores the case of letters; the asker is never among the found.
    NewPlayer("a_b");
    NewPlayer("axb");
    auto names = [&](const std::string& text)
    {
        std::string out;
        for (const Candidate& c : store->SearchPlayers(text, ann, 20))
            out += c.name + " ";
        return out;
    };
    EXPECT_EQ("a_b ", names("_"));
    EXPECT_EQ("Bob ", names("bo"));
    EXPECT_EQ("Bob a_b axb ", names(""));

    store->SetAddress(bob, "digest");
    EXPECT_EQ(1u, store->PlayersAtAddress("digest", ann, 20).size());
    EXPECT_TRUE(store->PlayersAtAddress("digest", bob, 20).empty());
    store->SetAddress(bob, "");
    EXPECT_TRUE(store->PlayersAtAddress("digest", ann, 20).empty());
}

TEST_P(StoreTest, GamesAreMadeChangedAndCounted)
{
    const int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob", "other");
    Game g;
    g.player1 = ann;
    g.player2 = 12345;
    g.turn = ann;
    EXPECT_EQ(Store::Created::UnknownPlayer, store->CreateGame(g, 15, 15));

    const int64_t first = NewGame(ann, bob, ann);
    const int64_t second = NewGame(bob, ann, ann);
    EXPECT_EQ(2, store->ActiveGameCount(bob));
    g.player2 = bob;
    EXPECT_EQ(Store::Created::OpponentFull, store->CreateGame(g, 2, 15));

    store->ChangeGame(first, 500,
                      [&](Game* game)
                      {
                          ASSERT_NE(nullptr, game);
                          game->counter = 1;
                          game->turn = bob;
                          game->resultValue = 2.5;
                          game->state = "QUJD";
                      });
    const Game stored = *store->FindGame(first);
    EXPECT_EQ(1, stored.counter);
    EXPECT_EQ(bob, stored.turn);
    EXPECT_DOUBLE_EQ(2.5, stored.resultValue);
    EXPECT_EQ("QUJD", stored.state);
    EXPECT_EQ(500, stored.updated);

    // A change that throws leaves the game as it was.
    EXPECT_THROW(store->ChangeGame(first, 600,
                                   [](Game* game)
                                   {
                                       game->counter = 99;
                                       throw std::logic_error("refused");
                                   }),
                 std::logic_error);
    EXPECT_EQ(1, store->FindGame(first)->counter);

    bool missing = false;
    store->ChangeGame(777, 1, [&](Game* game) { missing = game == nullptr; });
    EXPECT_TRUE(missing);

    store->ChangeGame(second, 1, [](Game* game) { game->turn = -1; });
    store->ChangeGame(first, 1, [](Game* game) { game->hidden1 = 1; });
    EXPECT_EQ(std::vector<int64_t>{second}, store->VisibleGameIds(ann, 45));
    EXPECT_EQ((std::vector<int64_t>{second, first}), store->VisibleGameIds(bob, 45));
    EXPECT_EQ(1, store->FinishedGameCount(ann));
    EXPECT_EQ(1, store->ActiveGameCount(bob));

    // The device's matched opponent has the fewest games not over, of any
    // list.
    const int64_t cid = NewPlayer("cid");
    EXPECT_EQ(bob, store->LeastBusyPlayerOffDevice("d")->id);
    EXPECT_EQ(1, store->LeastBusyPlayerOffDevice("d")->activeGames);
    const std::optional<PlayerStats> stats = store->FindPlayerStats(cid);
    ASSERT_TRUE(stats);
    EXPECT_EQ(0, stats->value3);
    EXPECT_FALSE(store->FindPlayerStats(4242));
}

// Many changes of one game at once, on many connections: none is lost, and
// of the changes that all expect one counter, exactly one is taken.
TEST_P(StoreTest, ConcurrentChangesOfOneGameAreSerialized)
{
    const int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob", "other");
    const int64_t game = NewGame(ann, bob, ann);

    constexpr int kThreads = 8, kEach = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kEach; ++i)
                    store->ChangeGame(game, 1, [](Game* g) { ++g->counter; });
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads * kEach, store->FindGame(game)->counter);

    std::atomic<int> taken{0};
    threads.clear();
    for (int t = 0; t < 50; ++t)
        threads.emplace_back(
            [&]
            {
                try
                {
                    store->ChangeGame(game, 1,
                                      [](Game* g)
                                      {
                                          if (g->counter != kThreads * kEach)
                                              throw std::logic_error("counter known");
                                          ++g->counter;
                                      });
                    ++taken;
                }
                catch (const std::logic_error&)
                {
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, taken.load());
    EXPECT_EQ(kThreads * kEach + 1, store->FindGame(game)->counter);
}

TEST_P(StoreTest, PushesAreTakenOnceInOrder)
{
    const int64_t ann = NewPlayer("ann");
    EXPECT_FALSE(store->AddPush(4242, "x", "y", "1", 1)) << "no such player";
    EXPECT_TRUE(store->AddPush(ann, "first", "turn\n1", "2", 1));
    EXPECT_TRUE(store->AddPush(ann, "second \"quoted\"", "", "1", 2));
    const std::vector<Push> pushes = store->TakePushes(ann);
    ASSERT_EQ(2u, pushes.size());
    EXPECT_EQ("first", pushes[0].alert);
    EXPECT_EQ("turn\n1", pushes[0].custom);
    EXPECT_EQ("second \"quoted\"", pushes[1].alert);
    EXPECT_TRUE(store->TakePushes(ann).empty());
}

TEST_P(StoreTest, ScoreBoardsKeepEachDevicesBestInOrder)
{
    auto offer = [&](const std::string& device, const std::string& name, int64_t score, double time) {
        store->OfferScore({0, 0, 0, device, name, score, time, "Vexil", "pc", 10});
    };
    offer("aa", "ann", 10, 5.0);
    offer("bb", "bob", 12, 9.0);
    offer("cc", "cid", 10, 4.0);
    offer("aa", "ann", 9, 1.0);    // worse: kept as it was
    offer("bb", "bobby", 12, 9.0); // the same again: renamed only
    offer("cc", "cid", 10, 3.5);   // the same score, quicker: taken
    const std::vector<ScoreEntry> page = store->ScorePage(0, 0, 0, 25, 0);
    ASSERT_EQ(3u, page.size());
    EXPECT_EQ("bobby", page[0].name);
    EXPECT_EQ("cid", page[1].name);
    EXPECT_DOUBLE_EQ(3.5, page[1].time);
    EXPECT_EQ("ann", page[2].name);
    EXPECT_EQ(10, page[2].score);
    EXPECT_EQ(3, store->FindScorePlace(0, 0, 0, "aa")->rank);
    EXPECT_FALSE(store->FindScorePlace(0, 1, 0, "aa")) << "another board";
    EXPECT_EQ(1u, store->ScorePage(0, 0, 0, 25, 2).size());

    store->StoreLaunches({"dev", "2024-1-2", "1.0", "Vexil", "pc", 5, {{"2024-1-2", 3}, {"2024-1-3", 1}}});
    store->StoreLaunches({"dev", "2024-1-2", "1.1", "Vexil", "pc", 6, {{"2024-1-3", 2}}});
}

TEST_P(StoreTest, SocialPeopleSessionsAndBinaryPhotos)
{
    SocialSeed seed;
    const std::string picture("\x89PNG\r\n\x1A\n\0\xff\x00zz", 13);
    seed.people = {{"me1", "Me", "me@example.org", picture, {"f2", "f1"}},
                   {"f1", "First", "", "", {}},
                   {"f2", "Second", "", "", {}}};
    seed.me = "me1";
    seed.news = {{"index.html", "<p>news</p>"}};
    store->SeedSocial(seed);
    store->SeedSocial(seed); // every start seeds again
    EXPECT_EQ("me1", store->SocialLoginPerson());
    EXPECT_EQ(picture, store->FindSocialPerson("me1")->picture);
    const std::vector<SocialPerson> friends = store->SocialFriends("me1");
    ASSERT_EQ(2u, friends.size());
    EXPECT_EQ("Second", friends[0].name) << "in the seed's order";
    EXPECT_TRUE(store->AreSocialFriends("me1", "f1"));
    EXPECT_FALSE(store->AreSocialFriends("f1", "me1"));

    store->AddSocialToken("tok", "me1", 100);
    EXPECT_EQ("me1", store->SocialTokenPerson("tok", 99));
    EXPECT_FALSE(store->SocialTokenPerson("tok", 100)) << "expired";
    store->RevokeSocialToken("tok");
    EXPECT_FALSE(store->SocialTokenPerson("tok", 1));

    const int64_t photo = store->AddSocialPhoto("me1", picture, 1);
    EXPECT_EQ(picture, store->FindSocialPhoto(photo));
    EXPECT_LT(0, store->AddSocialPost("me1", "f1", "feed", "{}", 1));
    EXPECT_EQ("<p>news</p>", store->FindNewsFile("index.html"));
    EXPECT_FALSE(store->FindNewsFile("missing.html"));
}

TEST_P(StoreTest, RandomSearchersMeetInTheOrderTheyCameAndWaitOnlySoLong)
{
    const int64_t ann = NewPlayer("ann", "dev-a");
    const int64_t bob = NewPlayer("bob", "dev-b");
    const int64_t cid = NewPlayer("cid", "dev-c");
    const int64_t dan = NewPlayer("dan", "dev-d");
    // The first searcher finds nobody and waits; asking again only renews
    // the wait, and never meets themself.
    EXPECT_FALSE(store->MatchRandom(ann, 100, 600));
    EXPECT_FALSE(store->MatchRandom(ann, 110, 600));
    // The next searcher is given the one waiting; both leave the queue.
    const std::optional<Candidate> met = store->MatchRandom(bob, 120, 600);
    ASSERT_TRUE(met);
    EXPECT_EQ(ann, met->id);
    EXPECT_EQ("ann", met->name);
    EXPECT_EQ(0, met->activeGames);
    EXPECT_FALSE(store->MatchRandom(cid, 130, 600)) << "ann was still waiting after she was given to bob";
    // A wait ends after its time: dan, long after cid began, waits
    // himself, and cid (asking again) meets dan.
    EXPECT_FALSE(store->MatchRandom(dan, 800, 600)) << "cid's wait outlived its time";
    const std::optional<Candidate> late = store->MatchRandom(cid, 805, 600);
    ASSERT_TRUE(late);
    EXPECT_EQ(dan, late->id);
}

// Searchers who ask at the same moment on many connections: each either
// meets one already waiting or waits, so that after every round at most one
// player is left waiting; two who both found the queue empty and both
// joined it would never meet.
TEST_P(StoreTest, RandomSearchersAskingAtOnceMeetEachOther)
{
    constexpr int kRounds = 8, kSearchers = 8;
    int searched = 0;
    std::atomic<int> met{0};
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<int64_t> players;
        for (int i = 0; i < kSearchers; ++i)
            players.push_back(NewPlayer("r" + std::to_string(round) + "s" + std::to_string(i)));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int64_t player : players)
            threads.emplace_back(
                [&, player]
                {
                    // All start together, so that their requests overlap.
                    ++ready;
                    while (ready.load() < kSearchers)
                        std::this_thread::yield();
                    if (store->MatchRandom(player, 1000 + round, 600))
                        ++met;
                });
        for (std::thread& thread : threads)
            thread.join();
        searched += kSearchers;
        ASSERT_LE(searched - 2 * met.load(), 1) << "players left waiting, after round " << round;
    }
}

TEST_P(StoreTest, SessionsAreFoundByTheirDigestUntilTheyExpire)
{
    const int64_t ann = NewPlayer("ann", "device-a");
    const int64_t bob = NewPlayer("bob", "device-b");
    EXPECT_TRUE(store->DeviceHasAccount("device-a"));
    EXPECT_FALSE(store->DeviceHasAccount("device-nobody"));
    store->AddSession("digest-ann-1", ann, 200);
    store->AddSession("digest-bob-1", bob, 500);
    // The player and the session in one lookup, by id or by name: the
    // player is found whatever the session; the session counts only when
    // it is the player's own and unexpired.
    const struct
    {
        const char* what;
        const char* digest;
        int64_t now;
        bool inSession;
    } cases[] = {
        {"her own session", "digest-ann-1", 199, true},
        {"her session expired", "digest-ann-1", 200, false},
        {"bob's session", "digest-bob-1", 199, false},
        {"no session", "", 100, false},
    };
    for (const auto& c : cases)
    {
        const std::optional<SessionPlayer> byId = store->FindPlayerInSession(ann, c.digest, c.now);
        const std::optional<SessionPlayer> byName = store->FindPlayerByNameInSession("ann", c.digest, c.now);
        ASSERT_TRUE(byId && byName) << c.what;
        EXPECT_EQ(ann, byId->player.id) << c.what;
        EXPECT_EQ("device-a", byName->player.deviceHash) << c.what;
        EXPECT_EQ(c.inSession, byId->inSession) << c.what;
        EXPECT_EQ(c.inSession, byName->inSession) << c.what;
    }
    EXPECT_FALSE(store->FindPlayerInSession(999, "digest-ann-1", 100));
    EXPECT_FALSE(store->FindPlayerByNameInSession("nobody", "digest-ann-1", 100));
}

// Expired sessions of every player and expired social tokens are swept, a
// bounded batch of each at a time; unexpired ones stay.
TEST_P(StoreTest, ExpiredSessionsAreSweptInBoundedBatches)
{
    const int64_t ann = NewPlayer("ann", "device-a");
    const int64_t bob = NewPlayer("bob", "device-b");
    for (int i = 0; i < 5; ++i)
        store->AddSession("old-" + std::to_string(i), i % 2 ? ann : bob, 100 + i);
    store->AddSession("ann-now", ann, 900);
    store->AddSocialToken("social-old-1", "me1", 100);
    store->AddSocialToken("social-old-2", "me1", 500);
    store->AddSocialToken("social-now", "me1", 900);
    auto c = IsPostgres() ? OpenPostgres(database) : OpenSqlite(database);
    auto count = [&](const char* table) { return c->Run(std::string("SELECT COUNT(*) FROM ") + table).Int(0, 0); };
    EXPECT_EQ(0, store->SweepExpired(99, 3)) << "none expired yet";
    EXPECT_EQ(3 + 2, store->SweepExpired(500, 3));
    EXPECT_EQ(3, count("sessions"));
    EXPECT_EQ(1, count("social_tokens"));
    EXPECT_EQ(2, store->SweepExpired(500, 3));
    EXPECT_EQ(1, count("sessions"));
    EXPECT_TRUE(store->FindPlayerInSession(ann, "ann-now", 500)->inSession);
    EXPECT_EQ("me1", store->SocialTokenPerson("social-now", 500));
}

// A nonce is taken once until its time; every store of one database sees
// the others' (on SQLite, one server holds the file).
TEST_P(StoreTest, ANonceIsTakenOnceUntilItsTime)
{
    EXPECT_TRUE(store->RememberNonce("nonce-one-0000000", 400, 100));
    EXPECT_FALSE(store->RememberNonce("nonce-one-0000000", 400, 300));
    EXPECT_TRUE(store->RememberNonce("nonce-two-0000000", 400, 300));
    EXPECT_TRUE(store->RememberNonce("nonce-one-0000000", 900, 401)) << "kept past its time";
    if (IsPostgres())
    {
        std::unique_ptr<Store> other = OpenStore(database);
        EXPECT_FALSE(other->RememberNonce("nonce-one-0000000", 900, 500)) << "another server's nonce";
        EXPECT_EQ(0, other->SweepExpired(500, 100)) << "sessions only";
        EXPECT_EQ(1, other->SweepForgottenNonces(500, 100)) << "nonce-two, past its time";
        EXPECT_TRUE(other->RememberNonce("nonce-two-0000000", 900, 500));
    }
    else
    {
        EXPECT_EQ(0, store->SweepForgottenNonces(500, 100)) << "kept in memory, not in the file";
        EXPECT_THROW(OpenStore(database), std::runtime_error) << "a second server on the file";
    }
}

// A signed request's nonce and its player in one step answer as the
// separate calls do: the nonce taken once, the player with or without the
// session, the visible games newest first, nothing looked up for a replay.
TEST_P(StoreTest, ANonceAndItsPlayerAreTakenTogether)
{
    const int64_t ann = NewPlayer("ann", "device-a"), bob = NewPlayer("bob", "device-b");
    const int64_t cid = NewPlayer("cid", "device-c");
    const int64_t first = NewGame(ann, bob, ann), second = NewGame(cid, ann, cid), hidden = NewGame(ann, cid, ann);
    store->ChangeGame(hidden, 100, [](Game* g) { g->hidden1 = 1; });
    store->AddSession("digest-ann", ann, 200);

    auto ask = [&](const std::string& nonce, int64_t now, bool byName, const std::string& name,
                   std::optional<int64_t> id, const std::string& digest, int gamesLimit)
    {
        NonceAndPlayerQuery q;
        q.nonce = nonce;
        q.forgetAt = now + 300;
        q.now = now;
        q.byName = byName;
        q.name = name;
        q.id = id;
        q.tokenDigest = digest;
        q.gamesLimit = gamesLimit;
        return store->NonceAndPlayer(q);
    };
    const struct
    {
        const char* what;
        NonceAndPlayerFound found;
        bool nonceNew;
        int64_t player; // -1: none found
        bool inSession;
        std::vector<int64_t> games;
    } cases[] = {
        {"by name, in session, with games",
         ask("nonce-a-000000000", 100, true, "ann", {}, "digest-ann", 45),
         true,
         ann,
         true,
         {second, first}},
        {"the same nonce again",
         ask("nonce-a-000000000", 150, true, "ann", {}, "digest-ann", 45),
         false,
         -1,
         false,
         {}},
        {"by id, games not asked for",
         ask("nonce-b-000000000", 100, false, "", ann, "digest-ann", 0),
         true,
         ann,
         true,
         {}},
        {"the session expired",
         ask("nonce-c-000000000", 200, true, "ann", {}, "digest-ann", 45),
         true,
         ann,
         false,
         {second, first}},
        {"another player's session",
         ask("nonce-d-000000000", 100, false, "", bob, "digest-ann", 45),
         true,
         bob,
         false,
         {first}},
        {"at most as many games as asked",
         ask("nonce-e-000000000", 100, true, "ann", {}, "digest-ann", 1),
         true,
         ann,
         true,
         {second}},
        {"no such name", ask("nonce-f-000000000", 100, true, "nobody", {}, "digest-ann", 45), true, -1, false, {}},
        {"no such id", ask("nonce-g-000000000", 100, false, "", 4242, "digest-ann", 45), true, -1, false, {}},
        {"no id at all", ask("nonce-h-000000000", 100, false, "", {}, "digest-ann", 45), true, -1, false, {}},
        {"a nonce kept past its time",
         ask("nonce-a-000000000", 401, true, "ann", {}, "", 45),
         true,
         ann,
         false,
         {second, first}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.nonceNew, c.found.nonceNew) << c.what;
        EXPECT_EQ(c.player, c.found.player ? c.found.player->player.id : -1) << c.what;
        if (c.found.player)
        {
            EXPECT_EQ(c.inSession, c.found.player->inSession) << c.what;
            const std::optional<Player> alone = store->FindPlayer(c.player);
            EXPECT_EQ(alone->name, c.found.player->player.name) << c.what;
            EXPECT_EQ(alone->deviceHash, c.found.player->player.deviceHash) << c.what;
        }
        EXPECT_EQ(c.games, c.found.visibleGames) << c.what;
    }
    EXPECT_FALSE(store->RememberNonce("nonce-a-000000000", 900, 402)) << "the nonces are the ones RememberNonce keeps";
}

// A transaction's last statement goes with its commit: when it fails, none
// of the transaction is kept and the connection serves on; a transaction
// whose only statement is its last, or that is given up before any, works
// as well.
TEST_P(StoreTest, ATransactionWhoseLastStatementFailsKeepsNothing)
{
    auto c = IsPostgres() ? OpenPostgres(database) : OpenSqlite(database);
    c->Script("CREATE TABLE kept (k INTEGER PRIMARY KEY)");
    auto keys = [&]
    {
        const SqlRows rows = c->Run("SELECT k FROM kept ORDER BY k");
        std::vector<int64_t> found;
        for (size_t r = 0; r < rows.Count(); ++r)
            found.push_back(rows.Int(r, 0));
        return found;
    };
    {
        SqlTransaction transaction(*c);
        c->Run("INSERT INTO kept (k) VALUES (1)");
        EXPECT_THROW(transaction.Commit("INSERT INTO kept (k) VALUES (?)", {int64_t{1}}), StorageError);
    }
    ASSERT_TRUE(c->Usable());
    EXPECT_EQ(std::vector<int64_t>{}, keys()) << "the first insert went with the failed transaction";
    {
        SqlTransaction transaction(*c);
        EXPECT_EQ(2, transaction.Commit("INSERT INTO kept (k) VALUES (?) RETURNING k", {int64_t{2}}).Int(0, 0));
    }
    {
        SqlTransaction givenUp(*c);
    }
    {
        SqlTransaction transaction(*c);
        c->Run("INSERT INTO kept (k) VALUES (3)");
        EXPECT_EQ(std::vector<int64_t>({2, 3}), keys()) << "read back inside the transaction";
    }
    EXPECT_EQ(std::vector<int64_t>{2}, keys()) << "left without a commit: rolled back";
    {
        SqlTransaction transaction(*c);
        c->Run("INSERT INTO kept (k) VALUES (4)");
        transaction.Commit();
    }
    EXPECT_EQ(std::vector<int64_t>({2, 4}), keys());
}

TEST_P(StoreTest, ASchemaNewerThanTheServerKnowsIsRefused)
{
    store.reset();
    if (IsPostgres())
    {
        std::unique_ptr<SqlConnection> c = OpenPostgres(database);
        c->Script("UPDATE schema_version SET version = 99");
    }
    else
    {
        std::unique_ptr<SqlConnection> c = OpenSqlite(database);
        c->Script("UPDATE schema_version SET version = 99");
    }
    try
    {
        OpenStore(database);
        FAIL() << "opened";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("schema version 99, newer than this server knows"))
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- SQLite's files ----

std::string FixturePath()
{
    return std::string(VEXIL_TEST_FIXTURES) + "/games-before-schema-version.db";
}

// A database made before the schema had a version opens, is migrated in
// place, and keeps its accounts, games, pushes and scores.
TEST(SqliteStore, ADatabaseOfTheUnversionedServerIsMigratedInPlace)
{
    ScratchFolder folder;
    const std::string path = folder.File("games.db");
    std::filesystem::copy_file(FixturePath(), path);
    std::unique_ptr<Store> store = OpenStore(path);
    const std::optional<Player> ann = store->FindPlayerByName("ann");
    ASSERT_TRUE(ann);
    const std::optional<Game> game = store->FindGame(1);
    ASSERT_TRUE(game);
    EXPECT_EQ(2, game->counter);
    EXPECT_EQ("second", game->gameText);
    EXPECT_EQ(ann->id, game->turn);
    ASSERT_EQ(1u, store->TakePushes(ann->id).size());
    EXPECT_EQ("ann", store->ScorePage(0, 0, 0, 25, 0).at(0).name);
    EXPECT_TRUE(store->CreatePlayer({"cid", "", "d", "", "", 1})) << "the migrated file takes writes";
    store.reset();

    std::unique_ptr<SqlConnection> c = OpenSqlite(path);
    EXPECT_EQ(StoreSchemaVersion(), c->Run("SELECT version FROM schema_version").Int(0, 0));
    EXPECT_EQ("wal", c->Run("PRAGMA journal_mode").Text(0, 0));
}

// A database of the server that kept sessions but no nonces, and social
// tokens in the clear: its sessions still prove their players, its social
// tokens still work but are kept only as digests, and expired sessions
// are swept.
TEST(SqliteStore, ADatabaseWithSocialTokensInTheClearIsMigratedInPlace)
{
    ScratchFolder folder;
    const std::string path = folder.File("games.db");
    std::filesystem::copy_file(std::string(VEXIL_TEST_FIXTURES) + "/games-schema-3.db", path);
    const std::string socialToken = "0123456789abcdef0123456789abcdef0123456789abcdef";
    {
        std::unique_ptr<Store> store = OpenStore(path);
        std::string session;
        for (int i = 0; i < 32; ++i)
            session += "ab";
        EXPECT_TRUE(store->FindPlayerInSession(1, Sha256Hex(session), 100)->inSession);
        EXPECT_EQ("me1", store->SocialTokenPerson(socialToken, 100));
        EXPECT_EQ(1, store->SweepExpired(2000, 100)) << "bob's session, expired at 1000";
        EXPECT_TRUE(store->FindPlayerInSession(1, Sha256Hex(session), 2000)->inSession);
    }
    std::unique_ptr<SqlConnection> c = OpenSqlite(path);
    EXPECT_EQ(StoreSchemaVersion(), c->Run("SELECT version FROM schema_version").Int(0, 0));
    EXPECT_EQ(Sha256Hex(socialToken), c->Run("SELECT token FROM social_tokens").Text(0, 0));
    EXPECT_EQ(1, c->Run("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sessions_expires'").Int(0, 0));
    EXPECT_EQ(0, c->Run("SELECT COUNT(*) FROM sqlite_master WHERE name = 'nonces'").Int(0, 0))
        << "the server keeps a SQLite file's nonces in its memory";
}

// A second server on a file that a server serves is refused before it
// touches the file: it migrates nothing under the running server, and the
// running server goes on reading and writing.
TEST(SqliteStore, ASecondServerIsRefusedBeforeItMigratesTheServedFile)
{
    ScratchFolder folder;
    const std::string path = folder.File("games.db");
    std::filesystem::copy_file(std::string(VEXIL_TEST_FIXTURES) + "/games-schema-3.db", path);
    std::unique_ptr<Store> served = OpenStore(path);
    std::unique_ptr<SqlConnection> c = OpenSqlite(path);
    // As if the served file still waited for the last migration (which
    // rewrites the social tokens).
    c->Script("UPDATE schema_version SET version = 4");
    c->Run("INSERT INTO social_tokens (token, person, expires) VALUES ('token-in-the-clear', 'me1', 9999)");
    try
    {
        OpenStore(path);
        FAIL() << "a second server opened the served file";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("served by another server")) << error.what();
    }
    EXPECT_EQ(4, c->Run("SELECT version FROM schema_version").Int(0, 0)) << "migrated by the refused server";
    EXPECT_EQ(1, c->Run("SELECT COUNT(*) FROM social_tokens WHERE token = 'token-in-the-clear'").Int(0, 0));

    const std::optional<int64_t> cid = served->CreatePlayer({"cid", "", "device-c", "", "", 1});
    ASSERT_TRUE(cid) << "the served file takes writes after the refusal";
    EXPECT_EQ(cid, served->FindPlayerByName("cid")->id);
    EXPECT_TRUE(served->FindPlayerByName("ann"));
    served.reset();
    EXPECT_NO_THROW(OpenStore(path)) << "the file is free once its server is gone";
}

TEST(SqliteStore, ADamagedFileIsRefusedAtStartWithTheCause)
{
    ScratchFolder folder;
    const std::string path = folder.File("games.db");
    std::filesystem::copy_file(FixturePath(), path);
    {
        // Garbage over the pages after the first: the header still reads.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        const std::string garbage(4096 * 8, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    try
    {
        OpenStore(path);
        FAIL() << "opened";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("games.db")) << error.what();
    }
}

// A database's name in messages never shows a password.
TEST(StoreMessages, APasswordInTheDatabaseUriIsHidden)
{
    const struct
    {
        const char* given;
        const char* shown;
    } cases[] = {
        {"postgresql://vexil:s3cret@db.example.org:5432/games", "postgresql://vexil:***@db.example.org:5432/games"},
        {"postgres://vexil@db/games", "postgres://vexil@db/games"},
        {"postgresql:///games?host=/run/pg", "postgresql:///games?host=/run/pg"},
        {"postgresql:///games?host=/run/pg&password=s3cret&user=vexil",
         "postgresql:///games?host=/run/pg&password=***&user=vexil"},
        {"games.db", "games.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, SafeDatabaseName(c.given)) << c.given;
}

// Writes that wait on their commits hold at most their share of the
// connections: a read still gets one, and only reads take the rest.
TEST(SqlPoolShares, WritesNeverTakeTheReadsConnections)
{
    SqlPool pool([] { return OpenSqlite(":memory:"); }, 3, 2);
    using Use = SqlPool::Use;
    auto held = std::make_unique<SqlPool::Lease>(pool, Use::Write);
    SqlPool::Lease second(pool, Use::Write);

    std::promise<void> leaveWrite;
    std::future<void> written = std::async(std::launch::async,
                                           [&]
                                           {
                                               SqlPool::Lease third(pool, Use::Write);
                                               leaveWrite.get_future().wait();
                                           });
    {
        std::future<void> read = std::async(std::launch::async, [&] { SqlPool::Lease lease(pool, Use::Read); });
        ASSERT_EQ(std::future_status::ready, read.wait_for(std::chrono::seconds(20)))
            << "a read waited while the writes held their whole share";
    }
    EXPECT_EQ(std::future_status::timeout, written.wait_for(std::chrono::milliseconds(100)))
        << "a third write took the reads' connection";

    // With a read holding the last connection, the next read waits for one.
    auto reading = std::make_unique<SqlPool::Lease>(pool, Use::Read);
    std::future<void> waitingRead = std::async(std::launch::async, [&] { SqlPool::Lease lease(pool, Use::Read); });
    EXPECT_EQ(std::future_status::timeout, waitingRead.wait_for(std::chrono::milliseconds(100)))
        << "more connections than the pool's limit";
    reading.reset();
    ASSERT_EQ(std::future_status::ready, waitingRead.wait_for(std::chrono::seconds(20)));

    // A write that ends lets the waiting write in.
    held.reset();
    leaveWrite.set_value();
    ASSERT_EQ(std::future_status::ready, written.wait_for(std::chrono::seconds(20)));
}

// ---- PostgreSQL lost and back ----

TEST(PostgresStore, RequestsFailWhileTheDatabaseIsGoneAndGoOnWhenItIsBack)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    if (!cluster.Available())
        GTEST_SKIP() << cluster.SkipReason();
    const std::string database = cluster.NewDatabase();
    std::unique_ptr<Store> store = OpenStore(database);
    const std::optional<int64_t> ann = store->CreatePlayer({"ann", "", "d", "", "", 1});
    const std::optional<int64_t> cid = store->CreatePlayer({"cid", "", "e", "", "", 1});
    ASSERT_TRUE(ann && cid);
    Game game;
    game.player1 = *ann;
    game.player2 = *cid;
    game.turn = *ann;
    ASSERT_EQ(Store::Created::Yes, store->CreateGame(game, 15, 15));
    auto move = [&](Game* g) { ++g->counter; };

    ASSERT_TRUE(cluster.Stop());
    EXPECT_THROW(store->FindPlayer(*ann), StorageError);
    EXPECT_THROW(store->CreatePlayer({"bob", "", "d", "", "", 1}), StorageError);
    EXPECT_THROW(store->ChangeGame(game.id, 2, move), StorageError);
    ASSERT_TRUE(cluster.Start());

    EXPECT_EQ("ann", store->FindPlayer(*ann)->name) << "reconnected by itself";
    EXPECT_TRUE(store->CreatePlayer({"bob", "", "d", "", "", 1}));
    for (int i = 0; i < 20; ++i)
        store->ChangeGame(game.id, 2, move);
    EXPECT_EQ(20, store->FindGame(game.id)->counter) << "the change made while the database was gone is not kept";
}

// A server started while its database is down starts, fails requests,
// and migrates once the database answers.
TEST(PostgresStore, ADatabaseDownAtStartIsTakenWhenItComesUp)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    if (!cluster.Available())
        GTEST_SKIP() << cluster.SkipReason();
    const std::string database = cluster.NewDatabase();
    ASSERT_TRUE(cluster.Stop());
    std::unique_ptr<Store> store = OpenStore(database);
    EXPECT_THROW(store->FindPlayer(1), StorageError);
    ASSERT_TRUE(cluster.Start());
    EXPECT_TRUE(store->CreatePlayer({"ann", "", "d", "", "", 1}));
}

} // namespace
