#pragma once

// Process-wide settings the player makes before anything else runs, so that
// a full disk or a file-size limit makes a write fail instead of ending the
// player.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

// The largest size of the driver's shader cache, and the free space its
// folder's disk must have at start-up for the cache to be used (4 times the
// cap: Mesa's cache thread dies with SIGBUS when it writes to a full disk).
constexpr uint64_t kDriverShaderCacheCapBytes = uint64_t(32) << 20;

// What the player does with Mesa's on-disk shader cache: the environment to
// set before the GL driver loads, the cache folder when the cache is used,
// and otherwise the one line that says why it is not.
struct DriverShaderCacheChoice
{
    std::vector<std::pair<std::string, std::string>> environment;
    std::string folder;
    std::string line;
};

// Reads the environment through `lookup` (getenv in the player). The cache
// lives in "$XDG_CACHE_HOME/vexil/driver-shaders" ("~/.cache" without
// XDG_CACHE_HOME), capped at `capBytes`, and is used only when that folder
// can be made and written, its disk has 4 x `capBytes` free and no file-size
// limit (`ulimit -f`) is below the cap; otherwise it is off. A
// MESA_SHADER_CACHE_DISABLE (or the older MESA_GLSL_CACHE_DISABLE) the user
// set leaves the cache to Mesa and the user. Makes the folder, and writes
// nothing else.
DriverShaderCacheChoice ChooseDriverShaderCache(const std::function<const char*(const char*)>& lookup,
                                                uint64_t capBytes = kDriverShaderCacheCapBytes);

// Chooses for this process and sets its environment; returns the line to
// show (empty when the cache is used). Must run before the GL driver loads
// and before any other thread starts.
std::string SetUpDriverShaderCache();

// Keeps freed heap memory in the process for reuse, as glibc does of itself
// only once the process has freed a large block: Mesa's software rasteriser
// takes megabytes of scene memory for a frame of many state changes (a GUI)
// and frees it at the frame's end. With glibc's starting limits that memory
// goes back to the system after every frame and is faulted in again the
// next, which made such frames several times slower in a fresh process. The
// limits are glibc's own largest (32 MB a block from the heap, 64 MB free
// kept at its top).
void KeepFreedHeapMemory();

// A write past the file-size limit (`ulimit -f`) fails with EFBIG, which the
// writer reports, instead of raising SIGXFSZ, which would end the process.
void IgnoreFileSizeLimitSignal();

// The start fills some twenty megabytes of heap (the scene, the driver's
// context, the scripts' runtime): large pages under the first stretch of the
// main heap spare a fault every 4 KB, which on a virtual machine cost more
// than the start's own work there. Called after KeepFreedHeapMemory, whose
// limits keep a block of this size in the heap.
constexpr size_t kStartHeapLargePageBytes = size_t(30) << 20;
void BackStartHeapWithLargePages();

} // namespace Mirel
