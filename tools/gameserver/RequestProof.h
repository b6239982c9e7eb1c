#pragma once

// How a request proves where it comes from. Every signed request carries
// its time and a nonce inside the signature, so that a request taken off
// the wire cannot be sent again: a time outside the window is refused, and
// a nonce seen within it. A request that names a player also carries the
// session token that the player's sign-in returned; the server keeps only
// the token's digest, with an expiry.

#include "tools/gameserver/Digest.h"
#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/Store.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GameServer
{

struct ProofSettings
{
    std::string secret; // the requests' shared signing secret
    // A request's time may differ from the server's by this much.
    int64_t windowSeconds = 300;
    // How long a session token of a sign-in stays good.
    int64_t sessionSeconds = 7 * 24 * 3600;
    // How often expired sessions and nonces are swept from the store, and
    // how many rows of each a sweep deletes at most.
    int64_t sweepSeconds = 60;
    int64_t sweepBatch = 1000;
};

class RequestProof
{
public:
    // The clock defaults to the system's, in seconds.
    RequestProof(Store& store, ProofSettings settings, std::function<int64_t()> clock = nullptr);

    int64_t Now() const;

    // A signed request: the signature over the values, the request's time
    // and its nonce (then the secret); the time within the window; the
    // nonce not seen before within it. 0, or the refusal code.
    int CheckSigned(const FormBody& f, const std::vector<std::string>& values);
    int CheckSigned(const std::string& time, const std::string& nonce, const std::string& signature,
                    const std::vector<std::string>& values);

    // What the store keeps of a session token; empty for a text that is
    // no token (and matches no session).
    static std::string SessionDigest(const std::string& token);

    // The account is the request's: its password digest when it has a
    // password and the request sends one, else the device it last signed
    // in from.
    static bool AccountProven(const Player& player, const FormBody& f);

    // How a request names its own player: by id (checked against the
    // account name) or by account name (checked against the id).
    enum class NamedBy
    {
        Id,
        Name,
    };
    struct ProvenPlayer
    {
        std::optional<Player> player; // when proven
        int code = 0;                 // else the refusal code
    };

    // The player that a request names by id and account name, looked up
    // together with the request's session: the account proven as above and
    // a session of the player's. A player not found is refused as unknown
    // when named by name, as a refused login when named by id.
    ProvenPlayer ProvePlayer(const FormBody& f, NamedBy namedBy);

    // A signed request that names its own player: CheckSigned and
    // ProvePlayer with the store asked once for both (the player is looked
    // up whatever the request's other fields hold, and judged only when the
    // caller comes to it). With gamesLimit above 0 the player's visible
    // games come too.
    struct SignedPlayer
    {
        int code = 0;        // CheckSigned's refusal code, or 0
        ProvenPlayer proven; // ProvePlayer's answer, when code is 0
        std::vector<int64_t> visibleGames;
    };
    SignedPlayer CheckSignedPlayer(const FormBody& f, const std::vector<std::string>& values, NamedBy namedBy,
                                   int gamesLimit = 0);

    // A signed request naming its player by id: the signature over the
    // values (CheckSigned), then the player proven (ProvePlayer). The
    // player's id, or nothing with the refusal code in `code`.
    std::optional<int64_t> SignedById(const FormBody& f, const std::vector<std::string>& values, int& code);

    // A new session for the player: the token, which only the player's
    // client holds (the store keeps its digest).
    std::string OpenSession(int64_t player);

    // The refusal's reply body: a stale request's refusal also carries the
    // server's time, so that a client with a wrong clock can correct it.
    std::string RefusalBody(int code) const;

private:
    // The signature, the time and the nonce's form checked; the time until
    // which the nonce is kept, or the refusal code.
    int CheckSignature(const std::string& time, const std::string& nonce, const std::string& signature,
                       const std::vector<std::string>& values, int64_t& forgetAt) const;

    // The player found for a request, judged as ProvePlayer says.
    static ProvenPlayer Judge(const std::optional<SessionPlayer>& found, const FormBody& f, NamedBy namedBy);

    // The digest of the values, the time, the nonce and the secret matches
    // the signature (compared in constant time).
    bool SignatureMatches(const std::string& signature, const std::vector<std::string>& values, const std::string& time,
                          const std::string& nonce) const;

    // Now and then (one call in a sweep interval, and the next call again
    // after a sweep that found a full batch), expired rows are deleted
    // from the store. Sessions are swept by the sign-ins, which
    // write anyway: a signed request that only reads (a status poll) never
    // waits for a SQLite file's writer. Nonces kept in the database (not
    // SQLite's) are swept by the signed requests that add them.
    void SweepWhenDue(std::atomic<int64_t>& next, int64_t now, const char* what,
                      int64_t (Store::*sweep)(int64_t, int64_t));

    Store& m_Store;
    ProofSettings m_Settings;
    std::function<int64_t()> m_Clock;
    std::atomic<int64_t> m_NextSessionSweep{0};
    std::atomic<int64_t> m_NextNonceSweep{0};
};

} // namespace GameServer
