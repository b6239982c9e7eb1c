#pragma once

// Non-blocking HTTP transfers (libcurl's multi interface), driven on the main
// thread once a frame by PollAll. Every listener call happens inside PollAll.
// Only http and https are fetched, redirects included; TLS peers are
// verified; credentials answer an authentication challenge of the request's
// own scheme, host and port only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

struct OSHttpRequest
{
    std::string url; // without user information
    std::string user;
    std::string password;
    bool post = false;
    std::vector<uint8_t> body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A response announcing more bytes than this fails the transfer.
    uint64_t maxBodyBytes = uint64_t(1) << 30;
    long connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this long fails.
    long stallTimeoutSeconds = 60;
};

class OSHttpTransferListener
{
public:
    virtual ~OSHttpTransferListener() {}
    // The final response's status line and header lines arrived (once, before
    // the first data). expectedLength is 0 when the response gave none.
    virtual void OnHttpResponse(uint64_t expectedLength, const std::string& headerText) = 0;
    // False stops the transfer at once; nothing more is heard of it (the
    // listener has settled its own state).
    virtual bool OnHttpData(const uint8_t* bytes, size_t length) = 0;
    // error is null on success (whatever the HTTP status).
    virtual void OnHttpFinished(const char* error) = 0;
};

class OSHttpTransfer
{
public:
    // Starts at the next PollAll. The listener must outlive the transfer or
    // Cancel it first.
    static OSHttpTransfer* Start(const OSHttpRequest& request, OSHttpTransferListener* listener);
    // Stops the transfer now; the listener hears nothing more and the
    // transfer is gone (the pointer dangles).
    void Cancel();

    // Runs every transfer as far as it can go without blocking.
    static void PollAll();
    static size_t GetActiveCount();
    // Blocks until a transfer's socket is ready or the time is up, so that
    // a caller polling in a loop does not spin.
    static void WaitForActivity(int timeoutMilliseconds);

    struct Impl;

private:
    OSHttpTransfer() {}
    Impl* m_Impl = nullptr;
};

} // namespace Mirel
