#include "Runtime/WebStream/WWW.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/WebStreamsState.h"
#include "Runtime/WebStream/iPhoneWWW.h"

namespace Mirel
{

const char* const kWWWCancelledError = "WWW request was cancelled";
const char* const kWWWOutOfMemoryError = "WWW: out of memory";
const char* const kWWWTooLargeError = "WWW: download too large";

void SetWWWTimeLimits(const WWWTimeLimits& limits)
{
    gWebStreamsState->timeLimits = limits;
}

WWWTimeLimits GetWWWTimeLimits()
{
    return gWebStreamsState->timeLimits;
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
        WebStreamHeader header;
        const int result = ParseWebStreamHeader(header, bytes, bytes + size);
        UnlockPartialData();
        if (result == kWebStreamHeaderComplete)
        {
            m_WebStream = new MirelWebStream(m_Cached ? GetUrl() : nullptr, m_CacheVersion);
            m_WebStream->Retain();
            m_StreamDecided = true;
            SetThreadPriority(m_ThreadPriority);
        }
        else if (result == kWebStreamHeaderInvalid || complete)
        {
            // A download that ends before its header is whole is plain too.
            m_StreamDecided = true;
        }
    }
    if (m_WebStream == nullptr)
        return;
    LockPartialData();
    const int size = GetPartialSize();
    m_WebStream->FeedDownloadData(GetPartialData() + m_BytesHandedToStream, size_t(size - m_BytesHandedToStream),
                                  complete);
    m_BytesHandedToStream = size;
    UnlockPartialData();
}

namespace
{

struct CallWhenDoneRecord
{
    WWW* download;
    DelayedCall* callback;
    void* userData;
    CleanupUserData* cleanup;
};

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
    record->callback(object, record->userData);
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(object), &WWW::CallWhenDonePoll, &IsRecord, record);
}

void WWW::CallWhenDone(WWW* download, DelayedCall* callback, Object* object, void* userData, CleanupUserData* cleanup)
{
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
