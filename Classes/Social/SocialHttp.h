#pragma once

// The social module's HTTP calls: one request, its whole reply handed to a
// completion on the main thread (inside OSHttpTransfer::PollAll, once a
// frame). Every call completes exactly once: a reply whose status is outside
// 200 to 299, a connection that fails, a cut reply or one larger than its cap
// all complete as a failure (status -1); a reply without a declared length
// (chunked) counts as a reply. Calls still running when the module shuts
// down are cancelled and never complete.

#include "Platform/os/OSHttpTransfer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Mirel
{

struct SocialHttpReply
{
    // The HTTP status of a successful reply (200 to 299), or -1.
    int status = -1;
    std::vector<uint8_t> body;
    // Why the call failed ("" on success); never holds a header value.
    std::string error;
};

using SocialHttpCompletion = std::function<void(const SocialHttpReply& reply)>;

// Starts the request at once. The request's maxBodyBytes caps the reply.
void StartSocialHttpCall(const OSHttpRequest& request, SocialHttpCompletion completion);
// Calls started and not yet completed.
size_t GetSocialHttpCallCount();
// Stops every call; none of them completes.
void CancelSocialHttpCalls();

// The file downloader: a GET with a timeout of 10 seconds that ignores any
// cache. The completion receives the data and the status: the byte count,
// or -1 on an HTTP error status or a failed connection.
using SocialDownloadCompletion = std::function<void(const std::vector<uint8_t>& data, int status)>;
void StartSocialDownload(const std::string& url, size_t maxBytes, SocialDownloadCompletion completion);

// Percent-encodes every byte outside [0-9A-Za-z_.~-] (a path segment or a
// form value).
std::string SocialUrlEncode(const std::string& text);

} // namespace Mirel
