#include "Platform/os/OSHttpTransfer.h"
#include "Platform/os/CurlLibrary.h"

#include <algorithm>

namespace Mirel
{

struct OSHttpTransfer::Impl
{
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    OSHttpTransferListener* listener = nullptr;
    std::vector<uint8_t> body;
    std::string headerText;
    std::string error;
    bool responseDelivered = false;
    bool stoppedByListener = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace
{

CURLM* s_Multi = nullptr;
std::vector<OSHttpTransfer*> s_Transfers;
bool s_Polling = false;

// Loaded by the first transfer; every later use follows a transfer that
// started, so the library is there.
const CurlLibrary* s_Curl = nullptr;

CURLM* GetMulti()
{
    if (s_Multi == nullptr)
        s_Multi = s_Curl->multi_init();
    return s_Multi;
}

void DeliverResponse(OSHttpTransfer::Impl& impl)
{
    if (impl.responseDelivered || impl.listener == nullptr)
        return;
    impl.responseDelivered = true;
    curl_off_t length = -1;
    s_Curl->easy_getinfo(impl.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    impl.listener->OnHttpResponse(length > 0 ? uint64_t(length) : 0, impl.headerText);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& impl = *static_cast<OSHttpTransfer::Impl*>(user);
    const size_t length = size * count;
    // Every response (redirects and challenges among them) starts with its
    // status line: only the last one's lines are kept.
    if (length >= 5 && std::equal(data, data + 5, "HTTP/"))
        impl.headerText.clear();
    impl.headerText.append(data, length);
    return length;
}

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto& impl = *static_cast<OSHttpTransfer::Impl*>(user);
    const size_t length = size * count;
    if (impl.listener == nullptr)
        return 0;
    DeliverResponse(impl);
    if (impl.listener == nullptr)
        return 0;
    if (!impl.listener->OnHttpData(reinterpret_cast<const uint8_t*>(data), length))
    {
        impl.stoppedByListener = true;
        return 0;
    }
    return length;
}

void Destroy(OSHttpTransfer* transfer, OSHttpTransfer::Impl* impl)
{
    s_Curl->multi_remove_handle(GetMulti(), impl->easy);
    s_Curl->easy_cleanup(impl->easy);
    s_Curl->slist_free_all(impl->headers);
    delete impl;
    s_Transfers.erase(std::remove(s_Transfers.begin(), s_Transfers.end(), transfer), s_Transfers.end());
}

} // namespace

OSHttpTransfer* OSHttpTransfer::Start(const OSHttpRequest& request, OSHttpTransferListener* listener)
{
    std::string error;
    if (s_Curl == nullptr)
        s_Curl = CurlLibrary::Get(error);
    if (s_Curl == nullptr)
        return nullptr;
    CURLM* multi = GetMulti();
    CURL* easy = s_Curl->easy_init();
    if (multi == nullptr || easy == nullptr)
    {
        if (easy != nullptr)
            s_Curl->easy_cleanup(easy);
        return nullptr;
    }
    auto* transfer = new OSHttpTransfer();
    auto* impl = new Impl();
    transfer->m_Impl = impl;
    impl->easy = easy;
    impl->listener = listener;
    impl->body = request.body;

    s_Curl->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    s_Curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    s_Curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    s_Curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    s_Curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    s_Curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    s_Curl->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    s_Curl->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    s_Curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    s_Curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->errorBuffer);
    s_Curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    s_Curl->easy_setopt(easy, CURLOPT_HEADERDATA, impl);
    s_Curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    s_Curl->easy_setopt(easy, CURLOPT_WRITEDATA, impl);
    s_Curl->easy_setopt(easy, CURLOPT_PRIVATE, transfer);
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
    s_Curl->multi_add_handle(multi, easy);
    s_Transfers.push_back(transfer);
    return transfer;
}

void OSHttpTransfer::Cancel()
{
    m_Impl->listener = nullptr;
    if (s_Polling)
        return; // removed once the poll is through
    Destroy(this, m_Impl);
    delete this;
}

void OSHttpTransfer::PollAll()
{
    if (s_Transfers.empty())
        return;
    CURLM* multi = GetMulti();
    s_Polling = true;
    int running = 0;
    s_Curl->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = s_Curl->multi_info_read(multi, &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        OSHttpTransfer* transfer = nullptr;
        s_Curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        Impl& impl = *transfer->m_Impl;
        const CURLcode result = message->data.result;
        if (impl.listener != nullptr && !impl.stoppedByListener)
        {
            if (result == CURLE_OK)
            {
                DeliverResponse(impl);
                if (impl.listener != nullptr)
                    impl.listener->OnHttpFinished(nullptr);
            }
            else
            {
                impl.error = impl.errorBuffer[0] != 0 ? impl.errorBuffer : s_Curl->easy_strerror(result);
                impl.listener->OnHttpFinished(impl.error.c_str());
            }
        }
        impl.listener = nullptr;
    }
    s_Polling = false;
    // Finished, stopped and cancelled transfers go now.
    const std::vector<OSHttpTransfer*> transfers = s_Transfers;
    for (OSHttpTransfer* transfer : transfers)
    {
        if (transfer->m_Impl->listener == nullptr)
        {
            Destroy(transfer, transfer->m_Impl);
            delete transfer;
        }
    }
}

void OSHttpTransfer::WaitForActivity(int timeoutMilliseconds)
{
    if (s_Transfers.empty())
        return;
    s_Curl->multi_poll(GetMulti(), nullptr, 0, timeoutMilliseconds, nullptr);
}

size_t OSHttpTransfer::GetActiveCount()
{
    return s_Transfers.size();
}

} // namespace Mirel
