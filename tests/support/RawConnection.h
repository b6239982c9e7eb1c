#pragma once

// A plain TCP connection to a server on 127.0.0.1, from any address of
// 127.0.0.0/8, that sends bytes and collects what comes back within a time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace Mirel
{

// A plain connection to the server from an address of 127.0.0.0/8.
class RawConnection
{
public:
    RawConnection(int port, const char* from = "127.0.0.1")
    {
        m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (bind(m_Fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            connect(m_Fd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != 0)
        {
            close(m_Fd);
            m_Fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& bytes) const
    {
        return m_Fd >= 0 && send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // What the server sends within the time, up to its close (or up to the
    // end of the first reply's head when `oneHead`).
    std::string Receive(int milliseconds = 5000, bool oneHead = false)
    {
        return ReceiveUntil(milliseconds, [oneHead](const std::string& got)
                            { return oneHead && got.find("\r\n\r\n") != std::string::npos; });
    }
    // What the server sends within the time, up to its close or until
    // `enough` says so of what came.
    std::string ReceiveUntil(int milliseconds, const std::function<bool(const std::string&)>& enough)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (m_Fd >= 0 && !enough(got))
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd entry{m_Fd, POLLIN, 0};
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = recv(m_Fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
            {
                m_Closed = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    bool ClosedByServer() const { return m_Closed; }

private:
    int m_Fd = -1;
    bool m_Closed = false;
};

} // namespace Mirel
