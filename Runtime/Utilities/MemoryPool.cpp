#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace Mirel
{

namespace
{
// Blocks are as aligned as their size allows (a 20-byte block is only 4-byte
// aligned), so the free-list link is copied rather than stored as a pointer.
void* ReadLink(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}
} // namespace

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
    m_FreeList = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (!block)
        return;
    WriteLink(block, m_FreeList);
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
        WriteLink(bubble + size_t(i) * m_BlockSize, bubble + size_t(i + 1) * m_BlockSize);
    WriteLink(bubble + size_t(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

} // namespace Mirel
