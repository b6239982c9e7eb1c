#pragma once

// The asset cache on disk: unpacked web streams kept under the Documents
// folder ("MirelCache"), one folder per cached download named after the
// SHA-1 of its file name and version, with a size limit, eviction of the
// oldest entries and expiry after 150 days. Downloads in progress unpack
// into "Temp"/GUID and move into the cache in one rename.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

struct AssetCacheEntry
{
    std::string path;
    int64_t size = 0;
    int version = 0;
    int64_t storageTime = 0;
};

// Seconds since 1970; tests install a clock of their own (null restores the
// system's).
typedef int64_t AssetCacheClock();
AssetCacheClock* SetAssetCacheClock(AssetCacheClock* clock);
int64_t AssetCacheNow();

// Test points of the cache writer: called with the name of each step of
// writing and moving an entry, so that a test can end the process there.
typedef void AssetCacheWriteStep(const char* step);
void SetAssetCacheWriteStepForTests(AssetCacheWriteStep* step);
void AssetCacheReachedWriteStep(const char* step);

// root/name ("MirelCache" in the Documents folder); with create the folder
// and its parents are made and the result is empty when that fails. An empty
// name gives the root.
std::string GetAssetCachePath(const std::string& name, bool create);
// Deletes every folder of root/"Temp" that no live download holds locked.
void CleanAssetCacheTemp();
// The URL without a user name or password.
std::string StripURLCredentials(const std::string& url);

// The entry info file: what a cached download holds.
struct AssetCacheEntryInfo
{
    int64_t storageTime = 0;
    std::vector<std::string> files;
    std::string url;
};
std::string FormatAssetCacheEntryInfo(const AssetCacheEntryInfo& info);
bool ParseAssetCacheEntryInfo(const std::string& text, AssetCacheEntryInfo& info);
std::string FormatAssetCacheInfo(int64_t expiry, int64_t oldest);

// Writes the bytes to path through a temporary file that is flushed to disk
// and renamed over it, then flushes the folder: the file holds the old bytes
// or the new ones, never a part.
bool WriteFileDurably(const std::string& path, const std::string& bytes);
// Flushes a folder's entries (names made or renamed in it) to disk.
bool SyncFolder(const std::string& path);

class AssetCache
{
public:
    static constexpr int kExpirationDelay = 12960000;

    AssetCache();
    // Stops the scan and waits for it.
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // Reads the cache's info and starts the scan of its entries.
    void Initialize(const std::string& name, int64_t maximumBytes, bool defaultName);

    // Evicts the oldest entries not in use until bytes fit; true when they do.
    bool FreeSpace(int64_t bytes);
    // An entry folder found on disk or just moved in; an expired one is deleted.
    void AddEntry(const std::string& folder, int64_t size);
    void WriteInfo(bool refresh);
    std::string GetEntryPath(const std::string& subPath, bool create) const;
    // The folder name of a download: SHA-1 of its file name (before any
    // "?") and "@version" when the version is not 0, in hexadecimal.
    static std::string GetEntryFolderName(const std::string& url, int version);
    // The entry folder of this URL and version, or "" when there is none or
    // the entry holds another URL's download.
    std::string FindEntry(const std::string& url, int version) const;

    // Waits until the scan has listed every entry.
    void WaitForScan();
    const std::string& GetName() const { return m_Name; }
    int64_t GetExpiry() const { return m_Expiry; }
    int64_t GetBytesUsed();
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    std::vector<AssetCacheEntry> GetEntries();

private:
    static void* ScanThread(void* cache);
    void ScanFolder();
    void WriteInfoLocked(bool refresh);

    bool m_DefaultName;
    std::string m_Name;
    int64_t m_Expiry;
    int64_t m_BytesUsed;
    int64_t m_MaximumBytes;
    int m_ExpirationDelay;
    Thread m_ScanThread;
    Mutex m_Mutex;
    std::atomic<bool> m_ScanFinished;
    // Oldest first; equal times keep their order.
    std::multimap<int64_t, AssetCacheEntry> m_Entries;
};

class AssetCacheManager
{
public:
    AssetCacheManager();
    ~AssetCacheManager();
    // Opens the cache "Shared" with no size limit and removes stale
    // temporary folders.
    void Reset();
    void OpenCache(const std::string& name, int64_t maximumBytes, bool defaultName);
    // Stops and forgets the current cache.
    void CloseCache();
    AssetCache* GetCurrentCache() { return m_CurrentCache; }

private:
    bool m_Ready;
    AssetCache* m_CurrentCache;
    bool m_Initialized;
};

// Created on first use, with Reset.
AssetCacheManager& GetAssetCacheManager();

} // namespace Mirel
