#include "Platform/os/OSHttpTransfer.h"
#include "Platform/os/CurlLibrary.h"
#include "Platform/os/OSUrl.h"
#include "Platform/os/PlatformOSState.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace Mirel
{

const char* const kHttpReplyTooLargeError = "Reply refused: longer than the request's cap";

namespace
{
using Clock = std::chrono::steady_clock;

// The receiving thread wakes at least this often to check the time limits.
constexpr int kLimitCheckMilliseconds = 50;
// libcurl's answer to a reply header line past its bound (100 KB) is "out
// of memory": said as what it is.
const char kHeaderLineTooLongError[] = "Reply refused: a header line longer than 100 KB";

// libcurl's largest receive buffer: fewer, larger pieces.
constexpr long kReceiveBufferBytes = 512 * 1024;

// The time limits' clock: a test's, or the steady clock. Read under its
// lock, so that a clock given back is no longer read once the call that
// replaces it returns.
std::mutex s_LimitClockMutex;
MonotonicClock* s_LimitClock = nullptr;

double LimitClockNow()
{
    std::lock_guard<std::mutex> lock(s_LimitClockMutex);
    if (s_LimitClock != nullptr)
        return s_LimitClock->GetSecondsSinceStartup();
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", seconds);
    return text;
}
} // namespace

struct OSHttpTransfer::Impl
{
    // Main thread only.
    OSHttpTransferListener* listener = nullptr;
    bool responseDelivered = false;
    // Held to the engine's clock: the engine time from which it is handed
    // on; negative when it is handed on as it arrives.
    double dueTime = -1;

    // Made on the main thread before the receiving thread sees the transfer,
    // then the receiving thread's alone.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    double idleTimeout = 0;
    double totalTimeout = 0;
    // On the time limits' clock.
    double started = 0;
    double lastByte = 0;
    std::string headerText;
    CurlRedirectCheck redirects;
    // Why the header callback stopped the transfer, for its error.
    std::string refusal;
    bool inMulti = false;

    // Shared, under the receiver's mutex.
    bool responseReady = false;
    std::string responseHead;
    uint64_t expectedLength = 0;
    std::vector<uint8_t> incoming;
    bool paused = false;
    bool finished = false;
    std::string error;
    // The main thread is done with it: the receiving thread frees it.
    bool released = false;
};

namespace
{

// Loaded by the first transfer; every later use follows a transfer that
// started, so the library is there.
const CurlLibrary* s_Curl = nullptr;

// The receiving thread and what it shares with the main thread.
struct Receiver
{
    std::mutex mutex;
    std::condition_variable arrived;
    bool somethingArrived = false;
    std::vector<OSHttpTransfer::Impl*> added;
    bool stop = false;
    CURLM* multi = nullptr;
    std::thread thread;

    ~Receiver()
    {
        if (!thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        s_Curl->multi_wakeup(multi);
        thread.join();
    }

    void Wake() { s_Curl->multi_wakeup(multi); }
    void Run();
};

Receiver& GetReceiver()
{
    static Receiver receiver;
    return receiver;
}

// Main thread: the transfers not yet cancelled or finished with.
std::vector<std::pair<OSHttpTransfer*, uint64_t>>& Transfers()
{
    return gPlatformOSState->transfers;
}

void TakeResponse(OSHttpTransfer::Impl& impl)
{
    if (impl.responseReady)
        return;
    curl_off_t length = -1;
    s_Curl->easy_getinfo(impl.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    impl.expectedLength = length > 0 ? uint64_t(length) : 0;
    impl.responseHead = impl.headerText;
    impl.responseReady = true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& impl = *static_cast<OSHttpTransfer::Impl*>(user);
    const size_t length = size * count;
    // Every response (redirects and challenges among them) starts with its
    // status line: only the last one's lines are kept.
    if (length >= 5 && std::equal(data, data + 5, "HTTP/"))
        impl.headerText.clear();
    if (!impl.redirects.OnHeaderLine(*s_Curl, impl.easy, data, length))
    {
        impl.refusal = impl.redirects.refused;
        return 0;
    }
    impl.headerText.append(data, length);
    impl.lastByte = LimitClockNow();
    return length;
}

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto& impl = *static_cast<OSHttpTransfer::Impl*>(user);
    const size_t length = size * count;
    Receiver& receiver = GetReceiver();
    {
        std::lock_guard<std::mutex> lock(receiver.mutex);
        if (impl.released)
            return 0;
        TakeResponse(impl);
        if (impl.incoming.size() >= OSHttpTransfer::kMaxQueuedBytes)
        {
            // libcurl keeps the piece and hands it again once resumed; a
            // poll waiting for the transfer's end takes the bytes now.
            impl.paused = true;
            receiver.somethingArrived = true;
            receiver.arrived.notify_all();
            return CURL_WRITEFUNC_PAUSE;
        }
        impl.incoming.insert(impl.incoming.end(), reinterpret_cast<const uint8_t*>(data),
                             reinterpret_cast<const uint8_t*>(data) + length);
        receiver.somethingArrived = true;
    }
    receiver.arrived.notify_all();
    impl.lastByte = LimitClockNow();
    return length;
}

void Free(OSHttpTransfer::Impl* impl, CURLM* multi)
{
    if (impl->inMulti)
        s_Curl->multi_remove_handle(multi, impl->easy);
    s_Curl->easy_cleanup(impl->easy);
    s_Curl->slist_free_all(impl->headers);
    delete impl;
}

void Receiver::Run()
{
    std::vector<OSHttpTransfer::Impl*> running;
    // Ends a transfer; the main thread hears of it at its next poll.
    const auto finish = [&](OSHttpTransfer::Impl* impl, const std::string& error)
    {
        if (impl->inMulti)
        {
            s_Curl->multi_remove_handle(multi, impl->easy);
            impl->inMulti = false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (error.empty())
                TakeResponse(*impl);
            impl->finished = true;
            impl->error = error;
            somethingArrived = true;
        }
        arrived.notify_all();
    };
    for (;;)
    {
        std::vector<OSHttpTransfer::Impl*> resumed;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stop)
                break;
            for (OSHttpTransfer::Impl* impl : added)
            {
                s_Curl->multi_add_handle(multi, impl->easy);
                impl->inMulti = true;
                running.push_back(impl);
            }
            added.clear();
            for (auto it = running.begin(); it != running.end();)
            {
                OSHttpTransfer::Impl* impl = *it;
                if (impl->released)
                {
                    Free(impl, multi);
                    it = running.erase(it);
                    continue;
                }
                if (impl->paused && impl->incoming.empty() && !impl->finished)
                {
                    impl->paused = false;
                    resumed.push_back(impl);
                }
                ++it;
            }
        }
        // Resuming may hand the kept piece over at once (OnData takes the lock).
        for (OSHttpTransfer::Impl* impl : resumed)
        {
            impl->lastByte = LimitClockNow();
            s_Curl->easy_pause(impl->easy, CURLPAUSE_CONT);
        }
        int active = 0;
        s_Curl->multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = s_Curl->multi_info_read(multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            OSHttpTransfer::Impl* impl = nullptr;
            s_Curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &impl);
            const CURLcode result = message->data.result;
            std::string error;
            if (!impl->refusal.empty())
                error = impl->refusal;
            else if (result == CURLE_OUT_OF_MEMORY && !impl->responseReady)
                // libcurl refuses a header line past its own bound this way.
                error = kHeaderLineTooLongError;
            else if (result == CURLE_FILESIZE_EXCEEDED)
                error = kHttpReplyTooLargeError;
            else if (result != CURLE_OK)
                error = impl->errorBuffer[0] != 0 ? impl->errorBuffer : s_Curl->easy_strerror(result);
            finish(impl, error);
        }
        // A transfer waiting for the main thread to take its bytes is not idle.
        const double now = LimitClockNow();
        for (OSHttpTransfer::Impl* impl : running)
        {
            if (!impl->inMulti)
                continue;
            bool paused = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                paused = impl->paused;
            }
            const double sinceStart = now - impl->started;
            const double sinceByte = now - impl->lastByte;
            if (impl->totalTimeout > 0 && sinceStart > impl->totalTimeout)
                finish(impl, "Request timed out: not finished after " + SecondsText(impl->totalTimeout) + " s");
            else if (!paused && impl->idleTimeout > 0 && sinceByte > impl->idleTimeout)
                finish(impl, "Request timed out: nothing received for " + SecondsText(impl->idleTimeout) + " s");
        }
        s_Curl->multi_poll(multi, nullptr, 0, kLimitCheckMilliseconds, nullptr);
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (OSHttpTransfer::Impl* impl : running)
        Free(impl, multi);
    for (OSHttpTransfer::Impl* impl : added)
        Free(impl, multi);
    added.clear();
}

