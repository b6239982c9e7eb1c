#pragma once

#include "Runtime/Utilities/BaseAllocator.h"
#include "Runtime/Utilities/BlockAllocator.h"

namespace Mirel
{

// Draws from a block allocator and never frees single blocks: the memory comes
// back when the block allocator is released or rewound.
class TemporaryAllocator : public BaseAllocator
{
public:
    explicit TemporaryAllocator(BlockAllocator& blocks)
        : m_Blocks(blocks)
    {
    }
    void* Allocate(size_t size) override { return m_Blocks.Allocate(size, 4); }
    void Deallocate(void*) override {}
    bool ShouldFallBack(size_t, const void*) override { return false; }
    bool OwnsBlock(const void*, size_t) override { return true; }

private:
    BlockAllocator& m_Blocks;
};

} // namespace Mirel
