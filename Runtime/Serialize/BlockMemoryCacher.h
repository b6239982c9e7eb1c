#pragma once

#include "Runtime/Serialize/CacheBase.h"

#include <vector>

namespace Mirel
{

class BaseAllocator;

// A growable in-memory cache of 256-byte blocks: written through a
// CacheWriter and read back through a CacheReader (object cloning, and any
// serialized data built in memory). The blocks come from the given allocator.
class BlockMemoryCacher : public CacheBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacher(BaseAllocator* allocator = nullptr);
    ~BlockMemoryCacher() override;
    BlockMemoryCacher(const BlockMemoryCacher&) = delete;
    BlockMemoryCacher& operator=(const BlockMemoryCacher&) = delete;

    bool PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end) override;
    void PinBlockForWrite(size_t block, unsigned char*& start, unsigned char*& end) override;
    void UnpinBlock(size_t block) override { --m_PinCount; }
    bool SetWrittenSize(size_t size) override;
    size_t GetLength() const override { return m_Length; }
    bool ReadUncached(void* destination, size_t position, size_t size) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetName() const override { return "MemoryStream"; }

    int GetPinCount() const { return m_PinCount; }
    // The written bytes as one buffer.
    std::vector<unsigned char> CopyBytes();

private:
    void ResizeBlocks(size_t count);

    size_t m_Length;
    int m_PinCount;
    BaseAllocator* m_Allocator;
    std::vector<unsigned char*> m_Blocks;
};

} // namespace Mirel