// Forgets a transfer on the main thread; the receiving thread frees it.
void Release(OSHttpTransfer* transfer, OSHttpTransfer::Impl* impl)
{
    Receiver& receiver = GetReceiver();
    {
        std::lock_guard<std::mutex> lock(receiver.mutex);
        impl->released = true;
    }
    impl->listener = nullptr;
    receiver.Wake();
    std::vector<std::pair<OSHttpTransfer*, uint64_t>>& transfers = Transfers();
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                   [&](const std::pair<OSHttpTransfer*, uint64_t>& entry)
                                   { return entry.first == transfer; }),
                    transfers.end());
}

bool IsCurrent(OSHttpTransfer* transfer, uint64_t id)
{
    const std::vector<std::pair<OSHttpTransfer*, uint64_t>>& transfers = Transfers();
    return std::find(transfers.begin(), transfers.end(), std::make_pair(transfer, id)) != transfers.end();
}

// A step of the engine's clock is a sum of fractions: a due time reached by
// another sum of them counts as reached.
constexpr double kDueTimeTolerance = 1e-9;

} // namespace

// Hands the listener what the transfer received since the last call (its
// response, its bytes, its end). False once the transfer is gone: ended, or
// cancelled by the listener.
bool OSHttpTransfer::DeliverArrived(OSHttpTransfer* transfer, uint64_t id)
{
    Receiver& receiver = GetReceiver();
    Impl* impl = transfer->m_Impl;
    bool deliverResponse = false;
    std::string head;
    uint64_t expected = 0;
    // The bytes are taken by swapping buffers: the transfer goes on filling
    // the one it gets back, whose memory is already there.
    std::vector<uint8_t>& data = gPlatformOSState->takenBytes;
    data.clear();
    bool finished = false;
    bool wasPaused = false;
    std::string error;
    {
        std::lock_guard<std::mutex> lock(receiver.mutex);
        if (impl->responseReady && !impl->responseDelivered)
        {
            deliverResponse = true;
            head = impl->responseHead;
            expected = impl->expectedLength;
        }
        data.swap(impl->incoming);
        wasPaused = impl->paused;
        finished = impl->finished;
        error = impl->error;
    }
    if (wasPaused)
        receiver.Wake();
    OSHttpTransferListener* listener = impl->listener;
    if (deliverResponse && (data.size() > 0 || !finished || error.empty()))
    {
        impl->responseDelivered = true;
        listener->OnHttpResponse(expected, head);
        if (!IsCurrent(transfer, id))
            return false;
    }
    if (!data.empty())
    {
        if (!listener->OnHttpData(data.data(), data.size()))
        {
            if (IsCurrent(transfer, id))
                transfer->Cancel();
            return false;
        }
        if (!IsCurrent(transfer, id))
            return false;
    }
    if (!finished)
        return true;
    Release(transfer, impl);
    delete transfer;
    listener->OnHttpFinished(error.empty() ? nullptr : error.c_str());
    return false;
}

