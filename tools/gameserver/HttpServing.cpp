/*
 * Serves HTTP and HTTPS with a few epoll loops and a set of worker threads. The first loop accepts
 * connections and deals them out; a loop alone reads and writes the connections it has adopted,
 * and Dispatch queues their whole requests as jobs. A worker runs a job through the router on a
 * memory stream and posts the reply to the connection's loop, which writes it and then reads on or
 * closes. Shared holds the counts, rates and queues, behind mutexes or atomics. Start and
 * ListenAndServe bind first, then Serve runs until Stop.
 */
#include "tools/gameserver/HttpServing.h"

#include "tools/gameserver/HttpRequestReader.h"
#include "tools/gameserver/ServingMetrics.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace GameServer
{

namespace
{

using Clock = std::chrono::steady_clock;

// Given to the connection's reader, which applies it to the trailers of a chunked body as well.
constexpr size_t kMaxHeadBytes = 8192;
constexpr size_t kReadSize = 16384;
// Also the longest wait in epoll_wait, so that a loop without events still checks its deadlines.
constexpr auto kSweepInterval = std::chrono::milliseconds(100);
// After a refusal the client may still be sending its request; its bytes
// are read and dropped for this long, so that the close does not reset the
// connection before the client has read the refusal.
constexpr auto kLingerTime = std::chrono::seconds(2);

// Text that stol cannot read leaves parsed at -1, which is below the least value of 1 that the
// callers pass. "12x" fails because only 2 of its 3 characters were used.
int ParseWhole(const std::string& key, const std::string& value, int least)
{
    size_t used = 0;
    long parsed = -1;
    try
    {
        parsed = std::stol(value, &used);
    }
    catch (const std::exception&)
    {
    }
    if (used != value.size() || parsed < least || parsed > 1000000)
        throw std::runtime_error("bad " + key + " " + value);
    return static_cast<int>(parsed);
}

// "ADDRESS" or "ADDRESS/BITS", IPv4 or IPv6, in numbers.
AddressBlock ParseAddressBlock(const std::string& text)
{
    AddressBlock block;
    const size_t slash = text.find('/');
    const std::string address = text.substr(0, slash);
    if (inet_pton(AF_INET, address.c_str(), block.bytes) == 1)
        block.family = AF_INET;
    else if (inet_pton(AF_INET6, address.c_str(), block.bytes) == 1)
        block.family = AF_INET6;
    else
        throw std::runtime_error("bad address " + text + " in unlimited_addresses");
    // Without a slash the block is one single address, with all 32 or 128 bits compared; /0 takes
    // in the whole family.
    const int most = block.family == AF_INET ? 32 : 128;
    block.bits = most;
    if (slash != std::string::npos)
    {
        const std::string bits = text.substr(slash + 1);
        size_t used = 0;
        int parsed = -1;
        try
        {
            parsed = std::stoi(bits, &used);
        }
        catch (const std::exception&)
        {
        }
        if (bits.empty() || used != bits.size() || parsed < 0 || parsed > most)
            throw std::runtime_error("bad block " + text + " in unlimited_addresses");
        block.bits = parsed;
    }
    return block;
}

std::vector<AddressBlock> ParseAddressBlocks(const std::string& value)
{
    std::vector<AddressBlock> blocks;
    size_t start = 0;
    while (start <= value.size())
    {
        const size_t comma = std::min(value.find(',', start), value.size());
        std::string item = value.substr(start, comma - start);
        // For a blank item find_first_not_of gives npos and everything is erased; on the next line
        // npos + 1 is 0, which is a valid position in the empty string.
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty())
            blocks.push_back(ParseAddressBlock(item));
        start = comma + 1;
    }
    return blocks;
}

// Whether a peer is in one of the blocks; an IPv4 peer on an IPv6 socket
// (::ffff:a.b.c.d) counts as its IPv4 address.
bool InBlocks(const std::vector<AddressBlock>& blocks, const sockaddr_storage& peer)
{
    int family = peer.ss_family;
    const unsigned char* bytes = nullptr;
    if (family == AF_INET)
        bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    else if (family == AF_INET6)
    {
        bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr);
        static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        // A mapped peer is compared by its last four bytes from here on, with IPv4 blocks only; an
        // IPv6 block does not match it.
        if (std::memcmp(bytes, kMapped, sizeof(kMapped)) == 0)
        {
            family = AF_INET;
            bytes += 12;
        }
    }
    else
        return false;
    for (const AddressBlock& block : blocks)
    {
        if (block.family != family)
            continue;
        const int whole = block.bits / 8, rest = block.bits % 8;
        if (std::memcmp(block.bytes, bytes, static_cast<size_t>(whole)) != 0)
            continue;
        // The whole bytes were equal, so the remaining bits decide. For /20, whole is 2, rest is 4
        // and the mask is 0xf0. With rest 0 the byte at whole is not read: for a /128 it would lie
        // past the 16 bytes of the address.
        const unsigned mask = (0xff00u >> rest) & 0xffu;
        if (rest == 0 || ((block.bytes[whole] ^ bytes[whole]) & mask) == 0)
            return true;
    }
    return false;
}

// The router: the library's request parsing, routing and reply writing,
// run on a request that the front has read whole.
class Router : public httplib::Server
{
public:
    // Routes the request; false when the router could not read it.
    bool Route(httplib::Stream& stream, bool closeAfter, bool& clientCloses)
    {
        // process_request is protected in the library, hence the derived class. closeAfter has the
        // reply announce the close, and clientCloses comes back true when the client does not want
        // the connection kept.
        return process_request(stream, closeAfter, clientCloses, nullptr);
    }
};

// A request read whole, as a stream for the router; its reply is collected.
class BufferedExchange : public httplib::Stream
{
public:
    // Request and reply are held by reference, so both have to outlive the exchange. The socket is
    // used for questions about the connection, not to read or write here.
    BufferedExchange(const std::string& request, std::string& reply, const std::string& address, int port, int socket)
        : m_Request(request)
        , m_Reply(reply)
        , m_Address(address)
        , m_Port(port)
        , m_Socket(socket)
    {
    }

