#pragma once

// The web streams' process-wide state, in one record: made by
// InstallWebStreams, destroyed by CleanupWebStreams, started over by tests
// through ResetLayerStateForTests("web streams").

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LayerState.h"
#include "Runtime/Utilities/ListNode.h"
#include "Runtime/WebStream/WWW.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Mirel
{

class AssetCacheManager;
class MirelWebStream;
class iPhoneWWW;

// Every stream that still counts levels, and the lock that guards the list
// and every stream's reference count. Recursive: a stream unlinks itself
// while the frame's update holds it.
struct WebStreamList
{
    Mutex mutex;
    List<MirelWebStream> streams;
};

// Spare chunk buffers of the streams' decompression.
struct WebStreamChunkPool
{
    std::mutex mutex;
    std::vector<uint8_t*> buffers;
};

struct WebStreamsState
{
    WebStreamsState();
    WebStreamsState(const WebStreamsState&) = delete;
    WebStreamsState& operator=(const WebStreamsState&) = delete;
    // Frees the spare buffers and closes the asset cache. Downloads still
    // waiting for the main thread stay: deleting one reaches this state.
    ~WebStreamsState();

    WebStreamList streams;
    WebStreamChunkPool chunks;
    // Downloads whose last reference went off the main thread, deleted by
    // the main thread's next download update.
    std::mutex pendingDeletesMutex;
    std::vector<iPhoneWWW*> pendingDeletes;
    // How long a download may wait for bytes, and run in all.
    WWWTimeLimits timeLimits;
    uint64_t maxDownloadBytes = kDefaultWWWMaxDownloadBytes;
    // The asset cache, opened on first use (from any thread).
    std::once_flag assetCacheMade;
    std::unique_ptr<AssetCacheManager> assetCache;
};

extern LayerState<WebStreamsState> gWebStreamsState;

} // namespace Mirel
