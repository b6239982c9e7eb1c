/*
 * Damages or withholds replies on chosen request paths. Spoil looks the path up and alters the
 * finished reply; when it returns true, the caller goes on to Hold, which blocks the calling
 * thread until the client hangs up, Release is called or the longest hold runs out. The fault
 * table is constant and read without a lock, while the count of held requests and the releasing
 * flag are shared between threads under one mutex.
 */
#include "tools/gameserver/FaultSwitch.h"

#include "tools/gameserver/Reply.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

namespace GameServer
{

namespace
{

// A held request is let go after this long even when its client never
// closes: a test that forgot it must not pin a thread for ever.
constexpr auto kLongestHold = std::chrono::minutes(10);
// A client's close does not signal the condition variable, so Hold wakes this often to look for
// it.
constexpr auto kCloseCheck = std::chrono::milliseconds(50);

bool SamePeer(int fd, const std::string& address, int port)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    int peerPort = -1;
    if (peer.ss_family == AF_INET)
    {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
        peerPort = ntohs(v4->sin_port);
    }
    else if (peer.ss_family == AF_INET6)
    {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
        peerPort = ntohs(v6->sin6_port);
    }
    // Another address family leaves the port at -1 and the text empty. The address is compared as
    // text, so it must be spelled the way inet_ntop writes it.
    return peerPort == port && address == text;
}

// The server's socket of the connection from the address and port: the
// HTTP layer does not hand it to the handlers. -1 when there is none.
int ConnectionSocket(const std::string& address, int port)
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(folder))
    {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that reads this very
        // folder.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(folder))
            continue;
        if (SamePeer(static_cast<int>(fd), address, port))
        {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(folder);
    return found;
}

// True once the peer has closed its side (or the connection broke).
bool PeerClosed(int fd)
{
    pollfd entry{fd, POLLRDHUP, 0};
    // The zero timeout makes poll return at once, which matters because Hold calls this with the
    // mutex locked.
    return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

bool FaultSwitch::IsMode(const std::string& mode)
{
    return mode == "garbage" || mode == "cut" || mode == "empty" || mode == "nothing";
}

FaultSwitch::FaultSwitch(std::map<std::string, std::string> faults)
    : m_Faults(std::move(faults))
{
}

bool FaultSwitch::HoldsRequests() const
{
    for (const auto& fault : m_Faults)
        if (fault.second == "nothing")
            return true;
    return false;
}

bool FaultSwitch::Spoil(const std::string& path, Reply& reply)
{
    const auto fault = m_Faults.find(path);
    // A path without a fault keeps its reply untouched.
    if (fault == m_Faults.end())
        return false;
    // "cut" rounds down, so 9 bytes leave 4. The last branch serves both "empty" and "nothing";
    // the return value tells them apart.
    if (fault->second == "garbage")
        reply.body = "<html>Service unavailable</html>\n";
    else if (fault->second == "cut")
        reply.body = reply.body.substr(0, reply.body.size() / 2);
    else
        reply.body.clear();
    return fault->second == "nothing";
}

bool FaultSwitch::Hold(const std::string& remoteAddress, int remotePort, Reply& reply)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Held >= kMaxHeld)
    {
        reply.body.clear();
        return false;
    }
    ++m_Held;
    // Looked up once per hold. With -1 the client's close goes unnoticed, and the hold lasts until
    // Release or the time limit.
    const int fd = ConnectionSocket(remoteAddress, remotePort);
    const auto until = std::chrono::steady_clock::now() + kLongestHold;
    // wait_for gives up the mutex while it sleeps, so other requests can enter Hold and Release
    // can set its flag. That flag is never cleared, so a later Hold returns without waiting.
    while (!m_Releasing && std::chrono::steady_clock::now() < until && !(fd >= 0 && PeerClosed(fd)))
        m_Released.wait_for(lock, kCloseCheck);
    --m_Held;
    return true;
}

void FaultSwitch::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Releasing = true;
    }
    m_Released.notify_all();
}

int FaultSwitch::Held() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Held;
}

} // namespace GameServer
