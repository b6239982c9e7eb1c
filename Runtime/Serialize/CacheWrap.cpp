/*
 * Moves bytes between callers and pinned cache blocks. Reader and writer each hold at most one
 * pinned block, exposed as a window with a cursor in it, and derive the position from the block
 * number and the cursor's offset. The inline paths in the header work within the window; the
 * functions here take over at its edges, where they unpin one block and pin the next. The reader
 * clips its window to the allowed range and, once its error flag is raised, yields zeros until
 * Init. The writer needs Begin before its writes and Finish after them.
 */
#include "Runtime/Serialize/CacheWrap.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Mirel
{

bool ReadThroughCache(CacheBase& cache, void* destination, size_t position, size_t size)
{
    // An empty read must leave here, since position + size - 1 below would wrap at position 0.
    if (size == 0)
        return true;
    size_t length = cache.GetLength();
    if (size > length || position > length - size)
    {
        std::memset(destination, 0, size);
        return false;
    }
    size_t blockSize = cache.GetBlockSize();
    unsigned char* out = static_cast<unsigned char*>(destination);
    bool complete = true;
    // Reading 20 bytes at 250 with 256-byte blocks visits blocks 0 and 1 and copies 6 and then 14
    // bytes.
    for (size_t block = position / blockSize; block <= (position + size - 1) / blockSize; ++block)
    {
        const unsigned char* start;
        const unsigned char* end;
        complete &= cache.PinBlock(block, start, end);
        size_t blockStart = block * blockSize;
        size_t from = std::max(position, blockStart);
        size_t to = std::min(position + size, blockStart + size_t(end - start));
        if (to > from)
            std::memcpy(out + (from - position), start + (from - blockStart), to - from);
        // A block shorter than the cache claims: the missing bytes read as zeros.
        size_t wantedTo = std::min(position + size, blockStart + blockSize);
        if (wantedTo > std::max(to, from))
        {
            std::memset(out + (std::max(to, from) - position), 0, wantedTo - std::max(to, from));
            complete = false;
        }
        cache.UnpinBlock(block);
    }
    return complete;
}

// ---------------------------------------------------------------- reader

CacheReader::~CacheReader()
{
    UnlockBlock();
}

void CacheReader::Init(CacheBase& cache, size_t start, size_t length)
{
    // The old block is unpinned through m_Cache, so this comes before the cache is replaced.
    UnlockBlock();
    m_Cache = &cache;
    m_BlockSize = std::max<size_t>(cache.GetBlockSize(), 1);
    m_RangeStart = start;
    m_RangeEnd = length > SIZE_MAX - start ? SIZE_MAX : start + length;
    m_Error = false;
    // Needs the range end and the cleared flag set above: it clips the window and may raise the
    // error.
    LockBlock(start / m_BlockSize);
    SeekToPosition(start);
}

void CacheReader::LockBlock(size_t block)
{
    const unsigned char* start = nullptr;
    const unsigned char* end = nullptr;
    bool complete = m_Cache->PinBlock(block, start, end);
    m_Block = block;
    m_HasBlock = true;
    m_WindowStart = start;
    m_WindowEnd = end;
    m_Cursor = start;
    // Every window stops at the end of the allowed range, so that every read
    // that could leave the range takes the checked path.
    size_t blockStart = block * m_BlockSize;
    // With 256-byte blocks and a range ending at 300, block 1 keeps 44 readable bytes; a block
    // wholly past the range gets an empty window.
    if (m_RangeEnd < blockStart + size_t(end - start))
        m_WindowEnd = m_RangeEnd > blockStart ? start + (m_RangeEnd - blockStart) : start;
    if (!complete)
        SetError("[Could not read the data!]");
}

void CacheReader::UnlockBlock()
{
    if (m_HasBlock && m_Cache)
        m_Cache->UnpinBlock(m_Block);
    // The cursor and window keep their values, so they still serve to compute the position but
    // must not be read through.
    m_HasBlock = false;
}

void CacheReader::SetError(const char* detail)
{
    if (m_Error)
        return;
    m_Error = true;
    std::string name = m_Cache ? m_Cache->GetName() : std::string();
    AssertMsg(false, "The file '" + name + "' is corrupted! Remove it and launch mirel again!\n" + detail);
}

bool CacheReader::CheckReadRange(size_t position, size_t size)
{
    if (m_Error)
        return false;
    size_t length = m_Cache->GetLength();
    // Testing the size first keeps length - size from wrapping. For length 100 and size 4,
    // position 96 passes and 97 fails; size 0 also accepts the end itself.
    bool pastCache = size > length || position > length - size;
    bool pastRange = size > m_RangeEnd || position > m_RangeEnd - size;
    bool beforeRange = position < m_RangeStart;
    if (pastCache || pastRange || beforeRange)
    {
        SetError("[Position out of bounds!]");
        return false;
    }
    return true;
}

size_t CacheReader::GetRemaining() const
{
    // Align4 moves the cursor without a check, so the position can lie past the range end. Only
    // the range counts here, not the cache's length.
    size_t position = GetPosition();
    return position < m_RangeEnd ? m_RangeEnd - position : 0;
}

void CacheReader::SeekToPosition(size_t position)
{
    if (!CheckReadRange(position, 0))
        return;
    size_t block = position / m_BlockSize;
    if (!m_HasBlock || block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cursor = m_WindowStart + (position - block * m_BlockSize);
}

void CacheReader::Skip(size_t bytes)
{
    if (m_Error || bytes > size_t(m_WindowEnd - m_Cursor) || m_Cursor > m_WindowEnd)
        SeekToPosition(GetPosition() + bytes);
    else
        m_Cursor += bytes;
}

void CacheReader::ReadSlow(void* destination, size_t size)
{
    size_t position = GetPosition();
    if (size > m_BlockSize || !CheckReadRange(position, size))
    {
        if (size > m_BlockSize)
            SetError("[Position out of bounds!]");
        std::memset(destination, 0, size);
        return;
    }
    SeekToPosition(position);
    size_t inWindow = m_Cursor <= m_WindowEnd ? std::min(size, size_t(m_WindowEnd - m_Cursor)) : 0;
    if (inWindow)
        std::memcpy(destination, m_Cursor, inWindow);
    // A 4-byte read at 254 with 256-byte blocks has taken 2 bytes from block 0; the seek to 258
    // pins block 1 with the cursor already past the other 2, which are copied from the window
    // start.
    if (inWindow < size)
    {
        SeekToPosition(position + size);
        size_t rest = size - inWindow;
        if (m_Error || rest > size_t(m_WindowEnd - m_WindowStart))
        {
            SetError("[Position out of bounds!]");
            std::memset(static_cast<char*>(destination) + inWindow, 0, rest);
            return;
        }
        std::memcpy(static_cast<char*>(destination) + inWindow, m_WindowStart, rest);
    }
    else
    {
        m_Cursor += size;
    }
}

void CacheReader::ReadDirect(void* destination, size_t size)
{
    if (!m_Error && m_Cursor <= m_WindowEnd && size <= size_t(m_WindowEnd - m_Cursor))
    {
        if (size)
            std::memcpy(destination, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    size_t position = GetPosition();
    if (!CheckReadRange(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    unsigned char* out = static_cast<unsigned char*>(destination);
    size_t offsetInBlock = position % m_BlockSize;
    if (offsetInBlock != 0)
    {
        size_t head = std::min(size, m_BlockSize - offsetInBlock);
        ReadSlow(out, head);
        out += head;
        position += head;
        size -= head;
    }
    // With 256-byte blocks, 600 bytes from position 250 split into a head of 6, two whole blocks
    // and a tail of 82.
    size_t wholeBlocks = (std::min(m_Cache->GetLength(), position + size) - position) / m_BlockSize;
    if (wholeBlocks > 0 && !m_Error)
    {
        size_t bytes = wholeBlocks * m_BlockSize;
        if (!m_Cache->ReadUncached(out, position, bytes))
            SetError("[Could not read the data!]");
        out += bytes;
        position += bytes;
        size -= bytes;
        // ReadUncached does not move the cursor. After a failure this seek does nothing and the
        // loop below fills the rest with zeros.
        SeekToPosition(position);
    }
    while (size > 0)
    {
        size_t piece = std::min(size, m_BlockSize);
        ReadSlow(out, piece);
        out += piece;
        size -= piece;
    }
}

size_t CacheReader::End()
{
    size_t position = GetPosition();
    // Catches a cursor that Align4 carried past the end.
    CheckReadRange(position, 0);
    UnlockBlock();
    return position;
}

// ---------------------------------------------------------------- writer

CacheWriter::~CacheWriter()
{
    if (m_HasBlock && m_Cache)
        m_Cache->UnpinBlock(m_Block);
}

void CacheWriter::LockBlock(size_t block)
{
    m_Cache->PinBlockForWrite(block, m_WindowStart, m_WindowEnd);
    m_Block = block;
    m_HasBlock = true;
    m_Cursor = m_WindowStart;
}

void CacheWriter::Begin(CacheBase& cache)
{
    if (m_HasBlock && m_Cache)
        m_Cache->UnpinBlock(m_Block);
    m_HasBlock = false;
    m_Cache = &cache;
    m_BlockSize = std::max<size_t>(cache.GetBlockSize(), 1);
    LockBlock(0);
}

void CacheWriter::SeekToPosition(size_t position)
{
    size_t block = position / m_BlockSize;
    if (!m_HasBlock || block != m_Block)
    {
        if (m_HasBlock)
            m_Cache->UnpinBlock(m_Block);
        LockBlock(block);
    }
    m_Cursor = m_WindowStart + (position - block * m_BlockSize);
}

void CacheWriter::WriteAcrossBlocks(const void* data, size_t size)
{
    size_t position = GetPosition();
    size_t fits = std::min(size, size_t(m_WindowEnd - m_Cursor));
    std::memcpy(m_Cursor, data, fits);
    SeekToPosition(position + size);
    // When the data exactly fills the block, the rest is 0 but the seek has still pinned the next
    // block, so the cursor does not stay at the end of a full window.
    size_t rest = size - fits;
    if (rest > 0)
        std::memcpy(m_WindowStart, static_cast<const char*>(data) + fits, rest);
}

void CacheWriter::WriteInPieces(const void* data, size_t size)
{
    const char* in = static_cast<const char*>(data);
    while (size > 0)
    {
        // WriteAcrossBlocks can spill into one following block only, so no piece exceeds a block.
        size_t piece = std::min(size, m_BlockSize);
        if (piece < size_t(m_WindowEnd - m_Cursor))
        {
            std::memcpy(m_Cursor, in, piece);
            m_Cursor += piece;
        }
        else
        {
            WriteAcrossBlocks(in, piece);
        }
        in += piece;
        size -= piece;
    }
}

bool CacheWriter::Finish()
{
    size_t position = GetPosition();
    // The unpin comes before SetWrittenSize, which may free blocks. The size is the cursor's
    // position, so a seek back before Finish shortens the stream.
    if (m_HasBlock)
        m_Cache->UnpinBlock(m_Block);
    m_HasBlock = false;
    return m_Cache->SetWrittenSize(position);
}

} // namespace Mirel
