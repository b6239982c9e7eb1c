/*
 * Wraps a C stream so that reads and writes name their own offset and cost a seek only when the
 * offset or the direction of access changes. ReadAt and WriteAt go through SeekTo, which compares
 * the wanted offset with m_Position, and then advance it by the bytes moved. A failed seek or
 * positioned transfer sets m_Position to -1, which no valid offset equals, so the next positioned
 * call seeks.
 */
#include "Runtime/Utilities/File.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace Mirel
{

namespace
{
constexpr int kOpenAttempts = 5;
constexpr double kOpenRetryPause = 0.2;
const char* const kModeStrings[] = {"rb", "wb", "r+b", "ab"};
} // namespace

FILE* OpenFileWithMode(const std::string& path, int mode)
{
    if (mode < kReadPermission || mode > kAppendPermission)
        return nullptr;
    FILE* stream = fopen(PathToAbsolutePath(path).c_str(), kModeStrings[mode]);
    // A folder opens for reading but has no bytes and no length: it is not a
    // file.
    struct stat status;
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode))
    {
        fclose(stream);
        // Set after fclose, which may change errno itself.
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

File::File()
    : m_Position(0)
    , m_Stream(nullptr)
    , m_LastAccess(kNoAccess)
{
}

File::~File()
{
    Close();
}

bool File::Open(const std::string& path, int mode, int options)
{
    Close();
    m_Path = path;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt)
    {
        m_Stream = OpenFileWithMode(path, mode);
        m_Position = 0;
        if (m_Stream)
        {
            // Appended bytes go to the end of the file, so the tracked position starts there.
            if (mode == kAppendPermission && fseeko(m_Stream, 0, SEEK_END) == 0)
                m_Position = ftello(m_Stream);
            return true;
        }
        // The last attempt leaves before the pause, so retrying sleeps at most four times, 0.8 s
        // in all, on the calling thread.
        if (!(options & kRetryOnOpenFail) || attempt == kOpenAttempts)
            break;
        Thread::Sleep(kOpenRetryPause);
    }
    if (!(options & kSilentReturnOnOpenFail))
        ErrorString("Failed to open file at path: " + path);
    return false;
}

bool File::Close()
{
    if (m_Stream)
    {
        if (fclose(m_Stream) != 0)
            ErrorString("Closing file " + m_Path);
        // fclose ends the stream even when it reports an error, so the pointer is dropped either
        // way.
        m_Stream = nullptr;
    }
    m_LastAccess = kNoAccess;
    m_Path.clear();
    return true;
}

bool File::SeekTo(int64_t position, Access access)
{
    // A C stream must be positioned between a write and a read, even when
    // the position stays the same.
    const bool switching = m_LastAccess != kNoAccess && m_LastAccess != access;
    m_LastAccess = access;
    if (position < 0)
    {
        m_Position = -1;
        return false;
    }
    // After 100 bytes read at offset 0, a read at 100 returns here, while a write at 100 still
    // seeks.
    if (position == m_Position && !switching)
        return true;
    if (fseeko(m_Stream, off_t(position), SEEK_SET) == -1)
    {
        m_Position = -1;
        return false;
    }
    m_Position = position;
    return true;
}

size_t File::ReadAt(int64_t position, void* buffer, size_t length)
{
    if (!m_Stream)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(position, kReadAccess))
        return 0;
    const size_t count = fread(buffer, 1, length, m_Stream);
    // A short count at the end of the file is a normal result. The error flag stays set until
    // cleared and would make later short reads look like failures.
    if (count < length && ferror(m_Stream))
    {
        clearerr(m_Stream);
        m_Position = -1;
        return 0;
    }
    m_Position += int64_t(count);
    return count;
}

bool File::WriteAt(int64_t position, const void* data, size_t length)
{
    if (!m_Stream)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(position, kWriteAccess))
        return false;
    if (fwrite(data, 1, length, m_Stream) != length)
    {
        m_Position = -1;
        return false;
    }
    m_Position += int64_t(length);
    return true;
}

bool File::Write(const void* data, size_t length)
{
    if (!m_Stream)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    // A write straight after a read needs a seek even though the offset is unchanged; SeekTo makes
    // it because the direction differs.
    if (m_LastAccess == kReadAccess && m_Position >= 0 && !SeekTo(m_Position, kWriteAccess))
        return false;
    m_LastAccess = kWriteAccess;
    if (fwrite(data, 1, length, m_Stream) != length)
        return false;
    // An unknown position stays unknown, so that the next positioned call
    // seeks.
    if (m_Position >= 0)
        m_Position += int64_t(length);
    return true;
}

bool File::Lock(int operation, bool block)
{
    if (!m_Stream)
        return false;
    // A lock held elsewhere then makes the call return false at once.
    if (!block)
        operation |= LOCK_NB;
    return flock(fileno(m_Stream), operation) == 0;
}

} // namespace Mirel