    // The whole request is in memory, so the router never has to wait for bytes.
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        // Once the request is used up this returns 0, which the library takes as the end of the
        // stream.
        size = std::min(size, m_Request.size() - m_Read);
        std::memcpy(ptr, m_Request.data() + m_Read, size);
        m_Read += size;
        return static_cast<ssize_t>(size);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        // The reply grows in memory, so a slow client does not hold up the worker; the loop sends
        // it afterwards.
        m_Reply.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_Address;
        port = m_Port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage local{};
        socklen_t length = sizeof(local);
        ip.clear();
        port = 0;
        // On failure the address stays empty and the port 0.
        if (getsockname(m_Socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return;
        char host[NI_MAXHOST], service[NI_MAXSERV];
        if (getnameinfo(reinterpret_cast<sockaddr*>(&local), length, host, sizeof(host), service, sizeof(service),
                        NI_NUMERICHOST | NI_NUMERICSERV) == 0)
        {
            ip = host;
            port = std::atoi(service);
        }
    }
    // Gives out the client's real socket, which is why Dispatch stops watching it while a worker
    // has the request.
    socket_t socket() const override { return m_Socket; }

private:
    const std::string& m_Request;
    std::string& m_Reply;
    size_t m_Read = 0;
    std::string m_Address;
    int m_Port;
    int m_Socket;
};

// Lines in extraHeaders have to end in CRLF themselves. The body is the reason and a line feed, so
// "Bad Request" goes out with a length of 12.
std::string StatusReply(int status, const char* reason, const std::string& extraHeaders, bool close)
{
    const std::string body = std::string(reason) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extraHeaders +
           "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

// One client connection, set up by the accepting loop and then used by the loop that adopts it,
// without a lock. It has no destructor of its own: Loop::Close releases fd and ssl, and a
// Connection dropped in another way would leak them.
struct Connection
{
    enum class State
    {
        Reading,  // a request's head or body
        Working,  // with a worker
        Writing,  // a reply
        Draining, // after a last reply: what the client still sends is read and dropped
    };

    Connection(int fd, SSL* ssl, std::string address, int port, const ServingOptions& options)
        : fd(fd)
        , ssl(ssl)
        , address(std::move(address))
        , port(port)
        , reader(kMaxHeadBytes, options.maxBodyBytes)
    {
    }

    int fd;
    SSL* ssl;
    std::string address;
    int port;
    // The system reuses descriptor numbers; this number tells two connections apart that had the
    // same fd.
    uint64_t serial = 0;
    bool unlimited = false; // outside the per-address limits
    State state = State::Reading;
    HttpRequestReader reader;
    bool headSeen = false; // a byte of the current request has come
    // Makes Advance set the body's deadline once per request.
    bool bodyStarted = false;
    std::string out;
    size_t sent = 0;
    bool closeAfterWrite = false;
    bool watchingWrites = false;
    // Whether fd is in the epoll set, which decides between adding and modifying it in
    // SetInterest.
    bool registered = false;
    int served = 0;
    // The end of the time for the head, the body, the reply, the idle wait or the draining,
    // depending on the state. It is ignored while a worker has the request.
    Clock::time_point deadline;
    // When the request was whole or was refused; the reply's time in the metrics runs from here.
    Clock::time_point requestDone;
    int replyStatus = 0;
};

class Loop;

// Carries copies of what the worker needs, so that the worker never touches the Connection, which
// belongs to a loop's thread.
struct Job
{
    int fd;
    uint64_t serial;
    std::string request;
    std::string address;
    int port;
    bool closeAfter;
    Loop* loop; // the connection's
};

struct Finished
{
    int fd;
    uint64_t serial;
    std::string reply;
    bool close;
    int status;
};

int StatusOf(const std::string& reply)
{
    // "HTTP/1.1 200 OK"
    if (reply.size() < 12)
        return 0;
    // Skips the 9 characters of "HTTP/1.1 "; atoi then reads 200 and stops at the space.
    return std::atoi(reply.c_str() + 9);
}

// Requests a second from one address, with a burst allowance.
struct TokenBucket
{
    // Fractional, so that short gaps between requests add up to whole tokens.
    double tokens;
    Clock::time_point last;
};

} // namespace

// False means an unknown key; a known key with a bad value throws std::runtime_error. Whole
// numbers go from 1 to 1000000, so loop_threads cannot be set here to 0, with which Impl chooses
// the count by the cores.
bool SetServingLimit(ServingLimits& limits, const std::string& key, const std::string& value)
{
    if (key == "listen_backlog")
        limits.listenBacklog = ParseWhole(key, value, 1);
    else if (key == "workers")
        limits.workers = ParseWhole(key, value, 1);
    else if (key == "max_connections")
        limits.maxConnections = ParseWhole(key, value, 1);
    else if (key == "max_connections_per_address")
        limits.maxConnectionsPerAddress = ParseWhole(key, value, 1);
    else if (key == "requests_per_second")
        limits.requestsPerSecond = ParseWhole(key, value, 1);
    else if (key == "request_burst")
        limits.requestBurst = ParseWhole(key, value, 1);
    else if (key == "keep_alive_timeout")
        limits.keepAliveTimeout = ParseWhole(key, value, 1);
    else if (key == "keep_alive_requests")
        limits.keepAliveRequests = ParseWhole(key, value, 1);
    else if (key == "header_timeout")
        limits.headerTimeout = ParseWhole(key, value, 1);
    else if (key == "body_timeout")
        limits.bodyTimeout = ParseWhole(key, value, 1);
    else if (key == "write_timeout")
        limits.writeTimeout = ParseWhole(key, value, 1);
    else if (key == "max_queued_requests")
        limits.maxQueuedRequests = ParseWhole(key, value, 1);
    else if (key == "loop_threads")
        limits.loopThreads = ParseWhole(key, value, 1);
    else if (key == "unlimited_addresses")
        limits.unlimitedAddresses = ParseAddressBlocks(value);
    else
        return false;
    return true;
}

namespace
{

class Loop;

// What the loops and the workers share. The connection counts and the
// rates of the addresses are the whole server's, under their locks.
struct Shared
{
    explicit Shared(const ServingOptions& options)
        : options(options)
        , limits(options.limits)
    {
    }

