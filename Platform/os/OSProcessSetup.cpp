/*
 * Decides whether Mesa may keep its shader cache on disk and applies that, with heap and signal
 * settings, to the running process. The decision is plain data: a variable the user set ends it at
 * once, then the file-size limit, the folder and the disk space are checked in turn, and the first
 * failure returns a choice that turns the cache off and says why. A separate step copies the
 * choice into the environment.
 */
#include "Platform/os/OSProcessSetup.h"

#include "Runtime/Utilities/LargePageHeap.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Mirel
{

namespace
{

std::string Megabytes(uint64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

// The argument is the tail of the message. The folder stays empty, and the non-empty line tells
// the caller that the cache is not used.
DriverShaderCacheChoice Off(std::string line)
{
    DriverShaderCacheChoice choice;
    // Neither variable is the user's here: the newer name is the one Mesa
    // reads, the older one is for older drivers.
    choice.environment = {{"MESA_SHADER_CACHE_DISABLE", "true"}, {"MESA_GLSL_CACHE_DISABLE", "true"}};
    choice.line = "vexil: the driver's shader cache is off: " + line;
    return choice;
}

// A file made and removed in the folder: permissions, a read-only mount and
// a full inode table all show, also for root, which access() would not.
bool CanCreateFileIn(const std::string& folder, std::string& reason)
{
    const std::string probe = folder + "/.write-test-" + std::to_string(getpid());
    // O_EXCL refuses a name that already exists, so the unlink below removes a file made here and
    // not someone else's.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

} // namespace

DriverShaderCacheChoice ChooseDriverShaderCache(const std::function<const char*(const char*)>& lookup,
                                                uint64_t capBytes)
{
    // A variable counts as set even when its value is empty or "false", since only the pointer is
    // tested. This choice has no environment entries, so nothing of the user's is overwritten.
    for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"})
    {
        if (const char* value = lookup(name))
        {
            DriverShaderCacheChoice choice;
            choice.line = std::string("vexil: the driver's shader cache is left as ") + name + "=" + value + " sets it";
            return choice;
        }
    }

    // Under a file-size limit (`ulimit -f`) below the cap the cache's writes
    // would fail part-way.
    struct rlimit fileSize = {};
    if (getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY &&
        uint64_t(fileSize.rlim_cur) < capBytes)
        return Off("the file-size limit (" + std::to_string(uint64_t(fileSize.rlim_cur) >> 10) + " KB) is below its " +
                   Megabytes(capBytes) + " cap");

    // A relative XDG_CACHE_HOME is invalid and ignored, as the base
    // directory rules say.
    std::filesystem::path base;
    const char* cacheHome = lookup("XDG_CACHE_HOME");
    const char* home = lookup("HOME");
    if (cacheHome && cacheHome[0] == '/')
        base = cacheHome;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".cache";
    else
        return Off("no cache folder (neither XDG_CACHE_HOME nor HOME is an absolute path)");
    const std::string folder = (base / "vexil" / "driver-shaders").lexically_normal().string();

    std::error_code error;
    // A status that cannot be read counts as not existing, so create_directories below runs and
    // supplies the reason.
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return Off(folder + " is not a folder");
    if (!std::filesystem::exists(status))
    {
        std::filesystem::create_directories(folder, error);
        if (error)
            return Off(folder + " cannot be made (" + error.message() + ")");
    }
    std::string reason;
    if (!CanCreateFileIn(folder, reason))
        return Off(folder + " cannot be written (" + reason + ")");
    struct statvfs disk = {};
    if (statvfs(folder.c_str(), &disk) != 0)
        return Off("the free space of " + folder + "'s disk is unknown (" + std::strerror(errno) + ")");
    const uint64_t free = uint64_t(disk.f_bavail) * uint64_t(disk.f_frsize);
    // Dividing the free space avoids the overflow 4 x capBytes could have. With a 32 MB cap, 128
    // MB free passes and 127 MB does not.
    if (free / 4 < capBytes)
        return Off(Megabytes(free) + " free on the disk of " + folder + ", less than 4 x its " + Megabytes(capBytes) +
                   " cap");

    DriverShaderCacheChoice choice;
    choice.folder = folder;
    // The line stays empty, which marks the cache as used. A 32 MB cap is handed over as "32768K".
    choice.environment = {{"MESA_SHADER_CACHE_DISABLE", "false"},
                          {"MESA_SHADER_CACHE_DIR", folder},
                          {"MESA_SHADER_CACHE_MAX_SIZE", std::to_string(capBytes >> 10) + "K"}};
    return choice;
}

std::string SetUpDriverShaderCache()
{
    const DriverShaderCacheChoice choice = ChooseDriverShaderCache([](const char* name) { return getenv(name); });
    // The 1 replaces values already there, such as an inherited cache folder.
    for (const auto& [name, value] : choice.environment)
        setenv(name.c_str(), value.c_str(), 1);
    return choice.line;
}

void KeepFreedHeapMemory()
{
    // Setting these also stops glibc from adjusting its thresholds by itself.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

// The static is built on the first call; later calls do nothing.
void BackStartHeapWithLargePages()
{
    // Held to the end of the process.
    static const LargePageHeapStretch stretch(kStartHeapLargePageBytes);
}

} // namespace Mirel
