#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace Mirel
{

// The base folder that relative paths are resolved against: empty at start,
// set once by the player start-up to the data folder, then only read.
std::string GetCurrentDirectory();
void SetCurrentDirectory(const std::string& path);
// The path unchanged when absolute, else joined to the base folder.
std::string PathToAbsolutePath(const std::string& path);

// A regular file exists at the path.
bool IsFileCreated(const std::string& path);
// The path can be opened as a folder.
bool IsDirectoryCreated(const std::string& path);
// True when the folder exists or was made (mode 0755); false when a file is
// in the way or mkdir fails. The parent must exist.
bool CreateDirectory(const std::string& path);
// Like CreateDirectory, making missing parent folders too.
bool CreateDirectoryRecursive(const std::string& path);
// Deletes a file, or a folder with everything in it. Symbolic links are
// removed, never followed. An empty path is refused (it would name the whole
// base folder).
bool DeleteFileOrDirectory(const std::string& path);
// Adds the folder's entries (as path joined with the name) to the set,
// skipping hidden entries, "cvs" folders, "~" backups and ".tmp" files.
// False when the folder cannot be opened.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& contents);
// True when another open of the file holds an exclusive advisory lock on it,
// or, for a folder, on any file listed in it.
bool IsFileOrFolderInUse(const std::string& path);

// The file's length in bytes; 0 when it cannot be opened.
int64_t GetFileLength(const std::string& path);
// The whole file; false (and an empty string) when it cannot be read whole.
bool ReadStringFromFile(std::string* output, const std::string& path);
// Reading a file that comes from outside (preferences, assemblies, replay
// files, descriptions): only a regular file is read, of at most maximum
// bytes. It is opened without blocking and checked on the open descriptor,
// so a FIFO, device or folder is refused rather than waited on or read for
// ever, and a file that grows past the bound while it is read is refused too.
enum ReadRegularFileResult
{
    kReadRegularFileDone,
    kReadRegularFileMissing, // nothing at the path, or a folder on the way is missing
    kReadRegularFileNotRegular,
    kReadRegularFileTooLarge,
    kReadRegularFileFailed,
};
// On Missing and Failed the system's reason is in reason; on TooLarge,
// fileSize (when given) holds the size the file had when it was opened.
ReadRegularFileResult ReadRegularFile(const std::string& path, size_t maximum, std::string& bytes, std::string& reason,
                                      uint64_t* fileSize = nullptr);
// ReadRegularFile for a file the user names on the command line: false with
// error saying why, after the name ("Input replay file 'F'"), when it is not
// there, not a regular file, over maximum bytes or cannot be read.
bool ReadNamedRegularFile(const std::string& name, const std::string& path, size_t maximum, std::string& bytes,
                          std::string& error);
// The first length bytes of the file; false when it is shorter.
bool ReadFromFile(const std::string& path, void* buffer, size_t length);
// Creates or truncates the file and writes the bytes.
bool WriteBytesToFile(const void* data, size_t length, const std::string& path);

// The application's data folder: "Data" in the bundle.
std::string GetAppDataFolder();
// The documents and caches folders of the platform, created on first use;
// empty when the platform has none or it cannot be made.
std::string GetPersistentDataFolder();
std::string GetTemporaryCacheFolder();

} // namespace Mirel