    ServingOptions options;
    // A copy separate from options.limits: RaiseDescriptorLimit may lower maxConnections in it,
    // and the loops refer to this one.
    ServingLimits limits;
    Router router;
    ServingMetrics metrics;
    SSL_CTX* tls = nullptr;
    int listener = -1;
    // Nothing sets this back to false, so after Stop the object cannot serve again.
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> serial{0};
    // Filled in Impl's constructor and not changed while threads run, so it is read without a
    // lock. Jobs point to these loops, which therefore have to outlive the workers.
    std::vector<std::unique_ptr<Loop>> loops;

    // Connections open (only the accepting loop adds to it).
    std::atomic<int> open{0};
    std::mutex addressesMutex;
    // Open connections by numeric address, without the unlimited ones; Close erases an entry when
    // its count reaches 0.
    std::unordered_map<std::string, int> perAddress;
    std::mutex ratesMutex;
    std::unordered_map<std::string, TokenBucket> rates;

    // Requests waiting for a worker: any request, and those that only read
    // (answered by workers of their own).
    static constexpr int kAnyQueue = 0;
    static constexpr int kReadQueue = 1;
    std::mutex jobsMutex;
    std::condition_variable jobsReady[2];
    std::deque<Job> jobs[2];
    // Guarded by jobsMutex, like the queues, so that a worker cannot miss it between its check and
    // its wait.
    bool workersStop = false;
};

// One thread's share of the connections, in an epoll set of its own. The
// first loop also accepts, and hands the new connections round the loops.
class Loop
{
public:
    Loop(Shared& shared, bool accepts)
        : options(shared.options)
        , limits(shared.limits)
        , metrics(shared.metrics)
        , m_Shared(shared)
        , m_Accepts(accepts)
    {
        m_Epoll = epoll_create1(EPOLL_CLOEXEC);
        m_Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_Epoll < 0 || m_Wake < 0)
        {
            // Taken before close can change errno. The destructor does not run when the
            // constructor throws, so the descriptors are closed here.
            const std::string why = std::strerror(errno);
            if (m_Epoll >= 0)
                close(m_Epoll);
            if (m_Wake >= 0)
                close(m_Wake);
            throw std::runtime_error("cannot watch connections: " + why);
        }
    }

