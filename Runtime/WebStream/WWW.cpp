/*
 * Implements what downloads share whatever their transport: recognising a web stream in the first
 * bytes, passing the bytes on, and calling back on completion. FeedWebStream decides once between
 * a stream and plain bytes, then hands over what is new at each call. CallWhenDone keeps a
 * download referenced by a scheduled poll until it is done or the call is cancelled. The time and
 * size limits are kept in gWebStreamsState, so that state must be installed before they are read
 * or set.
 */
#include "Runtime/WebStream/WWW.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/WebStream/CompressedFileStream.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/WebStreamsState.h"
#include "Runtime/WebStream/iPhoneWWW.h"

#include <cstdlib>

namespace Mirel
{

const char* const kWWWCancelledError = "WWW request was cancelled";
const char* const kWWWOutOfMemoryError = "WWW: out of memory";
const char* const kWWWTooLargeError = "WWW: download too large";
// FeedWebStream gives this to the stream, which keeps the pointer and not a copy, so the text has
// to be a constant.
const char* const kWWWErrorStatusStream = "WWW: the host answered with an error status, not a web stream";

namespace
{

// The status of the final response's status line ("HTTP/1.1 500 ..."); 0
// when there is none.
int ResponseStatus(const std::string& headers)
{
    const size_t space = headers.find(' ');
    // The space must come before the first line break, so that a later header's value is not read
    // as a status. For "HTTP/1.1 500 ..." it is at index 8, and atoi reads 500 from index 9 on.
    if (headers.compare(0, 5, "HTTP/") != 0 || space == std::string::npos || space > headers.find('\n'))
        return 0;
    return std::atoi(headers.c_str() + space + 1);
}

} // namespace

void SetWWWTimeLimits(const WWWTimeLimits& limits)
{
    gWebStreamsState->timeLimits = limits;
}

WWWTimeLimits GetWWWTimeLimits()
{
    return gWebStreamsState->timeLimits;
}

void SetWWWMaxDownloadBytes(uint64_t bytes)
{
    gWebStreamsState->maxDownloadBytes = bytes;
}

uint64_t GetWWWMaxDownloadBytes()
{
    return gWebStreamsState->maxDownloadBytes;
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const Headers& headers, bool cached,
                 int cacheVersion)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion);
}

WWW::WWW(bool cached, int cacheVersion)
    : m_Cached(cached)
    , m_CacheVersion(cacheVersion)
{
}

WWW::~WWW()
{
    // Gives back the reference FeedWebStream took; the stream lives on if someone else retained
    // it.
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::HasCrossDomainPolicy()
{
    return true;
}

MirelWebStream* WWW::GetWebStream()
{
    return m_WebStream;
}

void WWW::SetThreadPriority(int priority)
{
    // Remembered even without a stream: FeedWebStream applies it as soon as it has made one.
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr && m_WebStream->GetDecompressionThread().IsRunning())
        m_WebStream->GetDecompressionThread().SetPriority(priority);
}

void WWW::FeedWebStream(bool complete)
{
    if (!m_StreamDecided)
    {
        LockPartialData();
        const uint8_t* bytes = GetPartialData();
        const int size = GetPartialSize();
        // Used for the decision alone. The stream receives the header bytes too and parses them
        // again on its own thread.
        WebStreamHeader header;
        const int result = ParseWebStreamHeader(header, bytes, bytes + size);
        const bool hasSignature = StartsWithWebStreamSignature(bytes, bytes + size);
        UnlockPartialData();
        // A stream's header cut short by the end of the download, or damaged
        // (a level table beyond its bytes): the download is that stream, and
        // it fails to load rather than passing for plain bytes.
        const bool damaged = hasSignature && (result == kWebStreamHeaderInvalid ||
                                              (complete && result == kWebStreamHeaderNeedsMoreBytes));
        // While the header is merely incomplete and the download goes on, neither branch is taken,
        // and the next call looks at the longer data again.
        if (result == kWebStreamHeaderComplete || damaged)
        {
            m_WebStream = new MirelWebStream(m_Cached ? GetUrl() : nullptr, m_CacheVersion);
            // A new stream's count is 0, so this makes the download its first owner.
            m_WebStream->Retain();
            m_StreamDecided = true;
            SetThreadPriority(m_ThreadPriority);
            // A host's error page is no stream, whatever its bytes: the
            // download itself reports no error (the status is the script's
            // to read), but its stream does not load.
            const int status = ResponseStatus(GetResponseHeaders());
            if (damaged)
                m_WebStream->FailDownload(kWebStreamErrorHeader);
            else if (status >= 400)
                m_WebStream->FailDownload(kWWWErrorStatusStream);
        }
        else if (result == kWebStreamHeaderInvalid || complete)
        {
            // Plain bytes.
            m_StreamDecided = true;
        }
    }
    // A stream that failed takes no more bytes.
    if (m_WebStream == nullptr || m_WebStream->GetError() != nullptr)
        return;
    LockPartialData();
    const int size = GetPartialSize();
    // The first hand-over starts at 0 and so includes bytes that came before the decision: 1,000
    // bytes now and 2,500 at the next call hand over 1,000, then 1,500. The lock is held until
    // FeedDownloadData has copied them. With nothing new, a final call still passes on completion.
    m_WebStream->FeedDownloadData(GetPartialData() + m_BytesHandedToStream, size_t(size - m_BytesHandedToStream),
                                  complete);
    m_BytesHandedToStream = size;
    UnlockPartialData();
}

namespace
{

// One per CallWhenDone call. It belongs to the scheduled call, and its address tells that call
// from others with the same object and callback.
struct CallWhenDoneRecord
{
    WWW* download;
    DelayedCall* callback;
    void* userData;
    CleanupUserData* cleanup;
};

// Runs when the scheduled call is cancelled, and is where the record's reference on the download
// and the record itself end.
void CleanupCallWhenDone(void* userData)
{
    auto* record = static_cast<CallWhenDoneRecord*>(userData);
    record->download->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

bool IsRecord(void* callUserData, void* record)
{
    return callUserData == record;
}

} // namespace

void WWW::CallWhenDonePoll(Object* object, void* userData)
{
    auto* record = static_cast<CallWhenDoneRecord*>(userData);
    if (!record->download->IsDone())
        return;
    // Called before the cancel below, so the record still holds its reference on the download when
    // the callback starts.
    record->callback(object, record->userData);
    // Stops the repetition, matching through IsRecord so that other waits on the same object stay
    // scheduled.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(object), &WWW::CallWhenDonePoll, &IsRecord, record);
}

void WWW::CallWhenDone(WWW* download, DelayedCall* callback, Object* object, void* userData, CleanupUserData* cleanup)
{
    // Taken before scheduling, so the poll cannot meet a download that is already gone;
    // CleanupCallWhenDone releases it.
    download->Retain();
    auto* record = new CallWhenDoneRecord{download, callback, userData, cleanup};
    CallDelayed(&WWW::CallWhenDonePoll, PPtr<Object>(object), 0.0f, record, -1.0f, &CleanupCallWhenDone,
                DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
}

void UpdateWWWDownloads()
{
    iPhoneWWW::DeletePendingReleases();
    OSHttpTransfer::PollAll();
}

} // namespace Mirel
