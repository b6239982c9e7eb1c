#include "Runtime/Utilities/PackedBitVector.h"

#include "support/LogCapture.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Mirel
{
namespace
{

typedef std::vector<unsigned char> Bytes;

uint32_t Word(const PackedBitVectorQuat& packed, size_t i)
{
    return uint32_t(packed.m_Data[4 * i]) | uint32_t(packed.m_Data[4 * i + 1]) << 8 |
           uint32_t(packed.m_Data[4 * i + 2]) << 16 | uint32_t(packed.m_Data[4 * i + 3]) << 24;
}

TEST(PackedBitVectorTest, IntegersGolden)
{
    const struct
    {
        std::vector<uint32_t> values;
        int bitSize;
        Bytes data;
    } cases[] = {
        {{0, 50, 50}, 6, {0x80, 0x2C, 0x03}},
        {{5, 1, 7, 2}, 3, {0xCD, 0x05}},
        {{0, 0, 0}, 0, {}},
        {{1}, 1, {0x01}},
        {{0xFFFFFFFFu, 1}, 32, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}},
        {{}, 0, {}},
    };
    for (const auto& c : cases)
    {
        PackedBitVectorInt packed;
        packed.PackInts(c.values.data(), c.values.size());
        EXPECT_EQ(packed.m_NumItems, c.values.size());
        EXPECT_EQ(packed.m_BitSize, c.bitSize) << "the bits of the largest value";
        EXPECT_EQ(packed.m_Data, c.data) << "least significant bit first, no gaps";
        std::vector<uint32_t> back(c.values.size() + 1, 0xABCDu);
        ASSERT_TRUE(packed.UnpackInts(back.data()));
        back.pop_back();
        EXPECT_EQ(back, c.values);
    }
}

TEST(PackedBitVectorTest, FloatsGolden)
{
    const float values[] = {0.0f, 1.0f, 0.5f};
    PackedBitVectorFloat packed;
    packed.PackFloats(values, 3, 6, false);
    EXPECT_EQ(packed.m_Start, 0.0f);
    EXPECT_EQ(packed.m_Range, 1.0f);
    EXPECT_EQ(packed.m_BitSize, 6);
    EXPECT_EQ(packed.m_Data, (Bytes{0xC0, 0xFF, 0x01})) << "0, 63 and trunc(31.5) = 31 in 6 bits";
    float back[3];
    ASSERT_TRUE(packed.UnpackFloats(back));
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 1.0f);
    EXPECT_FLOAT_EQ(back[2], 31.0f / 63.0f);

    float middle = -1.0f;
    ASSERT_TRUE(packed.UnpackFloats(&middle, 1, 1)) << "from an item on";
    EXPECT_EQ(middle, 1.0f);
    EXPECT_FALSE(packed.UnpackFloats(back, 2, 2)) << "a range past the items";
    EXPECT_FALSE(packed.UnpackFloats(back, 4, -1));

    PackedBitVectorFloat wide;
    wide.PackFloats(values, 3, 40, false);
    EXPECT_EQ(wide.m_BitSize, 32) << "at most 32 bits";
    ASSERT_TRUE(wide.UnpackFloats(back));
    EXPECT_EQ(back[1], 1.0f);
}

TEST(PackedBitVectorTest, EqualAndInfiniteFloats)
{
    const float equal[] = {2.5f, 2.5f};
    PackedBitVectorFloat packed;
    packed.PackFloats(equal, 2, 6, false);
    EXPECT_EQ(packed.m_Range, 0.0f);
    EXPECT_EQ(packed.m_Data, (Bytes{0x00, 0x00})) << "every value stores 0";
    float back[2];
    ASSERT_TRUE(packed.UnpackFloats(back));
    EXPECT_EQ(back[0], 2.5f) << "and decodes to the start";
    EXPECT_EQ(back[1], 2.5f);

    packed.PackFloats(equal, 2, 0, false);
    ASSERT_TRUE(packed.UnpackFloats(back));
    EXPECT_EQ(back[0], 2.5f) << "values of no bits decode to the start";

    const float infinite[] = {0.0f, std::numeric_limits<float>::infinity()};
    packed.PackFloats(infinite, 2, 6, false);
    EXPECT_TRUE(std::isinf(packed.m_Range));
    ASSERT_TRUE(packed.UnpackFloats(back));
    EXPECT_FALSE(std::isinf(back[1])) << "an infinite value does not survive";
}

