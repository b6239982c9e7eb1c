/*
 * Computes SHA-1 and SHA-256 digests with OpenSSL and writes them as hexadecimal text, with the
 * request signature built on top as the SHA-1 of its joined parts.
 */
#include "tools/gameserver/Digest.h"

#include <openssl/sha.h>

namespace GameServer
{

std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        // The high half comes first: 0xAF gives 10, then 15, written "af".
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

std::array<unsigned char, 20> Sha1(std::string_view text)
{
    // OpenSSL writes SHA_DIGEST_LENGTH bytes into the 20-byte array, so the two sizes must agree.
    static_assert(SHA_DIGEST_LENGTH == 20);
    std::array<unsigned char, 20> digest;
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return digest;
}

std::string Sha1Hex(std::string_view text)
{
    const std::array<unsigned char, 20> digest = Sha1(text);
    return Hex(digest.data(), digest.size());
}

std::string Sha256Hex(std::string_view text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof(digest));
}

std::string Signature(const std::vector<std::string>& values, std::string_view time, std::string_view nonce,
                      std::string_view secret)
{
    std::string input;
    // The values enter in the caller's order, and a different order gives a different signature.
    for (const std::string& value : values)
        input += value;
    input += time;
    input += nonce;
    input += secret;
    return Sha1Hex(input);
}

} // namespace GameServer
