/*
 * Checks reading and writing through caches that hand out pinned blocks, backed by a file, by
 * given memory or by a growing buffer. A CacheReader is given a cache and a range with Init, then
 * seeks and reads, and is closed with End; a CacheWriter goes through Begin, writes and Finish.
 * The file cases fill a file from a formula, so the expected byte follows from its position alone.
 * Failed reads are expected to give zeros and raise an error, not leave old memory in the
 * destination.
 */
#include "SerializeTestSupport.h"

#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace Mirel
{
namespace
{

constexpr size_t kBlock = 16384;

// A file whose byte i is (i * 7 + i / 251) & 0xFF, in a folder of its own.
class CacheFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Folder = m_Scratch.Path();
    }

    // The quotient keeps blocks distinguishable. i * 7 alone repeats every 256 bytes, so all
    // blocks of 16384 would be alike; with it, byte 0 is 0 and byte 16384 is 65.
    static unsigned char ByteAt(size_t i) { return (unsigned char)((i * 7 + i / 251) & 0xFF); }

    // The stream is closed when the function returns, so the bytes are in the file before a cache
    // opens it.
    std::string MakeFile(const std::string& name, size_t size)
    {
        std::string path = (m_Folder / name).string();
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i)
            out.put(char(ByteAt(i)));
        return path;
    }

    ScratchFolder m_Scratch;
    std::filesystem::path m_Folder;
};

TEST_F(CacheFileTest, ValueStraddlingTwoBlocksReadsCorrectly)
{
    std::string path = MakeFile("straddle", 3 * kBlock);
    FileCacherRead cache(path, kBlock, 2);
    CacheReader reader;
    reader.Init(cache, 0, cache.GetLength());
    reader.SeekToPosition(kBlock - 1);
    uint32_t value = 0;
    reader.ReadValue(value);
    // Built lowest byte first, as a little-endian machine holds it. The top byte is made unsigned
    // before the shift by 24, which could otherwise reach the sign bit of an int.
    uint32_t expected =
        ByteAt(kBlock - 1) | ByteAt(kBlock) << 8 | ByteAt(kBlock + 1) << 16 | uint32_t(ByteAt(kBlock + 2)) << 24;
    EXPECT_EQ(value, expected) << "the last byte of block 0 and three of block 1";
    EXPECT_EQ(reader.GetPosition(), kBlock + 3);
    EXPECT_FALSE(reader.HasError());
    reader.End();
}

TEST_F(CacheFileTest, LargeReadBypassesTheCacheForWholeBlocks)
{
    std::string path = MakeFile("large", 5 * kBlock);
    FileCacherRead cache(path, kBlock, 2);
    CacheReader reader;
    reader.Init(cache, 0, cache.GetLength());
    size_t start = kBlock / 4;
    // The read runs from 4096 to 61440: the last 12288 bytes of block 0, blocks 1 and 2 whole, and
    // the first 12288 bytes of block 3.
    size_t size = kBlock * 7 / 2; // 3.5 blocks from a quarter into block 0
    reader.SeekToPosition(start);
    std::vector<unsigned char> bytes(size);
    reader.Read(bytes.data(), size);
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(bytes[i], ByteAt(start + i)) << "byte " << i;
    EXPECT_EQ(reader.GetPosition(), start + size);
    EXPECT_FALSE(cache.IsBlockCached(1)) << "whole blocks go straight into the destination";
    EXPECT_FALSE(cache.IsBlockCached(2));
    EXPECT_TRUE(cache.IsBlockCached(3)) << "the tail comes from the last block";
    reader.End();
}

TEST_F(CacheFileTest, EvictsLeastRecentlyUsedUnpinnedBlocks)
{
    std::string path = MakeFile("evict", 4 * kBlock);
    FileCacherRead cache(path, kBlock, 2);
    const unsigned char* start;
    const unsigned char* end;
    cache.PinBlock(0, start, end);
    cache.PinBlock(1, start, end);
    cache.PinBlock(2, start, end);
    EXPECT_EQ(cache.GetCachedBlockCount(), 3u) << "pinned blocks are never evicted, even past the limit";
    // Three blocks are held against a limit of 2, so the first one released goes at once.
    cache.UnpinBlock(0);
    EXPECT_FALSE(cache.IsBlockCached(0)) << "unpinning over the limit evicts";
    // Block 2 is released before block 1, yet block 1 is evicted below: the order of pinning
    // decides, not that of release.
    cache.UnpinBlock(2);
    cache.UnpinBlock(1);
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);

    // 1 was used before 2: pinning 3 evicts 1.
    cache.PinBlock(3, start, end);
    EXPECT_FALSE(cache.IsBlockCached(1));
    EXPECT_TRUE(cache.IsBlockCached(2));
    EXPECT_TRUE(cache.IsBlockCached(3));
    EXPECT_EQ(start[0], ByteAt(3 * kBlock));
    EXPECT_EQ(size_t(end - start), kBlock);
    cache.UnpinBlock(3);
}

