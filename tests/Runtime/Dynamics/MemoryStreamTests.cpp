#include "Runtime/Dynamics/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace MirelTest
{
namespace
{

using Mirel::MemoryStream;

TEST(MemoryStreamTest, TheBlockGrowsBy4096ForSmallWritesAndByTwiceTheWriteForLargeOnes)
{
    struct Case
    {
        std::vector<size_t> writes;
        size_t capacity;
    };
    const Case cases[] = {
        {{10}, 4096},        // a small write into a new stream
        {{5000}, 10000},     // a large one
        {{4096}, 4096},      // one block's worth into a new stream
        {{4000, 96}, 8192},  // a write that would fill the block exactly still grows it
        {{4000, 95}, 4096},  // one byte to spare: no growth
        {{10, 5000}, 14096}, // a large write onto a small block
    };
    for (const Case& c : cases)
    {
        MemoryStream stream;
        size_t written = 0;
        for (size_t n : c.writes)
        {
            const std::vector<uint8_t> bytes(n, 0xAB);
            stream.storeBuffer(bytes.data(), n);
            written += n;
        }
        EXPECT_EQ(c.capacity, stream.GetCapacity()) << "after writes totalling " << written;
        EXPECT_EQ(written, stream.GetWritePosition());
    }
}

TEST(MemoryStreamTest, TypedValuesReadBackInOrderAndReadsStopAtTheBytesWritten)
{
    MemoryStream stream;
    stream.storeByte(7).storeWord(0x1234).storeDword(0xDEADBEEFu).storeFloat(1.5f).storeDouble(-2.25);
    EXPECT_EQ(7u, stream.readByte());
    EXPECT_EQ(0x1234u, stream.readWord());
    EXPECT_EQ(0xDEADBEEFu, stream.readDword());
    EXPECT_EQ(1.5f, stream.readFloat());
    EXPECT_EQ(-2.25, stream.readDouble());
    EXPECT_EQ(stream.GetWritePosition(), stream.GetReadPosition());

    // Everything written is read; the rest of the block up to the capacity
    // is refused: nothing copied, the position kept, typed reads answer 0.
    EXPECT_EQ(0u, stream.readDword());
    EXPECT_EQ(0.0, stream.readDouble());
    uint8_t byte = 0x55;
    stream.readBuffer(&byte, 1);
    EXPECT_EQ(0x55, byte);
    EXPECT_EQ(stream.GetWritePosition(), stream.GetReadPosition());

    stream.storeWord(9);
    EXPECT_EQ(0u, stream.readDword()) << "two bytes written, four asked";
    EXPECT_EQ(9u, stream.readWord());
}

TEST(MemoryStreamTest, AnEmptyStreamReadsNothing)
{
    MemoryStream stream;
    EXPECT_EQ(0u, stream.GetCapacity());
    EXPECT_EQ(nullptr, stream.GetBuffer());
    EXPECT_EQ(0u, stream.readByte());
    EXPECT_EQ(0u, stream.GetReadPosition());
}

} // namespace
} // namespace MirelTest
