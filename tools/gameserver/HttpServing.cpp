#include "tools/gameserver/HttpServing.h"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace GameServer
{

class HttpServing::Impl
{
public:
    explicit Impl(const ServingOptions& options)
        : options(options)
    {
        if (options.certificate.empty())
            http = std::make_unique<httplib::Server>();
        else
        {
            auto secure =
                std::make_unique<httplib::SSLServer>(options.certificate.c_str(), options.key.c_str());
            if (!secure->is_valid())
                throw std::runtime_error("cannot load the certificate " + options.certificate + " with key " +
                                         options.key);
            http = std::move(secure);
        }
        http->set_payload_max_length(options.maxBodyBytes);
        // Replies go out at once, not after the peer's delayed acknowledgement.
        http->set_tcp_nodelay(true);
        http->set_read_timeout(10, 0);
        http->set_write_timeout(10, 0);
        if (options.heldRequestThreads > 0)
        {
            const int held = options.heldRequestThreads;
            http->new_task_queue = [held] { return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT + held); };
        }
    }

    ServingOptions options;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
};

HttpServing::HttpServing(const ServingOptions& options)
    : m_Impl(std::make_unique<Impl>(options))
{
}

HttpServing::~HttpServing()
{
    Stop();
}

httplib::Server& HttpServing::Routes()
{
    return *m_Impl->http;
}

int HttpServing::Start()
{
    httplib::Server& http = *m_Impl->http;
    const ServingOptions& options = m_Impl->options;
    int port = options.port;
    if (port == 0)
        port = http.bind_to_any_port(options.host.c_str());
    else if (!http.bind_to_port(options.host.c_str(), port))
        port = -1;
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
    m_Impl->thread = std::thread([&http] { http.listen_after_bind(); });
    return port;
}

bool HttpServing::ListenAndServe()
{
    const ServingOptions& options = m_Impl->options;
    if (!m_Impl->http->bind_to_port(options.host.c_str(), options.port))
        return false;
    return m_Impl->http->listen_after_bind();
}

void HttpServing::Stop()
{
    m_Impl->http->stop();
    if (m_Impl->thread.joinable())
        m_Impl->thread.join();
}

} // namespace GameServer
