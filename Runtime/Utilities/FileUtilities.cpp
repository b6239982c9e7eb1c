/*
 * Provides path, folder and whole-file helpers over POSIX calls. Relative paths are resolved
 * against a base folder kept in one process-wide string; SetCurrentDirectory changes that string,
 * not the process's working directory, and must not run while another thread resolves a path. The
 * folder helpers resolve through PathToAbsolutePath, and those built on File reach it through
 * OpenFileWithMode. ReadRegularFile stands apart: it passes its path to open unchanged and works
 * on a descriptor of its own.
 */
#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mirel
{

namespace
{

constexpr mode_t kFolderMode = 0755;

// Built on first use, so it is ready even for callers that run during static initialisation.
std::string& BaseFolder()
{
    static std::string base;
    return base;
}

bool EndsWith(const std::string& text, const char* suffix, size_t suffixLength, bool ignoreCase)
{
    // Keeps the subtraction below from wrapping around.
    if (text.size() < suffixLength)
        return false;
    const std::string tail = text.substr(text.size() - suffixLength);
    return ignoreCase ? StrICmp(tail.c_str(), suffix) == 0 : tail == suffix;
}

// Names that folder listings leave out. Case is ignored for cvs and .tmp: Scene.TMP is skipped,
// Scene.tmp2 is listed.
bool IsSkippedFolderEntry(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return true;
    if (StrICmp(name.c_str(), "cvs") == 0)
        return true;
    if (name.back() == '~')
        return true;
    return name.size() >= 4 && EndsWith(name, ".tmp", 4, true);
}

// 0 on success, else the failing call's code.
int DeleteRecursive(const std::string& path)
{
    struct stat status;
    // lstat does not follow a symbolic link, so a link to a folder is removed itself and the
    // folder's contents stay.
    if (lstat(path.c_str(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str());

    DIR* folder = opendir(path.c_str());
    if (!folder)
        return -1;
    int result = 0;
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The first failure ends the walk; entries deleted before it stay deleted.
        result = DeleteRecursive(AppendPathName(path, name));
        if (result != 0)
            break;
    }
    closedir(folder);
    if (result != 0)
        return result;
    // rmdir takes only an empty folder, which is why the entries go first.
    return rmdir(path.c_str());
}

// An empty result means that the platform gave no path or that the folder could not be made.
std::string CreatedFolderOrEmpty(const std::string& folder)
{
    if (!folder.empty() && CreateDirectoryRecursive(folder))
        return folder;
    return std::string();
}

} // namespace

std::string GetCurrentDirectory()
{
    return BaseFolder();
}

void SetCurrentDirectory(const std::string& path)
{
    BaseFolder() = path;
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    return AppendPathName(BaseFolder(), path);
}

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Tests by opening, so an existing folder that the process may not read counts as not created.
bool IsDirectoryCreated(const std::string& path)
{
    DIR* folder = opendir(PathToAbsolutePath(path).c_str());
    if (!folder)
        return false;
    closedir(folder);
    return true;
}

// Makes the last component only: a missing parent makes mkdir fail. A folder that is already there
// is a success, a regular file in its place a failure.
bool CreateDirectory(const std::string& path)
{
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    return mkdir(PathToAbsolutePath(path).c_str(), kFolderMode) == 0;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    const std::string absolute = PathToAbsolutePath(path);
    if (absolute.empty())
        return false;
    // Make each folder from the top down; those that exist are passed.
    std::string partial = IsAbsoluteFilePath(absolute) ? "/" : "";
    for (const std::string& component : FindSeparatedPathComponents(absolute.data(), absolute.size(), '/'))
    {
        partial = AppendPathName(partial, component);
        if (IsDirectoryCreated(partial))
            continue;
        // A regular file in the way ends the walk; folders already made above it stay.
        if (IsFileCreated(partial))
            return false;
        // Another process may make the folder at the same time.
        if (mkdir(partial.c_str(), kFolderMode) != 0 && !(errno == EEXIST && IsDirectoryCreated(partial)))
            return false;
    }
    return true;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    // Refused before it is resolved against the base folder, where a recursive delete could take
    // the base folder itself.
    if (path.empty())
        return false;
    return DeleteRecursive(PathToAbsolutePath(path)) == 0;
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& contents)
{
    DIR* folder = opendir(PathToAbsolutePath(path).c_str());
    if (!folder)
        return false;
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || IsSkippedFolderEntry(name))
            continue;
        // Entries are joined to the path as passed in, not to its absolute form, and are added to
        // what contents already holds.
        contents.insert(AppendPathName(path, name));
    }
    closedir(folder);
    return true;
}

