/*
 * Keeps a byte stream in separately allocated 256-byte blocks. Pinning for writing grows the list,
 * and SetWrittenSize then fixes the length that bounds PinBlock and ReadUncached. The blocks do
 * not move while the list grows, so earlier windows stay valid until their block is freed.
 */
#include "Runtime/Serialize/BlockMemoryCacher.h"

#include "Runtime/Utilities/BaseAllocator.h"

#include <cstring>

namespace Mirel
{

BlockMemoryCacher::BlockMemoryCacher(BaseAllocator* allocator)
    : m_Length(0)
    , m_PinCount(0)
    , m_Allocator(allocator ? allocator : &GetDefaultAllocator())
{
    m_Blocks.reserve(256);
}

BlockMemoryCacher::~BlockMemoryCacher()
{
    // The blocks go back through m_Allocator, so it must outlive the cacher.
    ResizeBlocks(0);
}

void BlockMemoryCacher::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        m_Allocator->Deallocate(m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        unsigned char* block = static_cast<unsigned char*>(m_Allocator->Allocate(kBlockSize));
        std::memset(block, 0, kBlockSize);
        m_Blocks.push_back(block);
    }
}

bool BlockMemoryCacher::PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end)
{
    // Counted even when the pin fails, because callers unpin in either case.
    ++m_PinCount;
    size_t blockStart = block * kBlockSize;
    if (block >= m_Blocks.size() || blockStart > m_Length)
    {
        start = end = nullptr;
        return blockStart == m_Length;
    }
    start = m_Blocks[block];
    end = start + (m_Length - blockStart <= kBlockSize ? m_Length - blockStart : kBlockSize);
    return true;
}

void BlockMemoryCacher::PinBlockForWrite(size_t block, unsigned char*& start, unsigned char*& end)
{
    ++m_PinCount;
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(block + 1);
    start = m_Blocks[block];
    end = start + kBlockSize;
}

bool BlockMemoryCacher::SetWrittenSize(size_t size)
{
    m_Length = size;
    // 600 bytes keep 3 blocks; 512 also keep 3, so the end position has a block of its own. Blocks
    // left over from a longer earlier stream are freed.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

bool BlockMemoryCacher::ReadUncached(void* destination, size_t position, size_t size)
{
    // Compared by subtraction, so that position + size cannot overflow.
    if (size > m_Length || position > m_Length - size)
    {
        std::memset(destination, 0, size);
        return false;
    }
    unsigned char* out = static_cast<unsigned char*>(destination);
    while (size > 0)
    {
        size_t block = position / kBlockSize;
        size_t offset = position % kBlockSize;
        size_t piece = kBlockSize - offset < size ? kBlockSize - offset : size;
        std::memcpy(out, m_Blocks[block] + offset, piece);
        out += piece;
        position += piece;
        size -= piece;
    }
    return true;
}

std::vector<unsigned char> BlockMemoryCacher::CopyBytes()
{
    std::vector<unsigned char> bytes(m_Length);
    if (m_Length)
        ReadUncached(bytes.data(), 0, m_Length);
    return bytes;
}

} // namespace Mirel
