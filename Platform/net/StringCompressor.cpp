/*
 * Packs strings into a bit stream and unpacks them again. The writer picks one character width for
 * the whole text and stores that choice ahead of it, so both methods must keep the same field
 * order and widths.
 */
#include "Platform/net/StringCompressor.h"

#include <cstdint>

namespace Mirel
{

bool StringCompressor::EncodeString(const std::string& text, BitStream& out, int)
{
    if (text.size() > kMaxEncodedBytes)
        return false;
    bool ascii = true;
    for (char c : text)
        ascii = ascii && (uint8_t(c) & 0x80u) == 0;
    out.Write(uint16_t(text.size()));
    out.WriteBit(ascii);
    const size_t bits = ascii ? 7 : 8;
    for (char c : text)
    {
        const uint8_t byte = uint8_t(c);
        out.WriteBits(&byte, bits, true);
    }
    return true;
}

bool StringCompressor::DecodeString(BitStream& in, std::string& text, size_t maxBytes, int)
{
    uint16_t count = 0;
    bool ascii = false;
    if (!in.Read(count) || !in.ReadBit(ascii))
        return false;
    const size_t bits = ascii ? 7 : 8;
    // The count is widened to size_t before multiplying. Ten ASCII bytes need 70 unread bits; with
    // 69 left the read fails here, before text is resized.
    if (count > maxBytes || size_t(count) * bits > in.GetNumberOfUnreadBits())
        return false;
    text.assign(count, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t byte = 0;
        if (!in.ReadBits(&byte, bits, true))
            return false;
        text[i] = char(byte);
    }
    return true;
}

} // namespace Mirel
