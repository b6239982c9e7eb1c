/*
 * Serves a file on disk as fixed-size blocks. PinBlock finds a block or loads it through
 * ReadFromFile and counts a pin; UnpinBlock gives the pin back and trims the cache. Reads go
 * through UseFile, which shares a small table of open files between all caches, so a cache may
 * find its file closed by another one and reopens it on its next read. Bytes that cannot be read
 * are delivered as zeros, together with a false result.
 */
#include "Runtime/Serialize/FileCache.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Mirel
{

class CachedFileHandle
{
public:
    explicit CachedFileHandle(const std::string& path)
        : m_Path(path)
    {
    }
    ~CachedFileHandle() { Close(); }

    bool IsOpen() const { return m_FD >= 0; }
    bool Open()
    {
        // UseFile calls this only while the handle is closed; opening twice would lose the first
        // descriptor.
        m_FD = ::open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
        return m_FD >= 0;
    }
    void Close()
    {
        if (m_FD >= 0)
            ::close(m_FD);
        m_FD = -1;
    }
    // Reads up to size bytes at position; returns the number read.
    size_t ReadAt(void* destination, size_t position, size_t size)
    {
        size_t done = 0;
        while (done < size)
        {
            // pread takes the offset itself, so no file position has to be kept. It may return
            // fewer bytes than asked, hence the loop.
            ssize_t n = ::pread(m_FD, static_cast<char*>(destination) + done, size - done, off_t(position + done));
            // A signal interrupted the call before any byte was read: the same range is tried
            // again.
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file, a negative value an error; the caller sees both as a
            // short count.
            if (n <= 0)
                break;
            done += size_t(n);
        }
        return done;
    }

private:
    std::string m_Path;
    int m_FD = -1;
};

namespace
{
// The open-file table shared by every FileCacherRead. Unguarded: every user
// of serialized files reads under the persistent manager's lock.
struct OpenFileSlot
{
    CachedFileHandle* handle;
    uint64_t stamp;
};
OpenFileSlot gOpenFiles[FileCacherRead::kOpenFileSlots];
uint64_t gOpenFileCounter = 0;

// Makes the handle open, closing the least recently used other file when all
// slots are taken. False when the file cannot be opened.
bool UseFile(CachedFileHandle& handle, const std::string& path)
{
    // Counted up before use, so a used slot has a stamp of at least 1 and sorts after the empty
    // ones, which hold 0.
    ++gOpenFileCounter;
    for (OpenFileSlot& slot : gOpenFiles)
    {
        if (slot.handle == &handle)
        {
            slot.stamp = gOpenFileCounter;
            if (handle.IsOpen())
                return true;
            if (handle.Open())
                return true;
            ErrorString(Format("Could not open file %s for read", path.c_str()));
            return false;
        }
    }
    // Empty slots win through their stamp 0. Stamps 7, 0, 3, 9, 4 choose index 1; stamps 7, 5, 3,
    // 9, 4 choose index 2, whose file is closed.
    int oldest = 0;
    for (int i = 1; i < FileCacherRead::kOpenFileSlots; ++i)
    {
        if (gOpenFiles[i].stamp < gOpenFiles[oldest].stamp)
            oldest = i;
    }
    if (gOpenFiles[oldest].handle)
        gOpenFiles[oldest].handle->Close();
    // The slot is taken before the open is tried. After a failed open the closed handle stays
    // listed, and the next call finds it in the loop above and tries again.
    gOpenFiles[oldest].handle = &handle;
    gOpenFiles[oldest].stamp = gOpenFileCounter;
    if (handle.Open())
        return true;
    ErrorString(Format("Could not open file %s for read", path.c_str()));
    return false;
}

// Must run before the handle is freed, or the table would keep a dangling pointer that a later
// eviction would close.
void ForgetFile(CachedFileHandle& handle)
{
    for (OpenFileSlot& slot : gOpenFiles)
    {
        if (slot.handle == &handle)
        {
            slot.handle = nullptr;
            slot.stamp = 0;
        }
    }
    handle.Close();
}

std::string AbsolutePath(const std::string& path)
{
    // Made absolute once, so that reopening after an eviction does not depend on the current
    // directory.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}
} // namespace

// A zero block size becomes 1. m_File is built from m_Path, so m_Path has to stay declared before
// it.
FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t cachedBlockLimit)
    : m_BlockSize(blockSize ? blockSize : 1)
    , m_CachedBlockLimit(cachedBlockLimit)
    , m_FileSize(0)
    , m_UseCounter(0)
    , m_Path(AbsolutePath(path))
    , m_File(new CachedFileHandle(m_Path))
{
    // Without a regular file at the path the size stays 0, and blocks then pin as empty ranges
    // without a read.
    struct stat info;
    if (::stat(m_Path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        m_FileSize = size_t(info.st_size);
}

FileCacherRead::~FileCacherRead()
{
    ForgetFile(*m_File);
}

bool FileCacherRead::HasOpenFile() const
{
    return m_File->IsOpen();
}

bool FileCacherRead::ReadFromFile(void* destination, size_t position, size_t size)
{
    if (!UseFile(*m_File, m_Path))
    {
        std::memset(destination, 0, size);
        return false;
    }
    size_t got = m_File->ReadAt(destination, position, size);
    if (got < size)
    {
        std::memset(static_cast<char*>(destination) + got, 0, size - got);
        return false;
    }
    return true;
}

bool FileCacherRead::PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end)
{
    size_t blockStart = block * m_BlockSize;
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
    {
        // When every block is pinned nothing can be evicted and the cache grows past its limit;
        // UnpinBlock shrinks it again.
        if (m_Blocks.size() >= m_CachedBlockLimit)
            EvictOne();
        CachedBlock fresh;
        // Zero-filled so that a block that cannot be read never shows
        // leftover memory.
        fresh.data.reset(new unsigned char[m_BlockSize]());
        // With a file of 2500 bytes and blocks of 1000, block 2 starts at 2000 and reads 500
        // bytes; block 3 starts past the end, reads nothing and counts as complete.
        size_t n = blockStart < m_FileSize ? std::min(m_FileSize - blockStart, m_BlockSize) : 0;
        // A failed read is cached as well: later pins return false without a new attempt until the
        // block is evicted.
        fresh.complete = n == 0 || ReadFromFile(fresh.data.get(), blockStart, n);
        found = m_Blocks.emplace(block, std::move(fresh)).first;
    }
    CachedBlock& cached = found->second;
    cached.lastUse = ++m_UseCounter;
    ++cached.pinCount;
    start = cached.data.get();
    end = start + (blockStart < m_FileSize ? std::min(m_BlockSize, m_FileSize - blockStart) : 0);
    return cached.complete;
}

void FileCacherRead::UnpinBlock(size_t block)
{
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
        return;
    if (found->second.pinCount > 0)
        --found->second.pinCount;
    // The block just released may itself be the one evicted, so its pointers are invalid after the
    // last unpin.
    if (found->second.pinCount == 0 && m_Blocks.size() > m_CachedBlockLimit)
        EvictOne();
}

void FileCacherRead::EvictOne()
{
    // The least recently used unpinned block; the map is ordered by index,
    // so on equal stamps the lowest index wins.
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        if (it->second.pinCount != 0)
            continue;
        if (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse)
            victim = it;
    }
    if (victim != m_Blocks.end())
        m_Blocks.erase(victim);
}

bool FileCacherRead::ReadUncached(void* destination, size_t position, size_t size)
{
    if (size == 0)
        return true;
    // Compared by subtraction, since position + size could overflow.
    if (position > m_FileSize || m_FileSize - position < size)
    {
        // Clamped to the file: what lies beyond it reads as zeros and the
        // read fails.
        AssertMsg(false, "m_FileSize - position < size");
        size_t available = position < m_FileSize ? m_FileSize - position : 0;
        std::memset(static_cast<char*>(destination) + available, 0, size - available);
        if (available)
            ReadFromFile(destination, position, available);
        return false;
    }
    return ReadFromFile(destination, position, size);
}

} // namespace Mirel
