/*
 * Keeps a companion file open and serves byte ranges of it from memory. Load drops whatever was
 * held before and either opens the file or keeps just its path; GetRange then reads a range on
 * first request and returns the same buffer for later requests with the same offset and size. Both
 * hold the mutex while they use the descriptor, the ranges and the byte count.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mirel
{

ResourceImage::~ResourceImage()
{
    if (m_File >= 0)
        close(m_File);
}

bool ResourceImage::Load(const std::string& path, bool pathOnly)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Path = path;
    // Frees the buffers, so pointers that GetRange returned before this call are no longer valid.
    m_Ranges.clear();
    m_HeldBytes = 0;
    m_Size = 0;
    if (m_File >= 0)
        close(m_File);
    m_File = -1;
    if (pathOnly)
        return true;

    // Non-blocking, so that a FIFO put in the file's place cannot hang the
    // open; anything but a regular file is then refused.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
    {
        if (file >= 0)
            close(file);
        ErrorString("Resource image couldn't be loaded completely");
        return false;
    }
    if (uint64_t(status.st_size) > kMaxSize)
    {
        close(file);
        ErrorString(Format("Resource image '%s' is too large (%llu bytes, at most %llu): it is not loaded",
                           path.c_str(), (unsigned long long)status.st_size, (unsigned long long)kMaxSize));
        return false;
    }
    m_File = file;
    m_Size = size_t(status.st_size);
    return true;
}

const unsigned char* ResourceImage::GetRange(size_t offset, size_t size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Written as a subtraction so that offset + size cannot wrap: in an image of 100 bytes, offset
    // 90 with size 20 fails because 20 > 10.
    if (m_File < 0 || offset > m_Size || size > m_Size - offset)
        return nullptr;
    const std::pair<size_t, size_t> key(offset, size);
    auto found = m_Ranges.find(key);
    if (found != m_Ranges.end())
        return found->second.get();
    // Damaged objects could ask for overlapping ranges again and again:
    // what is held stays within twice the image.
    if (m_HeldBytes + size > 2 * m_Size)
    {
        ErrorString("Resource image '" + m_Path + "': the objects ask for more data than the image holds");
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size + 1]);
    size_t got = 0;
    while (got < size)
    {
        const ssize_t count = pread(m_File, bytes.get() + got, size - got, off_t(offset + got));
        if (count < 0 && errno == EINTR)
            continue;
        // 0 means the file ended early, for example because it was truncated after Load took its
        // size.
        if (count <= 0)
        {
            ErrorString("Resource image couldn't be loaded completely");
            return nullptr;
        }
        got += size_t(count);
    }
    // Counted only after a complete read, so a failed request does not use up the limit.
    m_HeldBytes += size;
    const unsigned char* result = bytes.get();
    m_Ranges.emplace(key, std::move(bytes));
    return result;
}

} // namespace Mirel
