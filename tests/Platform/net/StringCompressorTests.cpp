/*
 * Encodes strings into a BitStream, decodes them back and compares the two, then feeds the decoder
 * input it must refuse. The round trip puts zero to two bits before the text and a marker byte
 * after it, so a codec that assumes byte alignment or reads too far fails. Reads have to follow
 * the order of the writes, since both share one stream.
 */
#include "Platform/net/StringCompressor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

TEST(StringCompressor, TextsRoundTripAtAnyBitPositionAndAsciiTakesSevenBitsAByte)
{
    const std::string texts[] = {"",
                                 "a",
                                 "hello there",
                                 std::string("nul\0inside", 10),
                                 "\x7f\x01 edges of seven bits",
                                 "gr\xc3\xbc\xc3\x9f"
                                 "e in UTF-8",
                                 std::string(4096, 'x'),
                                 std::string(300, '\xff')};
    for (const std::string& text : texts)
    {
        for (int lead = 0; lead < 3; ++lead)
        {
            SCOPED_TRACE(text.substr(0, 20) + " after " + std::to_string(lead) + " bits");
            BitStream stream;
            for (int i = 0; i < lead; ++i)
                stream.Write1();
            ASSERT_TRUE(StringCompressor::EncodeString(text, stream));
            stream.Write(uint8_t(0xA5)); // what follows stays in place
            bool ascii = true;
            for (char c : text)
                ascii = ascii && (c & 0x80) == 0;
            // The size is the lead, a 16-bit count, one flag bit, the text and the 8-bit marker.
            // "hello there" after 2 bits takes 2 + 16 + 1 + 11 * 7 + 8 = 104 bits.
            EXPECT_EQ(size_t(lead) + 16 + 1 + text.size() * (ascii ? 7 : 8) + 8, stream.GetNumberOfBitsUsed());
            stream.IgnoreBits(size_t(lead));
            std::string back = "stale";
            ASSERT_TRUE(StringCompressor::DecodeString(stream, back, 4096));
            EXPECT_EQ(text, back);
            uint8_t after = 0;
            ASSERT_TRUE(stream.Read(after));
            EXPECT_EQ(0xA5, after);
        }
    }
}

TEST(StringCompressor, OverlongCountsAndShortStreamsFailWithoutTakingTheirSize)
{
    BitStream tooLong;
    // Encoding succeeds because 4097 fits the 16-bit count; the limit of 4096 is the decoder's
    // argument.
    ASSERT_TRUE(StringCompressor::EncodeString(std::string(4097, 'y'), tooLong));
    std::string text;
    EXPECT_FALSE(StringCompressor::DecodeString(tooLong, text, 4096));
    EXPECT_TRUE(text.empty());

    // A count of 65535 ASCII bytes with three bytes behind it.
    BitStream claims;
    claims.Write(uint16_t(0xFFFF));
    claims.Write1();
    claims.Write(uint16_t(0x4142));
    claims.Write(uint8_t(0x43));
    EXPECT_FALSE(StringCompressor::DecodeString(claims, text, 0xFFFF));
    EXPECT_TRUE(text.empty()) << "nothing was sized by the claimed count";

    BitStream headless;
    headless.Write(uint8_t(0));
    EXPECT_FALSE(StringCompressor::DecodeString(headless, text, 4096));

    BitStream out;
    // 0x10000 is one more than a 16-bit count can hold, and the refusal must leave the stream
    // unwritten.
    EXPECT_FALSE(StringCompressor::EncodeString(std::string(0x10000, 'z'), out));
    EXPECT_EQ(0u, out.GetNumberOfBitsUsed());
}
