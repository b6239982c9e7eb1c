/*
 * Checks how a message body is turned into typed RPC arguments. A test writes values into a
 * BitStream in the order of a list of parameter kinds, and Unpack walks that list, reading the
 * stream and filling one argument per kind. The arguments only point at their values, which lie in
 * the caller's BlockAllocator, so that allocator has to outlive them. Unpack returns false when
 * the stream or the kinds do not fit, and lengths taken from the stream must not lead to large
 * allocations.
 */
#include "Platform/net/BitStream.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/Network/RPCArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

namespace
{
// Keeps a null argument apart from an empty string. The text is built from the stored size, so it
// also works for byte arrays, which need no terminator.
std::string TextOf(const RPCArgument& argument)
{
    return argument.IsNull() ? std::string("(null)")
                             : std::string(static_cast<const char*>(argument.value), argument.size);
}
} // namespace

TEST(RPCArguments, EveryKindReadsItsCodingAndTheMessageInfoTakesNoBits)
{
    BitStream stream;
    stream.Write(true);
    stream.Write(int32_t(-7));
    stream.Write(int32_t(3));
    stream.Write(2.5f);
    StringCompressor::EncodeString("hello", stream);
    NetworkViewID::Allocated(120).Write(stream);
    // Seven floats serve two parameters: the vector (1, 2, 3), then the quaternion (0, 0, 0, 1)
    // with w last.
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        stream.Write(value);
    // A byte array is its length as a 32-bit integer, then its bytes.
    stream.Write(int32_t(2));
    stream.Write(uint8_t(9));
    stream.Write(uint8_t(8));
    stream.Write(false);

    NetworkMessageInfo info;
    info.timestamp = 1.5;
    info.sender = 4;
    info.viewID = NetworkViewID::Scene(2);
    // The message info stands at index 4 although nothing was written for it. If it consumed bits,
    // the string and the values after it would be read from the wrong place.
    const std::vector<RPCParameterKind> kinds = {
        kRPCParameterBool,        kRPCParameterInt,       kRPCParameterPlayer, kRPCParameterFloat,
        kRPCParameterMessageInfo, kRPCParameterString,    kRPCParameterViewID, kRPCParameterVector3,
        kRPCParameterQuaternion,  kRPCParameterByteArray, kRPCParameterBool};
    BlockAllocator values(RPCArguments::kValueBlockSize);
    std::vector<RPCArgument> arguments;
    ASSERT_TRUE(RPCArguments::Unpack(stream, kinds, info, values, arguments));
    ASSERT_EQ(kinds.size(), arguments.size());
    EXPECT_TRUE(arguments[0].As<bool>());
    EXPECT_EQ(-7, arguments[1].As<int32_t>());
    EXPECT_EQ(3, arguments[2].As<int32_t>());
    EXPECT_EQ(2.5f, arguments[3].As<float>());
    EXPECT_EQ(1.5, arguments[4].As<NetworkMessageInfo>().timestamp);
    EXPECT_EQ(4, arguments[4].As<NetworkMessageInfo>().sender);
    EXPECT_EQ(NetworkViewID::Scene(2), arguments[4].As<NetworkMessageInfo>().viewID);
    EXPECT_EQ("hello", TextOf(arguments[5]));
    EXPECT_EQ(NetworkViewID::Allocated(120), arguments[6].As<NetworkViewID>());
    EXPECT_EQ(Vector3f(1, 2, 3), arguments[7].As<Vector3f>());
    EXPECT_EQ(1.0f, arguments[8].As<Quaternionf>().w);
    EXPECT_EQ("\x09\x08", TextOf(arguments[9]));
    EXPECT_FALSE(arguments[10].As<bool>());
    // The division lets up to 7 bits remain, but not a whole byte.
    EXPECT_EQ(0u, stream.GetNumberOfUnreadBits() / 8);

    // Every value lies in the caller's blocks, which are of 1024 bytes.
    ASSERT_FALSE(values.GetBlocks().empty());
    for (const RPCArgument& argument : arguments)
    {
        bool inABlock = false;
        for (const BlockAllocator::Block& block : values.GetBlocks())
        {
            EXPECT_EQ(1024, block.size);
            const char* at = static_cast<const char*>(argument.value);
            // The cursor marks the end of the used part, so the value must end at or before it,
            // not just within the block's 1024 bytes.
            inABlock = inABlock || (at >= block.memory && at + argument.size <= block.cursor);
        }
        EXPECT_TRUE(inABlock) << "argument of kind " << argument.kind;
    }
}

