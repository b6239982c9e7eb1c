#pragma once

// The networking kit's bit stream: the one form in which engine messages are
// built and read. Bits fill each byte from its most significant bit; nothing
// is byte-aligned unless the writer aligns it. Multi-byte numbers go out in
// network byte order (most significant byte first), a bool is one bit.
//
// Reads never run past the written bits: a read that would answers false and
// leaves the target and the read position as they were.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Mirel
{

class BitStream
{
public:
    // No stream grows beyond this many bytes; a write that would is refused
    // and marks the stream failed (a message that cannot be sent).
    static constexpr size_t kMaxBytes = 1 << 24;

    BitStream() {}
    // A copy of the bytes, all of them unread.
    BitStream(const uint8_t* data, size_t bytes);

    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }

    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    // Moves the read position; beyond the written bits it stops at their end.
    void SetReadOffset(size_t bits) { m_ReadOffset = bits < m_BitsUsed ? bits : m_BitsUsed; }
    // Skips bits on reading; false (and no move) when fewer remain.
    bool IgnoreBits(size_t bits);
    const uint8_t* GetData() const { return m_Data.data(); }

    // Set when a write was refused (too large, or a value with no coding):
    // the kit will not send such a stream.
    bool HasWriteFailed() const { return m_WriteFailed; }
    void MarkWriteFailed() { m_WriteFailed = true; }

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void WriteBit(bool bit);
    bool ReadBit(bool& bit);

    // Writes the first `bits` bits of the bytes at input: whole bytes first,
    // in order, each most significant bit first; the bits left over
    // (bits % 8) come from the next byte, its low bits when rightAligned,
    // else its high bits, most significant first.
    void WriteBits(const uint8_t* input, size_t bits, bool rightAligned = true);
    // The mirror of WriteBits: the leftover bits land in the low bits of the
    // last byte when rightAligned (the rest of that byte cleared).
    bool ReadBits(uint8_t* output, size_t bits, bool rightAligned = true);

    // Bytes at the current bit position (unaligned).
    void WriteBytes(const void* input, size_t bytes) { WriteBits(static_cast<const uint8_t*>(input), bytes * 8); }
    bool ReadBytes(void* output, size_t bytes) { return ReadBits(static_cast<uint8_t*>(output), bytes * 8); }

    // Copies the next `bits` unread bits of another stream, advancing its
    // read position; false (nothing written or read) when it has fewer.
    bool Write(BitStream& source, size_t bits);
    // Appends every unread bit of the other stream.
    void Write(BitStream& source) { Write(source, source.GetNumberOfUnreadBits()); }

    // Numbers in network byte order; bool as one bit.
    template <class T>
    void Write(T value)
    {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        if constexpr (std::is_same<T, bool>::value)
            WriteBit(value);
        else
        {
            uint8_t bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            ReverseForNetwork(bytes, sizeof(T));
            WriteBits(bytes, sizeof(T) * 8);
        }
    }
    template <class T>
    bool Read(T& value)
    {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        if constexpr (std::is_same<T, bool>::value)
            return ReadBit(value);
        else
        {
            uint8_t bytes[sizeof(T)];
            if (!ReadBits(bytes, sizeof(T) * 8))
                return false;
            ReverseForNetwork(bytes, sizeof(T));
            std::memcpy(&value, bytes, sizeof(T));
            return true;
        }
    }

    void AlignWriteToByteBoundary();
    // Moves the read position to the next byte start; false beyond the end.
    bool AlignReadToByteBoundary();

private:
    static void ReverseForNetwork(uint8_t* bytes, size_t count);
    bool Reserve(size_t bits);

    std::vector<uint8_t> m_Data;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
    bool m_WriteFailed = false;
};

} // namespace Mirel
