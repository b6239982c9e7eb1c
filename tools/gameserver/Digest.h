#pragma once

#include <string>
#include <string_view>

namespace GameServer
{

// SHA-1 of the bytes as 40 lowercase hexadecimal digits: the digest of the
// client's signatures and device identifiers.
std::string Sha1Hex(std::string_view text);

} // namespace GameServer
