/*
 * Pins down how a network view ID is packed into a bit stream and how an allocator finds the
 * player that owns an ID. The stream cases write an ID into a BitStream in memory, then compare
 * its bits as text or the ID read back. The size of the values picks a form of 16 or 32 bits, and
 * an ID too large for both is refused. The allocator cases hand out batches of consecutive IDs and
 * map an ID back to its batch.
 */
#include "Platform/net/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Mirel;

namespace
{

// Goes through the used bits in stream order, the highest bit of a byte first: bit 10 is tested in
// byte 1 with the mask 0x20.
std::string Bits(const BitStream& stream)
{
    std::string text;
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        text += (stream.GetData()[i / 8] & (0x80 >> (i % 8))) ? '1' : '0';
    return text;
}

std::string Written(const NetworkViewID& id)
{
    BitStream stream;
    EXPECT_TRUE(id.Write(stream)) << id.ToString();
    return Bits(stream);
}

} // namespace

TEST(NetworkViewID, CompactFormsAtTheirBoundariesAreExactBitPatterns)
{
    struct Case
    {
        NetworkViewID id;
        const char* bits;
    };
    // The leading bits tell the forms apart, and the low byte of a number goes before its higher
    // bits: 0x2C5 is 10 1100 0101 and travels as 11000101, then 10. Short forms add up to 16 bits
    // and long ones to 32, as in 3 + 15 + 14 for a scene ID and 3 + 29 for an allocated one.
    const Case cases[] = {
        // scene, short: 0 0, prefix bits 3..0, id bits 7..0 then 9..8
        {NetworkViewID(15, 1023, 1), "00"
                                     "1111"
                                     "11111111"
                                     "11"},
        {NetworkViewID(5, 0x2C5, 1), "00"
                                     "0101"
                                     "11000101"
                                     "10"},
        // scene, long: id 1024 with prefix 0; id 5 with prefix 16
        {NetworkViewID(0, 1024, 1), "100"
                                    "00000000"
                                    "0000000"
                                    "00000000"
                                    "000100"},
        {NetworkViewID(16, 5, 1), "100"
                                  "00010000"
                                  "0000000"
                                  "00000101"
                                  "000000"},
        {NetworkViewID(32767, 16383, 1), "100"
                                         "11111111"
                                         "1111111"
                                         "11111111"
                                         "111111"},
        // allocated, short: 0 1, id bits 7..0 then 13..8
        {NetworkViewID(0, 16383, 0), "01"
                                     "11111111"
                                     "111111"},
        {NetworkViewID(0, 0x1234, 0), "01"
                                      "00110100"
                                      "010010"},
        // allocated, long: 1 0 1, id bits 7..0, 15..8, 23..16, 28..24
        {NetworkViewID(0, 16384, 0), "101"
                                     "00000000"
                                     "01000000"
                                     "00000000"
                                     "00000"},
        {NetworkViewID(0, 536870911, 0), "101"
                                         "11111111"
                                         "11111111"
                                         "11111111"
                                         "11111"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bits, Written(c.id)) << c.id.ToString();
}

TEST(NetworkViewID, EveryRepresentableIDRoundTrips)
{
    std::mt19937 random(20261214);
    for (int i = 0; i < 20000; ++i)
    {
        bool scene = random() & 1;
        // Equality compares the prefix, which an allocated ID does not send, so it has to be 0
        // here for the round trip to match.
        uint32_t prefix = scene ? random() % 32768 : 0;
        uint32_t id = scene ? random() % 16384 : random() % 536870912;
        // Values drawn from the full ranges fit a short form only about once in 32768 draws, so a
        // quarter of the rounds use the short ranges.
        if (i % 4 == 0) // the short forms too
        {
            prefix = scene ? random() % 16 : 0;
            id = scene ? random() % 1024 : random() % 16384;
        }
        NetworkViewID written(prefix, id, scene ? 1 : 0);
        BitStream stream;
        ASSERT_TRUE(written.Write(stream));
        stream.Write1(); // a following field stays in place
        // No written ID has type 9, so a Read that leaves the type alone is caught.
        NetworkViewID read(9, 9, 9);
        ASSERT_TRUE(read.Read(stream));
        ASSERT_EQ(written, read) << written.ToString() << " read as " << read.ToString();
        // A Read that ran on past the ID would already have consumed this marker bit.
        bool next = false;
        ASSERT_TRUE(stream.ReadBit(next));
        ASSERT_TRUE(next);
    }
    // The level prefix of an allocated ID does not travel.
    BitStream stream;
    NetworkViewID(7, 120, 0).Write(stream);
    NetworkViewID read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(NetworkViewID::Allocated(120), read);
}

TEST(NetworkViewID, AnIDWithoutCompactFormIsAnErrorAndFailsTheMessage)
{
    // Each is one past a limit: scene IDs end at 16383, prefixes at 32767 and allocated IDs at
    // 536870911.
    const NetworkViewID outside[] = {NetworkViewID(0, 16384, 1), NetworkViewID(32768, 1, 1),
                                     NetworkViewID(0, 536870912, 0)};
    for (const NetworkViewID& id : outside)
    {
        LogCapture log;
        BitStream stream;
        // Stands for content already in the message. It has to remain the only 8 bits, since a
        // refused ID adds nothing and marks the stream as failed.
        stream.Write(uint8_t(127));
        EXPECT_FALSE(id.Write(stream));
        EXPECT_EQ(8u, stream.GetNumberOfBitsUsed());
        EXPECT_TRUE(stream.HasWriteFailed());
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_EQ(kLogTypeError, log.Messages()[0].logType);
        EXPECT_EQ("View ID " + id.ToString() + " has no compact form: the message holding it is not sent",
                  log.Messages()[0].message);
    }
}

TEST(NetworkViewID, ShortOrTruncatedInputReadsFalseAndLeavesTheIDUnassigned)
{
    // Apart from the empty one, each input breaks off before the length its leading bits call for:
    // 01 needs 16 bits, 101 needs 32 and 11 needs 64.
    const char* inputs[] = {
        "",
        "011111111111111",                 // 15 bits
        "1011111111111111",                // a long form of 16 bits
        "1011111111111111111111111111111", // a long form of 31 bits
        ("11"
         "00000000000000000000000000000000"), // a wide form short of its 64 bits
    };
    for (const char* bits : inputs)
    {
        BitStream stream;
        for (const char* c = bits; *c; ++c)
            stream.WriteBit(*c == '1');
        // Starts as an assigned ID, so the failed read has to reset it rather than leave it.
        NetworkViewID id(3, 4, 1);
        EXPECT_FALSE(id.Read(stream)) << bits;
        EXPECT_EQ(NetworkViewID(), id);
    }
    // A wide form sets only the type.
    BitStream wide;
    wide.Write1();
    wide.Write1();
    wide.Write0();
    // Completes the 64 bits with ones, none of which may reach the prefix or the ID number.
    for (int i = 0; i < 61; ++i)
        wide.Write1();
    NetworkViewID id;
    EXPECT_TRUE(id.Read(wide));
    EXPECT_EQ(NetworkViewID(0, 0, 1), id);
}

TEST(NetworkViewID, TextAndEquality)
{
    EXPECT_EQ("SceneID: 7 Level Prefix: 2", NetworkViewID(2, 7, 1).ToString());
    EXPECT_EQ("AllocatedID: 120", NetworkViewID::Allocated(120).ToString());
    // Type and prefix both take part in equality, so the number 3 names three different IDs in
    // these two checks.
    EXPECT_NE(NetworkViewID::Scene(3), NetworkViewID::Allocated(3));
    EXPECT_NE(NetworkViewID(1, 3, 1), NetworkViewID::Scene(3));
    EXPECT_EQ(NetworkViewID(0, 0, 0), NetworkViewID());
}

TEST(NetworkViewIDAllocator, FindsOwnersOnServerAndClient)
{
    NetworkViewIDAllocator fresh;
    EXPECT_EQ(0, fresh.FindOwner(NetworkViewID::Scene(12)));
    EXPECT_EQ(-1, fresh.FindOwner(NetworkViewID::Allocated(12)));
    EXPECT_EQ(50u, fresh.GetBatchSize());
    EXPECT_EQ(100u, fresh.GetMinimumReserve());

    NetworkViewIDAllocator server;
    EXPECT_EQ(0u, server.AllocateBatch(4));
    EXPECT_EQ(1u, server.AllocateBatch(5));
    EXPECT_EQ(2u, server.AllocateBatch(6));
    // Batch n covers the IDs from n * 50 to n * 50 + 49: 149 / 50 is 2, the batch of player 6,
    // while 150 falls in batch 3, which was not handed out.
    EXPECT_EQ(6, server.FindOwner(NetworkViewID::Allocated(149)));
    EXPECT_EQ(4, server.FindOwner(NetworkViewID::Allocated(0)));
    EXPECT_EQ(-1, server.FindOwner(NetworkViewID::Allocated(150)));

    NetworkViewIDAllocator client;
    client.AddOutstandingRequests(2);
    // Clear also drops the outstanding requests. Its last argument is the player reported as owner
    // of the batches fed afterwards.
    client.Clear(50, 100, 0, 3);
    EXPECT_EQ(0, client.GetOutstandingRequests());
    client.FeedAvailableBatchOnClient(4);
    client.FeedAvailableBatchOnClient(5);
    // An ID outside batches 4 and 5, which span 200 to 299, is put down to player 0, where the
    // server above answers -1.
    EXPECT_EQ(0, client.FindOwner(NetworkViewID::Allocated(149)));
    EXPECT_EQ(3, client.FindOwner(NetworkViewID::Allocated(230)));
    EXPECT_EQ(3, client.FindOwner(NetworkViewID::Allocated(299)));
    EXPECT_EQ(0, client.FindOwner(NetworkViewID::Scene(230)));
    ASSERT_EQ(2u, client.GetAvailableRanges().size());
    // A range is its first ID and its count: batch 5 starts at 5 * 50.
    EXPECT_EQ(std::make_pair(250u, 50u), client.GetAvailableRanges()[1]);

    // A batch size of 0 (from a broken server) divides nothing.
    NetworkViewIDAllocator zero;
    zero.Clear(0, 100, 0, 3);
    zero.FeedAvailableBatchOnClient(1);
    EXPECT_EQ(-1, zero.FindOwner(NetworkViewID::Allocated(5)));
    EXPECT_EQ(0, zero.FindOwner(NetworkViewID::Scene(5)));
}