TEST_F(CacheFileTest, SixthFileClosesTheLeastRecentlyUsed)
{
    std::vector<std::unique_ptr<FileCacherRead>> caches;
    for (int i = 0; i < 6; ++i)
    {
        // The caches stay alive together in the vector, since the limit of five open files counts
        // across all of them. Pinning a block is what makes a cache open its file.
        caches.emplace_back(new FileCacherRead(MakeFile("file" + std::to_string(i), 100), kBlock, 2));
        const unsigned char* start;
        const unsigned char* end;
        caches.back()->PinBlock(0, start, end);
        caches.back()->UnpinBlock(0);
    }
    EXPECT_FALSE(caches[0]->HasOpenFile()) << "the first file was the least recently used";
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(caches[i]->HasOpenFile()) << "file " << i;

    // Reading the first again reopens it and closes the next oldest.
    std::vector<unsigned char> bytes(10);
    // Block 0 may still be cached, so an uncached read is used to make sure the file itself is
    // needed.
    EXPECT_TRUE(caches[0]->ReadUncached(bytes.data(), 0, 10));
    EXPECT_EQ(bytes[5], ByteAt(5));
    EXPECT_TRUE(caches[0]->HasOpenFile());
    EXPECT_FALSE(caches[1]->HasOpenFile());
}

TEST_F(CacheFileTest, ReadOutsideTheRangeReportsOnceAndYieldsZeros)
{
    std::string path = MakeFile("range", 1000);
    FileCacherRead cache(path, kBlock, 2);
    LogCapture log;
    CacheReader reader;
    // The range covers positions 100 to 111, and seeking uses positions in the file, not in the
    // range. At 108 a value of 8 bytes does not fit, although the file itself goes on to 1000.
    reader.Init(cache, 100, 12);
    reader.SeekToPosition(108);
    uint64_t wide = 0xDEADBEEF;
    reader.ReadValue(wide); // only 4 bytes remain in the range
    EXPECT_EQ(wide, 0u) << "the failed read delivers zeros";
    EXPECT_EQ(reader.GetPosition(), 108u) << "and does not move the cursor";
    EXPECT_TRUE(reader.HasError());
    uint32_t narrow = 0xDEADBEEF;
    reader.ReadValue(narrow);
    EXPECT_EQ(narrow, 0u) << "once corrupted, every later read yields zeros";
    // A second violation, far outside the range, which must not add another report.
    reader.SeekToPosition(5000);
    reader.End();
    EXPECT_EQ(log.CountContaining("The file '" + cache.GetName() +
                                  "' is corrupted! Remove it and launch mirel again!\n[Position out of bounds!]"),
              1)
        << "one report per reader";
}

TEST_F(CacheFileTest, BlockThatCannotBeReadIsZerosAndAnError)
{
    std::string path = MakeFile("shrinking", 2 * kBlock);
    FileCacherRead cache(path, kBlock, 2);
    std::filesystem::resize_file(path, kBlock + 10); // shrinks after the size was taken
    LogCapture log;
    CacheReader reader;
    reader.Init(cache, 0, cache.GetLength());
    // Position 16404 is within the length the cache took at first but past the new end at 16394.
    // The seek already loads the block, so the error shows before a value is read.
    reader.SeekToPosition(kBlock + 20);
    EXPECT_TRUE(reader.HasError()) << "a short block read raises the error flag";
    uint32_t value = 0xFFFFFFFF;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u) << "never leftover memory";
    reader.End();

    std::vector<unsigned char> bytes(100, 0xAA);
    // Only 50 of the 100 bytes lie within the recorded length. Byte 60 is past it and has to be
    // cleared from 0xAA.
    EXPECT_FALSE(cache.ReadUncached(bytes.data(), 2 * kBlock - 50, 100)) << "a read past the end is clamped and fails";
    EXPECT_EQ(bytes[60], 0) << "what lies past the end reads as zeros";
}

