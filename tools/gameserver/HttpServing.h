#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace httplib
{
class Server;
}

namespace GameServer
{

class ServingMetrics;

// An address, or a block of them as 127.0.0.0/8 or fd00::/8.
struct AddressBlock
{
    int family = 0; // AF_INET or AF_INET6
    unsigned char bytes[16] = {};
    int bits = 0;
};

// The limits that keep a crowd, a slow client or a greedy address from
// starving the others. Times in seconds.
struct ServingLimits
{
    int listenBacklog = 4096;
    int workers = 16; // and as many again for the read-only paths
    int maxConnections = 8192;
    int maxConnectionsPerAddress = 64;
    double requestsPerSecond = 50; // per address, sustained
    int requestBurst = 100;        // per address, at once
    int keepAliveTimeout = 30;     // between requests on one connection
    int keepAliveRequests = 1000;  // on one connection
    int headerTimeout = 10;        // for a request's head, from its first byte
    int bodyTimeout = 20;          // for its body, from the end of the head
    int writeTimeout = 10;         // for its reply
    int maxQueuedRequests = 4096;  // read whole and waiting for a worker
    // Threads that watch the connections; 0: one a core the process may
    // run on, at most 4.
    int loopThreads = 0;
    // Addresses that the per-address limits (connections, requests a
    // second and their burst) do not apply to: a measuring run that plays
    // a crowd of clients from one machine. None unless set.
    std::vector<AddressBlock> unlimitedAddresses;
};

// Sets one limit from a configuration key ("workers", "header_timeout",
// ...) and its text ("unlimited_addresses": addresses and blocks parted by
// commas). False for a key that is not a limit; throws
// std::runtime_error on a bad value.
bool SetServingLimit(ServingLimits& limits, const std::string& key, const std::string& value);

struct ServingOptions
{
    std::string host = "127.0.0.1";
    int port = 0;            // 0: any free port
    std::string certificate; // with key: HTTPS
    std::string key;
    size_t maxBodyBytes = 1 << 20;
    ServingLimits limits;
    // Extra workers for requests that a test's fault holds open.
    int heldRequestThreads = 0;
    // Paths whose requests only read the store (as "/poll/status"): they
    // have workers of their own, so that requests waiting on the store's
    // one writer (a slow disk's sync, say) never hold up a poll.
    std::vector<std::string> readOnlyPaths;
};

// The HTTP listener. A few threads watch the connections (each its own
// epoll set; the first accepts and hands them round) and read each request
// whole, under the time and size limits, before a worker routes it through
// the handlers registered on Routes(); the reply goes back through the
// connection's watching thread. So a slow or idle client costs a buffer,
// never a thread, and the workers only ever wait on the store. The limits
// hold for the server as a whole, whichever thread watches a connection.
class HttpServing
{
public:
    // Throws std::runtime_error when the certificate or key cannot be loaded.
    explicit HttpServing(const ServingOptions& options);
    ~HttpServing();
    HttpServing(const HttpServing&) = delete;
    HttpServing& operator=(const HttpServing&) = delete;

    // Where the handlers register their routes, before Start. GET /health
    // and GET /metrics are there already.
    httplib::Server& Routes();
    const ServingMetrics& Metrics() const;

    // Binds and serves on a thread of its own; returns the bound port, or
    // throws when the address cannot be bound.
    int Start();
    // Binds and serves on the calling thread until Stop.
    bool ListenAndServe();
    void Stop();

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace GameServer
