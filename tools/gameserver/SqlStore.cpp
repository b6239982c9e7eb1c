#include "tools/gameserver/Store.h"

#include "tools/gameserver/Digest.h"
#include "tools/gameserver/Sql.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace GameServer
{

namespace
{

using Dialect = SqlConnection::Dialect;

SqlValue I(int64_t value)
{
    return value;
}

// ---- the schema: numbered migrations, one list a dialect, the same
// version numbers in both. A migration runs once, in the transaction that
// records its number. ----

struct Migration
{
    int version;
    const char* sqlite;
    const char* postgres;
    // What SQL alone cannot do, run after the scripts in the same
    // transaction.
    void (*then)(SqlConnection&) = nullptr;
};

// Social tokens were kept as handed out; the store keeps their digests.
void DigestSocialTokens(SqlConnection& c)
{
    const SqlRows rows = c.Run("SELECT token FROM social_tokens");
    for (size_t r = 0; r < rows.Count(); ++r)
        c.Run("UPDATE social_tokens SET token = ? WHERE token = ?", {Sha256Hex(rows.Text(r, 0)), rows.Text(r, 0)});
}

// 1: the tables as the server made them before the schema had a version
// (so a database of that time is taken as it is).
const Migration kMigrations[] = {
    {1,
     R"sql(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  device_hash TEXT NOT NULL DEFAULT '',
  hardware_id TEXT NOT NULL DEFAULT '',
  app_name TEXT NOT NULL DEFAULT '',
  social_id TEXT NOT NULL DEFAULT '',
  gc_id TEXT NOT NULL DEFAULT '',
  label TEXT NOT NULL DEFAULT '',
  value3 INTEGER NOT NULL DEFAULT 0,
  real1 REAL NOT NULL DEFAULT 0,
  real2 REAL NOT NULL DEFAULT 0,
  real3 REAL NOT NULL DEFAULT 0,
  notice INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_device ON players(device_hash);
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  player1 INTEGER NOT NULL,
  player2 INTEGER NOT NULL,
  turn INTEGER NOT NULL,
  end_player INTEGER NOT NULL DEFAULT 0,
  counter INTEGER NOT NULL DEFAULT 0,
  result_count INTEGER NOT NULL DEFAULT 0,
  result_value REAL NOT NULL DEFAULT 0,
  game_text TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  news1 INTEGER NOT NULL DEFAULT 0,
  news2 INTEGER NOT NULL DEFAULT 0,
  hidden1 INTEGER NOT NULL DEFAULT 0,
  hidden2 INTEGER NOT NULL DEFAULT 0,
  updated INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS games_player1 ON games(player1);
CREATE INDEX IF NOT EXISTS games_player2 ON games(player2);
CREATE TABLE IF NOT EXISTS pushes (
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL,
  alert TEXT NOT NULL,
  custom TEXT NOT NULL,
  class TEXT NOT NULL,
  created INTEGER NOT NULL,
  delivered INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS pushes_player ON pushes(player, delivered);
CREATE TABLE IF NOT EXISTS scores (
  board INTEGER NOT NULL, kind INTEGER NOT NULL, period INTEGER NOT NULL, device TEXT NOT NULL,
  name TEXT NOT NULL, score INTEGER NOT NULL, time REAL NOT NULL, app TEXT NOT NULL,
  hardware TEXT NOT NULL, updated INTEGER NOT NULL, hwid TEXT NOT NULL,
  PRIMARY KEY (board, kind, period, device));
CREATE INDEX IF NOT EXISTS scores_rank ON scores (board, kind, period, score DESC, time ASC);
CREATE TABLE IF NOT EXISTS launch_devices (
  device TEXT PRIMARY KEY, first TEXT NOT NULL, version TEXT NOT NULL, app TEXT NOT NULL,
  hardware TEXT NOT NULL, reported INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS launch_days (
  device TEXT NOT NULL, date TEXT NOT NULL, count INTEGER NOT NULL, PRIMARY KEY (device, date));
CREATE TABLE IF NOT EXISTS addresses (
  player INTEGER PRIMARY KEY,
  digest TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS addresses_digest ON addresses(digest);
CREATE TABLE IF NOT EXISTS social_people (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  picture TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS social_friends (
  person TEXT NOT NULL,
  friend TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (person, friend)
);
CREATE TABLE IF NOT EXISTS social_settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS social_news (
  name TEXT PRIMARY KEY,
  content TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS social_tokens (
  token TEXT PRIMARY KEY,
  person TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS social_posts (
  id INTEGER PRIMARY KEY,
  author TEXT NOT NULL,
  target TEXT NOT NULL,
  kind TEXT NOT NULL,
  fields TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS social_photos (
  id INTEGER PRIMARY KEY,
  author TEXT NOT NULL,
  bytes TEXT NOT NULL,
  created INTEGER NOT NULL
);
)sql",
     // Texts compare byte by byte (as in SQLite) whatever the cluster's
     // locale; pictures and photos are bytes.
     R"sql(
CREATE TABLE players (
  id BIGSERIAL PRIMARY KEY,
  name TEXT COLLATE "C" NOT NULL UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  device_hash TEXT COLLATE "C" NOT NULL DEFAULT '',
  hardware_id TEXT NOT NULL DEFAULT '',
  app_name TEXT NOT NULL DEFAULT '',
  social_id TEXT NOT NULL DEFAULT '',
  gc_id TEXT NOT NULL DEFAULT '',
  label TEXT NOT NULL DEFAULT '',
  value3 BIGINT NOT NULL DEFAULT 0,
  real1 DOUBLE PRECISION NOT NULL DEFAULT 0,
  real2 DOUBLE PRECISION NOT NULL DEFAULT 0,
  real3 DOUBLE PRECISION NOT NULL DEFAULT 0,
  notice BIGINT NOT NULL DEFAULT 0,
  created BIGINT NOT NULL
);
CREATE INDEX players_device ON players(device_hash);
CREATE INDEX players_social ON players(social_id);
CREATE INDEX players_gc ON players(gc_id);
CREATE TABLE games (
  id BIGSERIAL PRIMARY KEY,
  player1 BIGINT NOT NULL,
  player2 BIGINT NOT NULL,
  turn BIGINT NOT NULL,
  end_player BIGINT NOT NULL DEFAULT 0,
  counter BIGINT NOT NULL DEFAULT 0,
  result_count BIGINT NOT NULL DEFAULT 0,
  result_value DOUBLE PRECISION NOT NULL DEFAULT 0,
  game_text TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  news1 BIGINT NOT NULL DEFAULT 0,
  news2 BIGINT NOT NULL DEFAULT 0,
  hidden1 BIGINT NOT NULL DEFAULT 0,
  hidden2 BIGINT NOT NULL DEFAULT 0,
  updated BIGINT NOT NULL
);
CREATE INDEX games_player1 ON games(player1);
CREATE INDEX games_player2 ON games(player2);
CREATE TABLE pushes (
  id BIGSERIAL PRIMARY KEY,
  player BIGINT NOT NULL,
  alert TEXT NOT NULL,
  custom TEXT NOT NULL,
  class TEXT NOT NULL,
  created BIGINT NOT NULL,
  delivered BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX pushes_player ON pushes(player, delivered);
CREATE TABLE scores (
  board BIGINT NOT NULL, kind BIGINT NOT NULL, period BIGINT NOT NULL, device TEXT COLLATE "C" NOT NULL,
  name TEXT NOT NULL, score BIGINT NOT NULL, time DOUBLE PRECISION NOT NULL, app TEXT NOT NULL,
  hardware TEXT NOT NULL, updated BIGINT NOT NULL, hwid TEXT NOT NULL,
  PRIMARY KEY (board, kind, period, device));
CREATE INDEX scores_rank ON scores (board, kind, period, score DESC, time ASC);
CREATE TABLE launch_devices (
  device TEXT PRIMARY KEY, first TEXT NOT NULL, version TEXT NOT NULL, app TEXT NOT NULL,
  hardware TEXT NOT NULL, reported BIGINT NOT NULL);
CREATE TABLE launch_days (
  device TEXT NOT NULL, date TEXT NOT NULL, count BIGINT NOT NULL, PRIMARY KEY (device, date));
CREATE TABLE addresses (
  player BIGINT PRIMARY KEY,
  digest TEXT NOT NULL
);
CREATE INDEX addresses_digest ON addresses(digest);
CREATE TABLE social_people (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  picture BYTEA NOT NULL DEFAULT ''
);
CREATE TABLE social_friends (
  person TEXT NOT NULL,
  friend TEXT NOT NULL,
  position BIGINT NOT NULL,
  PRIMARY KEY (person, friend)
);
CREATE TABLE social_settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE social_news (
  name TEXT PRIMARY KEY,
  content TEXT NOT NULL
);
CREATE TABLE social_tokens (
  token TEXT PRIMARY KEY,
  person TEXT NOT NULL,
  expires BIGINT NOT NULL
);
CREATE TABLE social_posts (
  id BIGSERIAL PRIMARY KEY,
  author TEXT NOT NULL,
  target TEXT NOT NULL,
  kind TEXT NOT NULL,
  fields TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE TABLE social_photos (
  id BIGSERIAL PRIMARY KEY,
  author TEXT NOT NULL,
  bytes BYTEA NOT NULL,
  created BIGINT NOT NULL
);
)sql"},
    // 2: the players waiting for a random opponent, each since a time.
    {2,
     R"sql(
CREATE TABLE random_queue (
  player INTEGER PRIMARY KEY,
  since INTEGER NOT NULL
);
)sql",
     R"sql(
CREATE TABLE random_queue (
  player BIGINT PRIMARY KEY,
  since BIGINT NOT NULL
);
)sql"},
    // 3: the sign-ins' sessions, by the digest of their token.
    {3,
     R"sql(
CREATE TABLE sessions (
  token_digest TEXT PRIMARY KEY,
  player INTEGER NOT NULL,
  expires INTEGER NOT NULL
);
CREATE INDEX sessions_player ON sessions (player);
)sql",
     R"sql(
CREATE TABLE sessions (
  token_digest TEXT PRIMARY KEY,
  player BIGINT NOT NULL,
  expires BIGINT NOT NULL
);
CREATE INDEX sessions_player ON sessions (player);
)sql"},
    // 4: expired sessions are swept by their expiry; the signed requests'
    // nonces, each kept until a request of its time is no longer taken
    // (the one server of a SQLite file keeps them in its memory).
    {4,
     R"sql(
CREATE INDEX sessions_expires ON sessions (expires);
)sql",
     R"sql(
CREATE INDEX sessions_expires ON sessions (expires);
-- Unlogged: a nonce's write waits for no disk sync (one is written for
-- every signed request). A crash of the database empties the table, and
-- requests of the last window could then be taken once more.
CREATE UNLOGGED TABLE nonces (
  nonce TEXT COLLATE "C" PRIMARY KEY,
  forget_at BIGINT NOT NULL
);
CREATE INDEX nonces_forget_at ON nonces (forget_at);
)sql"},
    // 5: social tokens kept as their digests.
    {5, "", "", DigestSocialTokens},
};

constexpr int kSchemaVersion = 5;

// The nonces a SQLite store keeps in memory at most; the oldest are
// forgotten first.
constexpr size_t kMaxNoncesInMemory = size_t(1) << 19;

bool IsPostgresUri(const std::string& database)
{
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

class SqlStore final : public Store
{
public:
    SqlStore(const std::string& database, Dialect dialect)
        : m_Dialect(dialect)
        , m_Name(SafeDatabaseName(database))
        // Writes hold at most part of the connections, so that a poll
        // never waits for one behind moves waiting on their disk syncs.
        // Every PostgreSQL connection is a process of the database's, and
        // more of them at once made two servers on one database slower:
        // 16 in all, of which writes take 12 at most. SQLite's writers
        // take turns on the file anyway: 16 of its 32.
        , m_Pool([database, dialect]
                 { return dialect == Dialect::Postgres ? OpenPostgres(database) : OpenSqlite(database); },
                 dialect == Dialect::Postgres ? 16 : 32, dialect == Dialect::Postgres ? 12 : 16)
    {
    }

    ~SqlStore() override
    {
        if (m_LockFd >= 0)
            close(m_LockFd);
    }

    // A SQLite file is served by one server process at a time (it keeps
    // the nonces of signed requests in its memory): a second server on
    // the same file is refused at start, before it reads or migrates the
    // file. The lock is on a file beside the database, never on the
    // database itself: closing a descriptor of the database would drop
    // the locks SQLite holds on it for this process.
    void HoldFile(const std::string& path)
    {
        // Opened for reading: the lock needs no more, and a read-only
        // database (and its lock file) is then refused for what it is.
        const std::string lockPath = path + ".lock";
        m_LockFd = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (m_LockFd < 0)
            throw std::runtime_error("database " + path + " cannot be locked (" + lockPath +
                                     "): " + std::strerror(errno));
        if (flock(m_LockFd, LOCK_EX | LOCK_NB) != 0)
        {
            const int error = errno;
            close(m_LockFd);
            m_LockFd = -1;
            if (error == EWOULDBLOCK)
                throw std::runtime_error("database " + path +
                                         " is served by another server already (a SQLite file serves one; "
                                         "several servers share a PostgreSQL database)");
            throw std::runtime_error("database " + path + " cannot be locked (" + lockPath +
                                     "): " + std::strerror(error));
        }
    }

    // Brings the schema to this server's version and checks that the
    // database can be read whole and written. Throws StorageError when it
    // cannot be reached, std::runtime_error on what no retry mends.
    void Prepare()
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Migrate(*c);
    }

    std::optional<Player> FindPlayer(int64_t id) override
    {
        return PlayerFromRows(Read("SELECT id, name, password_hash, device_hash FROM players WHERE id = ?", {I(id)}));
    }

    std::optional<Player> FindPlayerByName(const std::string& name) override
    {
        return PlayerFromRows(Read("SELECT id, name, password_hash, device_hash FROM players WHERE name = ?", {name}));
    }

    std::optional<int64_t> CreatePlayer(const NewPlayer& p) override
    {
        const SqlRows rows = Run("INSERT INTO players (name, password_hash, device_hash, hardware_id, app_name, "
                                 "created) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (name) DO NOTHING RETURNING id",
                                 {p.name, p.passwordHash, p.deviceHash, p.hardwareId, p.appName, I(p.created)});
        if (rows.Empty())
            return std::nullopt;
        return rows.Int(0, 0);
    }

    void SetPlayerDevice(int64_t player, const std::string& deviceHash) override
    {
        Run("UPDATE players SET device_hash = ? WHERE id = ?", {deviceHash, I(player)});
    }

    void LinkPlayerIdentity(int64_t player, const std::optional<std::string>& socialId,
                            const std::optional<std::string>& gameCentreId) override
    {
        Run("UPDATE players SET social_id = CASE WHEN ?1 = 1 THEN ?2 ELSE social_id END, "
            "gc_id = CASE WHEN ?3 = 1 THEN ?4 ELSE gc_id END WHERE id = ?5",
            {I(socialId ? 1 : 0), socialId.value_or(""), I(gameCentreId ? 1 : 0), gameCentreId.value_or(""),
             I(player)});
    }

    std::optional<int64_t> FindPlayerBySocialId(const std::string& id) override
    {
        return FirstInt(Read("SELECT id FROM players WHERE social_id = ? ORDER BY id DESC LIMIT 1", {id}));
    }

    std::optional<int64_t> FindPlayerByGameCentreId(const std::string& id) override
    {
        return FirstInt(Read("SELECT id FROM players WHERE gc_id = ? ORDER BY id DESC LIMIT 1", {id}));
    }

    std::optional<PlayerStats> FindPlayerStats(int64_t id) override
    {
        const SqlRows rows =
            Read("SELECT label, value3, real1, real2, real3, notice FROM players WHERE id = ?", {I(id)});
        if (rows.Empty())
            return std::nullopt;
        return PlayerStats{rows.Text(0, 0), rows.Int(0, 1),  rows.Real(0, 2),
                           rows.Real(0, 3), rows.Real(0, 4), rows.Int(0, 5)};
    }

    int64_t ActiveGameCount(int64_t player) override
    {
        return Read("SELECT (SELECT COUNT(*) FROM games WHERE player1 = ?1 AND turn != -1 AND hidden1 = 0) + "
                    "(SELECT COUNT(*) FROM games WHERE player2 = ?1 AND turn != -1 AND hidden2 = 0)",
                    {I(player)})
            .Int(0, 0);
    }

    int64_t FinishedGameCount(int64_t player) override
    {
        return Read("SELECT (SELECT COUNT(*) FROM games WHERE player1 = ?1 AND turn = -1) + "
                    "(SELECT COUNT(*) FROM games WHERE player2 = ?1 AND turn = -1)",
                    {I(player)})
            .Int(0, 0);
    }

    bool DeviceHasAccount(const std::string& deviceHash) override
    {
        return !Read("SELECT 1 FROM players WHERE device_hash = ? LIMIT 1", {deviceHash}).Empty();
    }

    void AddSession(const std::string& tokenDigest, int64_t player, int64_t expires) override
    {
        // A transaction that takes the write lock at once: a sign-in waits
        // for the database's writer in its turn, never to find its read
        // snapshot out of date when it comes to write.
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        transaction.Commit("INSERT INTO sessions (token_digest, player, expires) VALUES (?, ?, ?)",
                           {tokenDigest, I(player), I(expires)});
    }

    std::optional<SessionPlayer> FindPlayerInSession(int64_t id, const std::string& tokenDigest, int64_t now) override
    {
        return SessionPlayerFromRows(Read(std::string(kPlayerInSession) + "p.id = ?3", {tokenDigest, I(now), I(id)}));
    }

    std::optional<SessionPlayer> FindPlayerByNameInSession(const std::string& name, const std::string& tokenDigest,
                                                           int64_t now) override
    {
        return SessionPlayerFromRows(Read(std::string(kPlayerInSession) + "p.name = ?3", {tokenDigest, I(now), name}));
    }

    bool RememberNonce(const std::string& nonce, int64_t forgetAt, int64_t now) override
    {
        if (m_Dialect == Dialect::Sqlite)
            return RememberNonceInMemory(nonce, forgetAt, now);
        // A kept nonce that is past its time is taken again.
        return !Run("INSERT INTO nonces (nonce, forget_at) VALUES (?1, ?2) ON CONFLICT (nonce) DO UPDATE SET "
                    "forget_at = excluded.forget_at WHERE nonces.forget_at < ?3 RETURNING 1",
                    {nonce, I(forgetAt), I(now)})
                    .Empty();
    }

    NonceAndPlayerFound NonceAndPlayer(const NonceAndPlayerQuery& q) override
    {
        NonceAndPlayerFound found;
        const bool lookUp = q.byName || q.id;
        if (m_Dialect == Dialect::Sqlite || !lookUp)
        {
            found.nonceNew = RememberNonce(q.nonce, q.forgetAt, q.now);
            if (!found.nonceNew || !lookUp)
                return found;
            found.player = q.byName ? FindPlayerByNameInSession(q.name, q.tokenDigest, q.now)
                                    : FindPlayerInSession(*q.id, q.tokenDigest, q.now);
            if (found.player && q.gamesLimit > 0)
                found.visibleGames = VisibleGameIds(found.player->player.id, q.gamesLimit);
            return found;
        }
        // The nonce's insert runs once whatever the rest finds; the player
        // is one row, all empty when there is no such player. Its commit
        // waits for no disk sync: the nonces' table is unlogged, and the
        // only records this statement may add to the log are of pages its
        // reads tidy up (old row versions of the games the moves change),
        // which the database tidies again after a crash; yet a transaction
        // that took an id and wrote a record waits for the log's sync, and
        // a poll would queue behind the moves' syncs.
        std::string sql =
            "WITH fresh AS (INSERT INTO nonces (nonce, forget_at) VALUES (?1, ?2) ON CONFLICT (nonce) DO UPDATE SET "
            "forget_at = excluded.forget_at WHERE nonces.forget_at < ?3 RETURNING 1) "
            "SELECT (SELECT COUNT(*) FROM fresh), p.id, p.name, p.password_hash, p.device_hash, s.player";
        std::vector<SqlValue> parameters = {q.nonce, I(q.forgetAt), I(q.now), q.tokenDigest};
        if (q.byName)
            parameters.push_back(q.name);
        else
            parameters.push_back(I(*q.id));
        if (q.gamesLimit > 0)
        {
            sql += ", (SELECT string_agg(v.id::text, ',' ORDER BY v.id DESC) FROM (SELECT id FROM games WHERE "
                   "player1 = p.id AND hidden1 = 0 UNION ALL SELECT id FROM games WHERE player2 = p.id AND "
                   "hidden2 = 0 ORDER BY 1 DESC LIMIT ?6) v)";
            parameters.push_back(I(q.gamesLimit));
        }
        sql += std::string(" FROM (SELECT set_config('synchronous_commit', 'off', true)) one LEFT JOIN players p ON ") +
               (q.byName ? "p.name" : "p.id") +
               " = ?5 LEFT JOIN sessions s ON s.token_digest = ?4 AND s.player = p.id AND s.expires > ?3";
        const SqlRows rows = Read(sql, parameters);
        found.nonceNew = rows.Int(0, 0) > 0;
        if (!found.nonceNew || rows.Text(0, 1).empty())
            return found;
        found.player = SessionPlayer{Player{rows.Int(0, 1), rows.Text(0, 2), rows.Text(0, 3), rows.Text(0, 4)},
                                     !rows.Text(0, 5).empty()};
        if (q.gamesLimit > 0)
        {
            const std::string& ids = rows.Text(0, 6);
            for (size_t start = 0; start < ids.size();)
            {
                size_t end = ids.find(',', start);
                if (end == std::string::npos)
                    end = ids.size();
                int64_t id = 0;
                std::from_chars(ids.data() + start, ids.data() + end, id);
                found.visibleGames.push_back(id);
                start = end + 1;
            }
        }
        return found;
    }

    int64_t SweepExpired(int64_t now, int64_t batch) override
    {
        return Run("DELETE FROM sessions WHERE token_digest IN (SELECT token_digest FROM sessions WHERE "
                   "expires <= ?1 LIMIT ?2) RETURNING 1",
                   {I(now), I(batch)})
                   .Count() +
               Run("DELETE FROM social_tokens WHERE token IN (SELECT token FROM social_tokens WHERE expires <= ?1 "
                   "LIMIT ?2) RETURNING 1",
                   {I(now), I(batch)})
                   .Count();
    }

    int64_t SweepForgottenNonces(int64_t now, int64_t batch) override
    {
        if (m_Dialect == Dialect::Sqlite)
            return 0;
        return Run("DELETE FROM nonces WHERE nonce IN (SELECT nonce FROM nonces WHERE forget_at < ?1 LIMIT ?2) "
                   "RETURNING 1",
                   {I(now), I(batch)})
            .Count();
    }

    std::optional<Candidate> LeastBusyPlayerOffDevice(const std::string& deviceHash) override
    {
        return LeastBusy("p.device_hash != ?", deviceHash);
    }

    std::optional<Candidate> MatchRandom(int64_t player, int64_t now, int64_t waitSeconds) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        // One search at a time looks at the queue and changes it: two
        // searchers who both found it empty would both wait, and never meet.
        // SQLite's transaction holds the writer's lock from its start; on
        // PostgreSQL, whose reads do not see a concurrent insert, the queue
        // is locked against other searchers (on any server) until the
        // commit, and stays readable.
        if (m_Dialect == Dialect::Postgres)
            c->Script("LOCK TABLE random_queue IN SHARE ROW EXCLUSIVE MODE");
        c->Run("DELETE FROM random_queue WHERE since < ?", {I(now - waitSeconds)});
        // The one who has waited longest is taken; the asker waits when
        // nobody does.
        const SqlRows waiting = c->Run(std::string("SELECT q.player, p.name, ") + ActiveCountOf("p.id") +
                                           " FROM random_queue q JOIN players p ON p.id = q.player "
                                           "WHERE q.player != ? ORDER BY q.since, q.player LIMIT 1",
                                       {I(player)});
        std::optional<Candidate> found;
        if (waiting.Count() > 0)
        {
            found = CandidatesOf(waiting).front();
            transaction.Commit("DELETE FROM random_queue WHERE player IN (?, ?)", {I(found->id), I(player)});
        }
        else
        {
            c->Run("DELETE FROM random_queue WHERE player = ?", {I(player)});
            transaction.Commit("INSERT INTO random_queue (player, since) VALUES (?, ?)", {I(player), I(now)});
        }
        return found;
    }

    std::vector<Candidate> SearchPlayers(const std::string& text, int64_t asker, int limit) override
    {
        // The text is a literal: LIKE's wildcards in it are escaped. SQLite's
        // LIKE ignores the case of ASCII letters; PostgreSQL's ILIKE does the
        // same.
        std::string pattern = "%";
        for (char c : text)
        {
            if (c == '%' || c == '_' || c == '\\')
                pattern.push_back('\\');
            pattern.push_back(c);
        }
        pattern += "%";
        const std::string like = m_Dialect == Dialect::Postgres ? "ILIKE" : "LIKE";
        const SqlRows rows =
            Read("SELECT id, name, " + ActiveCountOf("players.id") + " FROM players WHERE id != ? AND name " + like +
                     " ? ESCAPE '\\' ORDER BY name LIMIT ?",
                 {I(asker), pattern, I(limit)});
        return CandidatesOf(rows);
    }

    void SetAddress(int64_t player, const std::string& digest) override
    {
        if (digest.empty())
            Run("DELETE FROM addresses WHERE player = ?", {I(player)});
        else
            Run("INSERT INTO addresses (player, digest) VALUES (?, ?) ON CONFLICT (player) DO UPDATE SET digest = "
                "excluded.digest",
                {I(player), digest});
    }

    std::vector<Candidate> PlayersAtAddress(const std::string& digest, int64_t asker, int limit) override
    {
        // Only the games still on the player's list count here.
        return CandidatesOf(Read("SELECT p.id, p.name, "
                                 "(SELECT COUNT(*) FROM games g WHERE g.turn != -1 AND ((g.player1 = p.id AND "
                                 "g.hidden1 = 0) OR (g.player2 = p.id AND g.hidden2 = 0))) "
                                 "FROM addresses a JOIN players p ON p.id = a.player WHERE a.digest = ? AND p.id != ? "
                                 "ORDER BY p.id LIMIT ?",
                                 {digest, I(asker), I(limit)}));
    }

    Created CreateGame(Game& g, int64_t maxOpponentGames, int64_t maxOpenInvitations) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        // The opponent's row is locked so that two invitations at once do
        // not both take their last free place.
        const SqlRows players =
            c->Run("SELECT id FROM players WHERE id IN (?, ?) ORDER BY id" + ForUpdate(), {I(g.player1), I(g.player2)});
        if (players.Count() != 2)
            return Created::UnknownPlayer;
        const SqlRows active =
            c->Run("SELECT (SELECT COUNT(*) FROM games WHERE player1 = ?1 AND turn != -1 AND hidden1 = 0) + "
                   "(SELECT COUNT(*) FROM games WHERE player2 = ?1 AND turn != -1 AND hidden2 = 0)",
                   {I(g.player2)});
        if (active.Int(0, 0) >= maxOpponentGames)
            return Created::OpponentFull;
        const SqlRows invitations =
            c->Run("SELECT COUNT(*) FROM games WHERE player1 = ? AND counter <= 1 AND turn != -1 AND hidden2 = 0",
                   {I(g.player1)});
        if (invitations.Int(0, 0) >= maxOpenInvitations)
            return Created::TooManyInvitations;
        const SqlRows id = transaction.Commit(
            "INSERT INTO games (player1, player2, turn, end_player, counter, result_count, result_value, game_text, "
            "state, news1, news2, hidden1, hidden2, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "RETURNING id",
            {I(g.player1), I(g.player2), I(g.turn), I(g.endPlayer), I(g.counter), I(g.resultCount), g.resultValue,
             g.gameText, g.state, I(g.news1), I(g.news2), I(g.hidden1), I(g.hidden2), I(g.updated)});
        g.id = id.Int(0, 0);
        return Created::Yes;
    }

    std::optional<Game> FindGame(int64_t id) override
    {
        return GameFromRows(Read(std::string(kGameColumns) + " WHERE id = ?", {I(id)}));
    }

    void ChangeGame(int64_t id, int64_t now, const std::function<void(Game*)>& change) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        std::optional<Game> g =
            GameFromRows(c->Run(std::string(kGameColumns) + " WHERE id = ?" + ForUpdate(), {I(id)}));
        change(g ? &*g : nullptr);
        if (!g)
            return;
        transaction.Commit(
            "UPDATE games SET turn = ?, end_player = ?, counter = ?, result_count = ?, result_value = ?, "
            "game_text = ?, state = ?, news1 = ?, news2 = ?, hidden1 = ?, hidden2 = ?, updated = ? WHERE id = ?",
            {I(g->turn), I(g->endPlayer), I(g->counter), I(g->resultCount), g->resultValue, g->gameText, g->state,
             I(g->news1), I(g->news2), I(g->hidden1), I(g->hidden2), I(now), I(g->id)});
    }

    std::vector<int64_t> VisibleGameIds(int64_t player, int limit) override
    {
        const SqlRows rows = Read("SELECT id FROM games WHERE player1 = ?1 AND hidden1 = 0 UNION ALL "
                                  "SELECT id FROM games WHERE player2 = ?1 AND hidden2 = 0 ORDER BY 1 DESC LIMIT ?2",
                                  {I(player), I(limit)});
        std::vector<int64_t> ids;
        for (size_t r = 0; r < rows.Count(); ++r)
            ids.push_back(rows.Int(r, 0));
        return ids;
    }

    bool AddPush(int64_t player, const std::string& alert, const std::string& custom, const std::string& pushClass,
                 int64_t now) override
    {
        const SqlRows rows = Run("INSERT INTO pushes (player, alert, custom, class, created) "
                                 "SELECT id, ?, ?, ?, ? FROM players WHERE id = ? RETURNING id",
                                 {alert, custom, pushClass, I(now), I(player)});
        return !rows.Empty();
    }

    std::vector<Push> TakePushes(int64_t player) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        // Marked and read in one statement: two fetches at once never
        // both take a push.
        const SqlRows rows = transaction.Commit("UPDATE pushes SET delivered = 1 WHERE player = ? AND delivered = 0 "
                                                "RETURNING id, alert, custom",
                                                {I(player)});
        std::vector<std::pair<int64_t, Push>> taken;
        for (size_t r = 0; r < rows.Count(); ++r)
            taken.push_back({rows.Int(r, 0), Push{rows.Text(r, 1), rows.Text(r, 2)}});
        std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Push> pushes;
        for (auto& [id, push] : taken)
            pushes.push_back(std::move(push));
        return pushes;
    }

    std::optional<ScorePlace> FindScorePlace(int board, int kind, int64_t period, const std::string& device) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Read);
        Ready(*c);
        const SqlRows own = c->Run("SELECT name, score, time, updated, device FROM scores "
                                   "WHERE board = ?1 AND kind = ?2 AND period = ?3 AND device = ?4",
                                   {I(board), I(kind), period, device});
        if (own.Empty())
            return std::nullopt;
        const SqlRows better =
            c->Run("SELECT COUNT(*) FROM scores WHERE board = ?1 AND kind = ?2 AND period = ?3 AND "
                   "(score > ?4 OR (score = ?4 AND (time < ?5 OR (time = ?5 AND (updated < ?6 OR "
                   "(updated = ?6 AND device < ?7))))))",
                   {I(board), I(kind), I(period), I(own.Int(0, 1)), own.Real(0, 2), I(own.Int(0, 3)), own.Text(0, 4)});
        return ScorePlace{better.Int(0, 0) + 1, {own.Text(0, 0), own.Int(0, 1), own.Real(0, 2)}};
    }

    std::vector<ScoreEntry> ScorePage(int board, int kind, int64_t period, int64_t count, int64_t offset) override
    {
        // Better first: the higher score, then the shorter time, then the
        // earlier record.
        const SqlRows rows = Read("SELECT name, score, time FROM scores WHERE board = ?1 AND kind = ?2 AND "
                                  "period = ?3 ORDER BY score DESC, time ASC, updated ASC, device ASC LIMIT ?4 "
                                  "OFFSET ?5",
                                  {I(board), I(kind), I(period), I(count), I(offset)});
        std::vector<ScoreEntry> entries;
        for (size_t r = 0; r < rows.Count(); ++r)
            entries.push_back({rows.Text(r, 0), rows.Int(r, 1), rows.Real(r, 2)});
        return entries;
    }

    void OfferScore(const ScoreRecord& s) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        const SqlRows stored = c->Run("SELECT score, time FROM scores WHERE board = ?1 AND kind = ?2 AND "
                                      "period = ?3 AND device = ?4" +
                                          ForUpdate(),
                                      {I(s.board), I(s.kind), I(s.period), s.device});
        const bool known = !stored.Empty();
        const bool better =
            !known || s.score > stored.Int(0, 0) || (s.score == stored.Int(0, 0) && s.time < stored.Real(0, 1));
        if (better)
            c->Run("INSERT INTO scores (board, kind, period, device, name, score, time, app, hardware, updated, hwid) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, '') ON CONFLICT (board, kind, period, device) "
                   "DO UPDATE SET name = excluded.name, score = excluded.score, time = excluded.time, app = "
                   "excluded.app, hardware = excluded.hardware, updated = excluded.updated, hwid = ''",
                   {I(s.board), I(s.kind), I(s.period), s.device, s.name, I(s.score), s.time, s.app, s.hardware,
                    I(s.when)});
        else if (known)
            // The same record again keeps its place; a new name is taken.
            c->Run("UPDATE scores SET name = ?5 WHERE board = ?1 AND kind = ?2 AND period = ?3 AND device = ?4 AND "
                   "score = ?6 AND time = ?7",
                   {I(s.board), I(s.kind), I(s.period), s.device, s.name, I(s.score), s.time});
        transaction.Commit();
    }

    void StoreLaunches(const LaunchReport& r) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        c->Run("INSERT INTO launch_devices (device, first, version, app, hardware, reported) VALUES (?1, ?2, ?3, ?4, "
               "?5, ?6) ON CONFLICT (device) DO UPDATE SET first = excluded.first, version = excluded.version, "
               "app = excluded.app, hardware = excluded.hardware, reported = excluded.reported",
               {r.device, r.first, r.version, r.app, r.hardware, I(r.when)});
        for (const auto& [date, count] : r.days)
            c->Run("INSERT INTO launch_days (device, date, count) VALUES (?1, ?2, ?3) ON CONFLICT (device, date) DO "
                   "UPDATE SET count = excluded.count",
                   {r.device, date, I(count)});
        transaction.Commit();
    }

    void SeedSocial(const SocialSeed& seed) override
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        SqlTransaction transaction(*c);
        for (const SocialPerson& person : seed.people)
        {
            c->Run("INSERT INTO social_people (id, name, email, picture) VALUES (?, ?, ?, ?) ON CONFLICT (id) DO "
                   "UPDATE SET name = excluded.name, email = excluded.email, picture = excluded.picture",
                   {person.id, person.name, person.email, Bytes(person.picture)});
            c->Run("DELETE FROM social_friends WHERE person = ?", {person.id});
            int64_t position = 0;
            for (const std::string& other : person.friends)
                c->Run("INSERT INTO social_friends (person, friend, position) VALUES (?, ?, ?) ON CONFLICT (person, "
                       "friend) DO UPDATE SET position = excluded.position",
                       {person.id, other, I(position++)});
        }
        if (seed.me)
            c->Run("INSERT INTO social_settings (key, value) VALUES ('me', ?) ON CONFLICT (key) DO UPDATE SET value = "
                   "excluded.value",
                   {*seed.me});
        for (const auto& [name, content] : seed.news)
            c->Run("INSERT INTO social_news (name, content) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET content = "
                   "excluded.content",
                   {name, content});
        transaction.Commit();
    }

    std::optional<std::string> SocialLoginPerson() override
    {
        return FirstText(Read("SELECT value FROM social_settings WHERE key = 'me'", {}));
    }

    void AddSocialToken(const std::string& token, const std::string& person, int64_t expires) override
    {
        Run("INSERT INTO social_tokens (token, person, expires) VALUES (?, ?, ?)",
            {Sha256Hex(token), person, I(expires)});
    }

    void RevokeSocialToken(const std::string& token) override
    {
        Run("DELETE FROM social_tokens WHERE token = ?", {Sha256Hex(token)});
    }

    std::optional<std::string> SocialTokenPerson(const std::string& token, int64_t now) override
    {
        return FirstText(
            Read("SELECT person FROM social_tokens WHERE token = ? AND expires > ?", {Sha256Hex(token), I(now)}));
    }

    std::optional<SocialPerson> FindSocialPerson(const std::string& id) override
    {
        const SqlRows rows = Read("SELECT id, name, email, picture FROM social_people WHERE id = ?", {id});
        if (rows.Empty())
            return std::nullopt;
        return SocialPerson{rows.Text(0, 0), rows.Text(0, 1), rows.Text(0, 2), rows.Text(0, 3), {}};
    }

    bool AreSocialFriends(const std::string& person, const std::string& other) override
    {
        return !Read("SELECT 1 FROM social_friends WHERE person = ? AND friend = ?", {person, other}).Empty();
    }

    std::vector<SocialPerson> SocialFriends(const std::string& person) override
    {
        const SqlRows rows = Read("SELECT p.id, p.name FROM social_friends f JOIN social_people p ON p.id = f.friend "
                                  "WHERE f.person = ? ORDER BY f.position",
                                  {person});
        std::vector<SocialPerson> friends;
        for (size_t r = 0; r < rows.Count(); ++r)
            friends.push_back({rows.Text(r, 0), rows.Text(r, 1), "", "", {}});
        return friends;
    }

    int64_t AddSocialPost(const std::string& author, const std::string& target, const std::string& kind,
                          const std::string& fields, int64_t now) override
    {
        return Run("INSERT INTO social_posts (author, target, kind, fields, created) VALUES (?, ?, ?, ?, ?) "
                   "RETURNING id",
                   {author, target, kind, fields, I(now)})
            .Int(0, 0);
    }

    int64_t AddSocialPhoto(const std::string& author, const std::string& bytes, int64_t now) override
    {
        return Run("INSERT INTO social_photos (author, bytes, created) VALUES (?, ?, ?) RETURNING id",
                   {author, Bytes(bytes), I(now)})
            .Int(0, 0);
    }

    std::optional<std::string> FindSocialPhoto(int64_t id) override
    {
        return FirstText(Read("SELECT bytes FROM social_photos WHERE id = ?", {I(id)}));
    }

    std::optional<std::string> FindNewsFile(const std::string& name) override
    {
        return FirstText(Read("SELECT content FROM social_news WHERE name = ?", {name}));
    }

