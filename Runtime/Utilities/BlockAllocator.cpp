/*
 * Hands out memory by moving a cursor through the last block of a list and adds a block when the
 * request does not fit. Single allocations are not freed; FreeAllBlocks invalidates all of them
 * together.
 */
#include "Runtime/Utilities/BlockAllocator.h"

#include <algorithm>
#include <cstdint>

namespace Mirel
{

BlockAllocator::Block& BlockAllocator::AddBlock(size_t size)
{
    // A request above the block size gets a block of its own size.
    size_t bytes = std::max(size, size_t(m_BlockSize));
    // operator new[] memory is aligned for every fundamental type, which
    // covers every alignment the engine asks for.
    char* memory = new char[bytes];
    m_Blocks.push_back(Block{memory, memory, int(bytes)});
    return m_Blocks.back();
}

void* BlockAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Blocks.empty())
        AddBlock(size);

    Block* block = &m_Blocks.back();
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block->cursor);
    // Bytes to the next multiple of alignment: a cursor ending in 0x0D with alignment 8 gives (8 -
    // 5) & 7 = 3, an aligned one 8 & 7 = 0.
    size_t padding = (alignment - (cursor & (alignment - 1))) & (alignment - 1);
    size_t left = size_t(block->size) - size_t(block->cursor - block->memory);
    char* result = block->cursor + padding;
    if (padding + size > left)
    {
        // The rest of the old block stays unused until a rewind.
        block = &AddBlock(size);
        result = block->memory;
    }
    block->cursor = result + size;
    return result;
}

void BlockAllocator::FreeAllBlocks(bool releaseAll)
{
    if (m_Blocks.empty())
        return;
    if (releaseAll)
    {
        for (Block& block : m_Blocks)
            delete[] block.memory;
        m_Blocks.clear();
        return;
    }
    auto it = m_Blocks.begin();
    it->cursor = it->memory;
    for (++it; it != m_Blocks.end();)
    {
        delete[] it->memory;
        it = m_Blocks.erase(it);
    }
}

void BlockAllocator::DeleteBlockNodes()
{
    m_Blocks.clear();
}

BlockAllocator& GetFrameBlockAllocator()
{
    static BlockAllocator allocator(kFrameBlockAllocatorBlockSize);
    return allocator;
}

} // namespace Mirel
