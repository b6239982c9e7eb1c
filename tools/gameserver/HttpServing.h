#pragma once

#include <memory>
#include <string>

namespace httplib
{
class Server;
}

namespace GameServer
{

// How the server meets its clients: where it listens, TLS, and the limits
// that keep a crowd or a slow client from starving the others.
struct ServingOptions
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string certificate; // with key: HTTPS
    std::string key;
    size_t maxBodyBytes = 1 << 20;
    // Extra worker threads for requests that a test's fault holds open.
    int heldRequestThreads = 0;
};

// The HTTP listener: the handlers register their routes on Routes() before
// Start; requests are then served on threads of the listener's own.
class HttpServing
{
public:
    // Throws std::runtime_error when the certificate or key cannot be loaded.
    explicit HttpServing(const ServingOptions& options);
    ~HttpServing();
    HttpServing(const HttpServing&) = delete;
    HttpServing& operator=(const HttpServing&) = delete;

    httplib::Server& Routes();

    // Binds and serves on a thread of its own; returns the bound port, or
    // throws when the address cannot be bound.
    int Start();
    // Serves on the calling thread until Stop.
    bool ListenAndServe();
    void Stop();

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace GameServer
