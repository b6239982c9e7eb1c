#pragma once

// A compressed web stream that is still downloading, unpacked while it
// arrives. The receiving thread queues the bytes in 128 KB chunks; a thread
// of the stream's own parses the header and decodes full chunks (the last
// one may be short once the download is complete); the main thread counts,
// once a frame, how many leading levels are complete.

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/ListNode.h"
#include "Runtime/WebStream/WebStreamHeader.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace Mirel
{

class CompressedFileStream;

extern const char* const kWebStreamErrorBadLength;

class MirelWebStream
{
public:
    static constexpr size_t kChunkSize = 131072;
    // Spare chunk buffers kept for the next stream.
    static constexpr size_t kPooledChunks = 4;

    // With a cache URL the files go to the asset cache on disk under that
    // URL and version; without one they stay in memory. The reference count
    // starts at 0.
    MirelWebStream(const char* cacheURL, int cacheVersion);
    MirelWebStream(const MirelWebStream&) = delete;
    MirelWebStream& operator=(const MirelWebStream&) = delete;

    void Retain();
    // The release that takes the count to 0 destroys the stream: its thread
    // is stopped and every chunk goes back.
    void Release();

    // Downloaded bytes, in order; complete after the last byte.
    void FeedDownloadData(const uint8_t* bytes, size_t length, bool downloadComplete);
    // The download failed before its end: the stream ends with the error (a
    // constant text) unless it already has one.
    void FailDownload(const char* error);

    // Main thread, once a frame (UpdateWebStreams).
    void UpdateProgress();
    // Waits until the decompression thread has ended (the download completed
    // or failed), then counts the levels.
    void WaitForDecompression();

    bool IsReady() const { return m_Ready; }
    const char* GetError() const { return m_Error.load(std::memory_order_acquire); }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    // Read only once IsHeaderParsed is true.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    int GetLevelsAvailable() const { return m_LevelsAvailable; }
    bool IsDecompressionFinished() const { return m_DecompressionFinished.load(std::memory_order_acquire); }
    CompressedFileStream& GetCompressedStream() { return *m_Stream; }
    Thread& GetDecompressionThread() { return m_Thread; }
    // The queued chunks and the bytes in them (a chunk being filled is not
    // counted).
    size_t GetQueuedChunkCount();
    size_t GetQueuedBytes();

    // Spare buffers in the pool, for tests of the recycling.
    static size_t GetPooledChunkCount();
    // Every stream still counting levels, under the global stream lock.
    static void UpdateAll();

private:
    struct Chunk
    {
        size_t used;
        uint8_t* buffer;
    };

    ~MirelWebStream();
    static void* DecompressionThread(void* userData);
    void RunDecompression();
    // False when the thread must end.
    bool ProcessChunk(Chunk chunk);
    void FinishStream();
    void SetError(const char* error);

    int m_LevelsAvailable;
    int m_ReferenceCount;
    bool m_Ready;
    std::atomic<bool> m_HeaderParsed;
    std::atomic<bool> m_Abort;
    std::atomic<bool> m_DownloadComplete;
    std::atomic<bool> m_DecompressionFinished;
    std::atomic<const char*> m_Error;
    WebStreamHeader m_Header;
    Thread m_Thread;
    ListNode<MirelWebStream> m_ListNode;
    CompressedFileStream* m_Stream;
    std::deque<Chunk> m_Queue;
    // Guards the queue and the download-complete and abort flags' changes,
    // so that the thread's wait sees each of them.
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
};

// The player loop's web-stream phase.
void UpdateWebStreams();

} // namespace Mirel