// A held transfer whose time has come: handed on to its end, waiting for
// the receiving thread as long as the limit allows.
void OSHttpTransfer::DeliverWhole(OSHttpTransfer* transfer, uint64_t id)
{
    PlatformOSState& state = *gPlatformOSState;
    Receiver& receiver = GetReceiver();
    const Clock::time_point limit = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(state.transferWaitLimit));
    while (DeliverArrived(transfer, id))
    {
        Impl* impl = transfer->m_Impl;
        std::unique_lock<std::mutex> lock(receiver.mutex);
        // A paused transfer waits for its bytes to be taken.
        const auto handOn = [impl] { return impl->finished || (impl->paused && !impl->incoming.empty()); };
        if (!receiver.arrived.wait_until(lock, limit, handOn))
        {
            lock.unlock();
            // From now on it lands whenever it arrives, as without the hold.
            impl->dueTime = -1;
            if (!state.transferWaitReported)
            {
                state.transferWaitReported = true;
                std::fprintf(stderr,
                             "HTTP: a transfer held to the frame clock was still running after %g s of waiting: "
                             "it, and any other that runs that long, lands when it arrives\n",
                             state.transferWaitLimit);
            }
            return;
        }
    }
}

OSHttpTransfer* OSHttpTransfer::Start(const OSHttpRequest& request, OSHttpTransferListener* listener)
{
    std::string error;
    if (s_Curl == nullptr)
        s_Curl = CurlLibrary::Get(error);
    if (s_Curl == nullptr)
        return nullptr;
    Receiver& receiver = GetReceiver();
    if (receiver.multi == nullptr)
    {
        receiver.multi = s_Curl->multi_init();
        if (receiver.multi == nullptr)
            return nullptr;
        receiver.thread = std::thread([&receiver] { receiver.Run(); });
    }
    CURL* easy = s_Curl->easy_init();
    if (easy == nullptr)
        return nullptr;
    auto* transfer = new OSHttpTransfer();
    auto* impl = new Impl();
    transfer->m_Impl = impl;
    impl->easy = easy;
    impl->listener = listener;
    impl->body = request.body;
    impl->idleTimeout = request.idleTimeoutSeconds;
    impl->totalTimeout = request.totalTimeoutSeconds;
    impl->redirects.post = request.post;
    impl->started = LimitClockNow();
    impl->lastByte = impl->started;

    s_Curl->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    s_Curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects keep to HTTPS, or to plain HTTP on this machine from it; each
    // hop is checked again before it is followed (OnHeader).
    s_Curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, OSRedirectProtocols(request.url));
    s_Curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    s_Curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies the text.
    const std::string authorities = GetHttpCertificateAuthorities();
    if (!authorities.empty())
        s_Curl->easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
    s_Curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    s_Curl->easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    s_Curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    s_Curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->errorBuffer);
    s_Curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    s_Curl->easy_setopt(easy, CURLOPT_HEADERDATA, impl);
    s_Curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    s_Curl->easy_setopt(easy, CURLOPT_WRITEDATA, impl);
    s_Curl->easy_setopt(easy, CURLOPT_PRIVATE, impl);
    if (!request.user.empty())
    {
        // Sent only as the answer to a challenge, and never after a redirect
        // to another scheme, host or port (libcurl's own rule).
        s_Curl->easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
        s_Curl->easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
        s_Curl->easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
    if (request.post)
    {
        s_Curl->easy_setopt(easy, CURLOPT_POST, 1L);
        s_Curl->easy_setopt(easy, CURLOPT_POSTFIELDS, impl->body.data());
        s_Curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(impl->body.size()));
        // No "Expect: 100-continue" round trip: the body goes at once.
        impl->headers = s_Curl->slist_append(impl->headers, "Expect:");
    }
    for (const auto& header : request.headers)
    {
        const auto unsafe = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
        // A line break would start another header: such an entry is dropped.
        if (header.first.empty() || unsafe(header.first) || unsafe(header.second) ||
            header.first.find(':') != std::string::npos)
            continue;
        // "Name;" is libcurl's way of sending a header with an empty value.
        const std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        impl->headers = s_Curl->slist_append(impl->headers, line.c_str());
    }
    if (impl->headers != nullptr)
        s_Curl->easy_setopt(easy, CURLOPT_HTTPHEADER, impl->headers);
    {
        std::lock_guard<std::mutex> lock(receiver.mutex);
        receiver.added.push_back(impl);
    }
    receiver.Wake();
    if (gPlatformOSState->transferLatency > 0)
        impl->dueTime = GetSecondsSinceStartup() + gPlatformOSState->transferLatency;
    Transfers().emplace_back(transfer, gPlatformOSState->nextTransferId++);
    return transfer;
}