TEST(PackedBitVectorTest, EmptyFloatsAndWidthsAdjustedToTheRange)
{
    PackedBitVectorFloat packed;
    packed.PackFloats(nullptr, 0, 16, true);
    EXPECT_EQ(packed.m_Range, -std::numeric_limits<float>::infinity()) << "no values: the range is -infinity";
    EXPECT_EQ(packed.m_Start, std::numeric_limits<float>::infinity()) << "and the start +infinity";
    EXPECT_TRUE(packed.m_Data.empty());

    // One bit more per doubling of the range, one less per halving.
    const struct
    {
        float range;
        int bits;
    } cases[] = {{1.0f, 16}, {2.0f, 17}, {0.5f, 15}, {0.3f, 15}, {3.0f, 18}, {0.0f, 16}};
    for (const auto& c : cases)
    {
        const float values[] = {1.0f, 1.0f + c.range};
        packed.PackFloats(values, 2, 16, true);
        EXPECT_EQ(packed.m_BitSize, c.bits) << "range " << c.range;
        float back[2];
        ASSERT_TRUE(packed.UnpackFloats(back));
        EXPECT_NEAR(back[1], values[1], c.range / float((1u << c.bits) - 1)) << "range " << c.range;
    }
}

TEST(PackedBitVectorTest, QuaternionsGolden)
{
    const struct
    {
        const char* what;
        Quaternionf q;
        uint32_t word;
        Quaternionf decoded;
    } cases[] = {
        {"identity: w dropped, 255 in 9 bits, 511 in 10", Quaternionf(0, 0, 0, 1), 0x7FDFF7FBu,
         Quaternionf(-0.0019569471f, -0.00097751711f, -0.00097751711f, 0.99999690f)},
        {"negative w sets bit 2", Quaternionf(0, 0, 0, -1), 0x7FDFF7FFu,
         Quaternionf(-0.0019569471f, -0.00097751711f, -0.00097751711f, -0.99999690f)},
        {"a tie drops x", Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 0xBFEFFBF8u,
         Quaternionf(0.50195074f, 0.49902153f, 0.49951124f, 0.49951124f)},
        {"negative y dropped: z takes 9 bits", Quaternionf(0.1f, -0.9f, 0.3f, 0.2f), 0x99699195u,
         Quaternionf(0.09872922f, -0.92802352f, 0.29941291f, 0.19843590f)},
    };
    for (const auto& c : cases)
    {
        PackedBitVectorQuat packed;
        packed.PackQuats(&c.q, 1);
        ASSERT_EQ(packed.m_Data.size(), 4u) << c.what;
        EXPECT_EQ(Word(packed, 0), c.word) << c.what;
        Quaternionf back;
        ASSERT_TRUE(packed.UnpackQuats(&back));
        EXPECT_NEAR(back.x, c.decoded.x, 1e-6f) << c.what;
        EXPECT_NEAR(back.y, c.decoded.y, 1e-6f) << c.what;
        EXPECT_NEAR(back.z, c.decoded.z, 1e-6f) << c.what;
        EXPECT_NEAR(back.w, c.decoded.w, 1e-6f) << c.what;
    }
}

TEST(PackedBitVectorTest, DamagedQuaternionsDecodeWithoutNaN)
{
    // w dropped, the three others stored at their largest: their squares sum
    // to 3, and the dropped component comes back as 0, not NaN.
    PackedBitVectorQuat packed;
    packed.m_NumItems = 1;
    packed.m_Data = {0xFB, 0xFF, 0xFF, 0xFF};
    Quaternionf back;
    ASSERT_TRUE(packed.UnpackQuats(&back));
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.w, 0.0f);
}

