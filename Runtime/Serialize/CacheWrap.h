#pragma once

// The cursors over a block cache: CacheReader, used by every binary read, and
// CacheWriter, used by every binary write. Basic values go straight from or
// into the pinned block; only block edges take the slow paths.

#include "Runtime/Serialize/CacheBase.h"

#include <cstddef>
#include <cstring>

namespace Mirel
{

// A range-checked reader: it may read only [start, start + length) of the
// cache. A read outside that range (or past the cache's end) reports the file
// as corrupted once, raises the error flag and yields zeros; every read after
// that yields zeros too.
class CacheReader
{
public:
    CacheReader() = default;
    CacheReader(const CacheReader&) = delete;
    CacheReader& operator=(const CacheReader&) = delete;
    ~CacheReader();

    void Init(CacheBase& cache, size_t start, size_t length);
    // Returns the final position and releases the current block.
    size_t End();

    void SeekToPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cursor - m_WindowStart) + m_Block * m_BlockSize; }
    void Skip(size_t bytes);
    // Moves to the next multiple of 4 of the absolute position.
    void Align4() { m_Cursor = m_WindowStart + ((size_t(m_Cursor - m_WindowStart) + 3) & ~size_t(3)); }

    // Any size: whole blocks in the middle bypass the block cache.
    void Read(void* destination, size_t size)
    {
        if (!m_Error && m_Cursor <= m_WindowEnd && size <= size_t(m_WindowEnd - m_Cursor))
        {
            if (size)
                std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
            return;
        }
        ReadDirect(destination, size);
    }
    template <class T>
    void ReadValue(T& value)
    {
        // Compared as a distance: before the first block is pinned both
        // pointers are null, and null plus an offset is undefined.
        if (!m_Error && m_Cursor <= m_WindowEnd && sizeof(T) <= size_t(m_WindowEnd - m_Cursor))
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            return;
        }
        ReadSlow(&value, sizeof(T));
    }
    // At most one block.
    void ReadSlow(void* destination, size_t size);
    void ReadDirect(void* destination, size_t size);

    // Bytes that may still be read before the end of the allowed range.
    size_t GetRemaining() const;
    // Checks that size more bytes may be read from the current position
    // without reading them; reports the corruption and raises the error flag
    // when not. Lengths and counts taken from the data go through this before
    // anything is allocated for them.
    bool CheckAvailable(size_t size) { return CheckReadRange(GetPosition(), size); }

    bool HasError() const { return m_Error; }
    CacheBase* GetCache() const { return m_Cache; }
    // For a reader that finds a value it cannot accept (a count or size that
    // contradicts the data): reports the file as corrupted with the detail
    // once and raises the error flag, like a read out of range.
    void ReportCorrupted(const char* detail) { SetError(detail); }

private:
    bool CheckReadRange(size_t position, size_t size);
    void LockBlock(size_t block);
    void UnlockBlock();
    void SetError(const char* detail);

    const unsigned char* m_Cursor = nullptr;
    const unsigned char* m_WindowStart = nullptr;
    const unsigned char* m_WindowEnd = nullptr;
    CacheBase* m_Cache = nullptr;
    size_t m_Block = 0;
    bool m_HasBlock = false;
    size_t m_BlockSize = 1;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_Error = false;
};

// A writer from position 0 of a writable cache.
class CacheWriter
{
public:
    CacheWriter() = default;
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;
    ~CacheWriter();

    void Begin(CacheBase& cache);
    // Releases the block and records the written size; false when the cache
    // refuses it.
    bool Finish();

    void Write(const void* data, size_t size)
    {
        if (size == 0)
            return;
        if (size < size_t(m_WindowEnd - m_Cursor))
        {
            std::memcpy(m_Cursor, data, size);
            m_Cursor += size;
            return;
        }
        WriteInPieces(data, size);
    }
    template <class T>
    void WriteValue(const T& value)
    {
        Write(&value, sizeof(T));
    }
    // Copies what fits in the current block, moves to position + size and
    // copies the rest to the start of the new block. size is at most one block.
    void WriteAcrossBlocks(const void* data, size_t size);
    void SeekToPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cursor - m_WindowStart) + m_Block * m_BlockSize; }
    CacheBase* GetCache() const { return m_Cache; }

private:
    void WriteInPieces(const void* data, size_t size);
    void LockBlock(size_t block);

    unsigned char* m_Cursor = nullptr;
    unsigned char* m_WindowStart = nullptr;
    unsigned char* m_WindowEnd = nullptr;
    size_t m_Block = 0;
    bool m_HasBlock = false;
    size_t m_BlockSize = 1;
    CacheBase* m_Cache = nullptr;
};

} // namespace Mirel
