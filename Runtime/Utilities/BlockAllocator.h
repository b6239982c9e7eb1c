#pragma once

#include <cstddef>
#include <list>

namespace Mirel
{

// Bump allocation from large blocks; memory comes back only when the blocks
// are freed or rewound. Not thread-safe: the process-wide instance belongs to
// the main thread, stack instances to their thread.
class BlockAllocator
{
public:
    explicit BlockAllocator(int blockSize)
        : m_BlockSize(blockSize)
    {
    }
    ~BlockAllocator() { FreeAllBlocks(true); }
    BlockAllocator(const BlockAllocator&) = delete;
    BlockAllocator& operator=(const BlockAllocator&) = delete;

    // alignment must be a power of two.
    void* Allocate(size_t size, size_t alignment);
    // releaseAll false keeps the first block, rewound, and frees the others.
    void FreeAllBlocks(bool releaseAll);
    // Forgets every block record without touching the block memory.
    void DeleteBlockNodes();

    struct Block
    {
        char* memory;
        char* cursor;
        int size;
    };
    const std::list<Block>& GetBlocks() const { return m_Blocks; }
    int GetBlockSize() const { return m_BlockSize; }

private:
    Block& AddBlock(size_t size);

    std::list<Block> m_Blocks;
    int m_BlockSize;
};

// The per-frame scratch memory: rewound by the player at the end of every frame.
constexpr int kFrameBlockAllocatorBlockSize = 0x20000;
BlockAllocator& GetFrameBlockAllocator();

} // namespace Mirel
