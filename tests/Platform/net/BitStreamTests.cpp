/*
 * Pins down the bit-level format of BitStream and what happens when a read or write does not fit.
 * Writes append at the end while reads advance a position of their own, so a test can fill a
 * stream and read the same object back without rewinding. The two helpers turn the written part
 * into text of ones and zeros or into whole bytes, which are then compared with literals. A change
 * of bit or byte order therefore fails here even if writing and reading still agree with each
 * other.
 */
#include "Platform/net/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// The written bits as text, most significant bit of each byte first.
std::string Bits(const BitStream& stream)
{
    std::string text;
    // Bit 9, for example, is looked up in byte 1 with the mask 0x80 >> 1 = 0x40.
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        text += (stream.GetData()[i / 8] & (0x80 >> (i % 8))) ? '1' : '0';
    return text;
}

std::vector<uint8_t> Bytes(const BitStream& stream)
{
    // The byte count is rounded up, so a partly filled last byte is included with its unused low
    // bits: 1011 gives the single byte 0xB0.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

} // namespace

TEST(BitStream, SingleBitsFillEachByteFromItsMostSignificantBit)
{
    BitStream stream;
    stream.Write1();
    stream.Write0();
    stream.Write1();
    stream.Write1();
    EXPECT_EQ("1011", Bits(stream));
    EXPECT_EQ(std::vector<uint8_t>({0xB0}), Bytes(stream));
    EXPECT_EQ(1u, stream.GetNumberOfBytesUsed());
}

TEST(BitStream, WordsGoOutBigEndianAtAnyBitPosition)
{
    BitStream stream;
    stream.Write(uint8_t(0xAB));
    stream.Write(uint16_t(0x1234));
    stream.Write(int32_t(-2));
    stream.Write(uint64_t(0x0102030405060708ull));
    EXPECT_EQ(std::vector<uint8_t>({0xAB, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8}), Bytes(stream));

    // After one bit, every byte is shifted by one.
    BitStream shifted;
    shifted.Write1();
    // Only the outermost bits of 0x8001 are set, so a bit lost at either end of the shifted value
    // would show.
    shifted.Write(uint16_t(0x8001));
    EXPECT_EQ("1"
              "10000000"
              "00000001",
              Bits(shifted));

    BitStream floats;
    floats.Write(1.0f);
    EXPECT_EQ(std::vector<uint8_t>({0x3F, 0x80, 0x00, 0x00}), Bytes(floats));
}

