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

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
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
    // The nonces remembered at most; the oldest are forgotten first.
    size_t maxNonces = size_t(1) << 19;
};

class RequestProof
{
public:
    // The clock defaults to the system's, in seconds.
    RequestProof(Store& store, ProofSettings settings, std::function<int64_t()> clock = nullptr);

    int64_t Now() const;

    // The digest of the values and the secret matches the signature.
    bool SignatureMatches(const std::string& signature, const std::vector<std::string>& values) const;

    // A signed request: the signature over the values, the request's time
    // and its nonce (then the secret); the time within the window; the
    // nonce not seen before within it. 0, or the refusal code.
    int CheckSigned(const FormBody& f, const std::vector<std::string>& values);
    int CheckSigned(const std::string& time, const std::string& nonce, const std::string& signature,
                    const std::vector<std::string>& values);

    // The session token is one that a sign-in of this player made and that
    // has not expired. 0, or the refusal code.
    int CheckSession(const std::string& token, int64_t player);

    // The player that a request names by id and account name: the
    // account's password digest when it has a password and the request
    // sends one, else the device it last signed in from; and a session of
    // the player's. The player's id, or nothing with the refusal code.
    std::optional<int64_t> ProvePlayer(const FormBody& f, int& code);

    // A new session for the player: the token, which only the player's
    // client holds (the store keeps its digest).
    std::string OpenSession(int64_t player);

    // The refusal's reply body: a stale request's refusal also carries the
    // server's time, so that a client with a wrong clock can correct it.
    std::string RefusalBody(int code) const;

private:
    bool RememberNonce(const std::string& nonce, int64_t time, int64_t now);

    Store& m_Store;
    ProofSettings m_Settings;
    std::function<int64_t()> m_Clock;

    struct Seen
    {
        int64_t forgetAt;
        uint64_t key;
    };
    std::mutex m_NonceMutex;
    std::deque<Seen> m_NonceOrder;
    std::unordered_set<uint64_t> m_Nonces;
};

} // namespace GameServer
