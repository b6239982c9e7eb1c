#pragma once

// What the game server keeps: accounts, games and their moves, pending
// pushes, the score boards and launch reports, the address digests and
// the social service's people, sessions and posts. The request handlers
// ask the store; only its implementations speak SQL.
//
// Every call is safe from any thread and stands alone: what must happen
// together (a move checked against its game and stored) is one call, one
// transaction. A failure of the database throws StorageError.

#include "tools/gameserver/StorageError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameServer
{

struct Player
{
    int64_t id = -1;
    std::string name;
    std::string passwordHash;
    std::string deviceHash;
};

// A player and whether a session token's digest is one of theirs,
// unexpired.
struct SessionPlayer
{
    Player player;
    bool inSession = false;
};

// A signed request's nonce and the player it names, asked of the store
// together (NonceAndPlayer).
struct NonceAndPlayerQuery
{
    std::string nonce;
    int64_t forgetAt = 0, now = 0;
    // The player by account name when byName, else by id (none: no player
    // is looked up).
    bool byName = false;
    std::string name;
    std::optional<int64_t> id;
    std::string tokenDigest;
    // With more than 0, the player's visible games too, at most this many.
    int gamesLimit = 0;
};

struct NonceAndPlayerFound
{
    bool nonceNew = false;
    std::optional<SessionPlayer> player;
    std::vector<int64_t> visibleGames;
};

struct NewPlayer
{
    std::string name, passwordHash, deviceHash, hardwareId, appName;
    int64_t created = 0;
};

// The values of a player's details line.
struct PlayerStats
{
    std::string label;
    int64_t value3 = 0;
    double real1 = 0, real2 = 0, real3 = 0;
    int64_t notice = 0;
};

// A player offered as an opponent, with the games they have going.
struct Candidate
{
    int64_t id = -1;
    std::string name;
    int64_t activeGames = 0;
};

struct Game
{
    int64_t id = -1;
    int64_t player1 = 0, player2 = 0, turn = -1, endPlayer = 0, counter = 0, resultCount = 0;
    double resultValue = 0;
    std::string gameText, state;
    int64_t news1 = 0, news2 = 0, hidden1 = 0, hidden2 = 0, updated = 0;

    int64_t OpponentOf(int64_t player) const { return player == player1 ? player2 : player1; }
    bool Has(int64_t player) const { return player == player1 || player == player2; }
};

struct Push
{
    std::string alert, custom;
};

// A board's entry and the place of a device on it.
struct ScoreEntry
{
    std::string name;
    int64_t score = 0;
    double time = 0;
};

struct ScorePlace
{
    int64_t rank = 0;
    ScoreEntry entry;
};

struct ScoreRecord
{
    int board = 0, kind = 0;
    int64_t period = 0;
    std::string device, name;
    int64_t score = 0;
    double time = 0;
    std::string app, hardware;
    int64_t when = 0;
};

struct LaunchReport
{
    std::string device, first, version, app, hardware;
    int64_t when = 0;
    std::vector<std::pair<std::string, int64_t>> days; // date, launches
};

struct SocialPerson
{
    std::string id, name, email, picture;
    std::vector<std::string> friends;
};

struct SocialSeed
{
    std::vector<SocialPerson> people;
    std::optional<std::string> me;
    std::vector<std::pair<std::string, std::string>> news; // name, content
};

class Store
{
public:
    virtual ~Store() = default;

    // ---- accounts ----
    virtual std::optional<Player> FindPlayer(int64_t id) = 0;
    virtual std::optional<Player> FindPlayerByName(const std::string& name) = 0;
    // The new account's id; nothing when the name is taken.
    virtual std::optional<int64_t> CreatePlayer(const NewPlayer& player) = 0;
    virtual void SetPlayerDevice(int64_t player, const std::string& deviceHash) = 0;
    // Absent identifiers are left as they are.
    virtual void LinkPlayerIdentity(int64_t player, const std::optional<std::string>& socialId,
                                    const std::optional<std::string>& gameCentreId) = 0;
    // The newest player linked to a social-network or game-centre identifier.
    virtual std::optional<int64_t> FindPlayerBySocialId(const std::string& id) = 0;
    virtual std::optional<int64_t> FindPlayerByGameCentreId(const std::string& id) = 0;
    virtual std::optional<PlayerStats> FindPlayerStats(int64_t id) = 0;
    // Games not over and not removed from the player's list.
    virtual int64_t ActiveGameCount(int64_t player) = 0;
    virtual int64_t FinishedGameCount(int64_t player) = 0;
    // An account last signed in from the device.
    virtual bool DeviceHasAccount(const std::string& deviceHash) = 0;
    // A sign-in's session, by the digest of its token.
    virtual void AddSession(const std::string& tokenDigest, int64_t player, int64_t expires) = 0;
    // A player by id or by account name, looked up together with the
    // session (one query for the request that names both).
    virtual std::optional<SessionPlayer> FindPlayerInSession(int64_t id, const std::string& tokenDigest,
                                                             int64_t now) = 0;
    virtual std::optional<SessionPlayer> FindPlayerByNameInSession(const std::string& name,
                                                                   const std::string& tokenDigest, int64_t now) = 0;
    // A signed request's nonce, kept until forgetAt; false when it is kept
    // already (the request is a replay). Every server on the database
    // sees the nonces of the others.
    virtual bool RememberNonce(const std::string& nonce, int64_t forgetAt, int64_t now) = 0;
    // A signed request's nonce remembered as RememberNonce does and, when
    // it is new, the player the request names looked up with the session as
    // FindPlayerInSession or FindPlayerByNameInSession do, and the player's
    // games as VisibleGameIds gives them when asked for: one statement on
    // PostgreSQL, where each of them would be a round trip of its own.
    virtual NonceAndPlayerFound NonceAndPlayer(const NonceAndPlayerQuery& query) = 0;
    // Deletes at most batch expired sessions and at most batch expired
    // social tokens; the rows deleted. A write:
    // on SQLite it waits for the database's writer.
    virtual int64_t SweepExpired(int64_t now, int64_t batch) = 0;
    // Deletes at most batch forgotten nonces kept in the database; the rows
    // deleted. A SQLite store keeps its nonces in memory and has none.
    virtual int64_t SweepForgottenNonces(int64_t now, int64_t batch) = 0;
    // The player with the fewest games not over, then the lowest id,
    // among those of another device.
    virtual std::optional<Candidate> LeastBusyPlayerOffDevice(const std::string& deviceHash) = 0;
    // A random opponent: the player who has waited longest for one (within
    // waitSeconds of now), who stops waiting; with nobody waiting, the
    // asker waits from now on and nothing is returned.
    virtual std::optional<Candidate> MatchRandom(int64_t player, int64_t now, int64_t waitSeconds) = 0;
    // Players other than the asker whose name holds the text (literally),
    // by name.
    virtual std::vector<Candidate> SearchPlayers(const std::string& text, int64_t asker, int limit) = 0;
    // An empty digest forgets the player's address.
    virtual void SetAddress(int64_t player, const std::string& digest) = 0;
    virtual std::vector<Candidate> PlayersAtAddress(const std::string& digest, int64_t asker, int limit) = 0;

    // ---- games and moves ----
    enum class Created
    {
        Yes,
        UnknownPlayer,
        OpponentFull,
        TooManyInvitations,
    };
    // Stores a new game (its id set) when both players exist, the
    // opponent has fewer than maxOpponentGames active games and the creator
    // fewer than maxOpenInvitations open invitations: games they created
    // that are not over, that the opponent has not answered with a move
    // (counter 0 or 1) and not removed from their list.
    virtual Created CreateGame(Game& game, int64_t maxOpponentGames, int64_t maxOpenInvitations) = 0;
    virtual std::optional<Game> FindGame(int64_t id) = 0;
    // One transaction: the game is read under a lock on it, handed to
    // change (null when there is no such game) and written back as it
    // leaves it, dated now; an exception from change leaves it unchanged
    // and goes on to the caller. Two changes of one game, from any
    // servers on the database, never both read the same state.
    virtual void ChangeGame(int64_t id, int64_t now, const std::function<void(Game*)>& change) = 0;
    // The player's games not removed from their list, newest first.
    virtual std::vector<int64_t> VisibleGameIds(int64_t player, int limit) = 0;

    // ---- pushes ----
    // False when there is no such player.
    virtual bool AddPush(int64_t player, const std::string& alert, const std::string& custom,
                         const std::string& pushClass, int64_t now) = 0;
    // The player's undelivered pushes, oldest first, marked delivered.
    virtual std::vector<Push> TakePushes(int64_t player) = 0;

    // ---- score boards and launch reports ----
    virtual std::optional<ScorePlace> FindScorePlace(int board, int kind, int64_t period,
                                                     const std::string& device) = 0;
    virtual std::vector<ScoreEntry> ScorePage(int board, int kind, int64_t period, int64_t count, int64_t offset) = 0;
    // Replaces the device's entry when the record is better (a higher
    // score, or the same in less time); the same record again only renames.
    virtual void OfferScore(const ScoreRecord& record) = 0;
    virtual void StoreLaunches(const LaunchReport& report) = 0;

    // ---- the social service ----
    // People and their friends, the one who logs in, news files.
    virtual void SeedSocial(const SocialSeed& seed) = 0;
    virtual std::optional<std::string> SocialLoginPerson() = 0;
    // Tokens are kept as their digests: the service only compares them.
    virtual void AddSocialToken(const std::string& token, const std::string& person, int64_t expires) = 0;
    virtual void RevokeSocialToken(const std::string& token) = 0;
    // The person of an unexpired token.
    virtual std::optional<std::string> SocialTokenPerson(const std::string& token, int64_t now) = 0;
    virtual std::optional<SocialPerson> FindSocialPerson(const std::string& id) = 0;
    virtual bool AreSocialFriends(const std::string& person, const std::string& other) = 0;
    // Friends in the seed's order, with id and name.
    virtual std::vector<SocialPerson> SocialFriends(const std::string& person) = 0;
    virtual int64_t AddSocialPost(const std::string& author, const std::string& target, const std::string& kind,
                                  const std::string& fields, int64_t now) = 0;
    virtual int64_t AddSocialPhoto(const std::string& author, const std::string& bytes, int64_t now) = 0;
    virtual std::optional<std::string> FindSocialPhoto(int64_t id) = 0;
    virtual std::optional<std::string> FindNewsFile(const std::string& name) = 0;
};

// The store of a --database value: "postgresql://..." (or "postgres://...")
// a PostgreSQL database, anything else a SQLite file. The schema is
// brought to this server's version; a schema newer than it knows, a
// damaged or read-only file, or an unreachable database throws
// std::runtime_error with the cause.
std::unique_ptr<Store> OpenStore(const std::string& database);

// The schema version this server makes and reads.
int StoreSchemaVersion();

} // namespace GameServer
