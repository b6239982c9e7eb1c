#pragma once

// Message digests (OpenSSL's libcrypto), as the phone's crypto library gave them.

#include <string>

namespace Mirel
{

// The MD5 digest of the bytes as 32 upper-case hexadecimal digits.
std::string MD5HexUpper(const std::string& bytes);
// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string SHA1HexLower(const std::string& bytes);

// This machine's unique identifier (the system's machine ID), or "" when
// there is none.
std::string OSGetDeviceUniqueIdentifier();

} // namespace Mirel