private:
    // A player with the session of a token digest (?1) unexpired at ?2;
    // the caller adds which player.
    static constexpr const char* kPlayerInSession =
        "SELECT p.id, p.name, p.password_hash, p.device_hash, s.player FROM players p LEFT JOIN sessions s ON "
        "s.token_digest = ?1 AND s.player = p.id AND s.expires > ?2 WHERE ";

    static constexpr const char* kGameColumns =
        "SELECT id, player1, player2, turn, end_player, counter, result_count, result_value, game_text, state, "
        "news1, news2, hidden1, hidden2, updated FROM games";

    // SQLite's files kept pictures as text; PostgreSQL keeps bytes.
    SqlValue Bytes(const std::string& bytes) const
    {
        if (m_Dialect == Dialect::Postgres)
            return SqlBlob{bytes};
        return bytes;
    }

    // SQLite's transactions hold the whole database from their start;
    // PostgreSQL locks the rows read this way until the commit.
    std::string ForUpdate() const { return m_Dialect == Dialect::Postgres ? " FOR UPDATE" : ""; }

    static std::string ActiveCountOf(const std::string& id)
    {
        return "(SELECT COUNT(*) FROM games g WHERE ((g.player1 = " + id + " AND g.hidden1 = 0) OR (g.player2 = " + id +
               " AND g.hidden2 = 0)) AND g.turn != -1)";
    }

    // A statement that writes, committed on its own.
    SqlRows Run(const std::string& sql, const std::vector<SqlValue>& parameters)
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Write);
        Ready(*c);
        return c->Run(sql, parameters);
    }

    // A statement whose commit waits for no disk sync: it never queues
    // for a connection behind the writes.
    SqlRows Read(const std::string& sql, const std::vector<SqlValue>& parameters)
    {
        SqlPool::Lease c(m_Pool, SqlPool::Use::Read);
        Ready(*c);
        return c->Run(sql, parameters);
    }

    // A store that could not reach its database at start migrates on the
    // first connection that does.
    void Ready(SqlConnection& c)
    {
        if (m_Ready.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(m_ReadyMutex);
        if (!m_Ready.load(std::memory_order_relaxed))
            Migrate(c);
    }

    void Migrate(SqlConnection& c)
    {
        {
            SqlTransaction transaction(c);
            if (m_Dialect == Dialect::Postgres)
                // Servers starting together migrate one after the other.
                c.Run("SELECT pg_advisory_xact_lock(7110)");
            c.Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            const SqlRows rows = c.Run("SELECT version FROM schema_version");
            const int64_t version = rows.Empty() ? 0 : rows.Int(0, 0);
            if (version > kSchemaVersion)
                throw std::runtime_error("database " + m_Name + " has schema version " + std::to_string(version) +
                                         ", newer than this server knows (" + std::to_string(kSchemaVersion) +
                                         "): start a newer server");
            if (rows.Empty())
                c.Run("INSERT INTO schema_version (version) VALUES (0)");
            for (const Migration& migration : kMigrations)
                if (migration.version > version)
                {
                    const char* script = m_Dialect == Dialect::Postgres ? migration.postgres : migration.sqlite;
                    if (*script)
                        c.Script(script);
                    if (migration.then)
                        migration.then(c);
                    c.Run("UPDATE schema_version SET version = ?", {I(migration.version)});
                }
            // A write that changes nothing: a read-only file or role fails here.
            c.Run("UPDATE schema_version SET version = version");
            transaction.Commit();
        }
        if (m_Dialect == Dialect::Sqlite)
        {
            const SqlRows check = c.Run("PRAGMA quick_check");
            if (check.Empty() || check.Text(0, 0) != "ok")
                throw std::runtime_error("database " + m_Name + " is damaged (quick_check: " +
                                         (check.Empty() ? std::string("no answer") : check.Text(0, 0)) + ")");
        }
        m_Ready.store(true, std::memory_order_release);
    }

    static std::optional<Player> PlayerFromRows(const SqlRows& rows)
    {
        if (rows.Empty())
            return std::nullopt;
        return Player{rows.Int(0, 0), rows.Text(0, 1), rows.Text(0, 2), rows.Text(0, 3)};
    }

    static std::optional<SessionPlayer> SessionPlayerFromRows(const SqlRows& rows)
    {
        if (rows.Empty())
            return std::nullopt;
        return SessionPlayer{*PlayerFromRows(rows), !rows.Text(0, 4).empty()};
    }

    bool RememberNonceInMemory(const std::string& nonce, int64_t forgetAt, int64_t now)
    {
        // Kept as 64 bits of the nonce's digest: a pair of nonces that
        // share them (one in 2^64) refuses the second.
        const std::array<unsigned char, 20> digest = Sha1(nonce);
        uint64_t key = 0;
        for (size_t i = 0; i < 8; ++i)
            key = key << 8 | digest[i];
        std::lock_guard<std::mutex> lock(m_NonceMutex);
        // A nonce need be kept only while a request of its time is still
        // taken; beyond the bound, the oldest make room for a new one.
        auto forgetOldest = [this]
        {
            m_Nonces.erase(m_NonceOrder.front().key);
            m_NonceOrder.pop_front();
        };
        while (!m_NonceOrder.empty() && m_NonceOrder.front().forgetAt < now)
            forgetOldest();
        if (m_Nonces.count(key))
            return false;
        while (!m_NonceOrder.empty() && m_NonceOrder.size() >= kMaxNoncesInMemory)
            forgetOldest();
        m_Nonces.insert(key);
        m_NonceOrder.push_back({forgetAt, key});
        return true;
    }

    static std::optional<Game> GameFromRows(const SqlRows& rows)
    {
        if (rows.Empty())
            return std::nullopt;
        Game g;
        g.id = rows.Int(0, 0);
        g.player1 = rows.Int(0, 1);
        g.player2 = rows.Int(0, 2);
        g.turn = rows.Int(0, 3);
        g.endPlayer = rows.Int(0, 4);
        g.counter = rows.Int(0, 5);
        g.resultCount = rows.Int(0, 6);
        g.resultValue = rows.Real(0, 7);
        g.gameText = rows.Text(0, 8);
        g.state = rows.Text(0, 9);
        g.news1 = rows.Int(0, 10);
        g.news2 = rows.Int(0, 11);
        g.hidden1 = rows.Int(0, 12);
        g.hidden2 = rows.Int(0, 13);
        g.updated = rows.Int(0, 14);
        return g;
    }

    static std::optional<int64_t> FirstInt(const SqlRows& rows)
    {
        if (rows.Empty())
            return std::nullopt;
        return rows.Int(0, 0);
    }

    static std::optional<std::string> FirstText(const SqlRows& rows)
    {
        if (rows.Empty())
            return std::nullopt;
        return rows.Text(0, 0);
    }

    static std::vector<Candidate> CandidatesOf(const SqlRows& rows)
    {
        std::vector<Candidate> found;
        for (size_t r = 0; r < rows.Count(); ++r)
            found.push_back({rows.Int(r, 0), rows.Text(r, 1), rows.Int(r, 2)});
        return found;
    }

    std::optional<Candidate> LeastBusy(const char* where, const std::string& key)
    {
        // The player with the fewest games waiting on either side.
        const SqlRows rows =
            Read(std::string("SELECT p.id, p.name, ") + ActiveCountOf("p.id") + " FROM players p WHERE " + where +
                     " ORDER BY (SELECT COUNT(*) FROM games g WHERE (g.player1 = p.id OR g.player2 = p.id) AND "
                     "g.turn != -1), p.id LIMIT 1",
                 {key});
        if (rows.Empty())
            return std::nullopt;
        return CandidatesOf(rows).front();
    }

    Dialect m_Dialect;
    std::string m_Name;
    SqlPool m_Pool;
    std::atomic<bool> m_Ready{false};
    std::mutex m_ReadyMutex;
    int m_LockFd = -1;

    // SQLite's nonces, in the order they are forgotten. Nonces are not
    // all sent in time order, but each is kept at least its own time.
    struct KeptNonce
    {
        int64_t forgetAt;
        uint64_t key;
    };
    std::mutex m_NonceMutex;
    std::deque<KeptNonce> m_NonceOrder;
    std::unordered_set<uint64_t> m_Nonces;
};

} // namespace

int StoreSchemaVersion()
{
    return kSchemaVersion;
}

std::unique_ptr<Store> OpenStore(const std::string& database)
{
    const bool postgres = IsPostgresUri(database);
    auto store = std::make_unique<SqlStore>(database, postgres ? Dialect::Postgres : Dialect::Sqlite);
    // An in-memory database is this process's own: nothing to share, and
    // no file to put a lock beside.
    const bool inMemory = database.empty() || database == ":memory:" || database.rfind("file::memory:", 0) == 0;
    if (!postgres && !inMemory)
        store->HoldFile(database);
    try
    {
        store->Prepare();
    }
    catch (const StorageError& error)
    {
        // A file that does not open or write is no passing fault; a
        // database server may come back.
        if (!postgres)
            throw std::runtime_error("database " + database + " cannot be used: " + error.what());
        std::fprintf(stderr, "vexil-server: database %s not ready (%s); requests fail until it is\n",
                     SafeDatabaseName(database).c_str(), error.what());
    }
    return store;
}

} // namespace GameServer