void OSHttpTransfer::Cancel()
{
    Release(this, m_Impl);
    delete this;
}

void OSHttpTransfer::PollAll()
{
    if (Transfers().empty())
        return;
    const double now = GetSecondsSinceStartup();
    // A listener may start or cancel transfers: each is looked up again
    // after every call.
    const auto transfers = Transfers();
    for (const auto& entry : transfers)
    {
        OSHttpTransfer* transfer = entry.first;
        if (!IsCurrent(transfer, entry.second))
            continue;
        const double due = transfer->m_Impl->dueTime;
        if (due < 0)
            DeliverArrived(transfer, entry.second);
        else if (now + kDueTimeTolerance >= due)
            DeliverWhole(transfer, entry.second);
    }
}

bool OSHttpTransfer::IsHeldToEngineClock()
{
    return gPlatformOSState->transferLatency > 0;
}

void OSHttpTransfer::SetEngineClockLatency(double latencySeconds, double waitLimitSeconds)
{
    PlatformOSState& state = *gPlatformOSState;
    state.transferLatency = latencySeconds > 0 ? latencySeconds : 0;
    state.transferWaitLimit = waitLimitSeconds > 0 ? waitLimitSeconds : 0;
}

void OSHttpTransfer::WaitForActivity(int timeoutMilliseconds)
{
    if (Transfers().empty())
        return;
    Receiver& receiver = GetReceiver();
    std::unique_lock<std::mutex> lock(receiver.mutex);
    receiver.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                              [&] { return receiver.somethingArrived; });
    receiver.somethingArrived = false;
}

size_t OSHttpTransfer::GetActiveCount()
{
    return Transfers().size();
}

size_t OSHttpTransfer::GetWaitingToBeTakenCount()
{
    Receiver& receiver = GetReceiver();
    std::lock_guard<std::mutex> lock(receiver.mutex);
    size_t count = 0;
    for (const auto& entry : Transfers())
    {
        const Impl* impl = entry.first->m_Impl;
        if (impl->paused && !impl->finished && impl->incoming.size() >= kMaxQueuedBytes)
            ++count;
    }
    return count;
}

void OSHttpTransfer::SetTimeLimitClock(MonotonicClock* clock)
{
    std::lock_guard<std::mutex> lock(s_LimitClockMutex);
    s_LimitClock = clock;
}

void SetHttpCertificateAuthorities(const std::string& path)
{
    PlatformOSState& state = *gPlatformOSState;
    std::lock_guard<std::mutex> lock(state.authoritiesLock);
    state.authorities = path;
}

std::string GetHttpCertificateAuthorities()
{
    PlatformOSState& state = *gPlatformOSState;
    std::lock_guard<std::mutex> lock(state.authoritiesLock);
    return state.authorities;
}

} // namespace Mirel
