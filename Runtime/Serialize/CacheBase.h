#pragma once

#include <cstddef>
#include <string>

namespace Mirel
{

// A block cache over a file or memory: hands out fixed-size blocks and keeps a
// bounded number of them resident. Block i covers the positions
// [i * block size, (i + 1) * block size); the last block ends at the length.
class CacheBase
{
public:
    virtual ~CacheBase() {}

    // Makes the block resident and counts one more user; start and end are its
    // first byte and one past its last valid byte. Returns false when the
    // block could not be read whole: its unread bytes are then zeros.
    virtual bool PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end) = 0;
    // The same for writing; a writable cache grows to hold the block. The
    // read-only caches give an empty window.
    virtual void PinBlockForWrite(size_t block, unsigned char*& start, unsigned char*& end) { start = end = nullptr; }
    virtual void UnpinBlock(size_t block) = 0;
    // Records the final size after writing; the read-only caches refuse.
    virtual bool SetWrittenSize(size_t size) { return false; }
    virtual size_t GetLength() const = 0;
    // Copies a range without keeping its blocks resident. Returns false when
    // the range could not be read whole (the destination is then zero-filled
    // where nothing was read).
    virtual bool ReadUncached(void* destination, size_t position, size_t size) = 0;
    virtual bool IsCachingBlocksInMemory() const { return false; }
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetName() const = 0;
};

// Copies any range by pinning each block it touches in turn. Returns false
// (and zero-fills the destination) when the range lies outside the cache.
bool ReadThroughCache(CacheBase& cache, void* destination, size_t position, size_t size);

} // namespace Mirel
