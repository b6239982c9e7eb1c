/*
 * Checks the byte layout of RPC packets and control frames, and the rules by which incoming
 * packets are accepted. Expected frames are spelled out as byte lists, so writer and parser are
 * each held to the format and not merely to one another. CheckAndRebaseIncoming either refuses a
 * packet with a text giving its numbers, or accepts it and corrects a leading timestamp in place
 * by the clock offset it is given.
 */
#include "Platform/net/NetFrames.h"
#include "Platform/net/NetTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

namespace
{

std::vector<uint8_t> FrameBytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

} // namespace

TEST(NetFrames, AnRPCPacketIsNameBitCountTimestampAndPayload)
{
    BitStream parameters;
    parameters.Write(uint8_t(0xAB));
    parameters.Write1();
    BitStream packet;
    uint64_t time = 0x0102030405060708ull;
    ASSERT_TRUE(WriteRPCPacket("Hit", parameters, &time, packet));
    // In order: the ID 11, the name length and name, the bit count 9 in four big-endian bytes, the
    // timestamp flag, eight bytes of time, and the payload. The ninth bit takes a byte of its own,
    // 0x80, so nine bits travel as two bytes.
    const std::vector<uint8_t> expected = {11, 3, 'H', 'i', 't', 0, 0, 0, 9, 1, 1, 2, 3, 4, 5, 6, 7, 8, 0xAB, 0x80};
    EXPECT_EQ(expected, FrameBytes(packet));

    RPCPacket parsed;
    std::string error;
    ASSERT_TRUE(ParseRPCPacket(expected.data(), expected.size(), parsed, error));
    EXPECT_EQ("Hit", parsed.name);
    EXPECT_EQ(9u, parsed.bitCount);
    EXPECT_TRUE(parsed.hasTimestamp);
    EXPECT_EQ(time, parsed.timestamp);
    EXPECT_EQ(0xAB, parsed.parameters[0]);

    BitStream unnamed;
    EXPECT_FALSE(WriteRPCPacket("", parameters, nullptr, unnamed));
    // The name length travels in one byte, so 255 characters are the most it can express.
    EXPECT_FALSE(WriteRPCPacket(std::string(256, 'x'), parameters, nullptr, unnamed));
}

