/*
 * Plays scripted HTTP replies to a client under test. An accept thread hands each connection to a
 * thread of its own, which reads one request, records it, asks the test's handler for a script and
 * carries out its steps until they end or one fails. One mutex guards the recorded requests, the
 * gates, the connection threads and the stop flag, and one condition variable announces their
 * changes. A test can hold a reply halfway: it waits until the script stands at a gate, checks the
 * client, then opens the gate.
 */
#pragma once

// A small HTTP server for tests: 127.0.0.1 on a port the kernel picks, one
// thread per connection, replies scripted by the test. A script is a list of
// steps (send bytes, send them over and over, send them one at a time with a
// pause after each, wait
// for a gate the test opens, cut the connection); when it ends, or the peer
// is gone, the connection closes. Every request is recorded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Mirel
{

struct HttpTestRequest
{
    std::string method;
    std::string target; // path and query
    std::string head;   // request line and header lines, as received
    std::string body;

    // The value of the first header of that name (case-insensitive), or "".
    std::string Header(const std::string& name) const
    {
        // Starting at the first line break skips the request line. The head keeps its final line
        // break, which ends the loop: in "GET / HTTP/1.1\r\nHost: x\r\n" the breaks are at 14 and
        // 23, and 23 + 2 equals the size of 25.
        size_t lineStart = head.find("\r\n");
        while (lineStart != std::string::npos && lineStart + 2 < head.size())
        {
            const size_t begin = lineStart + 2;
            const size_t end = head.find("\r\n", begin);
            const std::string line = head.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
            const size_t colon = line.find(':');
            // The colon must stand right after a name of equal length, so "Content" does not match
            // "Content-Length".
            if (colon != std::string::npos && colon == name.size() &&
                strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
            {
                size_t valueBegin = colon + 1;
                while (valueBegin < line.size() && line[valueBegin] == ' ')
                    ++valueBegin;
                return line.substr(valueBegin);
            }
            lineStart = end;
        }
        return "";
    }
    bool HasHeader(const std::string& name) const
    {
        // The line break and the colon anchor the name at both ends; the comparison below ignores
        // case. Unlike Header, this tells an empty header from an absent one.
        const std::string lower = "\r\n" + name + ":";
        auto it = std::search(head.begin(), head.end(), lower.begin(), lower.end(),
                              [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        return it != head.end();
    }
};

struct HttpTestStep
{
    enum Kind
    {
        kSend,
        kWaitGate,
        kCut,
        kDrip,
        kRepeat
    };
    // The kind decides which of the fields below are read. The factories fill them by position, so
    // their order matters.
    Kind kind;
    std::string bytes;
    int gate = 0;
    int intervalMilliseconds = 0;
    size_t count = 0;

    static HttpTestStep Send(std::string bytes) { return {kSend, std::move(bytes), 0}; }
    static HttpTestStep WaitGate(int gate) { return {kWaitGate, "", gate}; }
    static HttpTestStep Cut() { return {kCut, "", 0}; }
    // A byte, a pause, the next byte...: a server that trickles.
    static HttpTestStep Drip(std::string bytes, int intervalMilliseconds)
    {
        return {kDrip, std::move(bytes), 0, intervalMilliseconds};
    }
    // The bytes sent count times over: a large body without its copy.
    static HttpTestStep Repeat(std::string bytes, size_t count) { return {kRepeat, std::move(bytes), 0, 0, count}; }
};

using HttpTestScript = std::vector<HttpTestStep>;

// A whole response: status line, the given header lines, "Content-Length"
// unless withLength is false, "Connection: close", then the body.
inline std::string HttpTestResponse(int status, const std::string& body, const std::string& headerLines = "",
                                    bool withLength = true)
{
    // Statuses below 300 get the reason "OK", others "Status": 404 gives "HTTP/1.1 404 Status".
    std::string reply = "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Status") + "\r\n";
    // Each given header line must bring its own "\r\n", since none is added here.
    reply += headerLines;
    // Without a length, the client can tell the body's end only by the connection closing.
    if (withLength)
        reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    return reply + body;
}

class HttpTestServer
{
public:
    using Handler = std::function<HttpTestScript(const HttpTestRequest&)>;

    // The handler picks each request's script (on the connection's thread).
    explicit HttpTestServer(Handler handler)
        : m_Handler(std::move(handler))
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // Port 0 lets the kernel choose; getsockname then overwrites the address with the port it
        // chose.
        socklen_t length = sizeof(address);
        if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 16) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            std::abort();
        }
        m_Port = ntohs(address.sin_port);
        // Started last, when the socket listens and the port is known.
        m_AcceptThread = std::thread([this] { AcceptLoop(); });
    }
    ~HttpTestServer()
    {
        {
            // Set under the mutex, so that a thread between checking its condition and going to
            // sleep cannot miss the notification.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Changed.notify_all();
        // Wakes the accept thread if it is blocked in accept; closing the descriptor alone need
        // not do so.
        shutdown(m_Listener, SHUT_RDWR);
        close(m_Listener);
        // Joined before the connection threads: after this nothing adds to m_Connections, so the
        // loop needs no lock. Holding the mutex here would block scripts that need it to see the
        // stop flag.
        m_AcceptThread.join();
        for (std::thread& thread : m_Connections)
            thread.join();
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return m_Port; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

    // A gate stays open for good, so it may be opened before a script reaches it, and later
    // scripts pass it at once.
    void OpenGate(int gate)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_OpenGates[gate] = true;
        }
        m_Changed.notify_all();
    }
    std::vector<HttpTestRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }
    // Waits (at most a minute) until a script reached the gate.
    bool WaitUntilWaitingAt(int gate)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The count is above zero only while a script waits, so call this before opening the gate;
        // a script that finds the gate open passes unseen.
        return m_Changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_WaitingAt[gate] > 0; });
    }

