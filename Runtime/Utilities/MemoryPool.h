#pragma once

#include <cstddef>
#include <vector>

namespace Mirel
{

// Fixed-size blocks carved from large chunks ("bubbles"), with freed blocks
// kept on a free list. Takes no lock.
class MemoryPool
{
public:
    // A free block holds the free-list link, so blocks are at least one pointer wide.
    static constexpr unsigned kMinBlockSize = sizeof(void*);

    MemoryPool(unsigned blockSize, unsigned bubbleSize);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate(size_t size);
    void* AllocateBlock() { return Allocate(m_BlockSize); }
    void Deallocate(void* block);
    // Frees every bubble; every block handed out before is invalid afterwards.
    void DeallocateAll();

    unsigned GetBlockSize() const { return m_BlockSize; }
    unsigned GetBubbleSize() const { return m_BubbleSize; }
    unsigned GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AllocNewBubble();

    unsigned m_BlockSize;
    unsigned m_BubbleSize;
    unsigned m_BlocksPerBubble;
    std::vector<void*> m_Bubbles;
    void* m_FreeList = nullptr;
};

} // namespace Mirel
