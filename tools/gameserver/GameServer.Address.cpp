#include "tools/gameserver/GameServer.Address.h"

#include "tools/gameserver/GameServer.h"
#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/WireFormat.h"

#include <openssl/crypto.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace GameServer
{

namespace
{

constexpr int kLoginRefused = WireFormat::RefusalLoginRefused;
constexpr int kNobodyThere = WireFormat::RefusalNotFound;
constexpr int kBadSignature = WireFormat::RefusalBadSignature;
constexpr int kMalformed = WireFormat::RefusalMalformed;

// At most this many players share an address in one answer.
constexpr int kMaxCandidates = 20;

std::string Line(const std::string& text)
{
    return text + WireFormat::LineSeparator;
}

class Addresses
{
public:
    Addresses(Store& store, const std::string& secret)
        : m_Store(store)
        , m_Secret(secret)
    {
    }

    // The asker's own address digest, replacing the one kept; an empty
    // digest forgets it.
    std::string Register(const FormBody& f)
    {
        if (!HasShape(f, {WireFormat::FieldAccountName, WireFormat::FieldAddressHash, WireFormat::FieldDeviceHash,
                          WireFormat::FieldPlayerId, WireFormat::FieldSignature}))
            return Refusal(kMalformed);
        const std::string& digest = f.Get(WireFormat::FieldAddressHash);
        if (!digest.empty() && !IsDigest(digest))
            return Refusal(kMalformed);
        if (!Signed(f, digest))
            return Refusal(kBadSignature);
        const std::optional<int64_t> player = Authenticate(f);
        if (!player)
            return Refusal(kLoginRefused);
        // Only the digest of an address is kept: the address itself never
        // reaches the server.
        m_Store.SetAddress(*player, digest);
        return Line("1");
    }

    // The players other than the asker whose address has this digest, in
    // the candidate search's lines: id, active game count, name.
    std::string Find(const FormBody& f)
    {
        if (!HasShape(f, {WireFormat::FieldAccountName, WireFormat::FieldSearchHash, WireFormat::FieldDeviceHash,
                          WireFormat::FieldPlayerId, WireFormat::FieldSignature}))
            return Refusal(kMalformed);
        const std::string& digest = f.Get(WireFormat::FieldSearchHash);
        if (!IsDigest(digest))
            return Refusal(kMalformed);
        if (!Signed(f, ""))
            return Refusal(kBadSignature);
        const std::optional<int64_t> asker = Authenticate(f);
        if (!asker)
            return Refusal(kLoginRefused);
        std::string rows;
        int n = 0;
        for (const Candidate& found : m_Store.PlayersAtAddress(digest, *asker, kMaxCandidates))
        {
            rows += Line(std::to_string(found.id)) + Line(std::to_string(found.activeGames)) + Line(found.name);
            ++n;
        }
        if (n == 0)
            return Refusal(kNobodyThere);
        return Line("1") + Line(std::to_string(n)) + rows;
    }

private:
    // The signature over own id, account name, device digest (and the
    // address digest where one is registered), then the secret.
    bool Signed(const FormBody& f, const std::string& extra) const
    {
        const std::string expected = Sha1Hex(f.Get(WireFormat::FieldPlayerId) + f.Get(WireFormat::FieldAccountName) +
                                             f.Get(WireFormat::FieldDeviceHash) + extra + m_Secret);
        const std::string& signature = f.Get(WireFormat::FieldSignature);
        return signature.size() == expected.size() &&
               CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
    }

    // The asking player: the id and the name of one account; its password
    // digest when it has a password and the request sends one, else the
    // device it last signed in from.
    std::optional<int64_t> Authenticate(const FormBody& f)
    {
        const std::optional<int64_t> id = ParseId(f.Get(WireFormat::FieldPlayerId));
        if (!id)
            return std::nullopt;
        const std::optional<Player> player = m_Store.FindPlayer(*id);
        if (!player || player->name != f.Get(WireFormat::FieldAccountName))
            return std::nullopt;
        const std::string& stored = player->passwordHash;
        const std::string& password = f.Get(WireFormat::FieldPasswordHash);
        if (!stored.empty() && !password.empty())
            return password == stored ? id : std::nullopt;
        return player->deviceHash == f.Get(WireFormat::FieldDeviceHash) ? id : std::nullopt;
    }

    Store& m_Store;
    std::string m_Secret;
};

} // namespace

void AddAddressHandlers(const std::function<void(const char*, std::function<std::string(const FormBody&)>)>& add,
                        Store& store, const std::string& secret)
{
    auto addresses = std::make_shared<Addresses>(store, secret);
    add(WireFormat::PathAddressRegister, [addresses](const FormBody& f) { return addresses->Register(f); });
    add(WireFormat::PathAddressLookup, [addresses](const FormBody& f) { return addresses->Find(f); });
}

} // namespace GameServer
