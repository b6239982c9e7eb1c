#pragma once

#include "Runtime/Serialize/CacheBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Mirel
{

// A file held open by a FileCacherRead. At most kOpenFileSlots of them are
// open at once across all caches; the least recently used one is closed
// when another file needs a slot.
class CachedFileHandle;

// A read-only block cache over a file on disk. Keeps at most the given number
// of blocks resident (least recently used unpinned blocks are evicted) and
// takes the file's size at construction.
class FileCacherRead : public CacheBase
{
public:
    FileCacherRead(const std::string& path, size_t blockSize, size_t cachedBlockLimit);
    ~FileCacherRead() override;

    bool PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end) override;
    void UnpinBlock(size_t block) override;
    size_t GetLength() const override { return m_FileSize; }
    bool ReadUncached(void* destination, size_t position, size_t size) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetName() const override { return m_Path; }

    // Inspection for tests and diagnostics.
    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(size_t block) const { return m_Blocks.count(block) != 0; }
    bool HasOpenFile() const;

    static constexpr int kOpenFileSlots = 5;

private:
    struct CachedBlock
    {
        std::unique_ptr<unsigned char[]> data;
        int pinCount = 0;
        uint64_t lastUse = 0;
        bool complete = false;
    };

    void EvictOne();
    // Reads through the open-file table; false when the file could not be
    // opened or the read came back short (the rest is zero-filled).
    bool ReadFromFile(void* destination, size_t position, size_t size);

    std::map<size_t, CachedBlock> m_Blocks;
    size_t m_BlockSize;
    size_t m_CachedBlockLimit;
    size_t m_FileSize;
    uint64_t m_UseCounter;
    std::string m_Path;
    std::unique_ptr<CachedFileHandle> m_File;
};

} // namespace Mirel
