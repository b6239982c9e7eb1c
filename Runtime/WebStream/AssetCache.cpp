/*
 * Keeps downloaded assets in folders on disk, with one open cache per manager and an index of its
 * entries in memory. Opening a cache reads its expiry and starts a thread that measures the entry
 * folders, deletes outdated ones and fills the index; the mutex guards the index and the byte
 * count. Lookups go straight to the disk by a hashed name, so they do not depend on the scan.
 * Making room removes entries in storage time order, and info files are replaced through a synced
 * temporary file.
 */
#include "Runtime/WebStream/AssetCache.h"

#include "Platform/os/OSDigest.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/WebStream/WebStreamsState.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

namespace Mirel
{

namespace
{

int64_t SystemClock()
{
    return int64_t(std::time(nullptr));
}

// Never null: setting a null clock puts SystemClock back, so AssetCacheNow calls it without a
// test. Atomic because the scan thread reads it too.
std::atomic<AssetCacheClock*> gClock(&SystemClock);
std::atomic<AssetCacheWriteStep*> gWriteStep(nullptr);

std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a.back() == '/' ? a + b : a + "/" + b;
}

// Empty lines are dropped, so an index counts the non-empty lines; a last line without a newline
// still counts.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old value must be cleared first. The end test
    // refuses trailing text such as "12x".
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

// The sum of the sizes of every regular file below the folder.
int64_t FolderSize(const std::string& folder)
{
    std::set<std::string> contents;
    if (!GetFolderContentsAtPath(folder, contents))
        return 0;
    int64_t size = 0;
    for (const std::string& entry : contents)
    {
        if (IsDirectoryCreated(entry))
            size += FolderSize(entry);
        else if (IsFileCreated(entry))
            size += GetFileLength(entry);
    }
    return size;
}

std::string LastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// 0 stands for an unknown time: AddEntry does not treat it as expired, and it sorts before every
// positive time.
int64_t ReadEntryStorageTime(const std::string& folder)
{
    std::string text;
    AssetCacheEntryInfo info;
    if (!ReadStringFromFile(&text, JoinPath(folder, "__info")) || !ParseAssetCacheEntryInfo(text, info))
        return 0;
    return info.storageTime;
}

} // namespace

AssetCacheClock* SetAssetCacheClock(AssetCacheClock* clock)
{
    return gClock.exchange(clock ? clock : &SystemClock);
}

int64_t AssetCacheNow()
{
    return gClock.load()();
}

void SetAssetCacheWriteStepForTests(AssetCacheWriteStep* step)
{
    gWriteStep.store(step);
}

void AssetCacheReachedWriteStep(const char* step)
{
    // Loaded once, so a change to null between the test and the call does no harm.
    if (AssetCacheWriteStep* function = gWriteStep.load())
        function(step);
}

std::string GetAssetCachePath(const std::string& name, bool create)
{
    const std::string documents = PlatformGetDocumentsPath();
    const std::string root = documents.empty() ? std::string() : JoinPath(documents, "MirelCache");
    const std::string path = JoinPath(root, name);
    if (create && !path.empty() && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

void CleanAssetCacheTemp()
{
    const std::string temp = GetAssetCachePath("Temp", false);
    if (temp.empty())
        return;
    std::set<std::string> contents;
    if (!GetFolderContentsAtPath(temp, contents))
        return;
    for (const std::string& entry : contents)
    {
        // A lock file in use marks a folder that is still being worked on; without one, or with
        // one nobody uses, the folder is removed as a leftover.
        const std::string lock = JoinPath(entry, "__lock");
        if (IsFileCreated(lock) && IsFileOrFolderInUse(lock))
            continue;
        DeleteFileOrDirectory(entry);
    }
}

std::string StripURLCredentials(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

std::string FormatAssetCacheEntryInfo(const AssetCacheEntryInfo& info)
{
    char line[32];
    // ParseAssetCacheEntryInfo requires this negative first line; the cache's own __info starts
    // with its expiry instead.
    std::string text = "-1\n";
    std::snprintf(line, sizeof(line), "%i\n", int(info.storageTime));
    text += line;
    std::snprintf(line, sizeof(line), "%i\n", int(info.files.size()));
    text += line;
    for (const std::string& name : info.files)
        text += name + "\n";
    // Readers of the original format stop after the counted names.
    text += StripURLCredentials(info.url) + "\n";
    return text;
}

// On false, info.storageTime may already hold the parsed value, so the caller must not use info.
bool ParseAssetCacheEntryInfo(const std::string& text, AssetCacheEntryInfo& info)
{
    const std::vector<std::string> lines = SplitLines(text);
    int64_t first = 0;
    int64_t count = 0;
    if (lines.size() < 3 || !ParseInteger(lines[0], first) || first >= 0 || !ParseInteger(lines[1], info.storageTime) ||
        !ParseInteger(lines[2], count) || count < 0 || uint64_t(count) > lines.size() - 3)
        return false;
    // A count of 0 needs a line after it.
    if (count == 0 && lines.size() < 4)
        return false;
    info.files.assign(lines.begin() + 3, lines.begin() + 3 + count);
    info.url = lines.size() > size_t(3 + count) ? lines[size_t(3 + count)] : std::string();
    return true;
}

std::string FormatAssetCacheInfo(int64_t expiry, int64_t oldest)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)expiry, 1, (unsigned long long)oldest);
    return text;
}

