#pragma once

// The kit's coding of texts inside RPC parameters: a 16-bit byte count, one
// bit that says whether every byte is 7-bit ASCII, then each byte in 7 bits
// (ASCII) or 8. Texts are bytes (UTF-8 from scripts); a text longer than
// 65535 bytes cannot be written. Language 0 is the only coding there is.

#include "Platform/net/BitStream.h"

#include <cstddef>
#include <string>

namespace Mirel
{

class StringCompressor
{
public:
    static const size_t kMaxEncodedBytes = 0xFFFF;

    // False (nothing written) for a text longer than kMaxEncodedBytes.
    static bool EncodeString(const std::string& text, BitStream& out, int language = 0);
    // False for a byte count above maxBytes or a stream that ends early;
    // nothing is allocated before both are checked. The read position then
    // stands wherever the failed read left it.
    static bool DecodeString(BitStream& in, std::string& text, size_t maxBytes, int language = 0);
};

} // namespace Mirel
