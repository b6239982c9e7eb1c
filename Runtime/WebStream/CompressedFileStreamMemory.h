#pragma once

// A compressed web stream unpacked into memory: 102,400-byte blocks, the
// block size the memory block cache reads packed files back with. The
// directory grows on the main thread as files become complete.

#include "Runtime/WebStream/CompressedFileStream.h"

namespace Mirel
{

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    static constexpr size_t kBlockSize = 102400;

    CompressedFileStreamMemory();
    ~CompressedFileStreamMemory() override;

    void WriteDecompressed(size_t length) override;
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    bool IsCachedToDisk() const override { return false; }

    // Reads the directory again from the first block, keeping the files
    // whose bytes are all decompressed. True while nothing is decompressed.
    // The main thread calls it while decompression goes on.
    bool RefreshDirectory();

    // The block array (GetBlockCount entries, a block null until its first
    // byte is written); null before the first write.
    uint8_t** GetBlocks() const { return m_Blocks; }
    size_t GetBlockCount() const { return m_BlockCount; }

private:
    uint8_t** m_Blocks;
    size_t m_BlockCount;
    // The decompressed count the directory is read against.
    uint64_t m_DirectoryLimit;
};

} // namespace Mirel
