#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Mirel
{

// Open modes of File::Open and OpenFileWithMode.
enum FilePermission
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb", truncating
    kReadWritePermission = 2, // "r+b", an existing file
    kAppendPermission = 3,    // "ab"
};

// Open options (bits).
enum FileOpenOptions
{
    kNormalBehavior = 0,
    // No message when the open finally fails.
    kSilentReturnOnOpenFail = 1,
    // Up to 5 attempts, 0.2 s apart (for files another process briefly holds).
    kRetryOnOpenFail = 2,
};

// flock operations of File::Lock.
enum FileLockOperation
{
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// fopen of the path made absolute against the base folder, with the mode's C
// string; null on failure, for an unknown mode and for a folder.
FILE* OpenFileWithMode(const std::string& path, int mode);

// A file with positioned reads and writes. It remembers where its stream
// stands and seeks only when a call asks for another position. One thread
// uses a File at a time.
class File
{
public:
    File();
    // Closes the stream when it is still open.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what is open, then opens path (as passed in, resolved against
    // the base folder). Reports "Failed to open file at path: " unless
    // kSilentReturnOnOpenFail is given.
    bool Open(const std::string& path, int mode, int options = kNormalBehavior);
    // Always true; a failing fclose is reported.
    bool Close();
    bool IsOpen() const { return m_Stream != nullptr; }
    const std::string& GetPath() const { return m_Path; }
    // The offset the stream is known to stand at; -1 after a failed seek,
    // a read error or a short positioned write.
    int64_t GetPosition() const { return m_Position; }

    // Reads up to length bytes at position; returns the count (short at the
    // end of the file, 0 on failure).
    size_t ReadAt(int64_t position, void* buffer, size_t length);
    bool WriteAt(int64_t position, const void* data, size_t length);
    // Writes at the current position.
    bool Write(const void* data, size_t length);
    // flock on the stream (kFileLockExclusive or kFileLockUnlock); without
    // block the call does not wait. True when the call succeeded.
    bool Lock(int operation, bool block);

private:
    enum Access
    {
        kNoAccess,
        kReadAccess,
        kWriteAccess,
    };
    bool SeekTo(int64_t position, Access access);

    int64_t m_Position;
    std::string m_Path;
    FILE* m_Stream;
    Access m_LastAccess;
};

} // namespace Mirel
