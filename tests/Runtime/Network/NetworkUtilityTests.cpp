/*
 * Checks the listing of local IPv4 addresses, the bytes and checksum of an ICMP echo request, and
 * the worker thread that fills in a ping record. The address tests feed a hand-built interface
 * list to the same function that also reads the system's own. In the ping tests a record is shared
 * by the test and a worker thread: it starts with two references, the test gives up one, and the
 * last release destroys it. Results are therefore read before the test's own release.
 */
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/PingTime.h"
#include "Runtime/Threads/Thread.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

using namespace Mirel;

namespace
{

// An interface list made on the spot.
class FakeInterfaces
{
public:
    void Add(const char* name, const char* ipv4, bool up)
    {
        m_Names.push_back(name);
        m_V4.emplace_back();
        sockaddr_in& address = m_V4.back();
        address.sin_family = AF_INET;
        inet_pton(AF_INET, ipv4, &address.sin_addr);
        Link(reinterpret_cast<sockaddr*>(&address), up);
    }
    // Marked as up, so only its address family can cause it to be skipped.
    void AddIPv6(const char* name)
    {
        m_Names.push_back(name);
        m_V6.emplace_back();
        m_V6.back().sin6_family = AF_INET6;
        Link(reinterpret_cast<sockaddr*>(&m_V6.back()), true);
    }
    const ifaddrs* List() const { return m_Entries.empty() ? nullptr : &m_Entries.front(); }

private:
    // Takes the name from the back of m_Names, so the caller must push the name first. The
    // previous entry is then chained to the new one, whose own next pointer stays null and ends
    // the list.
    void Link(sockaddr* address, bool up)
    {
        m_Entries.emplace_back();
        ifaddrs& entry = m_Entries.back();
        entry.ifa_name = const_cast<char*>(m_Names.back().c_str());
        entry.ifa_addr = address;
        entry.ifa_flags = up ? IFF_UP : 0;
        if (m_Entries.size() > 1)
            m_Entries[m_Entries.size() - 2].ifa_next = &entry;
    }
    // Deques keep existing elements in place when growing at the end; the entries point into these
    // containers, and a vector could move what they point to.
    std::deque<std::string> m_Names;
    std::deque<sockaddr_in> m_V4;
    std::deque<sockaddr_in6> m_V6;
    std::deque<ifaddrs> m_Entries;
};

int FailingSocket(int, int, int)
{
    errno = EACCES;
    return -1;
}

// The worker ends by itself (its receive gives up after 1 second): joining
// it is the wait.
bool WaitUntilStopped(Thread& thread)
{
    thread.WaitForExit(false);
    return !thread.IsRunning();
}

} // namespace

TEST(NetworkUtility, LocalAddressesSkipLoopbackDownAndIPv6)
{
    FakeInterfaces interfaces;
    interfaces.Add("lo", "127.0.0.1", true);
    interfaces.Add("eth1", "10.1.2.3", false);
    interfaces.AddIPv6("wlan0");
    interfaces.Add("wlan0", "192.168.1.20", true);
    char block[160];
    // The filler makes unwritten bytes visible: everything after the address must have been
    // zeroed.
    std::memset(block, 'x', sizeof(block));
    EXPECT_EQ(1, GetLocalIPAddresses(interfaces.List(), block));
    EXPECT_STREQ("192.168.1.20", block);
    for (size_t i = std::strlen(block); i < sizeof(block); ++i)
        ASSERT_EQ(0, block[i]) << i;

    FakeInterfaces many;
    for (int i = 0; i < 11; ++i)
        many.Add("eth", ("10.0.0." + std::to_string(i + 1)).c_str(), true);
    EXPECT_EQ(10, GetLocalIPAddresses(many.List(), block));
    // The block holds ten 16-byte slots. The tenth starts at 9 * 16 = 144, and the eleventh
    // address is left out.
    EXPECT_STREQ("10.0.0.10", block + 9 * 16);

    EXPECT_EQ(0, GetLocalIPAddresses(nullptr, block));
    // The system's own list answers without failing.
    int count = GetLocalIPAddresses(block);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, 10);
}

