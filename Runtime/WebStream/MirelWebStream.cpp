/*
 * Moves downloaded bytes through a queue of chunks into a decompressor and turns the decompressed
 * count into usable levels. FeedDownloadData fills chunks and wakes RunDecompression, which parses
 * the header from the first chunk, hands the rest to m_Stream and checks the length in
 * FinishStream. UpdateProgress compares the decompressed count with the header's level table.
 * Errors from both sides meet in m_Error, where the first one stays. The stream list and the spare
 * buffers live in gWebStreamsState, each under its own mutex, so that state must exist before the
 * first stream and outlive the last.
 */
#include "Runtime/WebStream/MirelWebStream.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/WebStream/AssetCache.h"
#include "Runtime/WebStream/CompressedFileStreamDiskCache.h"
#include "Runtime/WebStream/CompressedFileStreamMemory.h"
#include "Runtime/WebStream/WebStreamsState.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Mirel
{

const char* const kWebStreamErrorBadLength = "Bad file length.";

LayerState<WebStreamsState> gWebStreamsState("web streams");

WebStreamsState::WebStreamsState() = default;

// Frees just the spare buffers. One still held by a stream comes back through ReturnChunkBuffer,
// which needs this state, so the streams must go first.
WebStreamsState::~WebStreamsState()
{
    for (uint8_t* buffer : chunks.buffers)
        std::free(buffer);
}

namespace
{

WebStreamList& GetStreamList()
{
    return gWebStreamsState->streams;
}

WebStreamChunkPool& GetChunkPool()
{
    return gWebStreamsState->chunks;
}

// Null when malloc fails, which the caller has to check. The allocation runs outside the pool's
// lock.
uint8_t* TakeChunkBuffer()
{
    WebStreamChunkPool& pool = GetChunkPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.buffers.empty())
        {
            uint8_t* buffer = pool.buffers.back();
            pool.buffers.pop_back();
            return buffer;
        }
    }
    return static_cast<uint8_t*>(std::malloc(MirelWebStream::kChunkSize));
}

void ReturnChunkBuffer(uint8_t* buffer)
{
    WebStreamChunkPool& pool = GetChunkPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        // A fifth spare buffer is freed instead, so at most 4 * 131,072 = 524,288 bytes lie idle
        // in the pool.
        if (pool.buffers.size() < MirelWebStream::kPooledChunks)
        {
            pool.buffers.push_back(buffer);
            return;
        }
    }
    std::free(buffer);
}

} // namespace

MirelWebStream::MirelWebStream(const char* cacheURL, int cacheVersion)
    : m_LevelsAvailable(0)
    , m_ReferenceCount(0)
    , m_Ready(false)
    , m_HeaderParsed(false)
    , m_Abort(false)
    , m_DownloadComplete(false)
    , m_DecompressionFinished(false)
    , m_Error(nullptr)
    , m_ListNode(this)
    , m_Stream(nullptr)
{
    if (cacheURL)
        m_Stream = new CompressedFileStreamDiskCache(cacheURL, cacheVersion);
    else
        m_Stream = new CompressedFileStreamMemory();
    // The thread reaches for m_Stream as soon as it has a chunk, so the decompressor is made
    // before the thread starts.
    m_Thread.Run(&MirelWebStream::DecompressionThread, this);
    WebStreamList& list = GetStreamList();
    MutexLock lock(list.mutex);
    list.streams.PushBack(m_ListNode);
}

MirelWebStream::~MirelWebStream()
{
    {
        // Changed under the queue mutex: otherwise the flag could flip between the thread's test
        // and its sleep, and the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Abort = true;
    }
    m_QueueChanged.notify_all();
    // The thread uses m_Stream and the queue until it ends, so neither may be torn down before
    // this wait returns.
    m_Thread.WaitForExit(true);
    delete m_Stream;
    m_Stream = nullptr;
    for (const Chunk& chunk : m_Queue)
        ReturnChunkBuffer(chunk.buffer);
    m_Queue.clear();
    MutexLock lock(GetStreamList().mutex);
    m_ListNode.RemoveFromList();
}