TEST_F(CacheFileTest, FileThatCannotBeOpenedReadsAsZerosAndAnError)
{
    std::string path = MakeFile("vanishing", 100);
    FileCacherRead cache(path, kBlock, 2);
    // The cache already took the length of 100, so the reader's range is valid and the failure
    // comes from opening the file.
    std::filesystem::remove(path); // gone before the first block is read
    LogCapture log;
    CacheReader reader;
    reader.Init(cache, 0, cache.GetLength());
    uint32_t value = 0xFFFFFFFF;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasError());
    reader.End();
    EXPECT_EQ(log.CountContaining("Could not open file " + cache.GetName() + " for read"), 1);
}

TEST_F(CacheFileTest, MissingFileHasNoLength)
{
    FileCacherRead cache((m_Folder / "missing").string(), kBlock, 2);
    EXPECT_EQ(cache.GetLength(), 0u);
}

TEST(CacheMemoryTest, MemoryBlocksSplitAtTheirBlockSize)
{
    std::vector<unsigned char> first(MemoryCacherReadBlocks::kBlockSize, 1);
    // Leaves 47600 bytes for the second block, as the first holds 102400. The cache is given bare
    // pointers, so both vectors have to stay alive while it is used.
    std::vector<unsigned char> second(150000 - MemoryCacherReadBlocks::kBlockSize, 2);
    unsigned char* blocks[2] = {first.data(), second.data()};
    MemoryCacherReadBlocks cache(blocks, 150000);
    const unsigned char* start;
    const unsigned char* end;
    cache.PinBlock(1, start, end);
    EXPECT_EQ(size_t(end - start), 47600u) << "the last block ends at the length";
    std::vector<unsigned char> bytes(8);
    // Starts 4 bytes before the boundary, so half of the result comes from each block.
    EXPECT_TRUE(ReadThroughCache(cache, bytes.data(), MemoryCacherReadBlocks::kBlockSize - 4, 8));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 1, 1, 1, 2, 2, 2, 2}));
    // Position 149999 is the last valid byte, so the second byte requested is one too many.
    EXPECT_FALSE(ReadThroughCache(cache, bytes.data(), 149999, 2)) << "past the end";
}

TEST(CacheMemoryTest, ValueFromAnEmptyBlockIsZerosAndAnError)
{
    // An empty input held by an empty buffer: the only block has no
    // memory at all.
    unsigned char* blocks[1] = {nullptr};
    MemoryCacherReadBlocks cache(blocks, 0);
    LogCapture log;
    CacheReader reader;
    reader.Init(cache, 0, 0);
    uint32_t value = 0xDEADBEEF;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasError());
    reader.End();
}

TEST(CacheMemoryTest, WriteOfExactlyTheWindowMovesToTheNextBlock)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    // Fills the block of 256 bytes to its last byte. The next write must then start in a new block
    // rather than at the end of this one.
    std::vector<unsigned char> bytes(BlockMemoryCacher::kBlockSize, 9);
    writer.Write(bytes.data(), bytes.size());
    EXPECT_EQ(writer.GetPosition(), BlockMemoryCacher::kBlockSize) << "cursor at the start of the next block";
    uint32_t tail = 0x04030201;
    writer.WriteValue(tail);
    // A write over several blocks.
    std::vector<unsigned char> big(1000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (unsigned char)i;
    // Starts at 260, 4 bytes into block 1, and ends at 1259 in block 4.
    writer.Write(big.data(), big.size());
    // Comes before the pin count is checked, as the writer may hold its current block until it
    // finishes.
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(cache.GetPinCount(), 0) << "every pin was released";
    std::vector<unsigned char> all = cache.CopyBytes();
    ASSERT_EQ(all.size(), 256u + 4 + 1000);
    EXPECT_EQ(all[255], 9);
    EXPECT_EQ(all[256], 1);
    EXPECT_EQ(all[259], 4);
    EXPECT_EQ(all[260 + 999], (unsigned char)999);

    CacheReader reader;
    reader.Init(cache, 0, cache.GetLength());
    // Takes two bytes from each side of the boundary at 256: 9, 9, 1 and 2, which read lowest byte
    // first give 0x02010909.
    reader.SeekToPosition(254);
    uint32_t straddling = 0;
    reader.ReadValue(straddling);
    EXPECT_EQ(straddling, 0x02010909u);
    // End returns the position reached, 254 + 4.
    EXPECT_EQ(reader.End(), 258u);
}

} // namespace
} // namespace Mirel
