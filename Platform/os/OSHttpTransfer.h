#pragma once

// Non-blocking HTTP transfers (libcurl's multi interface). A receiving thread
// of their own moves the bytes off the sockets as they come, so that a
// transfer runs at the network's speed whatever the frame rate; what it
// received is handed to the listeners on the main thread by PollAll, once a
// frame. Every listener call happens inside PollAll. A transfer keeps at most
// kMaxQueuedBytes waiting for PollAll; beyond that it pauses until they are
// taken. Only http and https are fetched, redirects included; TLS peers are
// verified; credentials answer an authentication challenge of the request's
// own scheme, host and port only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class MonotonicClock;

struct OSHttpRequest
{
    std::string url; // without user information
    std::string user;
    std::string password;
    bool post = false;
    std::vector<uint8_t> body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A response announcing more bytes than this fails the transfer, with
    // kHttpReplyTooLargeError.
    uint64_t maxBodyBytes = uint64_t(1) << 30;
    long connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this long (from its start, then
    // from its last byte) fails, and so does one still running this long
    // after its start. 0: no limit. Their errors: "Request timed out:
    // nothing received for N s" and "Request timed out: not finished after
    // N s".
    double idleTimeoutSeconds = 60;
    double totalTimeoutSeconds = 600;
};

// The certificate authorities every HTTPS transfer trusts: a PEM file (the
// settings' "ca_file"); empty keeps the system's. Set at start-up, before the
// first transfer.
void SetHttpCertificateAuthorities(const std::string& path);
std::string GetHttpCertificateAuthorities();

// The error of a transfer whose response announced more bytes than the
// request's maxBodyBytes.
extern const char* const kHttpReplyTooLargeError;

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
    // Received bytes waiting for PollAll, per transfer, before it pauses.
    static constexpr size_t kMaxQueuedBytes = size_t(16) << 20;

    // Starts at once on the receiving thread. The listener must outlive the
    // transfer or Cancel it first.
    static OSHttpTransfer* Start(const OSHttpRequest& request, OSHttpTransferListener* listener);
    // Stops the transfer now; the listener hears nothing more and the
    // transfer is gone (the pointer dangles).
    void Cancel();

    // Hands on what the transfers received, in the order they started. A
    // transfer held to the engine's clock (below) is handed on only once its
    // time has come, and then whole.
    static void PollAll();
    // For runs whose engine clock moves a fixed step a frame: a transfer
    // started at engine time t (GetSecondsSinceStartup) is handed on by the
    // first PollAll at engine time t + latencySeconds or later, whole (its
    // response, every byte and its end), that PollAll waiting for it to end
    // when it has not. So a reply lands on the same frame however quickly
    // the host gives it, and until then the listener hears nothing. A
    // transfer still running after waitLimitSeconds of such waiting goes on
    // as it arrives from then on, which a line on standard error says (once
    // a process). A latency of 0 or less (the default) hands every byte on
    // as it arrives. Applies to transfers started after the call.
    static void SetEngineClockLatency(double latencySeconds, double waitLimitSeconds);
    // Whether transfers started now are held to the engine's clock.
    static bool IsHeldToEngineClock();
    static size_t GetActiveCount();
    // Blocks until something arrived for PollAll to hand on or the time is
    // up, so that a caller polling in a loop does not spin.
    static void WaitForActivity(int timeoutMilliseconds);
    // Transfers paused with a full queue, waiting for PollAll to take their
    // bytes (and not idle meanwhile).
    static size_t GetWaitingToBeTakenCount();
    // The clock of the time limits (idle and total): the kernel's monotonic
    // clock, unless another is given (null gives it back). The frame clock
    // of a fixed-step run is not theirs: a host's silence is measured in
    // real time. The caller keeps the clock alive until it is replaced.
    static void SetTimeLimitClock(MonotonicClock* clock);

    struct Impl;

private:
    OSHttpTransfer() {}
    static bool DeliverArrived(OSHttpTransfer* transfer, uint64_t id);
    static void DeliverWhole(OSHttpTransfer* transfer, uint64_t id);
    Impl* m_Impl = nullptr;
};

} // namespace Mirel