    ~Loop()
    {
        close(m_Wake);
        close(m_Epoll);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Accepts (the first loop), reads, hands requests to the workers,
    // writes their replies, and ends connections that overstay a limit;
    // until the server stops.
    void Run()
    {
        if (m_Accepts)
            Watch(m_Shared.listener, EPOLLIN);
        Watch(m_Wake, EPOLLIN);
        std::vector<epoll_event> events(1024);
        Clock::time_point lastSweep = Clock::now();
        while (!m_Shared.stopping)
        {
            // When a signal interrupts the wait, count is -1 and the loop over the events is
            // skipped.
            const int count = epoll_wait(m_Epoll, events.data(), static_cast<int>(events.size()),
                                         static_cast<int>(kSweepInterval.count()));
            for (int i = 0; i < count; ++i)
            {
                const int fd = events[i].data.fd;
                if (fd == m_Shared.listener)
                    Accept();
                else if (fd == m_Wake)
                {
                    uint64_t value;
                    // The wake is cleared before the queues are taken, so an item added later
                    // raises a new one. In the other order, the wake of an item that came in
                    // between would be lost.
                    while (read(m_Wake, &value, sizeof(value)) > 0)
                    {
                    }
                    TakeIncoming();
                    TakeFinished();
                }
                else
                    OnEvent(fd, events[i].events);
            }
            const Clock::time_point now = Clock::now();
            if (now - lastSweep >= kSweepInterval)
            {
                lastSweep = now;
                Sweep(now);
            }
        }
    }

    void Wake()
    {
        const uint64_t one = 1;
        // The eventfd is a counter, so several wakes may merge into one pass of the loop. If the
        // counter were full the write would fail, but the loop would be woken all the same.
        [[maybe_unused]] const ssize_t written = write(m_Wake, &one, sizeof(one));
    }

    // A worker's reply, for the connection's loop to write.
    void Post(Finished done)
    {
        {
            std::lock_guard<std::mutex> lock(m_FinishedMutex);
            m_Finished.push_back(std::move(done));
        }
        Wake();
    }

    // A connection accepted by another loop, for this one to serve.
    void Hand(std::unique_ptr<Connection> c)
    {
        {
            std::lock_guard<std::mutex> lock(m_IncomingMutex);
            m_Incoming.push_back(std::move(c));
        }
        Wake();
    }

    // Once every loop and worker has stopped.
    void CloseAll()
    {
        // Connections handed over but not adopted yet have to be closed too. The descriptors are
        // listed first because Close erases from the map.
        TakeIncoming();
        std::vector<int> open;
        for (const auto& entry : m_Connections)
            open.push_back(entry.first);
        for (int fd : open)
            Close(fd);
    }

private:
    const ServingOptions& options;
    const ServingLimits& limits;
    ServingMetrics& metrics;

    void Watch(int fd, uint32_t events) const
    {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(m_Epoll, EPOLL_CTL_ADD, fd, &event);
    }

    void SetInterest(Connection& c, bool writes)
    {
        epoll_event event{};
        // Events are level-triggered: what one pass leaves unread or unsent is reported again.
        // Reading and writing replace each other, so a connection with a reply to send is not
        // woken by further incoming bytes.
        event.events = EPOLLRDHUP | (writes ? EPOLLOUT : EPOLLIN);
        event.data.fd = c.fd;
        epoll_ctl(m_Epoll, c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &event);
        c.registered = true;
        c.watchingWrites = writes;
    }

    void Accept()
    {
        // At most 256 in one pass, so that a rush of newcomers does not starve this loop's other
        // connections; the next epoll_wait reports the rest.
        for (int accepted = 0; accepted < 256; ++accepted)
        {
            sockaddr_storage peer{};
            socklen_t length = sizeof(peer);
            const int fd =
                accept4(m_Shared.listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
            {
                // Out of descriptors: leave the rest in the backlog until
                // connections close (the sweep listens again).
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                {
                    // Left in the set, the listener would be reported by every wait, and the loop
                    // would spin without being able to accept.
                    epoll_ctl(m_Epoll, EPOLL_CTL_DEL, m_Shared.listener, nullptr);
                    m_ListenerPaused = true;
                }
                return;
            }
            char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
            // Numeric form only, so that no name lookup blocks the loop. If the call fails, the
            // address stays empty and the port 0.
            getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof(host), service, sizeof(service),
                        NI_NUMERICHOST | NI_NUMERICSERV);
            const std::string address = host;
            // This holds for unlimited addresses as well. Only this thread raises the count, so it
            // cannot pass the limit between the check and the increase.
            if (m_Shared.open.load() >= limits.maxConnections)
            {
                metrics.CountRefusal(RefusalReason::ServerFull);
                RefuseAtOnce(fd, 503, "Service Unavailable");
                continue;
            }
            const bool unlimited = InBlocks(limits.unlimitedAddresses, peer);
            if (!unlimited)
            {
                // Check and increase happen under one lock, because Close on other loops lowers
                // the same counts. It is released before a refusal, to keep the send and the close
                // out of it.
                std::unique_lock<std::mutex> lock(m_Shared.addressesMutex);
                int& fromAddress = m_Shared.perAddress[address];
                if (fromAddress >= limits.maxConnectionsPerAddress)
                {
                    lock.unlock();
                    metrics.CountRefusal(RefusalReason::AddressConnections);
                    RefuseAtOnce(fd, 429, "Too Many Requests");
                    continue;
                }
                ++fromAddress;
            }
            const int on = 1;
            // Lets small replies go out at once rather than wait for earlier data to be
            // acknowledged.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            SSL* ssl = nullptr;
            if (m_Shared.tls)
            {
                ssl = SSL_new(m_Shared.tls);
                SSL_set_fd(ssl, fd);
                // This only sets the role: the handshake itself runs inside the first SSL_read
                // calls, as the bytes arrive.
                SSL_set_accept_state(ssl);
            }
            auto connection = std::make_unique<Connection>(fd, ssl, address, std::atoi(service), options);
            connection->serial = ++m_Shared.serial;
            connection->unlimited = unlimited;
            // The first request's head must come within the head's time,
            // counted from the connection (the TLS handshake included).
            connection->deadline = Clock::now() + std::chrono::seconds(limits.headerTimeout);
            // Set before any byte has come, so that Read does not start the head's time anew and
            // Sweep treats a silent newcomer as a request under way.
            connection->headSeen = true;
            // Close takes back this count and the address's, so from here on the connection has to
            // end through Close.
            m_Shared.open++;
            metrics.ConnectionOpened();
            // Round the loops, this one included.
            Loop& owner = *m_Shared.loops[m_NextLoop++ % m_Shared.loops.size()];
            // Another loop's map belongs to that loop's thread, so the connection goes there
            // through a queue.
            if (&owner == this)
                Adopt(std::move(connection));
            else
                owner.Hand(std::move(connection));
        }
    }

    // Refuses a connection before it is served: a short reply when the
    // socket takes it at once (plain HTTP only), then close.
    void RefuseAtOnce(int fd, int status, const char* reason)
    {
        // With TLS no reply could be read before a handshake, so the connection is closed without
        // one.
        if (!m_Shared.tls)
        {
            const std::string reply = StatusReply(status, reason, "Retry-After: 1\r\n", true);
            [[maybe_unused]] const ssize_t sent = send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            metrics.CountReply(status, 0);
        }
        close(fd);
    }

    Connection* Find(int fd)
    {
        const auto found = m_Connections.find(fd);
        return found == m_Connections.end() ? nullptr : found->second.get();
    }

    // Destroys the Connection, so callers must not use their reference afterwards. A descriptor
    // that is not in the map is ignored.
    void Close(int fd)
    {
        const auto found = m_Connections.find(fd);
        if (found == m_Connections.end())
            return;
        Connection& c = *found->second;
        if (c.ssl)
        {
            // The TLS goodbye is left out in the middle of a request. That covers an unfinished
            // handshake too, because headSeen starts as true.
            if (c.state != Connection::State::Reading || !c.headSeen)
                SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        if (c.registered)
            epoll_ctl(m_Epoll, EPOLL_CTL_DEL, fd, nullptr);
        // The number may go to a new connection at once. This loop adopts that one on its own
        // thread, after the old entry is erased below, so the two do not meet in the map.
        close(fd);
        if (!c.unlimited)
        {
            std::lock_guard<std::mutex> lock(m_Shared.addressesMutex);
            const auto address = m_Shared.perAddress.find(c.address);
            if (address != m_Shared.perAddress.end() && --address->second <= 0)
                m_Shared.perAddress.erase(address);
        }
        m_Connections.erase(found);
        m_Shared.open--;
        metrics.ConnectionClosed();
    }

    void OnEvent(int fd, uint32_t events)
    {
        Connection* c = Find(fd);
        // An earlier event of the same batch may have closed the connection. One that is with a
        // worker matches no branch below, so an event left over from before does nothing.
        if (c == nullptr)
            return;
        if (c->state == Connection::State::Reading)
        {
            // Hang-ups and errors go through Read as well, so that bytes sent before the end are
            // still taken. EPOLLOUT matters here only when TLS has to write before it can read.
            if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR | (c->watchingWrites ? EPOLLOUT : 0u)))
                Read(*c);
        }
        else if (c->state == Connection::State::Writing)
        {
            // A client that closed just its sending side (EPOLLRDHUP) still gets its reply.
            if (events & (EPOLLHUP | EPOLLERR))
                Close(fd);
            else
                Write(*c);
        }
        else if (c->state == Connection::State::Draining)
        {
            char buffer[kReadSize];
            for (;;)
            {
                const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return;
                // The client has closed or the connection failed. If neither happens, Sweep closes
                // it at the linger deadline, however much is still being sent.
                if (got <= 0)
                {
                    Close(fd);
                    return;
                }
            }
        }
    }