TEST(RPCArguments, AnEmptyStringIsNotNullAndALongOneTakesABlockOfItsOwn)
{
    BitStream stream;
    StringCompressor::EncodeString("", stream);
    StringCompressor::EncodeString(std::string(3000, 'w'), stream);
    // Follows the long string to show that reading and small allocations carry on after a value
    // that exceeds the 1024-byte block.
    stream.Write(int32_t(11));
    BlockAllocator values(RPCArguments::kValueBlockSize);
    std::vector<RPCArgument> arguments;
    ASSERT_TRUE(RPCArguments::Unpack(stream, {kRPCParameterString, kRPCParameterString, kRPCParameterInt},
                                     NetworkMessageInfo(), values, arguments));
    EXPECT_FALSE(arguments[0].IsNull());
    EXPECT_EQ("", TextOf(arguments[0]));
    EXPECT_EQ(std::string(3000, 'w'), TextOf(arguments[1]));
    EXPECT_EQ(11, arguments[2].As<int32_t>());
}

TEST(RPCArguments, MismatchesAndBadLengths)
{
    struct Case
    {
        const char* what;
        std::vector<RPCParameterKind> kinds;
        // A copy for each case, so that the two cases made from the same number do not share a
        // read position.
        BitStream stream;
        bool matches;
    };
    BitStream number;
    number.Write(int32_t(5));
    BitStream longString;
    StringCompressor::EncodeString(std::string(4097, 'q'), longString);
    BitStream longestString;
    StringCompressor::EncodeString(std::string(4096, 'q'), longestString);
    BitStream hugeArray;
    // Claims 2147483647 bytes with a single one behind it. The length has to be checked against
    // the stream before memory is taken for it.
    hugeArray.Write(int32_t(0x7FFFFFFF));
    hugeArray.Write(uint8_t(1));
    BitStream negativeArray;
    negativeArray.Write(int32_t(-1));
    BitStream brokenString; // claims 20 bytes, holds 2
    brokenString.Write(uint16_t(20));
    brokenString.Write(false);
    brokenString.Write(uint16_t(0x4142));
    Case cases[] = {
        {"an unsupported kind", {kRPCParameterUnsupported, kRPCParameterInt}, number, false},
        {"a stream too short", {kRPCParameterInt, kRPCParameterInt}, number, false},
        {"a string over 4096 bytes", {kRPCParameterString}, longString, false},
        {"a string of 4096 bytes", {kRPCParameterString}, longestString, true},
        {"an array longer than the stream", {kRPCParameterByteArray}, hugeArray, false},
        {"an array of negative length", {kRPCParameterByteArray}, negativeArray, false},
        {"a string that breaks off arrives as null", {kRPCParameterString}, brokenString, true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlockAllocator values(RPCArguments::kValueBlockSize);
        std::vector<RPCArgument> arguments;
        EXPECT_EQ(c.matches, RPCArguments::Unpack(c.stream, c.kinds, NetworkMessageInfo(), values, arguments));
        // There is an argument for each kind even when Unpack returns false.
        ASSERT_EQ(c.kinds.size(), arguments.size());
        size_t held = 0;
        for (const BlockAllocator::Block& block : values.GetBlocks())
            held += size_t(block.size);
        // The bound has room for the accepted string of 4096 bytes but not for another block of
        // 1024 beside it, which would make at least 5120.
        EXPECT_GT(5000u, held) << "nothing large was allocated";
    }
    BlockAllocator values(RPCArguments::kValueBlockSize);
    std::vector<RPCArgument> arguments;
    // The loop has already read this stream, so it is rewound. The index 6 is the string that
    // breaks off and depends on the order of the table.
    cases[6].stream.ResetReadPointer();
    RPCArguments::Unpack(cases[6].stream, cases[6].kinds, NetworkMessageInfo(), values, arguments);
    EXPECT_TRUE(arguments[0].IsNull());
}
