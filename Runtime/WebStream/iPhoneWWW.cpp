#include "Runtime/WebStream/iPhoneWWW.h"

#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "Runtime/WebStream/WebStreamsState.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace Mirel
{

namespace
{

std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            decoded += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
        else
        {
            decoded += text[i];
        }
    }
    return decoded;
}

// A large body is written once, front to back, as it arrives: in 2 MB pages
// it costs a few hundred page faults instead of one every 4 KB (tens of
// microseconds each on a virtual machine), which would otherwise bound the
// download's speed.
void AskForLargePages(uint8_t* data, size_t size)
{
    constexpr size_t kLargePage = size_t(2) << 20;
    if (size < 2 * kLargePage)
        return;
    const uintptr_t begin = (uintptr_t(data) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~uintptr_t(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Maps the pages a large piece is about to fill in one call rather than one
// fault a page.
void PopulatePages(uint8_t* data, size_t size)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    if (size < 64 * page)
        return;
    const uintptr_t begin = uintptr_t(data) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

} // namespace

void iPhoneWWW::DeletePendingReleases()
{
    WebStreamsState& state = *gWebStreamsState;
    std::vector<iPhoneWWW*> pending;
    {
        std::lock_guard<std::mutex> lock(state.pendingDeletesMutex);
        pending.swap(state.pendingDeletes);
    }
    for (iPhoneWWW* download : pending)
        delete download;
}

double ComputeDownloadETA(unsigned received, unsigned expected, double startTime, double now)
{
    if (expected == 0)
        return 0.0;
    const double remaining = expected > received ? double(expected - received) : 0.0;
    const double elapsed = now - startTime < 0.1 ? 0.1 : now - startTime;
    const double rate = double(received) / elapsed;
    return double(float(remaining / rate));
}

iPhoneWWW::iPhoneWWW(const char* url, const char* postData, int postLength, const Headers& headers, bool cached,
                     int cacheVersion)
    : WWW(cached, cacheVersion)
{
    m_Delegate.allocSize = 2;
    m_Delegate.data = static_cast<uint8_t*>(std::calloc(2, 1));
    m_Delegate.eta = std::numeric_limits<double>::infinity();
    m_Delegate.startTime = GetSecondsSinceStartup();

    // User information sits between "://" and the first "@" of the
    // authority (before any "/", "?" or "#"); an "@" further on is part of
    // the path or query and stays.
    m_Url = url != nullptr ? url : "";
    std::string password;
    const size_t schemeEnd = m_Url.find("://");
    const size_t authorityBegin = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = m_Url.find_first_of("/?#", authorityBegin);
    const size_t at = m_Url.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
    if (at != std::string::npos && at >= authorityBegin)
    {
        const std::string userInfo = m_Url.substr(authorityBegin, at - authorityBegin);
        const size_t colon = userInfo.find(':');
        m_User = PercentDecode(userInfo.substr(0, colon));
        if (colon != std::string::npos)
            password = PercentDecode(userInfo.substr(colon + 1));
        m_Url.erase(authorityBegin, at + 1 - authorityBegin);
    }

    OSHttpRequest request;
    request.url = m_Url;
    request.user = m_User;
    request.password = password;
    m_MaxBytes = GetWWWMaxDownloadBytes();
    request.maxBodyBytes = m_MaxBytes;
    const WWWTimeLimits limits = GetWWWTimeLimits();
    request.idleTimeoutSeconds = limits.idleSeconds;
    request.totalTimeoutSeconds = limits.totalSeconds;
    if (postData != nullptr && postLength > 0)
    {
        request.post = true;
        request.body.assign(postData, postData + postLength);
        // The body's length goes with it (the HTTP client sends it for a
        // form, and not on the plain GET a 301, 302 or 303 turns the form
        // into, which a length without a body would hold up); the map's
        // entries are sent as given, a length of the script's own included.
        request.headers.assign(headers.begin(), headers.end());
    }
    m_HeldToEngineClock = OSHttpTransfer::IsHeldToEngineClock();
    m_Transfer = OSHttpTransfer::Start(request, this);
    if (m_Transfer == nullptr)
        Fail("WWW: no HTTP client");
}

iPhoneWWW::~iPhoneWWW()
{
    if (m_Transfer != nullptr)
        m_Transfer->Cancel();
    std::free(m_Delegate.data);
}

void iPhoneWWW::Retain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Counter;
}

void iPhoneWWW::Release()
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        last = --m_Counter <= 0;
    }
    if (!last)
        return;
    if (CurrentThreadIsMainThread())
    {
        delete this;
        return;
    }
    WebStreamsState& state = *gWebStreamsState;
    std::lock_guard<std::mutex> lock(state.pendingDeletesMutex);
    state.pendingDeletes.push_back(this);
}