    // Reads what the connection has, until it would block or a request is
    // whole (or the connection is closed).
    void Read(Connection& c)
    {
        char buffer[kReadSize];
        for (;;)
        {
            ssize_t got;
            if (c.ssl)
            {
                // SSL_get_error also looks at the thread's error queue, where an error of another
                // connection on this loop could remain.
                ERR_clear_error();
                got = SSL_read(c.ssl, buffer, sizeof(buffer));
                if (got <= 0)
                {
                    const int error = SSL_get_error(c.ssl, static_cast<int>(got));
                    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                    {
                        // During a handshake, for example, a read may need to write first. The
                        // connection then waits until the socket takes data, and OnEvent calls
                        // Read again.
                        if ((error == SSL_ERROR_WANT_WRITE) != c.watchingWrites)
                            SetInterest(c, error == SSL_ERROR_WANT_WRITE);
                        return;
                    }
                    Close(c.fd);
                    return;
                }
                if (c.watchingWrites)
                    SetInterest(c, false);
            }
            else
            {
                got = recv(c.fd, buffer, sizeof(buffer), 0);
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return;
                // 0 is the end of the client's stream; a request that is not whole by then is
                // dropped without an answer.
                if (got <= 0)
                {
                    Close(c.fd);
                    return;
                }
            }
            if (!c.headSeen)
            {
                // The first byte of a later request replaces the idle time with the head's time.
                // Further bytes do not extend it, so a head sent in a trickle runs out too.
                c.headSeen = true;
                c.deadline = Clock::now() + std::chrono::seconds(limits.headerTimeout);
            }
            // After false the connection may be destroyed or with a worker, so c must not be
            // touched again.
            if (!Advance(c, c.reader.Feed(buffer, static_cast<size_t>(got))))
                return;
        }
    }

    // Acts on the reader's state after new bytes; false when the connection
    // stopped reading (handed to a worker, refused or closed).
    bool Advance(Connection& c, HttpRequestReader::Status status)
    {
        using Status = HttpRequestReader::Status;
        switch (status)
        {
        case Status::NeedMore:
            // Runs once per request, so further pieces do not push the body's deadline back. A
            // body that arrives together with its head is Complete at once and gets no "100
            // Continue".
            if (c.reader.HeadRead() && !c.bodyStarted)
            {
                c.bodyStarted = true;
                c.deadline = Clock::now() + std::chrono::seconds(limits.bodyTimeout);
                if (c.reader.ExpectsContinue())
                {
                    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    if (!SendNow(c, kContinue, sizeof(kContinue) - 1))
                        return false;
                }
            }
            return true;
        case Status::Complete:
            Dispatch(c);
            return false;
        case Status::BadRequest:
            return Refuse(c, RefusalReason::BadRequest, 400, "Bad Request");
        case Status::HeadTooLarge:
            return Refuse(c, RefusalReason::HeadTooLarge, 431, "Request Header Fields Too Large");
        case Status::BodyTooLarge:
            return Refuse(c, RefusalReason::BodyTooLarge, 413, "Payload Too Large");
        case Status::Unsupported:
            return Refuse(c, RefusalReason::BadRequest, 501, "Not Implemented");
        }
        return true;
    }

