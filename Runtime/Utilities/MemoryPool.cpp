#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

namespace Mirel
{

MemoryPool::MemoryPool(unsigned blockSize, unsigned bubbleSize)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize)
    , m_BubbleSize(bubbleSize)
    , m_BlocksPerBubble(bubbleSize / (blockSize < kMinBlockSize ? kMinBlockSize : blockSize))
{
    AllocNewBubble();
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ErrorString("requested larger amount than block size!");
        return nullptr;
    }
    if (!m_FreeList)
        AllocNewBubble();
    if (!m_FreeList)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = *static_cast<void**>(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (!block)
        return;
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        free(bubble);
    m_Bubbles.clear();
    m_FreeList = nullptr;
}

void MemoryPool::AllocNewBubble()
{
    if (m_BlocksPerBubble == 0)
        return;
    char* bubble = static_cast<char*>(malloc(m_BubbleSize));
    if (!bubble)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);

    // Link the blocks in address order, the last one onto the old head, so
    // the newest bubble's blocks are used first.
    for (unsigned i = 0; i + 1 < m_BlocksPerBubble; ++i)
        *reinterpret_cast<void**>(bubble + size_t(i) * m_BlockSize) = bubble + size_t(i + 1) * m_BlockSize;
    *reinterpret_cast<void**>(bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize) = m_FreeList;
    m_FreeList = bubble;
}

} // namespace Mirel
