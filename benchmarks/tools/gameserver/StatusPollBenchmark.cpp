// The game server's status poll with 10,000 games stored, over HTTP on
// loopback, beside a baseline request that the server refuses at once (an
// unknown path: the same connection, parsing and reply without the
// database). Each benchmark also reports the median of 200 requests.

#include "tools/gameserver/GameServer.h"
#include "tools/gameserver/Store.h"
#include "tools/gameserver/WireFormat.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The same value goes into the server's options and into each signature made here, so the two
// sides have to share it.
const char kSecret[] = "benchmark-secret";
constexpr int kPlayers = 1000;
constexpr int kGames = 10000;

// Built in a fixed order: the rows are committed and the direct database connection closed before
// the server starts on that file, and the sign-in comes last because it needs the port that Start
// returns.
struct Fixture
{
    std::string folder;
    std::unique_ptr<GameServer::Server> server;
    int port = 0;
    std::string session;
    // Counts up with each poll, so no two bodies from this fixture carry the same nonce, and the
    // different prefix keeps them apart from the sign-in's.
    uint64_t nonces = 0;

    // A poll of player 1, with its own time and nonce, in the session that
    // the fixture's sign-in opened.
    std::string PollBody()
    {
        // These must match the row inserted for p = 1, whose device hash is made from the same
        // "device1".
        const std::string id = "1", name = "player1", device = GameServer::Sha1Hex("device1");
        const std::string when = std::to_string(static_cast<long long>(std::time(nullptr)));
        const std::string nonce = "benchmark-nonce-" + std::to_string(nonces++);
        return std::string("ver=1&pid=") + id + "&acct=" + name + "&dev=" + device + "&when=" + when +
               "&nonce=" + nonce + "&sess=" + session +
               "&sig=" + GameServer::Signature({id, name, device}, when, nonce, kSecret);
    }

    Fixture()
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/vexil-bench-XXXXXX";
        folder = mkdtemp(pattern);
        const std::string path = folder + "/games.db";
        // The store makes the schema; the rows go in as one bulk
        // transaction of the file's own.
        GameServer::OpenStore(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Without an open transaction SQLite would commit each of the 11,000 inserts separately,
        // which is far slower.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* player = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO players (id, name, device_hash, created) VALUES (?, ?, ?, 0)", -1, &player,
                           nullptr);
        for (int p = 1; p <= kPlayers; ++p)
        {
            const std::string name = "player" + std::to_string(p);
            const std::string device = GameServer::Sha1Hex("device" + std::to_string(p));
            sqlite3_bind_int64(player, 1, p);
            // SQLITE_TRANSIENT has SQLite copy the text, since the strings die at the end of each
            // turn while the statement lives on.
            sqlite3_bind_text(player, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(player, 3, device.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(player);
            sqlite3_reset(player);
        }
        sqlite3_finalize(player);
        sqlite3_stmt* game = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO games (player1, player2, turn, state, updated) VALUES (?, ?, ?, 'AAAA', 0)",
                           -1, &game, nullptr);
        for (int g = 0; g < kGames; ++g)
        {
            // Spreads the games evenly: g = 0 pairs players 1 and 4, g = 571 pairs 572 and 1. The
            // polled player 1 is thus in 20 games, ten as player1 (g = 0, 1000, ...) and ten as
            // player2 (g = 571, 1571, ...), and has the turn in the first ten.
            const int64_t a = 1 + g % kPlayers, b = 1 + (g * 7 + 3) % kPlayers;
            sqlite3_bind_int64(game, 1, a);
            sqlite3_bind_int64(game, 2, b == a ? (a % kPlayers) + 1 : b);
            sqlite3_bind_int64(game, 3, a);
            sqlite3_step(game);
            sqlite3_reset(game);
        }
        sqlite3_finalize(game);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        GameServer::Options options;
        options.database = path;
        options.secret = kSecret;
        server = std::make_unique<GameServer::Server>(options);
        port = server->Start();
        const std::string name = "player1", device = GameServer::Sha1Hex("device1");
        const std::string when = std::to_string(static_cast<long long>(std::time(nullptr)));
        const std::string nonce = "benchmark-sign-in-0";
        httplib::Client client("127.0.0.1", port);
        auto signedIn =
            client.Post("/signin",
                        "ver=1&app=bench&acct=" + name + "&dev=" + device + "&when=" + when + "&nonce=" + nonce +
                            "&sig=" + GameServer::Signature({name, device}, when, nonce, kSecret),
                        "application/x-www-form-urlencoded");
        // The reply's fourth line is the session's token.
        if (signedIn)
        {
            size_t start = 0;
            for (int line = 0; line < 3 && start != std::string::npos; ++line)
                start = signedIn->body.find('\n', start) + 1;
            // With a body of "a\nb\nc\nTOK\n" the start moves 0, 2, 4, 6, and the three characters
            // up to the next newline are taken. With no reply the session stays empty, which Run
            // reports as an error.
            session = signedIn->body.substr(start, signedIn->body.find('\n', start) - start);
        }
    }
    ~Fixture()
    {
        // The server is stopped before the folder holding its database is removed.
        server->Stop();
        std::filesystem::remove_all(folder);
    }
};

Fixture& Shared()
{
    // Made on the first call and kept until the program exits, so repeated runs of either
    // benchmark reuse one database, server and session.
    static Fixture fixture;
    return fixture;
}

// Both benchmarks send the same kind of body, so only the path differs. Building and signing the
// body falls inside the timing of both.
void Run(benchmark::State& state, const std::string& path)
{
    Fixture& fixture = Shared();
    // Without a session every poll is refused, and a refusal has a body
    // too: the run would time the refusal.
    if (fixture.session.size() != 64)
    {
        state.SkipWithError("the benchmark's sign-in gave no session");
        return;
    }
    httplib::Client client("127.0.0.1", fixture.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state)
    {
        auto result = client.Post(path.c_str(), fixture.PollBody(), "application/x-www-form-urlencoded");
        benchmark::DoNotOptimize(result);
    }
    // These requests come after the state loop, so they add nothing to the benchmark's own time.
    std::vector<double> times;
    for (int i = 0; i < 200; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        auto result = client.Post(path.c_str(), fixture.PollBody(), "application/x-www-form-urlencoded");
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!result || result->body.empty())
            state.SkipWithError("no reply");
    }
    // Only index 100 needs its sorted value, the upper of the two middle ones of 200, so a full
    // sort is spared.
    std::nth_element(times.begin(), times.begin() + 100, times.end());
    state.counters["median_ms_of_200"] = times[100];
}

void StatusPoll(benchmark::State& state)
{
    Run(state, std::string("/") + WireFormat::PathStatus);
}

void BaselineUnknownPath(benchmark::State& state)
{
    Run(state, "/no/such/path");
}

} // namespace

// Registered first, so in an unfiltered run the baseline is what builds the fixture, before its
// timed loop begins.
BENCHMARK(BaselineUnknownPath)->Unit(benchmark::kMillisecond);
BENCHMARK(StatusPoll)->Unit(benchmark::kMillisecond);