TEST(BitStream, RightAlignedPartialBytesTakeTheLowBitsOfTheNextByte)
{
    // A 10-bit number 0x2C5 (little-endian bytes C5 02): bits 7 to 0, then 9 and 8.
    uint16_t value = 0x2C5;
    uint8_t little[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
    BitStream stream;
    // The last two bits come from the low end of 0x02 and give 10; its high end would give 00.
    stream.WriteBits(little, 10, true);
    EXPECT_EQ("11000101"
              "10",
              Bits(stream));

    // Not right-aligned: the high bits of the last byte.
    BitStream left;
    uint8_t high[1] = {0xC0};
    left.WriteBits(high, 2, false);
    EXPECT_EQ("11", Bits(left));

    // Starting from 0xFF makes the expected 0x02 prove that the read clears the six unused high
    // bits of the last byte.
    uint8_t back[2] = {0xFF, 0xFF};
    ASSERT_TRUE(stream.ReadBits(back, 10, true));
    EXPECT_EQ(0xC5, back[0]);
    EXPECT_EQ(0x02, back[1]);
}

TEST(BitStream, ValuesReadBackInTheirOrder)
{
    BitStream stream;
    stream.Write(true);
    stream.Write(uint64_t(1234567890123ull));
    stream.Write(-1.5f);
    stream.Write(int8_t(-7));
    stream.Write(false);

    // Both start as the opposite of the value expected, so a read that leaves its target alone is
    // noticed.
    bool first = false, last = true;
    uint64_t time = 0;
    float f = 0;
    int8_t small = 0;
    EXPECT_TRUE(stream.Read(first));
    EXPECT_TRUE(stream.Read(time));
    EXPECT_TRUE(stream.Read(f));
    EXPECT_TRUE(stream.Read(small));
    EXPECT_TRUE(stream.Read(last));
    EXPECT_TRUE(first);
    EXPECT_EQ(1234567890123ull, time);
    EXPECT_EQ(-1.5f, f);
    EXPECT_EQ(-7, small);
    EXPECT_FALSE(last);
    EXPECT_EQ(0u, stream.GetNumberOfUnreadBits());
}

TEST(BitStream, ReadsPastTheEndFailAndLeaveTargetAndPosition)
{
    BitStream stream;
    stream.Write(uint16_t(0xBEEF));
    stream.Write1();
    uint32_t word = 77;
    EXPECT_FALSE(stream.Read(word));
    EXPECT_EQ(77u, word);
    EXPECT_EQ(0u, stream.GetReadOffset());
    uint16_t half = 0;
    EXPECT_TRUE(stream.Read(half));
    EXPECT_EQ(0xBEEF, half);
    // One bit is left after the 16-bit read. Skipping two must consume nothing, or the skip of one
    // that follows would fail.
    EXPECT_FALSE(stream.IgnoreBits(2));
    EXPECT_TRUE(stream.IgnoreBits(1));
    bool bit = false;
    EXPECT_FALSE(stream.ReadBit(bit));

    BitStream empty;
    uint8_t byte = 0;
    EXPECT_FALSE(empty.Read(byte));
    EXPECT_FALSE(empty.AlignReadToByteBoundary() && empty.Read(byte));
}

TEST(BitStream, CopiesOnlyTheUnreadBitsOfAnotherStream)
{
    BitStream source;
    source.Write(uint8_t(0xFF));
    source.Write0();
    source.Write1();
    source.Write1();
    // Eleven bits were written and seven are skipped, which leaves 1, 0, 1, 1. Asking for five of
    // them must fail without copying the four that exist.
    source.IgnoreBits(7); // one bit of the byte left unread

    BitStream target;
    target.Write0();
    EXPECT_FALSE(target.Write(source, 5));
    EXPECT_EQ("0", Bits(target));
    target.Write(source);
    EXPECT_EQ("0"
              "1"
              "011",
              Bits(target));
    // Copying advances the read position of the source, so a second copy would add nothing.
    EXPECT_EQ(0u, source.GetNumberOfUnreadBits());
}

TEST(BitStream, ReceivedBytesAreAllUnreadAndAlignmentPadsWithZeros)
{
    const uint8_t bytes[] = {0x80, 0x01};
    BitStream stream(bytes, sizeof(bytes));
    EXPECT_EQ(16u, stream.GetNumberOfUnreadBits());
    bool bit = false;
    EXPECT_TRUE(stream.ReadBit(bit));
    EXPECT_TRUE(bit);
    // The seven remaining bits of 0x80 are skipped, so the next read starts at 0x01.
    EXPECT_TRUE(stream.AlignReadToByteBoundary());
    uint8_t second = 0;
    EXPECT_TRUE(stream.Read(second));
    EXPECT_EQ(1, second);

    BitStream padded;
    padded.Write1();
    padded.AlignWriteToByteBoundary();
    padded.Write(uint8_t(0x55));
    EXPECT_EQ(std::vector<uint8_t>({0x80, 0x55}), Bytes(padded));
}

TEST(BitStream, AWriteBeyondTheLimitIsRefusedAndMarksTheStream)
{
    BitStream stream;
    std::vector<uint8_t> big(BitStream::kMaxBytes, 0);
    // Exactly kMaxBytes still fits; the single bit after it is the first to be refused, and it
    // leaves the length as it was.
    stream.WriteBytes(big.data(), big.size());
    EXPECT_FALSE(stream.HasWriteFailed());
    stream.Write1();
    EXPECT_TRUE(stream.HasWriteFailed());
    EXPECT_EQ(BitStream::kMaxBytes * 8, stream.GetNumberOfBitsUsed());
    stream.Reset();
    EXPECT_FALSE(stream.HasWriteFailed());
    EXPECT_EQ(0u, stream.GetNumberOfBitsUsed());
}
