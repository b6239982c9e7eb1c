/*
 * Answers two signed requests from the store: which platform identifiers belong to players, and
 * what a player is called. Both handlers check the request's shape and parse its values first,
 * then prove the asker through Authenticate, and only then read the store. A malformed request is
 * thus refused before the proof is consulted, and an unproven one learns nothing about other
 * players. A successful reply starts with a "1" line.
 */
#include "tools/gameserver/GameServer.Lookup.h"

#include "tools/gameserver/RequestProof.h"
#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/WireFormat.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace GameServer
{

namespace
{

constexpr int kMissingPlayer = WireFormat::RefusalNotFound;
constexpr int kMalformedLookup = WireFormat::RefusalMalformed;

// At most this many identifiers in one look-up, as the client batches them.
constexpr size_t kMaxLookupIds = 20;
// Counted in bytes, not characters.
constexpr size_t kMaxIdLength = 256;

// A platform identifier as the identity link stores them: printable, none
// of the grammar's separators.
bool IsCleanId(const std::string& text)
{
    if (text.empty() || text.size() > kMaxIdLength)
        return false;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fail
    // the 0x20 test, refusing UTF-8 text.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '|' || c == '~' || c == ',' || c == '\n')
            return false;
    return true;
}

// Holds no state of its own between requests, just references to the store and the proof, which
// have to outlive the handlers.
class Lookup
{
public:
    Lookup(Store& store, RequestProof& proof)
        : m_Store(store)
        , m_Proof(proof)
    {
    }

    // Which of the batch's platform identifiers belong to players: one
    // player id per identifier, in order, -1 for none (and for the asker).
    std::string Friends(const FormBody& f)
    {
        if (!HasShape(f, {WireFormat::FieldPlayerId, WireFormat::FieldAppName, WireFormat::FieldAccountName,
                          WireFormat::FieldDeviceHash, WireFormat::FieldSignature, WireFormat::FieldPlatform,
                          WireFormat::FieldFriendIds}))
            return Refusal(kMalformedLookup);
        const std::string& platform = f.Get(WireFormat::FieldPlatform);
        // Picks the store search used below; a platform that is neither of the two is refused.
        const bool social = platform == WireFormat::PlatformSocial;
        if (!social && platform != WireFormat::PlatformGameCentre)
            return Refusal(kMalformedLookup);
        std::vector<std::string> ids;
        const std::string& list = f.Get(WireFormat::FieldFriendIds);
        size_t start = 0;
        // Empty pieces are kept, so an empty list yields one empty identifier and a trailing
        // separator yields one more. IsCleanId then refuses the request, which means that at least
        // one identifier is left after the checks.
        while (start <= list.size())
        {
            size_t end = list.find(WireFormat::FriendListSeparator[0], start);
            if (end == std::string::npos)
                end = list.size();
            ids.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        if (ids.size() > kMaxLookupIds)
            return Refusal(kMalformedLookup);
        // One bad identifier refuses the whole batch. Dropping it instead would shift the answers,
        // which the client can match only by position.
        for (const std::string& id : ids)
            if (!IsCleanId(id))
                return Refusal(kMalformedLookup);
        int code = 0;
        const std::optional<int64_t> asker = Authenticate(f, code);
        if (!asker)
            return m_Proof.RefusalBody(code);
        std::string found;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const std::optional<int64_t> linked =
                social ? m_Store.FindPlayerBySocialId(ids[i]) : m_Store.FindPlayerByGameCentreId(ids[i]);
            // The asker's own identifier is answered like an unknown one. If player 7 asks about
            // identifiers linked to 12, nobody and 7, the ids are 12, -1 and -1, in that order.
            const int64_t player = linked && *linked != *asker ? *linked : -1;
            if (i > 0)
                found += WireFormat::FriendListSeparator;
            found += std::to_string(player);
        }
        return std::string("1") + WireFormat::LineSeparator + "1" + WireFormat::LineSeparator + found +
               WireFormat::LineSeparator;
    }

    // The display name of one player.
    std::string Name(const FormBody& f)
    {
        // Besides the shape, the opponent's id has to be the second field of the body. The size
        // test comes before the index, so a shorter form is refused instead of read past its end.
        if (!HasShape(f, {WireFormat::FieldOpponentId, WireFormat::FieldPlayerId, WireFormat::FieldAppName,
                          WireFormat::FieldAccountName, WireFormat::FieldDeviceHash, WireFormat::FieldSignature}) ||
            f.Fields().size() < 2 || f.Fields()[1].first != WireFormat::FieldOpponentId)
            return Refusal(kMalformedLookup);
        const std::optional<int64_t> opponent = ParseId(f.Get(WireFormat::FieldOpponentId));
        if (!opponent)
            return Refusal(kMalformedLookup);
        int code = 0;
        // Only the success of the proof counts here; who asks does not change the answer.
        if (!Authenticate(f, code))
            return m_Proof.RefusalBody(code);
        const std::optional<Player> player = m_Store.FindPlayer(*opponent);
        if (!player)
            return Refusal(kMissingPlayer);
        return std::string("1") + WireFormat::LineSeparator + player->name + WireFormat::LineSeparator;
    }

private:
    // The asking player: the signature over id, account name and device
    // digest (with the request's time and nonce); the player proven by the
    // account and a session of theirs.
    std::optional<int64_t> Authenticate(const FormBody& f, int& code)
    {
        // The order of these values is part of what is signed, so it has to match the order the
        // client uses.
        return m_Proof.SignedById(
            f,
            {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName), f.Get(WireFormat::FieldDeviceHash)},
            code);
    }

    Store& m_Store;
    RequestProof& m_Proof;
};

} // namespace

void AddLookupHandlers(const std::function<void(const char*, RequestHandler)>& add, Store& store, RequestProof& proof)
{
    // Both lambdas hold a copy of the shared pointer, so the object lives as long as either
    // handler remains in the table.
    auto lookup = std::make_shared<Lookup>(store, proof);
    add(WireFormat::PathFriendLookup, [lookup](const FormBody& f) { return lookup->Friends(f); });
    add(WireFormat::PathPlayerName, [lookup](const FormBody& f) { return lookup->Name(f); });
}

} // namespace GameServer