private:
    void AcceptLoop()
    {
        for (;;)
        {
            const int connection = accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A connection accepted during the shutdown gets no thread, as the destructor is about
            // to join them.
            if (m_Stopping)
            {
                close(connection);
                return;
            }
            m_Connections.emplace_back([this, connection] { Serve(connection); });
        }
    }

    static bool ReadRequest(int connection, HttpTestRequest& request)
    {
        std::string received;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        while ((headEnd = received.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                return false;
            received.append(buffer, size_t(count));
        }
        // Keeps the last header's line break and drops the blank line.
        request.head = received.substr(0, headEnd + 2);
        const size_t space = request.head.find(' ');
        request.method = request.head.substr(0, space);
        // The text between the first two spaces: in "GET /a?b HTTP/1.1" they are at 3 and 8, which
        // leaves the 4 characters "/a?b".
        request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
        const std::string lengthText = request.Header("Content-Length");
        const size_t bodyLength = lengthText.empty() ? 0 : std::stoul(lengthText);
        // The reads above may already have taken in part of the body; the loop fetches only the
        // rest.
        request.body = received.substr(headEnd + 4);
        while (request.body.size() < bodyLength)
        {
            const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                return false;
            request.body.append(buffer, size_t(count));
        }
        return true;
    }

    static bool SendAll(int connection, const char* bytes, size_t length)
    {
        size_t sent = 0;
        while (sent < length)
        {
            // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a
            // vanished peer into an error return instead of a SIGPIPE that would end the test
            // process.
            const ssize_t count = send(connection, bytes + sent, length - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            sent += size_t(count);
        }
        return true;
    }

    // False once the peer is gone or the server stops.
    bool Drip(int connection, const HttpTestStep& step)
    {
        for (char byte : step.bytes)
        {
            if (!SendAll(connection, &byte, 1))
                return false;
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Waiting on the condition instead of sleeping lets a stop end the pause early. A
            // timeout yields false and goes on to the next byte.
            if (m_Changed.wait_for(lock, std::chrono::milliseconds(step.intervalMilliseconds),
                                   [&] { return m_Stopping; }))
                return false;
        }
        return true;
    }

    void Serve(int connection)
    {
        HttpTestRequest request;
        if (ReadRequest(connection, request))
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Recorded before the handler runs, so a test can see the request while its reply
                // is still held at a gate.
                m_Requests.push_back(request);
            }
            m_Changed.notify_all();
            // The handler runs without the mutex and may run on several threads at once, so it
            // must guard its own shared state.
            for (const HttpTestStep& step : m_Handler(request))
            {
                if (step.kind == HttpTestStep::kCut)
                    break;
                if (step.kind == HttpTestStep::kWaitGate)
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    // Counted before notifying, so that WaitUntilWaitingAt sees it; the wait then
                    // releases the mutex.
                    ++m_WaitingAt[step.gate];
                    m_Changed.notify_all();
                    m_Changed.wait(lock, [&] { return m_Stopping || m_OpenGates[step.gate]; });
                    --m_WaitingAt[step.gate];
                    if (m_Stopping)
                        break;
                    continue;
                }
                if (step.kind == HttpTestStep::kRepeat)
                {
                    bool sent = true;
                    for (size_t i = 0; i < step.count && sent; ++i)
                        sent = SendAll(connection, step.bytes.data(), step.bytes.size());
                    if (!sent)
                        break;
                    continue;
                }
                if (step.kind == HttpTestStep::kDrip)
                {
                    if (!Drip(connection, step))
                        break;
                    continue;
                }
                if (!SendAll(connection, step.bytes.data(), step.bytes.size()))
                    break;
            }
        }
        shutdown(connection, SHUT_RDWR);
        close(connection);
    }

    Handler m_Handler;
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_AcceptThread;
    std::vector<std::thread> m_Connections;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Stopping = false;
    std::map<int, bool> m_OpenGates;
    // Counts rather than flags, because several connections can wait at the same gate.
    std::map<int, int> m_WaitingAt;
    std::vector<HttpTestRequest> m_Requests;
};

} // namespace Mirel