TEST(NetFrames, PacketsThatDoNotMatchTheirFrameAreRefused)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // With a one-letter name the header takes 1 + 1 + 1 + 4 + 1 + 8 = 16 bytes, so the 16-byte
    // cases carry no payload. The one with 0 bits has a fitting length and is refused for its
    // timestamp flag of 2. The one with 4294967295 bits guards the rounding to bytes: in 32 bits,
    // adding 7 wraps to 6, and 6 / 8 = 0 would match the empty payload.
    const Case cases[] = {
        {{}, "empty packet"},
        {{27, 0, 0, 0, 0, 0, 0, 0, 1}, "timestamped packet of 9 bytes has no message after its time"},
        {{11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "RPC packet of 14 bytes is shorter than its header"},
        {{11, 200, 'a'}, "RPC packet of 3 bytes is shorter than its header"},
        {{11, 1, 'a', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "RPC packet of 16 bytes does not match its 8 parameter bits"},
        {{11, 1, 'a', 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
         "RPC packet of 16 bytes does not match its 0 parameter bits"},
        {{11, 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "RPC packet of 16 bytes does not match its 4294967295 parameter bits"},
    };
    for (const Case& c : cases)
    {
        // The check takes writable bytes because it may change the timestamp, and the cases are
        // const.
        std::vector<uint8_t> bytes = c.bytes;
        std::string error;
        EXPECT_FALSE(CheckAndRebaseIncoming(bytes.data(), bytes.size(), 0, error));
        EXPECT_EQ(c.error, error);
    }
    // The filler 130 is an acceptable message ID, so the size is the only ground for refusal.
    std::vector<uint8_t> huge(kNetMaxPacketBytes + 1, 130);
    std::string error;
    EXPECT_FALSE(CheckAndRebaseIncoming(huge.data(), huge.size(), 0, error));
    EXPECT_EQ("packet of 65537 bytes is over the limit of 65536", error);

    std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 0, 0, 0x10, 0, 127};
    // The offset is subtracted from the time: 0x1000 - (-0x100) = 0x1100. The ID before it and the
    // message after it stay as they are.
    ASSERT_TRUE(CheckAndRebaseIncoming(stamped.data(), stamped.size(), -0x100, error));
    EXPECT_EQ(std::vector<uint8_t>({27, 0, 0, 0, 0, 0, 0, 0x11, 0, 127}), stamped);
}

TEST(NetFrames, TheKitsOwnEventIDsAreRefusedAsDataBareOrAfterATimestamp)
{
    // Every ID a data message may begin with, or carry after its time: the
    // kit's events are refused, the timestamp marker itself and everything
    // around the event ranges pass.
    for (int id = 0; id < 256; ++id)
    {
        SCOPED_TRACE(id);
        // The ranges are literal numbers, so moving an ID in or out of them has to be repeated
        // here.
        const bool event = (id >= 14 && id <= 26) || id == 28 || (id >= 69 && id <= 74);
        EXPECT_EQ(event, IsKitEventID(uint8_t(id)));

        std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 0, 0, 0, 1, uint8_t(id), 0};
        std::string error;
        EXPECT_EQ(!event, CheckAndRebaseIncoming(stamped.data(), stamped.size(), 0, error));
        if (event)
        {
            EXPECT_EQ("timestamped message ID " + std::to_string(id) + " is one of the kit's own events", error);
        }
        // Five bytes beginning with either ID would be refused for being too short, which says
        // nothing about event IDs.
        if (id == kNetRemoteProcedureCall || id == kNetTimestamp)
            continue; // their own frames are checked above
        std::vector<uint8_t> bare = {uint8_t(id), 0, 0, 0, 0};
        error.clear();
        EXPECT_EQ(!event, CheckAndRebaseIncoming(bare.data(), bare.size(), 0, error));
        if (event)
        {
            EXPECT_EQ("message ID " + std::to_string(id) + " is one of the kit's own events", error);
        }
    }
}

TEST(NetFrames, ControlFramesHaveExactLengths)
{
    ControlFrame ping;
    ping.type = kFramePing;
    ping.report = true;
    ping.time = 77;
    BitStream out;
    WriteControlFrame(ping, out);
    std::vector<uint8_t> bytes = FrameBytes(out);
    // One byte of type, one for the report flag and eight of big-endian time make the ten bytes
    // expected below.
    EXPECT_EQ(std::vector<uint8_t>({5, 1, 0, 0, 0, 0, 0, 0, 0, 77}), bytes);
    ControlFrame parsed;
    std::string error;
    ASSERT_TRUE(ParseControlFrame(bytes.data(), bytes.size(), parsed, error));
    EXPECT_EQ(77u, parsed.time);
    EXPECT_TRUE(parsed.report);

    // A surplus byte is refused just as a missing one would be, so a frame cannot be extended
    // without changing the length its parser expects.
    bytes.push_back(0);
    EXPECT_FALSE(ParseControlFrame(bytes.data(), bytes.size(), parsed, error));
    EXPECT_EQ("control frame 5 of 11 bytes, expected 10", error);
    const uint8_t unknown[] = {9};
    EXPECT_FALSE(ParseControlFrame(unknown, 1, parsed, error));
    EXPECT_EQ("unknown control frame 9", error);

    ControlFrame challenge;
    challenge.type = kFrameChallenge;
    challenge.version = kNetProtocolVersion;
    challenge.guid = 42;
    // A value at index 31 shows that the array is carried that far; zeros alone would not.
    challenge.bytes[31] = 7;
    BitStream written;
    WriteControlFrame(challenge, written);
    EXPECT_EQ(42u, written.GetNumberOfBytesUsed());
    // This 42 is the length of the frame in bytes and has nothing to do with the guid of the same
    // value.
    ASSERT_TRUE(ParseControlFrame(written.GetData(), 42, parsed, error));
    EXPECT_EQ(42u, parsed.guid);
    EXPECT_EQ(7, parsed.bytes[31]);
}
