// Memory pools, block allocators and the bit set.

#include "Runtime/Utilities/AllocatorAdaptor.h"
#include "Runtime/Utilities/BlockAllocator.h"
#include "Runtime/Utilities/DynamicBitset.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/TemporaryAllocator.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

using namespace Mirel;

TEST(MemoryPool, SmallBlocksHoldAPointer)
{
    // Two bytes can't hold a link, so the block size is raised to that of a pointer. With 8-byte
    // pointers a bubble then holds 1024 / 8 = 128 blocks.
    MemoryPool pool(2, 1024);
    EXPECT_EQ(pool.GetBlockSize(), sizeof(void*)) << "a free block must hold the list link";
    EXPECT_EQ(pool.GetBlocksPerBubble(), 1024 / sizeof(void*));
    char* a = static_cast<char*>(pool.AllocateBlock());
    char* b = static_cast<char*>(pool.AllocateBlock());
    EXPECT_EQ(b - a, std::ptrdiff_t(sizeof(void*)));
}

TEST(MemoryPool, BubblesAndTheFreeList)
{
    MemoryPool pool(20, 32768);
    // 32768 / 20 is 1638.4, rounded down: 1638 blocks take 32760 bytes and the last 8 stay unused.
    ASSERT_EQ(pool.GetBlocksPerBubble(), 1638u);
    EXPECT_EQ(pool.GetBubbleCount(), 1u) << "the first bubble is allocated at once";

    std::vector<char*> blocks;
    for (int i = 0; i < 1638; ++i)
        blocks.push_back(static_cast<char*>(pool.AllocateBlock()));
    for (int i = 1; i < 1638; ++i)
        ASSERT_EQ(blocks[i] - blocks[i - 1], 20) << "blocks come in address order";
    EXPECT_EQ(pool.GetBubbleCount(), 1u);

    char* next = static_cast<char*>(pool.AllocateBlock());
    EXPECT_EQ(pool.GetBubbleCount(), 2u) << "the 1,639th block needs a second bubble";
    char* after = static_cast<char*>(pool.AllocateBlock());
    EXPECT_EQ(after - next, 20) << "the first block handed out is the new bubble's first";
    EXPECT_TRUE(next < blocks.front() || next > blocks.back());

    pool.Deallocate(blocks[7]);
    EXPECT_EQ(pool.AllocateBlock(), blocks[7]) << "a freed block is reused first";
    // Null is accepted, as with free.
    pool.Deallocate(nullptr);
}

TEST(MemoryPool, OversizedRequestIsReportedAndRefused)
{
    LogCapture log;
    MemoryPool pool(16, 4096);
    // Taking and returning a block puts a known address at the front of the free list, so the last
    // check can tell whether the refused request disturbed it.
    void* first = pool.AllocateBlock();
    pool.Deallocate(first);
    EXPECT_EQ(pool.Allocate(17), nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "requested larger amount than block size!");
    EXPECT_EQ(log.Messages()[0].logType, kLogTypeError);
    EXPECT_EQ(pool.Allocate(16), first) << "the free list was not touched";
}

TEST(MemoryPool, DeallocateAllFreesEveryBubble)
{
    MemoryPool pool(32, 1024);
    // A bubble holds 1024 / 32 = 32 blocks, so 100 blocks need four bubbles.
    for (int i = 0; i < 100; ++i)
        pool.AllocateBlock();
    EXPECT_GT(pool.GetBubbleCount(), 1u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.AllocateBlock(), nullptr) << "the pool grows again after being emptied";
}

TEST(BlockAllocator, LargeRequestGetsItsOwnBlock)
{
    BlockAllocator blocks(1024);
    void* big = blocks.Allocate(5000, 4);
    ASSERT_EQ(blocks.GetBlocks().size(), 1u);
    EXPECT_EQ(blocks.GetBlocks().front().size, 5000) << "a block of exactly the request's size";
    EXPECT_EQ(big, blocks.GetBlocks().front().memory);
    // The 5000-byte block was filled by its own request, so even 8 bytes need another block.
    blocks.Allocate(8, 4);
    ASSERT_EQ(blocks.GetBlocks().size(), 2u);
    EXPECT_EQ(blocks.GetBlocks().back().size, 1024) << "the next small request adds a normal block";
}

