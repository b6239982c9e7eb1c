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

// Refusal codes (status 0, the code on line 2), the numbers the rest of the
// server answers with.
constexpr int kLoginRefused = 2;
constexpr int kNobodyThere = 4;
constexpr int kBadSignature = 6;
constexpr int kMalformed = 12;

// At most this many players share an address in one answer.
constexpr int kMaxCandidates = 20;

// Only the digest of an address is kept: the address itself never reaches
// the server.
const char kAddressSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS addresses (
  player INTEGER PRIMARY KEY,
  digest TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS addresses_digest ON addresses(digest);
)sql";

std::string Line(const std::string& text)
{
    return text + WireFormat::LineSeparator;
}

class Addresses
{
public:
    Addresses(Database& db, const std::string& secret)
        : m_Db(db)
        , m_Secret(secret)
    {
        m_Db.Execute(kAddressSchema);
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
        Database::Transaction transaction(m_Db);
        if (digest.empty())
            Database::Statement(m_Db, "DELETE FROM addresses WHERE player = ?").Bind(1, *player).Step();
        else
            Database::Statement(m_Db, "INSERT OR REPLACE INTO addresses (player, digest) VALUES (?, ?)")
                .Bind(1, *player)
                .Bind(2, digest)
                .Step();
        transaction.Commit();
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
        Database::Statement query(
            m_Db, "SELECT p.id, p.name, "
                  "(SELECT COUNT(*) FROM games g WHERE g.turn != -1 AND ((g.player1 = p.id AND g.hidden1 = 0) OR "
                  "(g.player2 = p.id AND g.hidden2 = 0))) "
                  "FROM addresses a JOIN players p ON p.id = a.player WHERE a.digest = ? AND p.id != ? "
                  "ORDER BY p.id LIMIT ?");
        query.Bind(1, digest).Bind(2, *asker).Bind(3, static_cast<int64_t>(kMaxCandidates));
        std::string rows;
        int n = 0;
        while (query.Step())
        {
            rows += Line(std::to_string(query.Int(0))) + Line(std::to_string(query.Int(2))) + Line(query.Text(1));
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
        Database::Statement query(m_Db, "SELECT name, password_hash, device_hash FROM players WHERE id = ?");
        query.Bind(1, *id);
        if (!query.Step() || query.Text(0) != f.Get(WireFormat::FieldAccountName))
            return std::nullopt;
        const std::string stored = query.Text(1);
        const std::string& password = f.Get(WireFormat::FieldPasswordHash);
        if (!stored.empty() && !password.empty())
            return password == stored ? id : std::nullopt;
        return query.Text(2) == f.Get(WireFormat::FieldDeviceHash) ? id : std::nullopt;
    }

    Database& m_Db;
    std::string m_Secret;
};

} // namespace

void AddAddressHandlers(const std::function<void(const char*, std::function<std::string(const FormBody&)>)>& add,
                        Database& db, const std::string& secret)
{
    auto addresses = std::make_shared<Addresses>(db, secret);
    add(WireFormat::PathAddressRegister, [addresses](const FormBody& f) { return addresses->Register(f); });
    add(WireFormat::PathAddressLookup, [addresses](const FormBody& f) { return addresses->Find(f); });
}

} // namespace GameServer
