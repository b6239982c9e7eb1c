#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace GameServer
{

// SHA-1 of the bytes, as the 20 bytes themselves.
std::array<unsigned char, 20> Sha1(std::string_view text);

// The bytes as lowercase hexadecimal digits, two a byte.
std::string Hex(const unsigned char* bytes, size_t size);

// SHA-1 of the bytes as 40 lowercase hexadecimal digits: the digest of the
// client's signatures and device identifiers.
std::string Sha1Hex(std::string_view text);

// SHA-256 of the bytes as 64 lowercase hexadecimal digits: what the store
// keeps of the tokens it hands out.
std::string Sha256Hex(std::string_view text);

// A request's signature: the digest of its signed values, its time and its
// nonce, then the shared secret, written one after the other.
std::string Signature(const std::vector<std::string>& values, std::string_view time, std::string_view nonce,
                      std::string_view secret);

} // namespace GameServer
