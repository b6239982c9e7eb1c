#include "Runtime/WebStream/CompressedFileStreamMemory.h"

#include "Runtime/Utilities/LogAssert.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Mirel
{

namespace
{

// A block is exactly 25 pages and is mapped on its own: freeing a stream
// gives its memory back to the system at once, where the allocator's heap
// would keep hundreds of megabytes of blocks freed on another thread.
static_assert(CompressedFileStreamMemory::kBlockSize % 4096 == 0, "blocks are whole pages");

uint8_t* MapBlock()
{
    void* block = mmap(nullptr, CompressedFileStreamMemory::kBlockSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
}

void UnmapBlock(uint8_t* block)
{
    if (block)
        munmap(block, CompressedFileStreamMemory::kBlockSize);
}

} // namespace

CompressedFileStreamMemory::CompressedFileStreamMemory()
    : m_Blocks(nullptr)
    , m_BlockCount(0)
    , m_DirectoryLimit(0)
{
}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    if (m_Blocks)
    {
        for (size_t i = 0; i < m_BlockCount; ++i)
            UnmapBlock(m_Blocks[i]);
        std::free(m_Blocks);
    }
}

void CompressedFileStreamMemory::WriteDecompressed(size_t length)
{
    if (!m_Blocks)
    {
        // The array is sized from the declared total (capped by the
        // decoder); the blocks themselves come as bytes reach them, so a
        // stream that declares much and sends little costs little.
        m_BlockCount = size_t(GetTotalBytes() / kBlockSize + 1);
        m_Blocks = static_cast<uint8_t**>(std::calloc(m_BlockCount, sizeof(uint8_t*)));
        if (!m_Blocks)
        {
            PrintConsoleLevel0("Could not allocate decompress buffer blocks array (size %d)\n", int(GetTotalBytes()));
            m_BlockCount = 0;
            SetError(kWebStreamErrorDecompression);
            return;
        }
    }
    const uint8_t* source = GetOutputBuffer();
    uint64_t position = GetDecompressedBytes();
    while (length > 0)
    {
        const size_t block = size_t(position / kBlockSize);
        const size_t offset = size_t(position % kBlockSize);
        if (block >= m_BlockCount)
        {
            SetError(kWebStreamErrorDecompression);
            return;
        }
        if (!m_Blocks[block])
        {
            m_Blocks[block] = MapBlock();
            if (!m_Blocks[block])
            {
                PrintConsoleLevel0("Could not allocate small decompress buffer block (size %d)\n", int(kBlockSize));
                SetError(kWebStreamErrorDecompression);
                return;
            }
        }
        const size_t piece = std::min(length, kBlockSize - offset);
        std::memcpy(m_Blocks[block] + offset, source, piece);
        source += piece;
        position += piece;
        length -= piece;
    }
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    if (end > m_DirectoryLimit || start > end)
        return;
    CompressedFileEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entry.dataSource = m_Blocks;
    m_Directory.push_back(entry);
}

bool CompressedFileStreamMemory::RefreshDirectory()
{
    // The count is read first: every byte below it, and the block array that
    // holds them, were written before it grew.
    m_DirectoryLimit = GetDecompressedBytes();
    if (m_DirectoryLimit == 0)
        return true;
    // The directory must lie in the first block; never read past it.
    const size_t length = size_t(std::min<uint64_t>(m_DirectoryLimit, kBlockSize));
    return ParseDirectory(m_Blocks[0], length);
}

} // namespace Mirel