void iPhoneWWW::Fail(const char* error)
{
    if (m_Transfer != nullptr)
    {
        m_Transfer->Cancel();
        m_Transfer = nullptr;
    }
    m_Delegate.error = error;
    m_Delegate.finished = true;
    // The stream would otherwise wait for bytes that never come.
    if (m_WebStream != nullptr)
        m_WebStream->FailDownload(error == kWWWCancelledError || error == kWWWOutOfMemoryError ||
                                          error == kWWWTooLargeError
                                      ? error
                                      : "WWW download failed");
}

void iPhoneWWW::Cancel()
{
    if (m_Delegate.finished)
        return;
    m_Delegate.aborted = true;
    Fail(kWWWCancelledError);
}

bool iPhoneWWW::IsDone()
{
    if (m_WebStream != nullptr)
        return m_WebStream->IsReady() || m_WebStream->GetError() != nullptr;
    return m_Delegate.finished;
}

const char* iPhoneWWW::GetError()
{
    if (!m_Delegate.error.empty())
        return m_Delegate.error.c_str();
    return m_WebStream != nullptr ? m_WebStream->GetError() : nullptr;
}

float iPhoneWWW::GetProgress()
{
    if (m_Delegate.estimatedSize > 0)
        return float(m_Delegate.size) / float(m_Delegate.estimatedSize);
    return 0.0f;
}

void iPhoneWWW::BlockUntilDone()
{
    if (m_WebStream != nullptr)
        m_WebStream->WaitForDecompression();
}

int iPhoneWWW::GetExpectedSize()
{
    if (m_Delegate.estimatedSize != 0)
        return int(m_Delegate.estimatedSize);
    if (m_WebStream != nullptr && m_WebStream->IsHeaderParsed())
        return int(m_WebStream->GetHeader().completeFileSize);
    return 0;
}

void iPhoneWWW::OnHttpResponse(uint64_t expectedLength, const std::string& headerText)
{
    // Beyond the cap the transfer fails by itself before any data.
    if (expectedLength > 0 && expectedLength <= m_MaxBytes)
        m_Delegate.estimatedSize = unsigned(expectedLength);
    m_ResponseHeaders = headerText;
    m_Delegate.uploadFinished = true;
}

bool iPhoneWWW::OnHttpData(const uint8_t* bytes, size_t length)
{
    if (uint64_t(m_Delegate.size) + length > m_MaxBytes)
    {
        m_Transfer = nullptr; // stopped by the false below
        Fail(kWWWTooLargeError);
        return false;
    }
    if (m_Delegate.size + length > m_Delegate.allocSize)
    {
        const uint64_t expected = uint64_t(GetExpectedSize() > 0 ? GetExpectedSize() : 0);
        uint64_t capacity = 0;
        if (expected >= uint64_t(m_Delegate.allocSize) + length && expected <= m_MaxBytes)
            capacity = expected;
        else
            capacity = uint64_t(double(m_Delegate.allocSize) * 1.5 + double(length));
        if (capacity < uint64_t(m_Delegate.size) + length)
            capacity = uint64_t(m_Delegate.size) + length;
        if (capacity > m_MaxBytes)
            capacity = m_MaxBytes;
        void* grown = std::realloc(m_Delegate.data, size_t(capacity));
        if (grown == nullptr)
        {
            ErrorString(kWWWOutOfMemoryError);
            m_Transfer = nullptr;
            Fail(kWWWOutOfMemoryError);
            return false;
        }
        m_Delegate.data = static_cast<uint8_t*>(grown);
        m_Delegate.allocSize = unsigned(capacity);
        AskForLargePages(m_Delegate.data, size_t(capacity));
    }
    PopulatePages(m_Delegate.data + m_Delegate.size, length);
    std::memcpy(m_Delegate.data + m_Delegate.size, bytes, length);
    m_Delegate.size += unsigned(length);
    m_Delegate.eta =
        ComputeDownloadETA(m_Delegate.size, m_Delegate.estimatedSize, m_Delegate.startTime, GetSecondsSinceStartup());
    FeedWebStream(false);
    return true;
}

void iPhoneWWW::OnHttpFinished(const char* error)
{
    m_Transfer = nullptr; // the transport drops it after this call
    if (error != nullptr)
    {
        // The cap is the download's own, announced or met on the way: said
        // in the same words either way, to the script and to the stream.
        Fail(std::strcmp(error, kHttpReplyTooLargeError) == 0 ? kWWWTooLargeError : error);
        return;
    }
    m_Delegate.finished = true;
    FeedWebStream(true);
    // A download held to the engine's clock is done on the frame its
    // transfer is handed on, its web stream unpacked by then too.
    if (m_HeldToEngineClock && m_WebStream != nullptr)
        BlockUntilDone();
}

} // namespace Mirel
