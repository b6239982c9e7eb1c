/*
 * Checks the delta coding of StatePacker, which writes or reads values through one set of
 * Serialize calls. With a delta state, a number is preceded by a change bit and travels only if it
 * differs enough from the old state, while the state for the next round is collected in a separate
 * buffer. Both sides must serialize the same values in the same order against the same old state.
 * Without a delta state, values travel whole and without change bits.
 */
#include "Platform/net/BitStream.h"
#include "Runtime/Network/StatePacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Mirel;

namespace
{

// Writes one Vector3 against a delta state and keeps the new state.
struct Sender
{
    // The packer reads the old state through a raw pointer while it fills the new one, so they are
    // separate buffers and the state is replaced only after Serialize. The value is taken by copy
    // because Serialize works on a variable it may also write to.
    size_t Send(Vector3f value, float maxDelta = 0.1f)
    {
        BitStream stream;
        std::vector<uint8_t> next;
        StatePacker packer(stream, &next, state.data(), state.size(), false);
        packer.Serialize(value, maxDelta);
        changed = packer.IsChanged();
        state = next;
        last = stream;
        return stream.GetNumberOfBitsUsed();
    }
    // Needs an earlier Send, as the state is empty before it. The x component is the first 4
    // bytes.
    float StateX() const
    {
        float x = 0;
        std::memcpy(&x, state.data(), sizeof(x));
        return x;
    }

    std::vector<uint8_t> state;
    BitStream last;
    bool changed = false;
};

} // namespace

TEST(StatePacker, AnUnchangedVectorCostsThreeBits)
{
    Sender sender;
    // Missing old state counts as zeros, so all three components differ: 3 change bits and 96
    // value bits.
    EXPECT_EQ(3u + 3 * 32, sender.Send(Vector3f(1, 2, 3)));
    EXPECT_TRUE(sender.changed);
    EXPECT_EQ(12u, sender.state.size());
    EXPECT_EQ(3u, sender.Send(Vector3f(1, 2, 3)));
    EXPECT_FALSE(sender.changed);
    // Only the component that moved travels.
    EXPECT_EQ(3u + 32, sender.Send(Vector3f(1, 5, 3)));
    EXPECT_TRUE(sender.changed);
}

TEST(StatePacker, SmallDriftsAreNeverSentAndTheStateKeepsTheFirstValue)
{
    Sender sender;
    sender.Send(Vector3f(0, 0, 0));
    EXPECT_FALSE(sender.changed); // equal to the empty state's zeros
    sender.Send(Vector3f(1, 0, 0));
    float x = 1.0f;
    for (int i = 0; i < 20; ++i)
    {
        x += (i % 2) ? -0.05f : 0.05f; // always within 0.1 of 1
        EXPECT_EQ(3u, sender.Send(Vector3f(x, 0, 0))) << i;
        // The state must keep the value last sent, not the current one. A receiver that gets a
        // change bit of 0 keeps its old value, so storing 1.05 here would make the two sides
        // disagree.
        EXPECT_EQ(1.0f, sender.StateX());
    }
    // As floats, 1.1 - 1 is about 0.10000002, which is no longer below the maximum delta.
    EXPECT_EQ(3u + 32, sender.Send(Vector3f(1.1f, 0, 0)));
    EXPECT_FLOAT_EQ(1.1f, sender.StateX());
    // A NaN, and any value with a maximum delta of 0, counts as changed.
    EXPECT_EQ(3u + 32, sender.Send(Vector3f(1.1f, std::nanf(""), 0)));
    EXPECT_EQ(3u + 3 * 32, sender.Send(Vector3f(1.1f, 0, 0), 0.0f));
}