    // A short write that must go at once (a "100 Continue"); false when the
    // connection was closed.
    bool SendNow(Connection& c, const char* data, size_t size)
    {
        const ssize_t sent = c.ssl ? SSL_write(c.ssl, data, static_cast<int>(size))
                                   : send(c.fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Nothing is kept for a later attempt, so a partial write or a full socket ends the
        // connection.
        if (sent != static_cast<ssize_t>(size))
        {
            Close(c.fd);
            return false;
        }
        return true;
    }

    // Answers the request itself and closes after the reply.
    bool Refuse(Connection& c, RefusalReason reason, int status, const char* text)
    {
        // The result is false in any case, for Advance to pass on. The reader stays where it
        // failed, so this reply has to be the connection's last.
        metrics.CountRefusal(reason);
        c.requestDone = Clock::now();
        StartWrite(c, StatusReply(status, text, "", true), true, status);
        return false;
    }

    void Dispatch(Connection& c)
    {
        const Clock::time_point now = Clock::now();
        c.requestDone = now;
        ++c.served;
        // With a limit of 100 the hundredth reply closes the connection. Requests refused below
        // for their rate are counted as well.
        const bool closeAfter = c.served >= limits.keepAliveRequests;
        // The rate of requests from the connection's address.
        double tokens = 1;
        if (!c.unlimited)
        {
            std::lock_guard<std::mutex> lock(m_Shared.ratesMutex);
            // An address not seen before, or forgotten by Sweep, starts with the full burst.
            auto [bucket, fresh] = m_Shared.rates.try_emplace(c.address, TokenBucket{double(limits.requestBurst), now});
            if (!fresh)
            {
                const double seconds = std::chrono::duration<double>(now - bucket->second.last).count();
                // With a burst of 20 and 10 requests a second, 5 tokens become 10 after half a
                // second; after a long pause the count stops at 20.
                bucket->second.tokens =
                    std::min<double>(limits.requestBurst, bucket->second.tokens + seconds * limits.requestsPerSecond);
                bucket->second.last = now;
            }
            // The count before payment decides below. A refused request costs nothing, so repeated
            // tries do not put off the next token.
            tokens = bucket->second.tokens;
            if (tokens >= 1)
                bucket->second.tokens -= 1;
        }
        if (tokens < 1)
        {
            metrics.CountRefusal(RefusalReason::Rate);
            // The time until a whole token is there, in whole seconds: 0.4 tokens at 2 a second
            // lack 0.3 seconds, which is sent as 1.
            const int wait = std::max(1, static_cast<int>(std::ceil((1 - tokens) / limits.requestsPerSecond)));
            StartWrite(c,
                       StatusReply(429, "Too Many Requests", "Retry-After: " + std::to_string(wait) + "\r\n",
                                   closeAfter || c.reader.IsHttp10()),
                       closeAfter || c.reader.IsHttp10(), 429);
            return;
        }
        const int queue = IsReadOnly(c.reader.Request()) ? Shared::kReadQueue : Shared::kAnyQueue;
        {
            std::lock_guard<std::mutex> lock(m_Shared.jobsMutex);
            // One limit covers both queues together.
            if (static_cast<int>(m_Shared.jobs[Shared::kAnyQueue].size() + m_Shared.jobs[Shared::kReadQueue].size()) >=
                limits.maxQueuedRequests)
            {
                metrics.CountRefusal(RefusalReason::QueueFull);
                // This reply has to close the connection. jobsMutex is held here, and a connection
                // kept open could go straight on to a pipelined request, whose Dispatch would lock
                // the same mutex again.
                StartWrite(c, StatusReply(503, "Service Unavailable", "Retry-After: 1\r\n", true), true, 503);
                return;
            }
            m_Shared.jobs[queue].push_back(
                Job{c.fd, c.serial, c.reader.Request(), c.address, c.port, closeAfter, this});
            // Set under the lock, so that the figures of loops and workers are published in the
            // order of the changes.
            metrics.SetQueued(static_cast<int64_t>(m_Shared.jobs[Shared::kAnyQueue].size() +
                                                   m_Shared.jobs[Shared::kReadQueue].size()));
        }
        // The worker may finish before the lines below have run. That does no harm, since Post
        // only queues the reply and this thread takes it up later.
        m_Shared.jobsReady[queue].notify_one();
        // The connection is not watched while a worker has it: the worker
        // may look at the socket (a test's held request does).
        c.state = Connection::State::Working;
        epoll_ctl(m_Epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        // StartWrite will then add the socket to the set again instead of modifying an entry that
        // is gone.
        c.registered = false;
    }

    // Whether the request's path is one that only reads ("POST /poll/status
    // HTTP/1.1": the path without its query).
    bool IsReadOnly(const std::string& request) const
    {
        // Serve starts workers for the read queue only when there are such paths, so without them
        // nothing may be put there.
        if (options.readOnlyPaths.empty())
            return false;
        const size_t start = request.find(' ');
        if (start == std::string::npos)
            return false;
        const size_t end = request.find_first_of(" ?", start + 1);
        if (end == std::string::npos)
            return false;
        // In "POST /poll/status?x=1 HTTP/1.1" start is 4 and end is 17, which gives the 12
        // characters of "/poll/status". The comparison is exact, including case and a final slash.
        const std::string_view path(request.data() + start + 1, end - start - 1);
        for (const std::string& readOnly : options.readOnlyPaths)
            if (path == readOnly)
                return true;
        return false;
    }

    // The connections the accepting loop handed to this one.
    void TakeIncoming()
    {
        std::vector<std::unique_ptr<Connection>> incoming;
        {
            // The lock covers only the swap, so the accepting loop does not wait while connections
            // are adopted.
            std::lock_guard<std::mutex> lock(m_IncomingMutex);
            incoming.swap(m_Incoming);
        }
        for (std::unique_ptr<Connection>& c : incoming)
            Adopt(std::move(c));
    }

    void Adopt(std::unique_ptr<Connection> c)
    {
        // Bytes that came before this moment are reported too, because the events are
        // level-triggered.
        SetInterest(*c, false);
        const int fd = c->fd;
        m_Connections.emplace(fd, std::move(c));
    }

    void TakeFinished()
    {
        std::vector<Finished> finished;
        {
            std::lock_guard<std::mutex> lock(m_FinishedMutex);
            finished.swap(m_Finished);
        }
        for (Finished& done : finished)
        {
            Connection* c = Find(done.fd);
            // The fd alone is not enough, as it may belong to a newer connection; a reply whose
            // connection has ended is dropped.
            if (c == nullptr || c->serial != done.serial)
                continue;
            StartWrite(*c, std::move(done.reply), done.close, done.status);
        }
    }

    // Sends what the socket takes at once; the rest follows on later events. The deadline is for
    // the whole reply, and progress does not extend it. When this returns, c may be closed or
    // already busy with its next request.
    void StartWrite(Connection& c, std::string reply, bool closeAfter, int status)
    {
        c.state = Connection::State::Writing;
        c.out = std::move(reply);
        c.sent = 0;
        c.closeAfterWrite = closeAfter;
        c.replyStatus = status;
        c.deadline = Clock::now() + std::chrono::seconds(limits.writeTimeout);
        SetInterest(c, true);
        Write(c);
    }

    void Write(Connection& c)
    {
        while (c.sent < c.out.size())
        {
            const size_t left = c.out.size() - c.sent;
            ssize_t sent;
            if (c.ssl)
            {
                ERR_clear_error();
                // SSL_write takes its length as an int, so a large reply is offered in pieces of
                // at most 1 MiB.
                sent = SSL_write(c.ssl, c.out.data() + c.sent, static_cast<int>(std::min<size_t>(left, 1 << 20)));
                if (sent <= 0)
                {
                    const int error = SSL_get_error(c.ssl, static_cast<int>(sent));
                    if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ)
                        return;
                    Close(c.fd);
                    return;
                }
            }
            else
            {
                // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE,
                // which by default ends the process.
                sent = send(c.fd, c.out.data() + c.sent, left, MSG_NOSIGNAL);
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return;
                if (sent <= 0)
                {
                    Close(c.fd);
                    return;
                }
            }
            c.sent += static_cast<size_t>(sent);
        }
        // Reached once the socket has taken the whole reply, so the time includes waiting for a
        // worker and a slow client.
        metrics.CountReply(c.replyStatus, std::chrono::duration<double>(Clock::now() - c.requestDone).count());
        if (c.closeAfterWrite)
        {
            if (c.ssl)
            {
                Close(c.fd);
                return;
            }
            // Ends only the sending side: the client sees the end of the reply while its remaining
            // bytes are still read and dropped.
            shutdown(c.fd, SHUT_WR);
            c.state = Connection::State::Draining;
            c.out.clear();
            c.deadline = Clock::now() + kLingerTime;
            SetInterest(c, false);
            return;
        }
        // Keep-alive: the next request, maybe already here.
        c.state = Connection::State::Reading;
        c.out.clear();
        c.headSeen = false;
        c.bodyStarted = false;
        c.deadline = Clock::now() + std::chrono::seconds(limits.keepAliveTimeout);
        SetInterest(c, false);
        // Has to be asked before Next, which parses the leftover bytes and may use them all up.
        const bool pending = c.reader.HasBytes();
        const HttpRequestReader::Status status = c.reader.Next();
        if (pending)
        {
            // Part of the next request is here already, so it gets the head's time, not the longer
            // or shorter idle time.
            c.headSeen = true;
            c.deadline = Clock::now() + std::chrono::seconds(limits.headerTimeout);
            if (!Advance(c, status))
                return;
        }
        // TLS may hold decrypted bytes that epoll cannot see.
        if (c.ssl && SSL_pending(c.ssl) > 0)
            Read(c);
    }

    // Ends the connections that overstayed: a head, body or reply not
    // through in time, or an idle keep-alive.
    void Sweep(Clock::time_point now)
    {
        // Collected first, because Close erases from the map that is being walked.
        std::vector<int> late;
        for (const auto& [fd, c] : m_Connections)
            if (c->state != Connection::State::Working && now > c->deadline)
                late.push_back(fd);
        for (int fd : late)
        {
            Connection* c = Find(fd);
            // A request under way gets a 408 if the socket takes it now;
            // an idle keep-alive is closed quietly.
            if (c->state == Connection::State::Reading && c->headSeen)
            {
                // For a connection in Writing no 408 is sent further down, since part of its reply
                // may already have gone out.
                metrics.CountRefusal(RefusalReason::Timeout);
                if (!c->ssl)
                {
                    const std::string reply = StatusReply(408, "Request Timeout", "", true);
                    [[maybe_unused]] const ssize_t sent =
                        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            else if (c->state == Connection::State::Writing)
                metrics.CountRefusal(RefusalReason::Timeout);
            Close(fd);
        }
        if (!m_Accepts)
            return;
        // Forget the rates of addresses that have refilled.
        {
            std::lock_guard<std::mutex> lock(m_Shared.ratesMutex);
            // Only the accepting loop does this, and only above 4096 addresses. Those not seen for
            // over a minute are erased.
            if (m_Shared.rates.size() > 4096)
                for (auto at = m_Shared.rates.begin(); at != m_Shared.rates.end();)
                    at = (now - at->second.last > std::chrono::seconds(60)) ? m_Shared.rates.erase(at) : std::next(at);
        }
        // The listener is watched again even if no connection has closed since; if descriptors are
        // still short, Accept pauses it once more.
        if (m_ListenerPaused && m_Shared.open.load() < limits.maxConnections)
        {
            m_ListenerPaused = false;
            Watch(m_Shared.listener, EPOLLIN);
        }
    }

    Shared& m_Shared;
    const bool m_Accepts;
    int m_Epoll = -1;
    int m_Wake = -1;
    bool m_ListenerPaused = false;
    // Counts up with every connection kept: with 3 loops they go to 0, 1, 2, 0 and so on.
    size_t m_NextLoop = 0;
    // Used without a lock, by this loop's thread alone, until CloseAll runs after the threads have
    // ended.
    std::unordered_map<int, std::unique_ptr<Connection>> m_Connections;
    std::mutex m_IncomingMutex;
    std::vector<std::unique_ptr<Connection>> m_Incoming;
    std::mutex m_FinishedMutex;
    std::vector<Finished> m_Finished;
};

} // namespace

class HttpServing::Impl
{
public:
    explicit Impl(const ServingOptions& options)
        : shared(options)
    {
        if (!options.certificate.empty())
        {
            SSL_CTX*& tls = shared.tls;
            tls = SSL_CTX_new(TLS_server_method());
            if (tls == nullptr || SSL_CTX_use_certificate_chain_file(tls, options.certificate.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(tls, options.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
                SSL_CTX_check_private_key(tls) != 1)
            {
                // The destructor does not run when the constructor throws, so the context has to
                // be freed here.
                if (tls)
                    SSL_CTX_free(tls);
                throw std::runtime_error("cannot load the certificate " + options.certificate + " with key " +
                                         options.key);
            }
            SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION);
            // Partial writes let Write count what has gone out and go on from there. The other
            // mode allows a repeated write from a buffer at a different address.
            SSL_CTX_set_mode(tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        }
        int loops = shared.limits.loopThreads;
        if (loops <= 0)
        {
            // The cores this process may run on (taskset narrows them).
            cpu_set_t cores;
            CPU_ZERO(&cores);
            const int usable = sched_getaffinity(0, sizeof(cores), &cores) == 0
                                   ? CPU_COUNT(&cores)
                                   : static_cast<int>(std::thread::hardware_concurrency());
            // Between 1 and 4 loops: 16 cores give 4. hardware_concurrency may return 0 when it
            // does not know, which becomes 1.
            loops = std::clamp(usable, 1, 4);
        }
        try
        {
            // Only loop 0 accepts; Serve relies on its being there and runs it on its own thread.
            for (int i = 0; i < loops; ++i)
                shared.loops.push_back(std::make_unique<Loop>(shared, i == 0));
        }
        catch (...)
        {
            if (shared.tls)
                SSL_CTX_free(shared.tls);
            throw;
        }
        Router& router = shared.router;
        ServingMetrics& metrics = shared.metrics;
        // The same limit as the reader's, so the router does not refuse a body that the loop has
        // let through.
        router.set_payload_max_length(options.maxBodyBytes);
        // The loops do the real keeping open; the library names these two values in its Keep-Alive
        // header.
        router.set_keep_alive_timeout(shared.limits.keepAliveTimeout);
        router.set_keep_alive_max_count(static_cast<size_t>(shared.limits.keepAliveRequests));
        // These two paths go through the queues and workers like the others, so they also wait
        // when the workers are busy.
        router.Get("/health", [](const httplib::Request&, httplib::Response& response)
                   { response.set_content("ok\n", "text/plain; charset=utf-8"); });
        router.Get("/metrics", [&metrics](const httplib::Request&, httplib::Response& response)
                   { response.set_content(metrics.Text(), "text/plain; version=0.0.4; charset=utf-8"); });
    }

    ~Impl()
    {
        Stop();
        // Still open only when Bind was not followed by Serve, which closes the listener and sets
        // it to -1.
        if (shared.listener >= 0)
            close(shared.listener);
        shared.loops.clear();
        if (shared.tls)
            SSL_CTX_free(shared.tls);
    }

    // Returns the bound port, or -1 when the host cannot be resolved or none of its addresses can
    // be bound. Serve needs the listener that this leaves in shared.
    int Bind()
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(shared.options.port);
        if (getaddrinfo(shared.options.host.c_str(), service.c_str(), &hints, &found) != 0)
            return -1;
        int bound = -1;
        // The first address that can be bound is used; the others are not listened on.
        for (addrinfo* at = found; at != nullptr && bound < 0; at = at->ai_next)
        {
            // The listener must not block, since Accept calls accept4 until nothing is waiting.
            const int fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
            if (fd < 0)
                continue;
            const int on = 1;
            // Lets a restarted server bind while old connections to its port are still in
            // TIME_WAIT.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
            if (bind(fd, at->ai_addr, at->ai_addrlen) == 0 && listen(fd, shared.limits.listenBacklog) == 0)
                bound = fd;
            else
                close(fd);
        }
        freeaddrinfo(found);
        if (bound < 0)
            return -1;
        sockaddr_storage local{};
        socklen_t length = sizeof(local);
        // With port 0 the system picks a free port, which can only be learned from the socket.
        getsockname(bound, reinterpret_cast<sockaddr*>(&local), &length);
        shared.listener = bound;
        return local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    }

    // The event loop: accepts, reads, hands requests to the workers, writes
    // their replies, and ends connections that overstay a limit.
    // The loops, the first on the calling thread, and the workers; until
    // Stop.
    void Serve()
    {
        // Has to come before the threads start, because it changes a limit that they read without
        // a lock.
        RaiseDescriptorLimit();
        // Threads for held requests come on top of the ordinary ones. With 8 workers and 2 of
        // those, 10 threads serve the general queue, and another 10 the read queue if there are
        // read-only paths.
        const int workerCount = shared.limits.workers + shared.options.heldRequestThreads;
        for (int i = 0; i < workerCount; ++i)
            m_Workers.emplace_back([this] { Work(Shared::kAnyQueue); });
        if (!shared.options.readOnlyPaths.empty())
            for (int i = 0; i < workerCount; ++i)
                m_Workers.emplace_back([this] { Work(Shared::kReadQueue); });
        std::vector<std::thread> loopThreads;
        for (size_t i = 1; i < shared.loops.size(); ++i)
            loopThreads.emplace_back([loop = shared.loops[i].get()] { loop->Run(); });
        shared.loops[0]->Run();
        // The loops end first, so that no new job can come after the workers are told to stop.
        for (std::thread& loop : loopThreads)
            loop.join();
        {
            std::lock_guard<std::mutex> lock(shared.jobsMutex);
            shared.workersStop = true;
        }
        shared.jobsReady[Shared::kAnyQueue].notify_all();
        shared.jobsReady[Shared::kReadQueue].notify_all();
        // The workers still answer the jobs left in the queues. Those replies are posted to loops
        // that no longer run, so they are not sent.
        for (std::thread& worker : m_Workers)
            worker.join();
        m_Workers.clear();
        // With all other threads ended, this thread may use the loops' maps.
        for (const std::unique_ptr<Loop>& loop : shared.loops)
            loop->CloseAll();
        close(shared.listener);
        shared.listener = -1;
    }

    void Stop()
    {
        // May be called more than once: joinable is false the second time. After ListenAndServe
        // there is no thread to join, so this returns while Serve may still be finishing. A route
        // handler must not call it under Start, because Serve's thread waits for the workers and
        // the handler would wait for that thread.
        shared.stopping = true;
        for (const std::unique_ptr<Loop>& loop : shared.loops)
            loop->Wake();
        if (thread.joinable())
            thread.join();
    }

    Shared shared;
    std::thread thread;

private:
    // As many descriptors as the system lets the process have; the
    // connections stay some short of them (the store's files, the workers').
    void RaiseDescriptorLimit()
    {
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) != 0)
            return;
        if (files.rlim_cur < files.rlim_max)
        {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
            // Read again, because setrlimit may have failed; the cap below uses the limit really
            // in force.
            getrlimit(RLIMIT_NOFILE, &files);
        }
        // With 1024 descriptors and a limit of 10000, 960 connections are allowed. At 128
        // descriptors or fewer the configured limit is left alone.
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur > 128)
            shared.limits.maxConnections = static_cast<int>(
                std::min<rlim_t>(static_cast<rlim_t>(shared.limits.maxConnections), files.rlim_cur - 64));
    }

