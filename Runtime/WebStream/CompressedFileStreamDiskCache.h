#pragma once

// A compressed web stream unpacked into the asset cache: the packed files
// are written into a private temporary folder as their bytes arrive, and the
// finished folder replaces the cache entry of its URL and version in one
// rename.

#include "Runtime/Utilities/File.h"
#include "Runtime/WebStream/CompressedFileStream.h"

#include <string>
#include <vector>

namespace Mirel
{

extern const char* const kAssetCacheErrorNoSpace;
extern const char* const kAssetCacheErrorWrite;
extern const char* const kAssetCacheErrorHeader;
extern const char* const kAssetCacheErrorRemove;
extern const char* const kAssetCacheErrorMove;

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int version);
    // An unfinished download's temporary folder is deleted.
    ~CompressedFileStreamDiskCache() override;

    void WriteDecompressed(size_t length) override;
    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void FinishDecompression() override;
    bool IsCachedToDisk() const override { return true; }

    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }
    // Where the finished entry went; empty before.
    const std::string& GetDestination() const { return m_Destination; }

    // A packed file's name is written only when it names a file of the
    // folder itself: no "..", no leading "/", no backslash, not the folder's
    // own "__info" or "__lock".
    static bool IsSafePackedName(const std::string& name);

private:
    bool PrepareDirectory();
    // Flushes and closes the packed file being written.
    bool CloseDataFile();

    int m_DataFd;
    File m_LockFile;
    std::string m_CurrentFile;
    std::string m_TemporaryFolder;
    std::string m_URL;
    int m_Version;
    int64_t m_BytesWritten;
    std::string m_Destination;
    // Directory indices in offset order, and the next one to write.
    std::vector<size_t> m_WriteOrder;
    size_t m_NextEntry = 0;
};

} // namespace Mirel
