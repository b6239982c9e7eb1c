/*
 * Decides whether a form request is genuine and which player it speaks for. The form of the time
 * and nonce, the signature and the time window are checked first without touching the store; then
 * the store records the nonce, and the player it finds is judged against the request's id, name,
 * account proof and session. Signing in goes the other way: OpenSession makes a token and stores
 * its digest, which later requests are matched against. Both paths also sweep expired rows now and
 * then, timed by two atomics that all threads share.
 */
#include "tools/gameserver/RequestProof.h"

#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/WireFormat.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace GameServer
{

namespace
{

// Bounds what can reach the store as a nonce: 16 to 64 characters, both ends included, from
// letters, digits, - and _.
bool IsNonce(const std::string& text)
{
    if (text.size() < 16 || text.size() > 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

// The store is held by reference and must outlive this object.
RequestProof::RequestProof(Store& store, ProofSettings settings, std::function<int64_t()> clock)
    : m_Store(store)
    , m_Settings(std::move(settings))
    , m_Clock(std::move(clock))
{
}

int64_t RequestProof::Now() const
{
    return m_Clock ? m_Clock() : static_cast<int64_t>(std::time(nullptr));
}

bool RequestProof::SignatureMatches(const std::string& signature, const std::vector<std::string>& values,
                                    const std::string& time, const std::string& nonce) const
{
    const std::string expected = Signature(values, time, nonce, m_Settings.secret);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // texts.
    return signature.size() == expected.size() &&
           CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

int RequestProof::CheckSigned(const FormBody& f, const std::vector<std::string>& values)
{
    return CheckSigned(f.Get(WireFormat::FieldRequestTime), f.Get(WireFormat::FieldNonce),
                       f.Get(WireFormat::FieldSignature), values);
}

// Writes nothing to the store, and sets forgetAt only when it returns 0. The time goes into the
// signature as the text that was sent, not as the parsed number.
int RequestProof::CheckSignature(const std::string& timeText, const std::string& nonce, const std::string& signature,
                                 const std::vector<std::string>& values, int64_t& forgetAt) const
{
    const std::optional<int64_t> time = ParseId(timeText);
    if (!time || !IsNonce(nonce))
        return WireFormat::RefusalMalformed;
    if (!SignatureMatches(signature, values, timeText, nonce))
        return WireFormat::RefusalBadSignature;
    const int64_t now = Now();
    // Both ends count: with a window of 300 and now at 1000, times from 700 to 1300 pass. A time
    // of 1300 gives a forgetAt of 1600, the last second at which that request would still pass.
    if (*time < now - m_Settings.windowSeconds || *time > now + m_Settings.windowSeconds)
        return WireFormat::RefusalStaleRequest;
    // A nonce need be kept only while a request of its time is still taken.
    forgetAt = *time + m_Settings.windowSeconds;
    return 0;
}

int RequestProof::CheckSigned(const std::string& timeText, const std::string& nonce, const std::string& signature,
                              const std::vector<std::string>& values)
{
    int64_t forgetAt = 0;
    if (const int code = CheckSignature(timeText, nonce, signature, values, forgetAt))
        return code;
    const int64_t now = Now();
    // Reached only with a good signature and time, so that forged or stale requests leave no
    // nonces behind.
    if (!m_Store.RememberNonce(nonce, forgetAt, now))
        return WireFormat::RefusalReplayed;
    SweepWhenDue(m_NextNonceSweep, now, "nonces", &Store::SweepForgottenNonces);
    return 0;
}

// The refusal can sit in either of two places: result.code for the signature, time or nonce,
// result.proven.code for the player. Callers have to look at both.
RequestProof::SignedPlayer RequestProof::CheckSignedPlayer(const FormBody& f, const std::vector<std::string>& values,
                                                           NamedBy namedBy, int gamesLimit)
{
    SignedPlayer result;
    NonceAndPlayerQuery query;
    query.nonce = f.Get(WireFormat::FieldNonce);
    result.code = CheckSignature(f.Get(WireFormat::FieldRequestTime), query.nonce, f.Get(WireFormat::FieldSignature),
                                 values, query.forgetAt);
    if (result.code != 0)
        return result;
    query.now = Now();
    query.byName = namedBy == NamedBy::Name;
    query.name = f.Get(WireFormat::FieldAccountName);
    query.id = ParseId(f.Get(WireFormat::FieldPlayerId));
    query.tokenDigest = SessionDigest(f.Get(WireFormat::FieldSession));
    query.gamesLimit = gamesLimit;
    NonceAndPlayerFound found = m_Store.NonceAndPlayer(query);
    if (!found.nonceNew)
    {
        // A replay is refused before the player is judged, so proven stays empty and its code of 0
        // means nothing here.
        result.code = WireFormat::RefusalReplayed;
        return result;
    }
    SweepWhenDue(m_NextNonceSweep, query.now, "nonces", &Store::SweepForgottenNonces);
    result.proven = Judge(found.player, f, namedBy);
    // Games are passed on only for a proven player, though the store looked them up before that
    // was known.
    if (result.proven.player)
        result.visibleGames = std::move(found.visibleGames);
    return result;
}

void RequestProof::SweepWhenDue(std::atomic<int64_t>& next, int64_t now, const char* what,
                                int64_t (Store::*sweep)(int64_t, int64_t))
{
    int64_t due = next.load(std::memory_order_relaxed);
    // The exchange lets one thread through for each due time; the others see a changed value and
    // return. With now at 1000 and an interval of 60, next becomes 1060 before the sweep starts,
    // so a sweep that fails is not retried until then.
    if (now < due || !next.compare_exchange_strong(due, now + m_Settings.sweepSeconds))
        return;
    try
    {
        // A full batch leaves more behind: the next request sweeps again,
        // so that rows are swept as fast as they expire, whatever the
        // interval and the batch.
        if ((m_Store.*sweep)(now, m_Settings.sweepBatch) >= m_Settings.sweepBatch)
            next.store(now, std::memory_order_relaxed);
    }
    catch (const StorageError& error)
    {
        // The request itself is good; the next interval sweeps again.
        std::fprintf(stderr, "vexil-server: sweeping expired %s failed: %s\n", what, error.what());
    }
}

std::string RequestProof::SessionDigest(const std::string& token)
{
    // The digest is taken over the token's hexadecimal text, as in OpenSession; hashing the raw
    // bytes in either place would make no session match.
    return IsDigest(token, 64) ? Sha256Hex(token) : std::string();
}

bool RequestProof::AccountProven(const Player& player, const FormBody& f)
{
    const std::string& password = f.Get(WireFormat::FieldPasswordHash);
    // With a password on both sides it alone decides: a matching device does not make up for a
    // wrong password. If either side has none, the device decides.
    if (!player.passwordHash.empty() && !password.empty())
        return password == player.passwordHash;
    return player.deviceHash == f.Get(WireFormat::FieldDeviceHash);
}

std::optional<int64_t> RequestProof::SignedById(const FormBody& f, const std::vector<std::string>& values, int& code)
{
    const SignedPlayer signedPlayer = CheckSignedPlayer(f, values, NamedBy::Id);
    // Folds the two refusal codes into one, the signature's first, since the player's means
    // nothing when the signature was refused.
    code = signedPlayer.code != 0 ? signedPlayer.code : signedPlayer.proven.code;
    if (code != 0 || !signedPlayer.proven.player)
        return std::nullopt;
    return signedPlayer.proven.player->id;
}

// Checks neither signature nor nonce; that is left to the caller. When naming by id, an id that
// does not parse skips the store, and Judge then refuses the login.
RequestProof::ProvenPlayer RequestProof::ProvePlayer(const FormBody& f, NamedBy namedBy)
{
    const std::optional<int64_t> id = ParseId(f.Get(WireFormat::FieldPlayerId));
    const std::string digest = SessionDigest(f.Get(WireFormat::FieldSession));
    std::optional<SessionPlayer> found;
    if (namedBy == NamedBy::Name)
        found = m_Store.FindPlayerByNameInSession(f.Get(WireFormat::FieldAccountName), digest, Now());
    else if (id)
        found = m_Store.FindPlayerInSession(*id, digest, Now());
    return Judge(found, f, namedBy);
}

RequestProof::ProvenPlayer RequestProof::Judge(const std::optional<SessionPlayer>& found, const FormBody& f,
                                               NamedBy namedBy)
{
    const std::optional<int64_t> id = ParseId(f.Get(WireFormat::FieldPlayerId));
    const std::string& name = f.Get(WireFormat::FieldAccountName);
    if (!found)
        return {std::nullopt,
                namedBy == NamedBy::Name ? WireFormat::RefusalUnknownPlayer : WireFormat::RefusalLoginRefused};
    // An id that did not parse is an empty optional and equals no player's id, so a lookup by name
    // is refused here too.
    if (found->player.id != id || found->player.name != name || !AccountProven(found->player, f))
        return {std::nullopt, WireFormat::RefusalLoginRefused};
    // Tested last, so that only a request that has proven its account learns that its session is
    // missing.
    if (!found->inSession)
        return {std::nullopt, WireFormat::RefusalNoSession};
    return {found->player, 0};
}

std::string RequestProof::OpenSession(int64_t player)
{
    // 32 bytes become 64 hexadecimal characters, the length that SessionDigest asks for. Without
    // random bytes it throws before a session is stored.
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1)
        throw std::runtime_error("no random bytes for a session token");
    const std::string token = Hex(bytes, sizeof(bytes));
    const int64_t now = Now();
    m_Store.AddSession(Sha256Hex(token), player, now + m_Settings.sessionSeconds);
    // The session is already stored, and a StorageError from the sweep is caught inside, so it
    // cannot cost the player the token.
    SweepWhenDue(m_NextSessionSweep, now, "sessions and tokens", &Store::SweepExpired);
    return token;
}

std::string RequestProof::RefusalBody(int code) const
{
    std::string body = Refusal(code);
    // The time follows the refusal as a line of its own, in decimal seconds, read afresh from the
    // same clock that judged the request.
    if (code == WireFormat::RefusalStaleRequest)
        body += std::to_string(Now()) + WireFormat::LineSeparator;
    return body;
}

} // namespace GameServer