void MirelWebStream::Retain()
{
    MutexLock lock(GetStreamList().mutex);
    ++m_ReferenceCount;
}

void MirelWebStream::Release()
{
    // The destructor locks this mutex again on the same thread, so it has to be recursive. It
    // belongs to the global list, which lets the lock outlive the deleted stream.
    MutexLock lock(GetStreamList().mutex);
    if (--m_ReferenceCount <= 0)
        delete this;
}

void MirelWebStream::SetError(const char* error)
{
    const char* none = nullptr;
    // Swaps only from null, so a later error cannot replace the first. The pointer itself is
    // stored: the text must live as long as the stream.
    m_Error.compare_exchange_strong(none, error, std::memory_order_acq_rel);
}

void MirelWebStream::FeedDownloadData(const uint8_t* bytes, size_t length, bool downloadComplete)
{
    size_t taken = 0;
    while (taken < length)
    {
        Chunk chunk;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            // A partly filled last chunk is topped up before a new one starts. Feeding 300,000
            // bytes queues two full chunks and one of 37,856; the next 100,000 bytes put 93,216
            // into that one and 6,784 into a fresh chunk.
            if (m_Queue.empty() || m_Queue.back().used == kChunkSize)
            {
                chunk.used = 0;
                chunk.buffer = nullptr;
            }
            else
            {
                chunk = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (!chunk.buffer)
        {
            chunk.buffer = TakeChunkBuffer();
            if (!chunk.buffer)
            {
                FailDownload(kWebStreamErrorDecompression);
                return;
            }
        }
        // The chunk being filled is out of the queue: the thread cannot see it.
        const size_t piece = std::min(length - taken, kChunkSize - chunk.used);
        std::memcpy(chunk.buffer + chunk.used, bytes + taken, piece);
        chunk.used += piece;
        taken += piece;
        {
            // The chunk goes back to the end it came from, which keeps the bytes in order as long
            // as one thread at a time feeds the stream.
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Queue.push_back(chunk);
        }
        if (chunk.used == kChunkSize)
            m_QueueChanged.notify_one();
    }
    if (downloadComplete)
    {
        {
            // Set after the last piece is queued, because from then on the thread also takes short
            // chunks and treats an empty queue as the end.
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_DownloadComplete = true;
        }
        m_QueueChanged.notify_one();
    }
}

void MirelWebStream::FailDownload(const char* error)
{
    SetError(error);
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Abort = true;
    }
    m_QueueChanged.notify_one();
}

size_t MirelWebStream::GetQueuedChunkCount()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Queue.size();
}

size_t MirelWebStream::GetQueuedBytes()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    size_t bytes = 0;
    for (const Chunk& chunk : m_Queue)
        bytes += chunk.used;
    return bytes;
}

size_t MirelWebStream::GetPooledChunkCount()
{
    WebStreamChunkPool& pool = GetChunkPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.buffers.size();
}

void* MirelWebStream::DecompressionThread(void* userData)
{
    static_cast<MirelWebStream*>(userData)->RunDecompression();
    return nullptr;
}

void MirelWebStream::RunDecompression()
{
    for (;;)
    {
        Chunk chunk;
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            // Only full chunks are taken until the download is complete, so
            // that every decoder step sees 128 KB of input.
            m_QueueChanged.wait(
                lock, [this]
                { return m_Abort || m_DownloadComplete || (!m_Queue.empty() && m_Queue.front().used == kChunkSize); });
            // Leaves without FinishStream: chunks still queued are not decoded, and the finished
            // flag stays false.
            if (m_Abort)
                return;
            // The wait lets an empty queue through only when the download is complete, so nothing
            // more can arrive.
            if (m_Queue.empty())
                break;
            chunk = m_Queue.front();
            m_Queue.pop_front();
        }
        if (!ProcessChunk(chunk))
            return;
    }
    FinishStream();
}

