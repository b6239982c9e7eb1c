#include "tools/gameserver/RequestProof.h"

#include "tools/gameserver/RequestShape.h"
#include "tools/gameserver/WireFormat.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace GameServer
{

namespace
{

std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

// What the store keeps of a session token.
std::string TokenDigest(const std::string& token)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return Hex(digest, sizeof(digest));
}

bool IsNonce(const std::string& text)
{
    if (text.size() < 16 || text.size() > 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            return false;
    return true;
}

bool IsToken(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::string Sha1Hex(std::string_view text)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof(digest));
}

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

bool RequestProof::SignatureMatches(const std::string& signature, const std::vector<std::string>& values) const
{
    std::string input;
    for (const std::string& value : values)
        input += value;
    input += m_Settings.secret;
    const std::string expected = Sha1Hex(input);
    return signature.size() == expected.size() &&
           CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

int RequestProof::CheckSigned(const FormBody& f, const std::vector<std::string>& values)
{
    return CheckSigned(f.Get(WireFormat::FieldRequestTime), f.Get(WireFormat::FieldNonce),
                       f.Get(WireFormat::FieldSignature), values);
}

int RequestProof::CheckSigned(const std::string& timeText, const std::string& nonce, const std::string& signature,
                              const std::vector<std::string>& values)
{
    int64_t time = 0;
    const char* end = timeText.data() + timeText.size();
    const auto parsed = std::from_chars(timeText.data(), end, time);
    if (timeText.empty() || parsed.ec != std::errc() || parsed.ptr != end || !IsNonce(nonce))
        return WireFormat::RefusalMalformed;
    std::vector<std::string> signedValues = values;
    signedValues.push_back(timeText);
    signedValues.push_back(nonce);
    if (!SignatureMatches(signature, signedValues))
        return WireFormat::RefusalBadSignature;
    const int64_t now = Now();
    if (time < now - m_Settings.windowSeconds || time > now + m_Settings.windowSeconds)
        return WireFormat::RefusalStaleRequest;
    if (!RememberNonce(nonce, time, now))
        return WireFormat::RefusalReplayed;
    return 0;
}

bool RequestProof::RememberNonce(const std::string& nonce, int64_t time, int64_t now)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(nonce.data()), nonce.size(), digest);
    uint64_t key = 0;
    std::memcpy(&key, digest, sizeof(key));
    std::lock_guard<std::mutex> lock(m_NonceMutex);
    // A nonce need be kept only while a request of its time is still
    // taken; beyond the bound, the oldest make room for a new one.
    auto forgetOldest = [this]
    {
        m_Nonces.erase(m_Nonces.find(m_NonceOrder.front().key));
        m_NonceOrder.pop_front();
    };
    while (!m_NonceOrder.empty() && m_NonceOrder.front().forgetAt < now)
        forgetOldest();
    if (m_Nonces.count(key))
        return false;
    while (!m_NonceOrder.empty() && m_NonceOrder.size() >= m_Settings.maxNonces)
        forgetOldest();
    m_Nonces.insert(key);
    m_NonceOrder.push_back({time + m_Settings.windowSeconds, key});
    return true;
}

int RequestProof::CheckSession(const std::string& token, int64_t player)
{
    if (!IsToken(token))
        return WireFormat::RefusalNoSession;
    const std::optional<int64_t> owner = m_Store.FindSessionPlayer(TokenDigest(token), Now());
    if (!owner || *owner != player)
        return WireFormat::RefusalNoSession;
    return 0;
}

std::optional<int64_t> RequestProof::ProvePlayer(const FormBody& f, int& code)
{
    code = WireFormat::RefusalLoginRefused;
    int64_t id = 0;
    const std::string& idText = f.Get(WireFormat::FieldPlayerId);
    const char* end = idText.data() + idText.size();
    const auto parsed = std::from_chars(idText.data(), end, id);
    if (idText.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    const std::optional<Player> player = m_Store.FindPlayer(id);
    if (!player || player->name != f.Get(WireFormat::FieldAccountName))
        return std::nullopt;
    const std::string& stored = player->passwordHash;
    const std::string& password = f.Get(WireFormat::FieldPasswordHash);
    const bool proven = !stored.empty() && !password.empty() ? password == stored
                                                             : player->deviceHash == f.Get(WireFormat::FieldDeviceHash);
    if (!proven)
        return std::nullopt;
    code = CheckSession(f.Get(WireFormat::FieldSession), id);
    if (code != 0)
        return std::nullopt;
    return id;
}

std::string RequestProof::OpenSession(int64_t player)
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1)
        throw std::runtime_error("no random bytes for a session token");
    const std::string token = Hex(bytes, sizeof(bytes));
    const int64_t now = Now();
    m_Store.AddSession(TokenDigest(token), player, now + m_Settings.sessionSeconds, now);
    return token;
}

std::string RequestProof::RefusalBody(int code) const
{
    std::string body = Refusal(code);
    if (code == WireFormat::RefusalStaleRequest)
        body += std::to_string(Now()) + WireFormat::LineSeparator;
    return body;
}

} // namespace GameServer