TEST(NetworkUtility, EchoRequestGolden)
{
    uint8_t request[kEchoRequestBytes];
    BuildEchoRequest(request);
    // The checksum covers 0x0800, 27 words of 0x5858 and a last 0x5800. They add up to 0x9B148;
    // folding the carry gives 0xB148 + 9 = 0xB151, whose complement is 0x4EAE.
    std::vector<uint8_t> expected = {8, 0, 0x4E, 0xAE, 0, 0, 0, 0};
    expected.insert(expected.end(), 55, 0x58);
    expected.push_back(0);
    EXPECT_EQ(expected, std::vector<uint8_t>(request, request + sizeof(request)));
    // A correct checksum makes the whole message sum to zero.
    EXPECT_EQ(0, InternetChecksum(request, sizeof(request)));
    // RFC 1071's own example.
    const uint8_t example[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    // The four words add up to 0x2DDF0, which folds to 0xDDF2. The cast drops the high bits that ~
    // sets after promotion to int.
    EXPECT_EQ(uint16_t(~0xDDF2), InternetChecksum(example, sizeof(example)));
}

TEST(PingWorker, ASocketThatCannotBeMadeLeavesTheRecordNotDone)
{
    LogCapture log;
    PingSocketFunction previous = SetPingSocketFunction(&FailingSocket);
    PingTime* record = new PingTime("127.0.0.1", 2);
    Thread thread;
    thread.Run(&PingWorker, record);
    ASSERT_TRUE(WaitUntilStopped(thread));
    // Restored only after the worker has stopped, so the worker cannot pick up the previous
    // function instead.
    SetPingSocketFunction(previous);
    EXPECT_FALSE(record->GetIsDone());
    EXPECT_EQ(-1, record->GetTime());
    record->Release();
    EXPECT_EQ(1, log.Count(std::string("Ping: Error creating socket: ") + std::strerror(EACCES)));
}

TEST(PingWorker, ARecordWithoutAddressIsReportedAndNotDone)
{
    LogCapture log;
    PingTime* record = new PingTime("", 2);
    Thread thread;
    thread.Run(&PingWorker, record);
    ASSERT_TRUE(WaitUntilStopped(thread));
    EXPECT_FALSE(record->GetIsDone());
    record->Release();
    EXPECT_EQ(1, log.Count("No IP present in PingTime structure."));
}

TEST(PingWorker, PingsTheLoopbackWhereTheSystemAllowsEchoSockets)
{
    int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    // Systems may refuse such sockets to ordinary users, so a refusal skips the test instead of
    // failing it.
    if (probe < 0)
        GTEST_SKIP() << "no unprivileged ICMP echo sockets here: " << std::strerror(errno);
    close(probe);
    PingTime* record = new PingTime("127.0.0.1", 2);
    Thread thread;
    thread.Run(&PingWorker, record);
    // The main thread reads the record while the worker writes it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!record->GetIsDone() && std::chrono::steady_clock::now() < deadline)
    {
        // The value is dropped on purpose; the call only makes reads overlap with the worker's
        // writes.
        record->GetTime();
        std::this_thread::yield();
    }
    ASSERT_TRUE(WaitUntilStopped(thread));
    EXPECT_TRUE(record->GetIsDone());
    EXPECT_GE(record->GetTime(), 0);
    record->Release();
}

TEST(PingTime, TheLastReleaseOnEitherThreadDestroysTheRecord)
{
    // The worker may finish first or last; either way one release destroys.
    for (int i = 0; i < 50; ++i)
    {
        PingTime* record = new PingTime("", 2);
        Thread thread;
        thread.Run(
            [](void* data) -> void*
            {
                PingTime* ping = static_cast<PingTime*>(data);
                // The write must precede the release, after which the record may already be gone.
                ping->SetTime(5);
                ping->Release();
                return nullptr;
            },
            record);
        record->GetTime();
        // Released before waiting for the thread, so either side can be the last; the repeats give
        // both orders a chance.
        record->Release();
        thread.WaitForExit(false);
    }
}
