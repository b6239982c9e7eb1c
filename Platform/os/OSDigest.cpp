/*
 * Turns bytes into hexadecimal digests through OpenSSL, and reads the machine's identifier from
 * the first of two files that has one.
 */
#include "Platform/os/OSDigest.h"

#include <openssl/evp.h>

#include <fstream>

namespace Mirel
{

std::string MD5HexUpper(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Empty input still has a digest, so an empty result means that OpenSSL failed.
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        return std::string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        // High four bits first: the byte 0x4F becomes "4F".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string SHA1HexLower(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr))
        return std::string();
    // The digit case is the callers' contract, since comparing digests as text is case-sensitive.
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string OSGetDeviceUniqueIdentifier()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
    {
        std::ifstream file(path);
        std::string id;
        // A file with an empty first line counts as missing, and the next path is tried.
        if (file && std::getline(file, id) && !id.empty())
            return id;
    }
    return std::string();
}

} // namespace Mirel
