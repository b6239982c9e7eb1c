#pragma once

#include "Runtime/Serialize/CacheBase.h"

namespace Mirel
{

// A read-only cache over a file held in the caller's memory blocks of
// kBlockSize bytes each (a file inside a downloaded bundle). Nothing is copied
// or owned; the blocks must outlive the cache.
class MemoryCacherReadBlocks : public CacheBase
{
public:
    static constexpr size_t kBlockSize = 102400;

    MemoryCacherReadBlocks(unsigned char* const* blocks, size_t length)
        : m_Blocks(blocks)
        , m_Length(length)
    {
    }

    bool PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end) override;
    void UnpinBlock(size_t block) override {}
    size_t GetLength() const override { return m_Length; }
    bool ReadUncached(void* destination, size_t position, size_t size) override
    {
        return ReadThroughCache(*this, destination, position, size);
    }
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetName() const override { return "none"; }

private:
    unsigned char* const* m_Blocks;
    size_t m_Length;
};

} // namespace Mirel