    void Work(int queue)
    {
        for (;;)
        {
            Job job;
            {
                std::unique_lock<std::mutex> lock(shared.jobsMutex);
                std::deque<Job>& jobs = shared.jobs[queue];
                shared.jobsReady[queue].wait(lock, [this, &jobs] { return shared.workersStop || !jobs.empty(); });
                // An empty queue after the wait means stopping; while jobs remain they are worked
                // off first.
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                shared.metrics.SetQueued(static_cast<int64_t>(shared.jobs[Shared::kAnyQueue].size() +
                                                              shared.jobs[Shared::kReadQueue].size()));
            }
            Finished done{job.fd, job.serial, std::string(), job.closeAfter, 0};
            // The exchange appends to done.reply, so done is moved away only after the router has
            // finished. jobsMutex is free by now, so a slow handler does not block the queues.
            BufferedExchange exchange(job.request, done.reply, job.address, job.port, job.fd);
            bool clientCloses = false;
            if (!shared.router.Route(exchange, job.closeAfter, clientCloses) && done.reply.empty())
            {
                // The router gave up without writing anything, but the connection waits for a
                // reply and would otherwise get an empty one.
                done.reply = StatusReply(400, "Bad Request", "", true);
                done.close = true;
            }
            done.close = done.close || clientCloses;
            // The router does not return its status, so it is read from the reply's first line.
            done.status = StatusOf(done.reply);
            job.loop->Post(std::move(done));
        }
    }

    std::vector<std::thread> m_Workers;
};

HttpServing::HttpServing(const ServingOptions& options)
    : m_Impl(std::make_unique<Impl>(options))
{
}

HttpServing::~HttpServing()
{
    Stop();
}

// Routes have to be added before Start or ListenAndServe, as the workers read the router without a
// lock.
httplib::Server& HttpServing::Routes()
{
    return m_Impl->shared.router;
}

const ServingMetrics& HttpServing::Metrics() const
{
    return m_Impl->shared.metrics;
}

int HttpServing::Start()
{
    // Binding on the caller's thread lets a failure throw here and makes the port known on return.
    // Clients that connect before the loops run wait in the backlog.
    const int port = m_Impl->Bind();
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + m_Impl->shared.options.host + ":" +
                                 std::to_string(m_Impl->shared.options.port));
    m_Impl->thread = std::thread([this] { m_Impl->Serve(); });
    return port;
}

bool HttpServing::ListenAndServe()
{
    // False means that the address could not be bound; true comes only after Stop has ended the
    // serving.
    if (m_Impl->Bind() <= 0)
        return false;
    m_Impl->Serve();
    return true;
}

void HttpServing::Stop()
{
    m_Impl->Stop();
}

} // namespace GameServer