bool SyncFolder(const std::string& path)
{
    const int fd = open(PathToAbsolutePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// Writes beside the target, syncs, then renames over it, so a reader finds the old file or the new
// one, never half of one. Renaming before the sync could leave an incomplete file after a crash.
// Calls for the same path share the .part name and must not overlap.
bool WriteFileDurably(const std::string& path, const std::string& bytes)
{
    const std::string part = path + ".part";
    const std::string absolutePart = PathToAbsolutePath(part);
    const int fd = open(absolutePart.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
        {
            close(fd);
            unlink(absolutePart.c_str());
            return false;
        }
        written += size_t(n);
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!synced || rename(absolutePart.c_str(), PathToAbsolutePath(path).c_str()) != 0)
    {
        unlink(absolutePart.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    SyncFolder(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
    return true;
}

AssetCache::AssetCache()
    : m_DefaultName(true)
    , m_Name("Shared")
    , m_Expiry(INT_MAX)
    , m_BytesUsed(0)
    , m_MaximumBytes(INT64_MAX)
    , m_ExpirationDelay(kExpirationDelay)
    , m_ScanFinished(true)
{
}

AssetCache::~AssetCache()
{
    // The flag also serves as the request to stop. The thread uses this object, so it must end
    // before the members go.
    m_ScanFinished.store(true);
    m_ScanThread.WaitForExit(true);
}

void AssetCache::Initialize(const std::string& name, int64_t maximumBytes, bool defaultName)
{
    m_MaximumBytes = maximumBytes;
    m_DefaultName = defaultName;
    m_Name = name;
    m_Expiry = AssetCacheNow() + m_ExpirationDelay;
    std::string text;
    if (ReadStringFromFile(&text, JoinPath(GetAssetCachePath(m_Name, false), "__info")))
    {
        // One line is the expiry alone; more must be the format number and
        // the oldest time. Anything else counts as no info.
        const std::vector<std::string> lines = SplitLines(text);
        int64_t expiry = 0;
        int64_t format = 0;
        const bool valid = !lines.empty() && ParseInteger(lines[0], expiry) &&
                           (lines.size() == 1 || (ParseInteger(lines[1], format) && format > 0 && lines.size() >= 3));
        if (valid)
            m_Expiry = expiry;
    }
    // Must come before Run: ScanFolder takes a true flag as the request to stop and would leave at
    // the first folder.
    m_ScanFinished.store(false);
    {
        MutexLock lock(m_Mutex);
        m_Entries.clear();
        m_BytesUsed = 0;
    }
    m_ScanThread.Run(&AssetCache::ScanThread, this);
}

void* AssetCache::ScanThread(void* cache)
{
    static_cast<AssetCache*>(cache)->ScanFolder();
    return nullptr;
}

void AssetCache::ScanFolder()
{
    std::set<std::string> contents;
    GetFolderContentsAtPath(GetAssetCachePath(m_Name, false), contents);
    for (const std::string& entry : contents)
    {
        if (m_ScanFinished.load())
            break;
        if (IsDirectoryCreated(entry))
            AddEntry(entry, FolderSize(entry));
    }
    MutexLock lock(m_Mutex);
    // Written even after a stop, with the oldest of the entries found so far; false keeps the
    // expiry.
    WriteInfoLocked(false);
    m_ScanFinished.store(true);
}

void AssetCache::WaitForScan()
{
    m_ScanThread.WaitForExit(false);
}

void AssetCache::AddEntry(const std::string& folder, int64_t size)
{
    const int64_t storageTime = ReadEntryStorageTime(folder);
    // With a delay of 100 and a clock at 1000, a time of 899 is deleted and 900 stays.
    if (storageTime > 0 && storageTime < AssetCacheNow() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    AssetCacheEntry entry;
    entry.path = folder;
    entry.size = size;
    entry.storageTime = storageTime;
    const std::string last = LastPathComponent(folder);
    const size_t at = last.rfind('@');
    if (at != std::string::npos)
        entry.version = std::atoi(last.c_str() + at + 1);
    MutexLock lock(m_Mutex);
    // A download that replaced an entry takes its place in the set too.
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (it->second.path == folder)
        {
            // Taking off the old size first keeps the sum right: replacing 300 bytes with 500 adds
            // 200.
            m_BytesUsed -= it->second.size;
            it = m_Entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
    m_BytesUsed += size;
    m_Entries.emplace(storageTime, entry);
}

void AssetCache::WriteInfo(bool refresh)
{
    MutexLock lock(m_Mutex);
    WriteInfoLocked(refresh);
}

// The caller must hold m_Mutex, since m_Entries and m_Expiry are used here. Without a cache folder
// nothing is written, as none is created here.
void AssetCache::WriteInfoLocked(bool refresh)
{
    const std::string folder = GetAssetCachePath(m_Name, false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (refresh)
        m_Expiry = AssetCacheNow() + m_ExpirationDelay;
    const int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->second.storageTime;
    // A failed write leaves the old info; the next write tries again.
    WriteFileDurably(JoinPath(folder, "__info"), FormatAssetCacheInfo(m_Expiry, oldest));
}

// Removes entries from the oldest on until the room suffices: with a maximum of 100 and 90 used,
// asking for 30 drops entries of 15 and 10, which leaves 35 free.
bool AssetCache::FreeSpace(int64_t bytes)
{
    MutexLock lock(m_Mutex);
    for (auto it = m_Entries.begin(); it != m_Entries.end() && m_MaximumBytes - m_BytesUsed < bytes;)
    {
        const AssetCacheEntry& entry = it->second;
        if (IsDirectoryCreated(entry.path))
        {
            // An entry in use or not deletable is passed over and stays counted, so the result can
            // be false with entries left. A folder already gone is just taken off the sum.
            if (IsFileOrFolderInUse(entry.path) || !DeleteFileOrDirectory(entry.path))
            {
                ++it;
                continue;
            }
        }
        m_BytesUsed -= entry.size;
        it = m_Entries.erase(it);
    }
    return m_MaximumBytes - m_BytesUsed >= bytes;
}

std::string AssetCache::GetEntryPath(const std::string& subPath, bool create) const
{
    const std::string folder = GetAssetCachePath(m_Name, create);
    if (folder.empty())
        return std::string();
    return JoinPath(folder, subPath);
}

// A URL ending in "/b.bundle?x=1" with version 3 hashes "b.bundle@3"; version 0 adds nothing. The
// host plays no part here, so two URLs can share a folder name and FindEntry has to compare the
// stored URL.
std::string AssetCache::GetEntryFolderName(const std::string& url, int version)
{
    std::string name = LastPathComponent(url);
    const size_t question = name.find('?');
    if (question != std::string::npos)
        name.erase(question);
    if (version != 0)
        name += "@" + std::to_string(version);
    return SHA1HexLower(name);
}

std::string AssetCache::FindEntry(const std::string& url, int version) const
{
    const std::string folder = GetEntryPath(GetEntryFolderName(url, version), false);
    std::string text;
    AssetCacheEntryInfo info;
    // The stored URL has no credentials, so the asked one is stripped before comparing. An
    // unreadable info counts as a miss.
    if (folder.empty() || !ReadStringFromFile(&text, JoinPath(folder, "__info")) ||
        !ParseAssetCacheEntryInfo(text, info) || info.url != StripURLCredentials(url))
        return std::string();
    return folder;
}

int64_t AssetCache::GetBytesUsed()
{
    MutexLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<AssetCacheEntry> AssetCache::GetEntries()
{
    MutexLock lock(m_Mutex);
    std::vector<AssetCacheEntry> entries;
    for (const auto& entry : m_Entries)
        entries.push_back(entry.second);
    return entries;
}

AssetCacheManager::AssetCacheManager()
    : m_Ready(false)
    , m_CurrentCache(nullptr)
    , m_Initialized(false)
{
}

AssetCacheManager::~AssetCacheManager()
{
    CloseCache();
}

void AssetCacheManager::CloseCache()
{
    delete m_CurrentCache;
    m_CurrentCache = nullptr;
}

void AssetCacheManager::Reset()
{
    CloseCache();
    OpenCache("Shared", INT64_MAX, false);
    CleanAssetCacheTemp();
    m_Initialized = true;
    m_Ready = true;
}

void AssetCacheManager::OpenCache(const std::string& name, int64_t maximumBytes, bool defaultName)
{
    // Ends the old scan first, since it would write the same __info when a cache is opened again.
    CloseCache();
    m_CurrentCache = new AssetCache();
    // A cache opened again lives on: its expiry moves to a full delay from now.
    const std::string folder = GetAssetCachePath(name, false);
    // Must precede Initialize, which reads the expiry from this file. The oldest time of 0 holds
    // until the scan writes the one it found.
    if (!folder.empty() && IsDirectoryCreated(folder))
        WriteFileDurably(JoinPath(folder, "__info"),
                         FormatAssetCacheInfo(AssetCacheNow() + AssetCache::kExpirationDelay, 0));
    m_CurrentCache->Initialize(name, maximumBytes, defaultName);
}

AssetCacheManager& GetAssetCacheManager()
{
    WebStreamsState& state = *gWebStreamsState;
    // Makes the manager at the first call, once even when threads race; the others wait until
    // Reset is done. gWebStreamsState must be set before.
    std::call_once(state.assetCacheMade,
                   [&state]
                   {
                       state.assetCache.reset(new AssetCacheManager());
                       state.assetCache->Reset();
                   });
    return *state.assetCache;
}

} // namespace Mirel