TEST(StatePacker, ValuesAndDeltaStateLayout)
{
    BitStream stream;
    std::vector<uint8_t> state;
    StatePacker writer(stream, &state, nullptr, 0, false);
    bool flag = true;
    uint8_t byte = 7;
    int32_t number = -3;
    uint32_t zero = 0;
    NetworkViewID id(0, 300, 0);
    writer.Serialize(flag);
    writer.Serialize(byte);
    writer.Serialize(number);
    writer.Serialize(zero);
    writer.Serialize(id);
    // bool; change bit + byte; change bit + int; change bit 0; change bit + 16-bit ID
    EXPECT_EQ(1u + 9 + 33 + 1 + 17, stream.GetNumberOfBitsUsed());
    // The state is packed without padding and also holds values that were not sent. The offsets
    // are 0 for the bool, 1 for the byte, 2 and 6 for the integers and 10 for the ID, whose number
    // follows 4 bytes in, at 14.
    EXPECT_EQ(1u + 1 + 4 + 4 + 12, state.size());
    int32_t stored = 0;
    std::memcpy(&stored, state.data() + 2, 4);
    EXPECT_EQ(-3, stored);
    uint32_t storedID = 0;
    std::memcpy(&storedID, state.data() + 14, 4);
    EXPECT_EQ(300u, storedID);

    // Read back against the same (empty) old state.
    std::vector<uint8_t> readState;
    StatePacker reader(stream, &readState, nullptr, 0, true);
    bool f = false;
    uint8_t b = 0;
    int32_t n = 0;
    // Not 0, so that the change bit of 0 has to overwrite it with the old value.
    uint32_t z = 99;
    NetworkViewID i;
    reader.Serialize(f);
    reader.Serialize(b);
    reader.Serialize(n);
    reader.Serialize(z);
    reader.Serialize(i);
    EXPECT_TRUE(reader.IsOK());
    EXPECT_TRUE(f);
    EXPECT_EQ(7, b);
    EXPECT_EQ(-3, n);
    EXPECT_EQ(0u, z);
    EXPECT_EQ(id, i);
    EXPECT_EQ(state, readState);
}

TEST(StatePacker, AChangeBitOfZeroReadsTheOldValue)
{
    std::vector<uint8_t> old(4);
    float previous = 2.5f;
    std::memcpy(old.data(), &previous, 4);
    BitStream stream;
    stream.Write0();
    // An extra bit after the change bit. The read offset of 1 below shows that it was not touched.
    stream.Write1();
    std::vector<uint8_t> next;
    StatePacker reader(stream, &next, old.data(), old.size(), true);
    float value = 0;
    reader.Serialize(value, 0.1f);
    EXPECT_EQ(2.5f, value);
    EXPECT_EQ(1u, stream.GetReadOffset());
    EXPECT_EQ(old, next);
    EXPECT_TRUE(reader.IsOK());
}

TEST(StatePacker, ReadingPastTheEndClearsOK)
{
    BitStream stream;
    stream.Write(uint16_t(1));
    StatePacker plain(stream, true);
    uint32_t value = 5;
    plain.Serialize(value);
    EXPECT_FALSE(plain.IsOK());

    BitStream one;
    // The change bit announces a value, but the stream ends there.
    one.Write1();
    std::vector<uint8_t> next;
    StatePacker delta(one, &next, nullptr, 0, true);
    int32_t number = 0;
    delta.Serialize(number);
    EXPECT_FALSE(delta.IsOK());
    NetworkViewID id;
    delta.Serialize(id);
    EXPECT_FALSE(delta.IsOK());
}

TEST(StatePacker, WithoutDeltaStateEveryValueTravelsAndCountsAsChanged)
{
    BitStream stream;
    StatePacker writer(stream, false);
    EXPECT_FALSE(writer.IsChanged());
    float f = 1.0f;
    Quaternionf q(0, 0, 0, 1);
    uint8_t block[3] = {1, 2, 3};
    int32_t length = 3;
    writer.Serialize(f, 0.1f);
    writer.Serialize(q, 0.1f);
    writer.Serialize(block, length);
    EXPECT_TRUE(writer.IsChanged());
    // One float and four for the quaternion, then 3 bytes. The length of the block is not sent, so
    // the reader has to know it beforehand.
    EXPECT_EQ(32u * 5 + 24, stream.GetNumberOfBitsUsed());
    // 1.0f is 0x3F800000, so its highest byte goes first.
    EXPECT_EQ(0x3F, stream.GetData()[0]);

    StatePacker reader(stream, true);
    float rf = 0;
    Quaternionf rq(9, 9, 9, 9);
    uint8_t rb[3] = {};
    int32_t rl = 3;
    reader.Serialize(rf, 0.1f);
    reader.Serialize(rq, 0.1f);
    reader.Serialize(rb, rl);
    EXPECT_TRUE(reader.IsOK());
    EXPECT_EQ(1.0f, rf);
    EXPECT_EQ(1.0f, rq.w);
    EXPECT_EQ(3, rb[2]);
}
