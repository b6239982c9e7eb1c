/*
 * Unpacks a web stream into a private temporary folder and turns that folder into a cache entry
 * once it is complete. The constructor makes and locks the folder. The first WriteDecompressed
 * call checks the space, reads the directory and fixes the write order; it and later calls cut
 * each output buffer into the packed files it covers, with m_NextEntry and the open descriptor
 * carrying the position from call to call. FinishDecompression adds the info file, moves the
 * folder into place and registers it with the cache. If an error comes before the move, the
 * destructor deletes the folder.
 */
#include "Runtime/WebStream/CompressedFileStreamDiskCache.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebStream/AssetCache.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#ifndef RENAME_EXCHANGE
// For C library headers that lack the name; the value is the Linux kernel's flag that makes
// renameat2 swap two paths.
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace Mirel
{

const char* const kAssetCacheErrorNoSpace = "Not enough space in cache to write file.";
const char* const kAssetCacheErrorWrite = "Couldn't write to cache file!";
const char* const kAssetCacheErrorHeader = "Couldn't write cache header file.";
const char* const kAssetCacheErrorRemove = "Couldn't remove existing cached file.";
const char* const kAssetCacheErrorMove = "Couldn't move cache data into place.";

namespace
{

std::string Join(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

bool WriteAllAt(int fd, const uint8_t* data, size_t length, int64_t position)
{
    // pwrite may take only part of the data, so the rest is offered again further on. A result of
    // 0 counts as failure, or the loop could repeat without progress.
    while (length > 0)
    {
        const ssize_t n = pwrite(fd, data, length, off_t(position));
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
        position += n;
    }
    return true;
}

} // namespace

bool CompressedFileStreamDiskCache::IsSafePackedName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "__info" || name == "__lock")
        return false;
    size_t at = 0;
    // The bound includes name.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2 and finds an empty part. "a//b" fails in the same way, and "maps/../x" fails on
    // its second part.
    while (at <= name.size())
    {
        size_t end = name.find('/', at);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(at, end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        at = end + 1;
    }
    return true;
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_DataFd(-1)
    , m_URL(url)
    , m_Version(version)
    , m_BytesWritten(0)
{
    // The manager's first use opens the cache and clears stale temporary folders; calling it here
    // puts that clean-up before this stream's own folder exists.
    GetAssetCacheManager();
    const std::string temp = GetAssetCachePath("Temp", true);
    // When the path is empty, m_TemporaryFolder stays empty too, and the first WriteDecompressed
    // call reports the error.
    if (!temp.empty())
    {
        m_TemporaryFolder = Join(temp, GUIDToString(CreateGUID()));
        CreateDirectory(m_TemporaryFolder);
        // The lock tells the next start-up's clean-up that the folder is alive.
        if (m_LockFile.Open(Join(m_TemporaryFolder, "__lock"), kWritePermission))
            m_LockFile.Lock(kFileLockExclusive, false);
    }
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache()
{
    CloseDataFile();
    // A finished stream has cleared m_TemporaryFolder, so its cache entry is left alone.
    if (!m_TemporaryFolder.empty() && IsDirectoryCreated(m_TemporaryFolder))
    {
        m_LockFile.Close();
        DeleteFileOrDirectory(m_TemporaryFolder);
    }
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    CompressedFileEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    m_Directory.push_back(entry);
}

// The flush comes before the close so that a packed file's bytes are on disk before its folder can
// be moved into the cache. With no file open it succeeds, so callers need not check first.
bool CompressedFileStreamDiskCache::CloseDataFile()
{
    if (m_DataFd < 0)
        return true;
    const bool synced = fsync(m_DataFd) == 0;
    close(m_DataFd);
    m_DataFd = -1;
    m_CurrentFile.clear();
    return synced;
}

bool CompressedFileStreamDiskCache::PrepareDirectory()
{
    // Written in offset order, each file once: the packed files must not
    // overlap, must lie within the declared size and must name files of
    // the folder itself.
    m_WriteOrder.clear();
    for (size_t i = 0; i < m_Directory.size(); ++i)
        m_WriteOrder.push_back(i);
    // Equal starts keep their directory order. An empty file at 100 listed before a file from 100
    // to 200 passes; listed after it, its start lies below previousEnd, 200, and the stream is
    // refused.
    std::stable_sort(m_WriteOrder.begin(), m_WriteOrder.end(),
                     [this](size_t a, size_t b) { return m_Directory[a].start < m_Directory[b].start; });
    uint64_t previousEnd = 0;
    std::set<std::string> names;
    for (size_t index : m_WriteOrder)
    {
        const CompressedFileEntry& entry = m_Directory[index];
        if (!IsSafePackedName(entry.name) || !names.insert(entry.name).second)
        {
            SetError(kAssetCacheErrorWrite);
            return false;
        }
        if (entry.end < entry.start || entry.end > GetTotalBytes() || entry.start < previousEnd)
        {
            SetError(kWebStreamErrorDirectory);
            return false;
        }
        previousEnd = entry.end;
    }
    m_NextEntry = 0;
    return true;
}

void CompressedFileStreamDiskCache::WriteDecompressed(size_t length)
{
    const uint64_t position = GetDecompressedBytes();
    const uint8_t* output = GetOutputBuffer();
    if (position == 0)
    {
        AssetCache* cache = GetAssetCacheManager().GetCurrentCache();
        const int64_t total = int64_t(GetTotalBytes());
        // The cache evicts entries only when the free room is short: with a limit of 1000, 900
        // used and 200 declared, 100 is too little and FreeSpace must make room.
        if (!cache || (cache->GetMaximumBytes() - cache->GetBytesUsed() < total && !cache->FreeSpace(total)))
        {
            SetError(kAssetCacheErrorNoSpace);
            return;
        }
        if (m_TemporaryFolder.empty())
        {
            SetError(kAssetCacheErrorWrite);
            return;
        }
        // The directory must lie within the first output buffer.
        if (!ParseDirectory(output, length) || !PrepareDirectory())
            return;
    }
    const uint64_t total = GetTotalBytes();
    if (position + length > total)
        length = size_t(total - position);
    const uint64_t windowEnd = position + length;

    // A file may span several buffers. With position 262144 and windowEnd 524288, a file from
    // 200000 to 600000 gets 262144 bytes at its own offset 62144 and stays open; the next call
    // adds the last 75712 at 324288. Bytes that belong to no file, such as the directory, are
    // skipped.
    while (m_NextEntry < m_WriteOrder.size())
    {
        const CompressedFileEntry& entry = m_Directory[m_WriteOrder[m_NextEntry]];
        // A non-empty file that starts at the window's end waits for the next call. An empty one
        // is made now, since at the very end of the data no further call would come.
        if (entry.start > windowEnd || (entry.start == windowEnd && entry.end > entry.start))
            break;
        // PrepareDirectory made the names unique and not empty, so an equal name means this file
        // is already open; opening it again would truncate what earlier calls wrote.
        if (m_CurrentFile != entry.name)
        {
            CloseDataFile();
            const std::string path = Join(m_TemporaryFolder, entry.name);
            const size_t slash = entry.name.rfind('/');
            if (slash != std::string::npos)
                CreateDirectoryRecursive(Join(m_TemporaryFolder, entry.name.substr(0, slash)));
            m_DataFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (m_DataFd < 0)
            {
                PrintConsoleLevel0("Failed to open file at path: %s\n", path.c_str());
                SetError(kAssetCacheErrorWrite);
                return;
            }
            m_CurrentFile = entry.name;
        }
        const uint64_t from = std::max(entry.start, position);
        const uint64_t to = std::min(entry.end, windowEnd);
        if (to > from)
        {
            if (!WriteAllAt(m_DataFd, output + (from - position), size_t(to - from), int64_t(from - entry.start)))
            {
                SetError(kAssetCacheErrorWrite);
                return;
            }
            m_BytesWritten += int64_t(to - from);
            AssetCacheReachedWriteStep("packed bytes");
        }
        if (to < entry.end)
            break;
        if (!CloseDataFile())
        {
            SetError(kAssetCacheErrorWrite);
            return;
        }
        AssetCacheReachedWriteStep("packed file closed");
        ++m_NextEntry;
    }
}

void CompressedFileStreamDiskCache::FinishDecompression()
{
    if (GetError())
        return;
    // Leftover entries or an open file mean that the data ended early. This and the other error
    // returns before the move keep m_TemporaryFolder set, so the destructor removes the folder.
    if (m_NextEntry < m_WriteOrder.size() || m_DataFd >= 0)
    {
        SetError(kAssetCacheErrorWrite);
        return;
    }
    // Looked up again, because the current cache may have been closed or replaced since the space
    // check.
    AssetCache* cache = GetAssetCacheManager().GetCurrentCache();
    const std::string folder = cache ? cache->GetEntryPath("", true) : std::string();
    if (folder.empty())
    {
        SetError(kAssetCacheErrorMove);
        return;
    }

    AssetCacheEntryInfo info;
    info.storageTime = AssetCacheNow();
    for (const CompressedFileEntry& entry : m_Directory)
        info.files.push_back(entry.name);
    // The entry's folder name comes only from the file name and version, so downloads from
    // different URLs can share it; the stored URL tells them apart.
    info.url = m_URL;
    const std::string infoText = FormatAssetCacheEntryInfo(info);
    // Written after the packed files have been flushed and closed, so the info file never
    // describes files still being written.
    if (!WriteFileDurably(Join(m_TemporaryFolder, "__info"), infoText))
    {
        SetError(kAssetCacheErrorHeader);
        return;
    }
    m_BytesWritten += int64_t(infoText.size());
    AssetCacheReachedWriteStep("entry info written");

    // The lock file must go before the move, or it would become part of the cache entry. The sync
    // then puts the folder's final list of names on disk ahead of the rename.
    m_LockFile.Close();
    DeleteFileOrDirectory(Join(m_TemporaryFolder, "__lock"));
    SyncFolder(m_TemporaryFolder);
    AssetCacheReachedWriteStep("temporary folder synced");

    const std::string destination = Join(folder, AssetCache::GetEntryFolderName(m_URL, m_Version));
    // The new entry takes the old one's place in one step: a crash leaves
    // the old entry whole or the new one, and the old one, now in the
    // temporary folder's place, is removed afterwards (or at the next
    // start-up).
    const std::string temporary = m_TemporaryFolder;
    bool replaced = false;
    if (IsDirectoryCreated(destination))
    {
        // A plain rename can't replace a folder that has files in it, hence the swap. After it the
        // temporary path holds the old entry.
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
        {
            SetError(kAssetCacheErrorMove);
            return;
        }
        replaced = true;
    }
    else if (rename(temporary.c_str(), destination.c_str()) != 0)
    {
        SetError(kAssetCacheErrorMove);
        return;
    }
    AssetCacheReachedWriteStep("entry moved");
    SyncFolder(folder);
    if (replaced)
    {
        // The swap changed the temporary folder's parent as well; cutting the path at its last
        // slash gives that parent.
        SyncFolder(temporary.substr(0, temporary.rfind('/')));
        // A failed delete sets the error but does not stop here: the new entry is already in place
        // and is still registered below.
        if (!DeleteFileOrDirectory(temporary))
            SetError(kAssetCacheErrorRemove);
    }
    m_TemporaryFolder.clear();
    m_Destination = destination;
    PrintConsoleLevel0("%s cached to %s\n", StripURLCredentials(m_URL).c_str(), destination.c_str());
    // The size covers the packed files and the info text, but not the directory bytes of the
    // stream.
    cache->AddEntry(destination, m_BytesWritten);
    CompressedFileStream::FinishDecompression();
}

} // namespace Mirel