bool IsFileOrFolderInUse(const std::string& path)
{
    if (IsDirectoryCreated(path))
    {
        std::set<std::string> contents;
        GetFolderContentsAtPath(path, contents);
        // One entry in use is enough for the whole folder; entries that the listing skips are not
        // tested.
        for (const std::string& entry : contents)
        {
            if (IsFileOrFolderInUse(entry))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(path))
        return false;

    File file;
    // A file that exists but cannot be opened counts as in use.
    if (!file.Open(path, kReadPermission, kNormalBehavior))
        return true;
    // Tries the lock without waiting and reads a refusal as in use. flock is advisory, so only
    // holders that lock with flock themselves are noticed.
    const bool inUse = !file.Lock(kFileLockExclusive, false);
    file.Lock(kFileLockUnlock, false);
    file.Close();
    return inUse;
}

// 0 stands for an empty file and for one that cannot be opened, so the two readers below open the
// file before they ask for its length.
int64_t GetFileLength(const std::string& path)
{
    FILE* stream = OpenFileWithMode(path, kReadPermission);
    if (!stream)
        return 0;
    int64_t length = 0;
    if (fseeko(stream, 0, SEEK_END) == 0)
        length = ftello(stream);
    fclose(stream);
    return length;
}

bool ReadStringFromFile(std::string* output, const std::string& path)
{
    output->clear();
    File file;
    if (!file.Open(path, kReadPermission, kNormalBehavior))
        return false;
    const int64_t length = GetFileLength(path);
    if (length < 0)
        return false;
    output->resize(size_t(length));
    // A short read, as when the file shrank after it was measured, fails the whole call and leaves
    // output empty.
    if (length > 0 && file.ReadAt(0, &(*output)[0], size_t(length)) != size_t(length))
    {
        output->clear();
        return false;
    }
    return true;
}

bool ReadFromFile(const std::string& path, void* buffer, size_t length)
{
    File file;
    if (!file.Open(path, kReadPermission, kNormalBehavior))
        return false;
    // A longer file is accepted and only its first length bytes are read; a shorter one fails
    // before the buffer is touched.
    if (GetFileLength(path) < int64_t(length))
        return false;
    return file.ReadAt(0, buffer, length) == length;
}

bool WriteBytesToFile(const void* data, size_t length, const std::string& path)
{
    File file;
    // Opening truncates, so the old contents are gone even when the write then fails.
    if (!file.Open(path, kWritePermission, kNormalBehavior))
        return false;
    const bool written = file.Write(data, length);
    file.Close();
    return written;
}

std::string GetAppDataFolder()
{
    return AppendPathName(PlatformGetBundlePath(), "Data");
}

std::string GetPersistentDataFolder()
{
    return CreatedFolderOrEmpty(PlatformGetDocumentsPath());
}

std::string GetTemporaryCacheFolder()
{
    return CreatedFolderOrEmpty(PlatformGetCachesPath());
}

ReadRegularFileResult ReadRegularFile(const std::string& path, size_t maximum, std::string& bytes, std::string& reason,
                                      uint64_t* fileSize)
{
    bytes.clear();
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. The type is checked
    // afterwards on the descriptor, so the file tested is the file read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        reason = std::strerror(errno);
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist and
        // counts as missing.
        return errno == ENOENT || errno == ENOTDIR ? kReadRegularFileMissing : kReadRegularFileFailed;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
    {
        reason = std::strerror(errno);
        close(fd);
        return kReadRegularFileFailed;
    }
    if (!S_ISREG(status.st_mode))
    {
        close(fd);
        return kReadRegularFileNotRegular;
    }
    // Stored before the limit is checked, so a caller told that the file is too large still learns
    // its size.
    if (fileSize)
        *fileSize = uint64_t(status.st_size);
    if (uint64_t(status.st_size) > maximum)
    {
        close(fd);
        return kReadRegularFileTooLarge;
    }
    bytes.reserve(size_t(status.st_size));
    char buffer[65536];
    // Reads until read returns 0 rather than up to the measured size, so a file that shrank
    // meanwhile still succeeds with fewer bytes.
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            reason = std::strerror(errno);
            close(fd);
            bytes.clear();
            return kReadRegularFileFailed;
        }
        if (n == 0)
            break;
        // The file may have grown since it was measured.
        if (bytes.size() + size_t(n) > maximum)
        {
            close(fd);
            bytes.clear();
            return kReadRegularFileTooLarge;
        }
        bytes.append(buffer, size_t(n));
    }
    close(fd);
    return kReadRegularFileDone;
}

bool ReadNamedRegularFile(const std::string& name, const std::string& path, size_t maximum, std::string& bytes,
                          std::string& error)
{
    std::string reason;
    switch (ReadRegularFile(path, maximum, bytes, reason))
    {
    case kReadRegularFileDone:
        return true;
    case kReadRegularFileNotRegular:
        error = name + " is not a regular file";
        return false;
    case kReadRegularFileTooLarge:
        error = name + " is larger than " + std::to_string(maximum) + " bytes";
        return false;
    // Missing and failed reads share this message; the system's reason is not passed on.
    default:
        error = name + " cannot be read";
        return false;
    }
}

} // namespace Mirel