bool MirelWebStream::ProcessChunk(Chunk chunk)
{
    const uint8_t* data = chunk.buffer;
    size_t length = chunk.used;
    if (!m_HeaderParsed.load(std::memory_order_relaxed))
    {
        // The whole header must lie in the first chunk.
        if (ParseWebStreamHeader(m_Header, data, data + length) != kWebStreamHeaderComplete)
        {
            SetError(kWebStreamErrorHeader);
            m_Abort = true;
            ReturnChunkBuffer(chunk.buffer);
            return false;
        }
        // Pairs with the acquire in IsHeaderParsed: a thread that sees true also sees the filled
        // m_Header, which is not written again.
        m_HeaderParsed.store(true, std::memory_order_release);
        data += m_Header.headerSize;
        // Cannot wrap, since a complete parse means headerSize is within the chunk. With a
        // headerSize of 60, a full chunk leaves 131,012 bytes to decode.
        length -= m_Header.headerSize;
    }
    m_Stream->Process(data, length);
    ReturnChunkBuffer(chunk.buffer);
    if (const char* error = m_Stream->GetError())
    {
        SetError(error);
        return false;
    }
    return true;
}

void MirelWebStream::FinishStream()
{
    // A download that held no bytes never started the decoder, and one cut short stops below the
    // total; both end with an error here.
    if (m_Stream->IsDecoderStarted() && m_Stream->GetDecompressedBytes() == m_Stream->GetTotalBytes())
    {
        m_Stream->FinishDecompression();
        if (const char* error = m_Stream->GetError())
            SetError(error);
    }
    else
    {
        SetError(m_Stream->GetError() ? m_Stream->GetError() : kWebStreamErrorBadLength);
    }
    m_DecompressionFinished.store(true, std::memory_order_release);
}

void MirelWebStream::UpdateProgress()
{
    if (GetError() || !IsHeaderParsed())
        return;
    const size_t levelCount = m_Header.levels.size();
    if (levelCount <= size_t(m_LevelsAvailable))
        return;
    const uint64_t decompressed = m_Stream->GetDecompressedBytes();
    size_t complete = size_t(m_LevelsAvailable);
    // With level ends at 100, 250 and 400 and 300 bytes decompressed, the count stops at 2; a
    // levelsNeeded of 2 then makes the stream ready.
    while (complete < levelCount && m_Header.levels[complete].second <= decompressed)
        ++complete;
    if (complete == size_t(m_LevelsAvailable))
        return;
    // The constructor makes a CompressedFileStreamMemory whenever there is no cache URL, which is
    // what the cast below relies on.
    if (!m_Stream->IsCachedToDisk())
    {
        // A directory that cannot be read ends the stream with its error
        // here: the thread may have finished already and would never hand
        // it on.
        if (!static_cast<CompressedFileStreamMemory*>(m_Stream)->RefreshDirectory())
        {
            SetError(m_Stream->GetError());
            return;
        }
    }
    else
    {
        // Files on disk are usable only once they are moved into the cache;
        // the error is set before the finished flag.
        if (!IsDecompressionFinished() || GetError())
            return;
    }
    // Raised only once the files can be used. The disk branch returns before this line while
    // decompression runs, so a later call counts the same levels again.
    m_LevelsAvailable = int(complete);
    m_Ready = uint32_t(m_LevelsAvailable) >= m_Header.levelsNeeded;
    if (size_t(m_LevelsAvailable) >= levelCount)
    {
        // UpdateAll already holds this mutex when the call comes from there, another place that
        // needs it to be recursive.
        MutexLock lock(GetStreamList().mutex);
        m_ListNode.RemoveFromList();
    }
}

void MirelWebStream::WaitForDecompression()
{
    // With the thread gone the decompressed count is final, so a single update sees all there will
    // be.
    m_Thread.WaitForExit(true);
    UpdateProgress();
}

void MirelWebStream::UpdateAll()
{
    WebStreamList& list = GetStreamList();
    MutexLock lock(list.mutex);
    for (auto it = list.streams.begin(); it != list.streams.end();)
    {
        MirelWebStream* stream = it->GetData();
        // Stepped on first, because UpdateProgress may take this stream's node out of the list and
        // leave the iterator on an unlinked node.
        ++it;
        stream->UpdateProgress();
    }
}

void UpdateWebStreams()
{
    MirelWebStream::UpdateAll();
}

} // namespace Mirel