TEST(PackedBitVectorTest, SerializedFormGolden)
{
    const uint32_t values[] = {0, 50, 50};
    PackedBitVectorInt ints;
    ints.PackInts(values, 3);
    EXPECT_EQ(WriteFieldBytes(ints), (Bytes{3, 0, 0, 0, 3, 0, 0, 0, 0x80, 0x2C, 0x03, 0, 6, 0, 0, 0}))
        << "count, data, align, bit size, align";

    const float floats[] = {0.0f, 1.0f};
    PackedBitVectorFloat packedFloats;
    packedFloats.PackFloats(floats, 2, 6, false);
    EXPECT_EQ(WriteFieldBytes(packedFloats),
              (Bytes{2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 2, 0, 0, 0, 0xC0, 0x0F, 0, 0, 6, 0, 0, 0}))
        << "count, range, start, data, align, bit size, align";

    const Quaternionf identity(0, 0, 0, 1);
    PackedBitVectorQuat quats;
    quats.PackQuats(&identity, 1);
    EXPECT_EQ(WriteFieldBytes(quats), (Bytes{1, 0, 0, 0, 4, 0, 0, 0, 0xFB, 0xF7, 0xDF, 0x7F})) << "count, data";

    PackedBitVectorInt readInts;
    ASSERT_TRUE(ReadFieldBytes(readInts, WriteFieldBytes(ints)));
    EXPECT_EQ(readInts.m_Data, ints.m_Data);
    EXPECT_EQ(readInts.m_BitSize, 6);
    PackedBitVectorFloat readFloats;
    ASSERT_TRUE(ReadFieldBytes(readFloats, WriteFieldBytes(packedFloats)));
    EXPECT_EQ(readFloats.m_Range, 1.0f);
    PackedBitVectorQuat readQuats;
    ASSERT_TRUE(ReadFieldBytes(readQuats, WriteFieldBytes(quats)));
    EXPECT_EQ(readQuats.m_NumItems, 1u);

    const TypeTree tree = FieldTypeTree(packedFloats);
    EXPECT_EQ(tree.m_Type, "PackedBitVector");
    EXPECT_EQ(TypeTreeFields(tree),
              (std::vector<std::string>{"m_NumItems:UInt32:0", "m_Range:float:0", "m_Start:float:0", "m_Data:vector:0",
                                        "m_BitSize:UInt8:16384"}));
}

// Damaged vectors: the read fails with a message that names the field and
// leaves the vector empty; unpacking never reads past the data.
TEST(PackedBitVectorTest, BadInputIsAReadErrorNamingTheField)
{
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* names;
    } cases[] = {
        {"bit size above 32", {3, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0, 40, 0, 0, 0}, "m_BitSize 40"},
        {"data shorter than the packed length", {9, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0, 6, 0, 0, 0}, "m_Data holds 3"},
        {"oversized count", {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 1, 2, 3, 0, 6, 0, 0, 0}, "m_NumItems 4294967295"},
        {"negative data count", {3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 0, 6, 0, 0, 0}, "corrupted"},
        {"data count past the end", {3, 0, 0, 0, 0x40, 0, 0, 0, 1, 2, 3, 0, 6, 0, 0, 0}, "corrupted"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        PackedBitVectorInt packed;
        EXPECT_FALSE(ReadFieldBytes(packed, c.bytes)) << c.what;
        EXPECT_EQ(log.CountContaining(c.names), 1) << c.what;
        EXPECT_EQ(packed.m_NumItems, 0u) << c.what;
        EXPECT_TRUE(packed.m_Data.empty()) << c.what;
    }

    LogCapture log;
    PackedBitVectorQuat quats;
    EXPECT_FALSE(ReadFieldBytes(quats, Bytes{2, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4})) << "two quaternions in 4 bytes";
    EXPECT_EQ(log.CountContaining("m_Data holds 4 bytes, 8 are needed"), 1);

    PackedBitVectorFloat floats;
    EXPECT_FALSE(ReadFieldBytes(floats, Bytes{1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 0}));
    EXPECT_EQ(log.CountContaining("m_BitSize 33 is above 32"), 1);

    // Vectors damaged in memory: the unpack routines refuse them.
    PackedBitVectorInt shortInts;
    shortInts.m_NumItems = 100;
    shortInts.m_BitSize = 8;
    shortInts.m_Data.assign(3, 0xFF);
    std::vector<uint32_t> out(100, 7);
    EXPECT_FALSE(shortInts.UnpackInts(out.data()));
    EXPECT_EQ(out[0], 7u) << "nothing written";
    shortInts.m_BitSize = 200;
    EXPECT_FALSE(shortInts.UnpackInts(out.data()));
}

} // namespace
} // namespace Mirel
