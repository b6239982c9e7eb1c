#include "Platform/net/BitStream.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/Network/RPCArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

TEST(RPCArguments, EveryKindReadsItsCodingAndTheMessageInfoTakesNoBits)
{
    BitStream stream;
    stream.Write(true);
    stream.Write(int32_t(-7));
    stream.Write(int32_t(3));
    stream.Write(2.5f);
    StringCompressor::EncodeString("hello", stream);
    NetworkViewID::Allocated(120).Write(stream);
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        stream.Write(value);
    stream.Write(int32_t(2));
    stream.Write(uint8_t(9));
    stream.Write(uint8_t(8));
    stream.Write(false);

    NetworkMessageInfo info;
    info.timestamp = 1.5;
    info.sender = 4;
    info.viewID = NetworkViewID::Scene(2);
    const std::vector<RPCParameterKind> kinds = {
        kRPCParameterBool,        kRPCParameterInt,       kRPCParameterPlayer, kRPCParameterFloat,
        kRPCParameterMessageInfo, kRPCParameterString,    kRPCParameterViewID, kRPCParameterVector3,
        kRPCParameterQuaternion,  kRPCParameterByteArray, kRPCParameterBool};
    std::vector<RPCArgument> arguments;
    ASSERT_TRUE(RPCArguments::Unpack(stream, kinds, info, arguments));
    ASSERT_EQ(kinds.size(), arguments.size());
    EXPECT_TRUE(arguments[0].boolean);
    EXPECT_EQ(-7, arguments[1].integer);
    EXPECT_EQ(3, arguments[2].integer);
    EXPECT_EQ(2.5f, arguments[3].real);
    EXPECT_EQ(1.5, arguments[4].info.timestamp);
    EXPECT_EQ(4, arguments[4].info.sender);
    EXPECT_EQ(NetworkViewID::Scene(2), arguments[4].info.viewID);
    EXPECT_EQ("hello", arguments[5].text);
    EXPECT_FALSE(arguments[5].isNull);
    EXPECT_EQ(NetworkViewID::Allocated(120), arguments[6].viewID);
    EXPECT_EQ(Vector3f(1, 2, 3), arguments[7].vector);
    EXPECT_EQ(1.0f, arguments[8].rotation.w);
    EXPECT_EQ((std::vector<uint8_t>{9, 8}), arguments[9].bytes);
    EXPECT_FALSE(arguments[10].boolean);
    EXPECT_EQ(0u, stream.GetNumberOfUnreadBits() / 8);
}

TEST(RPCArguments, MismatchesAndBadLengths)
{
    struct Case
    {
        const char* what;
        std::vector<RPCParameterKind> kinds;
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
        std::vector<RPCArgument> arguments;
        EXPECT_EQ(c.matches, RPCArguments::Unpack(c.stream, c.kinds, NetworkMessageInfo(), arguments));
        ASSERT_EQ(c.kinds.size(), arguments.size());
        for (const RPCArgument& argument : arguments)
            EXPECT_GT(5000u, argument.bytes.capacity() + argument.text.capacity()) << "nothing large was allocated";
    }
    std::vector<RPCArgument> arguments;
    cases[6].stream.ResetReadPointer();
    RPCArguments::Unpack(cases[6].stream, cases[6].kinds, NetworkMessageInfo(), arguments);
    EXPECT_TRUE(arguments[0].isNull);
}
