/*
 * Measures one ICMP echo round trip on a worker thread and hands the result back through a shared,
 * reference-counted record. PingWorker resets the record, connects a socket, sends the packet from
 * BuildEchoRequest and waits for a reply. Each way out of it releases the worker's reference once,
 * and the worker must not touch the record after that. Only the path that runs to the end marks
 * the record done, so a thread polling that flag needs its own limit for the early failures.
 */
#include "Runtime/Network/PingTime.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace Mirel
{

namespace
{

// Atomic, because one thread may swap the function while a worker loads it on another.
std::atomic<PingSocketFunction> s_SocketFunction{nullptr};

// The system error after a failed call, in the form perror prints it.
void ReportSystemError(const char* text)
{
    // Saved first, since building and logging the message may change errno.
    int error = errno;
    MIREL_LOG_REPORT(std::string(text) + ": " + std::strerror(error), kLogModeError, 0);
}

uint64_t NetTimeMilliseconds()
{
    double seconds = GetMonotonicClock().GetSecondsSinceStartup();
    // Converting a negative double to an unsigned integer is undefined, so such a reading becomes
    // 0.
    return seconds > 0.0 ? uint64_t(seconds * 1000.0) : 0;
}

} // namespace

PingTime::PingTime(const std::string& ip, int refCount)
    : m_IP(ip)
    , m_RefCount(refCount)
{
}

std::string PingTime::GetIP()
{
    MutexLock lock(m_Mutex);
    return m_IP;
}

int PingTime::GetTime()
{
    MutexLock lock(m_Mutex);
    return m_Time;
}

void PingTime::SetTime(int milliseconds)
{
    MutexLock lock(m_Mutex);
    m_Time = milliseconds;
}

bool PingTime::GetIsDone()
{
    MutexLock lock(m_Mutex);
    return m_IsDone;
}

void PingTime::SetIsDone(bool done)
{
    MutexLock lock(m_Mutex);
    m_IsDone = done;
}

// The caller must already be sure of a live reference; the lock cannot protect a record that is
// being destroyed.
void PingTime::Retain()
{
    MutexLock lock(m_Mutex);
    ++m_RefCount;
}

void PingTime::Release()
{
    // The lock has to end before the delete, because the mutex is a member of the record. The
    // outcome is kept in a local, as another holder may destroy the record once the lock is gone.
    bool last;
    {
        MutexLock lock(m_Mutex);
        last = --m_RefCount == 0;
    }
    if (last)
        delete this;
}

uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += (uint32_t(bytes[i]) << 8) | bytes[i + 1];
    if (length % 2)
        sum += uint32_t(bytes[length - 1]) << 8;
    // Adds the carries above 16 bits back in until none is left: 0x9B148 becomes 0xB148 + 9 =
    // 0xB151.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t* out)
{
    std::memset(out, 0, kEchoRequestBytes);
    out[0] = 8;
    std::memset(out + 8, 0x58, kEchoRequestBytes - 9);
    // The checksum field must still be zero here. The 64 bytes add up to 0x9B148, which folds to
    // 0xB151 and inverts to 0x4EAE, stored as 0x4E and 0xAE.
    uint16_t checksum = InternetChecksum(out, kEchoRequestBytes);
    out[2] = uint8_t(checksum >> 8);
    out[3] = uint8_t(checksum & 0xFF);
}

PingSocketFunction SetPingSocketFunction(PingSocketFunction function)
{
    return s_SocketFunction.exchange(function);
}

void* PingWorker(void* record)
{
    PingTime& ping = *static_cast<PingTime*>(record);
    ping.SetTime(-1);
    ping.SetIsDone(false);
    std::string ip = ping.GetIP();
    if (ip.empty())
    {
        MIREL_LOG_REPORT("No IP present in PingTime structure.", kLogModeError, 0);
        ping.Release();
        return nullptr;
    }
    PingSocketFunction open = s_SocketFunction.load();
    int fd = open ? open(AF_INET, SOCK_DGRAM, IPPROTO_ICMP) : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
    {
        ReportSystemError("Ping: Error creating socket");
        ping.Release();
        return nullptr;
    }
    // Without a time-out, recv would hold up the ping thread for as long as no reply came.
    timeval timeout = {1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        // Reported before close, which could overwrite errno.
        ReportSystemError("Ping: Error setting socket options");
        close(fd);
        ping.Release();
        return nullptr;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr(ip.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ReportSystemError("Ping: Error during connect");
        close(fd);
        ping.Release();
        return nullptr;
    }
    uint8_t request[kEchoRequestBytes];
    BuildEchoRequest(request);
    uint64_t start = NetTimeMilliseconds();
    if (send(fd, request, sizeof(request), 0) < ssize_t(sizeof(request)))
    {
        ReportSystemError("Ping: Error sending ICMP packet");
        close(fd);
        ping.Release();
        return nullptr;
    }
    int time = -1;
    uint8_t reply[kEchoRequestBytes];
    ssize_t received = recv(fd, reply, sizeof(reply), 0);
    if (received < 0)
        ReportSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (received == 0)
    {
        PrintConsoleLevel5("Ping: Nothing to receive\n");
        close(fd);
        ping.Release();
        return nullptr;
    }
    else
        time = int(NetTimeMilliseconds() - start);
    if (close(fd) != 0)
        ReportSystemError("Ping: Error closing socket");
    // The time goes in before the flag, so a thread that sees the record done also reads the final
    // time.
    ping.SetTime(time);
    ping.SetIsDone(true);
    ping.Release();
    return nullptr;
}

} // namespace Mirel
