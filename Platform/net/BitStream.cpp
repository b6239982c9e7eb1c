/*
 * Packs and unpacks values bit by bit, highest bit of each byte first. Writes append at m_BitsUsed
 * and reads advance m_ReadOffset separately, so one stream can do both. The buffer grows ahead of
 * need, so m_BitsUsed, not its size, marks the end of the content. A write that would pass
 * kMaxBytes is dropped and sets m_WriteFailed.
 */
#include "Platform/net/BitStream.h"

#include <algorithm>

namespace Mirel
{

// Input over the limit is not cut short: the stream stays empty and is marked as failed.
BitStream::BitStream(const uint8_t* data, size_t bytes)
{
    if (bytes > kMaxBytes)
    {
        m_WriteFailed = true;
        return;
    }
    m_Data.assign(data, data + bytes);
    m_BitsUsed = bytes * 8;
}

void BitStream::Reset()
{
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
    m_WriteFailed = false;
}

bool BitStream::IgnoreBits(size_t bits)
{
    if (bits > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += bits;
    return true;
}

bool BitStream::Reserve(size_t bits)
{
    if (bits > kMaxBytes * 8 - m_BitsUsed)
    {
        m_WriteFailed = true;
        return false;
    }
    size_t bytes = (m_BitsUsed + bits + 7) / 8;
    // At least doubles the buffer, up to the limit, so that many small writes do not each resize
    // it.
    if (bytes > m_Data.size())
        m_Data.resize(std::max(bytes, std::min(kMaxBytes, m_Data.size() * 2)), 0);
    return true;
}

void BitStream::WriteBit(bool bit)
{
    if (!Reserve(1))
        return;
    uint8_t& byte = m_Data[m_BitsUsed >> 3];
    uint8_t mask = uint8_t(0x80 >> (m_BitsUsed & 7));
    byte = bit ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    ++m_BitsUsed;
}

bool BitStream::ReadBit(bool& bit)
{
    if (GetNumberOfUnreadBits() < 1)
        return false;
    bit = (m_Data[m_ReadOffset >> 3] & (0x80 >> (m_ReadOffset & 7))) != 0;
    ++m_ReadOffset;
    return true;
}

void BitStream::WriteBits(const uint8_t* input, size_t bits, bool rightAligned)
{
    if (bits == 0 || !Reserve(bits))
        return;
    // Bits past the written ones are always zero, so whole bytes are ORed in.
    size_t whole = bits / 8;
    size_t shift = m_BitsUsed & 7;
    if (shift == 0 && whole > 0)
        std::memcpy(&m_Data[m_BitsUsed >> 3], input, whole);
    else if (shift != 0)
        for (size_t i = 0; i < whole; ++i)
        {
            // Each input byte straddles two: with a shift of 3, its top 5 bits finish the current
            // byte and its low 3 open the next.
            size_t at = (m_BitsUsed >> 3) + i;
            m_Data[at] = uint8_t(m_Data[at] | (input[i] >> shift));
            m_Data[at + 1] = uint8_t(input[i] << (8 - shift));
        }
    m_BitsUsed += whole * 8;
    size_t rest = bits % 8;
    if (rest == 0)
        return;
    uint8_t last = input[whole];
    // Moves the remaining bits to the top, where the loop expects them: for 3 bits, 00000101
    // becomes 10100000.
    if (rightAligned)
        last = uint8_t(last << (8 - rest));
    for (size_t b = 0; b < rest; ++b)
        WriteBit((last >> (7 - b)) & 1);
}

bool BitStream::ReadBits(uint8_t* output, size_t bits, bool rightAligned)
{
    if (bits > GetNumberOfUnreadBits())
        return false;
    size_t bytes = (bits + 7) / 8;
    std::fill(output, output + bytes, uint8_t(0));
    size_t i = 0;
    if ((m_ReadOffset & 7) == 0)
    {
        // From an aligned position whole bytes are copied at once: of 13 bits, 8 go here and 5
        // through the loop.
        i = bits / 8 * 8;
        if (i > 0)
            std::memcpy(output, &m_Data[m_ReadOffset >> 3], i / 8);
        m_ReadOffset += i;
    }
    for (; i < bits; ++i)
    {
        bool bit = false;
        ReadBit(bit);
        if (bit)
            output[i / 8] |= uint8_t(0x80 >> (i % 8));
    }
    size_t rest = bits % 8;
    if (rest != 0 && rightAligned)
        output[bytes - 1] = uint8_t(output[bytes - 1] >> (8 - rest));
    return true;
}

bool BitStream::Write(BitStream& source, size_t bits)
{
    // Both limits are checked before any bit moves, so a failure leaves the contents and the
    // source's read position unchanged.
    if (bits > source.GetNumberOfUnreadBits() || !Reserve(bits))
        return false;
    for (size_t i = 0; i < bits; ++i)
    {
        bool bit = false;
        source.ReadBit(bit);
        WriteBit(bit);
    }
    return true;
}

void BitStream::AlignWriteToByteBoundary()
{
    // After 13 bits the pad is 3. The outer mask makes it 0, not 8, when already aligned.
    size_t pad = (8 - (m_BitsUsed & 7)) & 7;
    for (size_t i = 0; i < pad; ++i)
        WriteBit(false);
}

bool BitStream::AlignReadToByteBoundary()
{
    size_t aligned = (m_ReadOffset + 7) & ~size_t(7);
    if (aligned > m_BitsUsed)
        return false;
    m_ReadOffset = aligned;
    return true;
}

void BitStream::ReverseForNetwork(uint8_t* bytes, size_t count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::reverse(bytes, bytes + count);
#else
    (void)bytes;
    (void)count;
#endif
}

} // namespace Mirel