TEST(BlockAllocator, AlignmentPadding)
{
    BlockAllocator blocks(1024);
    char* a = static_cast<char*>(blocks.Allocate(6, 4));
    char* b = static_cast<char*>(blocks.Allocate(4, 4));
    EXPECT_EQ(b - a, 8) << "two bytes of padding after a 6-byte request";
}

TEST(BlockAllocator, MisalignedFullBlockStartsTheRequestInANewBlock)
{
    BlockAllocator blocks(64);
    // 61 of 64 bytes are used. Rounding up to a multiple of 4 gives offset 64, the block's end, so
    // the 3 remaining bytes can't serve the request.
    blocks.Allocate(61, 1);
    char* next = static_cast<char*>(blocks.Allocate(4, 4));
    ASSERT_EQ(blocks.GetBlocks().size(), 2u);
    EXPECT_EQ(next, blocks.GetBlocks().back().memory);
}

TEST(BlockAllocator, RewindKeepsTheFirstBlock)
{
    BlockAllocator blocks(64);
    blocks.FreeAllBlocks(false);
    EXPECT_TRUE(blocks.GetBlocks().empty()) << "nothing happens without blocks";
    char* first = static_cast<char*>(blocks.Allocate(60, 4));
    // 60 bytes leave only 4 of 64, so this request and the next each open a block, making three.
    blocks.Allocate(60, 4);
    blocks.Allocate(60, 4);
    ASSERT_EQ(blocks.GetBlocks().size(), 3u);
    blocks.FreeAllBlocks(false);
    ASSERT_EQ(blocks.GetBlocks().size(), 1u);
    EXPECT_EQ(blocks.Allocate(4, 4), first) << "the first block is rewound";
    blocks.FreeAllBlocks(true);
    EXPECT_TRUE(blocks.GetBlocks().empty());
}

TEST(BlockAllocator, TemporaryAllocatorFreesNothingUntilRewound)
{
    BlockAllocator blocks(256);
    TemporaryAllocator temporary(blocks);
    char* p = static_cast<char*>(temporary.Allocate(10));
    memset(p, 0x5A, 10);
    temporary.Deallocate(p);
    EXPECT_EQ(p[9], 0x5A) << "Deallocate leaves the memory untouched";
    EXPECT_NE(temporary.Allocate(10), p) << "and does not hand it out again";
    // The rewind goes through the block allocator, which owns the memory, and ends the life of
    // everything handed out before. From here p serves only as an address to compare.
    blocks.FreeAllBlocks(false);
    EXPECT_EQ(temporary.Allocate(10), p) << "only the rewind makes it reusable";

    // Each time the vector grows, its old buffer stays occupied, since Deallocate frees nothing.
    // Its final buffer, at least 400 bytes with 4-byte ints, exceeds the normal block size of 256
    // and so needs a larger block. Being declared last, the vector is destroyed before the
    // allocators it uses.
    std::vector<int, AllocatorAdaptor<int>> scratch{AllocatorAdaptor<int>(&temporary)};
    for (int i = 0; i < 100; ++i)
        scratch.push_back(i);
    EXPECT_EQ(scratch[99], 99);
}

TEST(DynamicBitset, ResizeKeepsBitsAndClearsTheTail)
{
    DynamicBitset bits;
    // 40 bits need two 32-bit words, the second only partly used.
    bits.resize(40, false);
    EXPECT_EQ(bits.word_count(), 2u);
    bits.set(3);
    bits.set(39);
    // Growth starts in the middle of the second word: bits 40 to 63 must be filled there without
    // touching 38 or 39, and a third word is added.
    bits.resize(70, true);
    EXPECT_TRUE(bits.test(3));
    EXPECT_TRUE(bits.test(39));
    EXPECT_FALSE(bits.test(38));
    EXPECT_TRUE(bits.test(40)) << "new bits take the fill value";
    EXPECT_TRUE(bits.test(69));
    // Bits 64 to 69 are the six lowest of word 2, so it must equal 0x3F even though the fill value
    // was true.
    EXPECT_EQ(bits.words()[2], (1u << 6) - 1) << "unused high bits of the last word are clear";
    bits.resize(0);
    EXPECT_EQ(bits.word_count(), 0u);
    EXPECT_EQ(bits.words(), nullptr);
}
