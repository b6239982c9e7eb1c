#include "tools/gameserver/GameServer.Address.h"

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

constexpr int kNobodyThere = WireFormat::RefusalNotFound;
constexpr int kMalformedAddress = WireFormat::RefusalMalformed;

// At most this many players share an address in one answer.
constexpr int kMaxAddressCandidates = 20;

std::string AddressLine(const std::string& text)
{
    return text + WireFormat::LineSeparator;
}

class Addresses
{
public:
    Addresses(Store& store, RequestProof& proof)
        : m_Store(store)
        , m_Proof(proof)
    {
    }

    // The asker's own address digest, replacing the one kept; an empty
    // digest forgets it.
    std::string Register(const FormBody& f)
    {
        if (!HasShape(f, {WireFormat::FieldAccountName, WireFormat::FieldAddressHash, WireFormat::FieldDeviceHash,
                          WireFormat::FieldPlayerId, WireFormat::FieldSignature}))
            return Refusal(kMalformedAddress);
        const std::string& digest = f.Get(WireFormat::FieldAddressHash);
        if (!digest.empty() && !IsDigest(digest))
            return Refusal(kMalformedAddress);
        int code = 0;
        const std::optional<int64_t> player = Authenticate(f, digest, code);
        if (!player)
            return m_Proof.RefusalBody(code);
        // Only the digest of an address is kept: the address itself never
        // reaches the server.
        m_Store.SetAddress(*player, digest);
        return AddressLine("1");
    }

    // The players other than the asker whose address has this digest, in
    // the candidate search's lines: id, active game count, name.
    std::string Find(const FormBody& f)
    {
        if (!HasShape(f, {WireFormat::FieldAccountName, WireFormat::FieldSearchHash, WireFormat::FieldDeviceHash,
                          WireFormat::FieldPlayerId, WireFormat::FieldSignature}))
            return Refusal(kMalformedAddress);
        const std::string& digest = f.Get(WireFormat::FieldSearchHash);
        if (!IsDigest(digest))
            return Refusal(kMalformedAddress);
        int code = 0;
        const std::optional<int64_t> asker = Authenticate(f, "", code);
        if (!asker)
            return m_Proof.RefusalBody(code);
        std::string rows;
        int n = 0;
        for (const Candidate& found : m_Store.PlayersAtAddress(digest, *asker, kMaxAddressCandidates))
        {
            rows += AddressLine(std::to_string(found.id)) + AddressLine(std::to_string(found.activeGames)) +
                    AddressLine(found.name);
            ++n;
        }
        if (n == 0)
            return Refusal(kNobodyThere);
        return AddressLine("1") + AddressLine(std::to_string(n)) + rows;
    }

private:
    // The asking player: the signature over own id, account name, device
    // digest (and the address digest where one is registered), with the
    // request's time and nonce; the player proven by the account and a
    // session of theirs.
    std::optional<int64_t> Authenticate(const FormBody& f, const std::string& extra, int& code)
    {
        return m_Proof.SignedById(f,
                                  {f.Get(WireFormat::FieldPlayerId), f.Get(WireFormat::FieldAccountName),
                                   f.Get(WireFormat::FieldDeviceHash), extra},
                                  code);
    }

    Store& m_Store;
    RequestProof& m_Proof;
};

} // namespace

void AddAddressHandlers(const std::function<void(const char*, std::function<std::string(const FormBody&)>)>& add,
                        Store& store, RequestProof& proof)
{
    auto addresses = std::make_shared<Addresses>(store, proof);
    add(WireFormat::PathAddressRegister, [addresses](const FormBody& f) { return addresses->Register(f); });
    add(WireFormat::PathAddressLookup, [addresses](const FormBody& f) { return addresses->Find(f); });
}

} // namespace GameServer
