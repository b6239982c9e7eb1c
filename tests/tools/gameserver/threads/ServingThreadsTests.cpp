// The serving layer with its connections spread over several watching
// threads: many clients at once are all answered, and the limits of an
// address (connections, requests a second) and the counts of the metrics
// are the whole server's, whichever thread holds a connection.

#include "tools/gameserver/HttpServing.h"
#include "tools/gameserver/ServingMetrics.h"

#include "support/RawConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The HTTP library that routes the requests is the system's, built without
// ThreadSanitizer: its lazily built statics (the regular expressions of its
// parsing) are guarded by code the sanitizer cannot see, so the copies it
// makes through the sanitizer's memcpy look like races. Its calls are left
// out; everything of ours around it is watched.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libcpp-httplib.so\n";
}

namespace
{

using GameServer::HttpServing;
using GameServer::ServingOptions;
using GameServer::SetServingLimit;
using Mirel::RawConnection;

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: a\r\n\r\n";

// No std::regex here: it is not for many threads at once (its locale's
// lazily filled tables).
int CountStatus(const std::string& replies, const char* status)
{
    const std::string line = std::string("HTTP/1.1 ") + status + " ";
    int count = 0;
    for (size_t at = replies.find(line); at != std::string::npos; at = replies.find(line, at + 1))
        ++count;
    return count;
}

// Replies whole so far: a head and its one-line body ("ok\n", or a
// refusal's text).
int CountReplies(const std::string& replies)
{
    int count = 0;
    for (size_t at = replies.find("HTTP/1.1 "); at != std::string::npos; at = replies.find("HTTP/1.1 ", at))
    {
        const size_t head = replies.find("\r\n\r\n", at);
        const size_t body = head == std::string::npos ? head : replies.find('\n', head + 4);
        if (body == std::string::npos)
            break;
        ++count;
        at = body + 1;
    }
    return count;
}

// Runs `count` clients at once, each on a thread of its own.
template <typename Client>
void AtOnce(int count, Client client)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(client, i);
    for (std::thread& thread : threads)
        thread.join();
}

class ServingThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServingOptions options;
        SetServingLimit(options.limits, "loop_threads", "4");
        SetServingLimit(options.limits, "workers", "4");
        SetServingLimit(options.limits, "max_connections_per_address", "3");
        SetServingLimit(options.limits, "requests_per_second", "1");
        SetServingLimit(options.limits, "request_burst", "4");
        SetServingLimit(options.limits, "unlimited_addresses", "127.0.1.0/24");
        m_Serving = std::make_unique<HttpServing>(options);
        m_Port = m_Serving->Start();
    }

    // Once the server has seen every client go.
    bool AllClosed() const
    {
        for (int waited = 0; waited < 500; ++waited)
        {
            if (m_Serving->Metrics().OpenConnections() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<HttpServing> m_Serving;
    int m_Port = 0;
};

constexpr int kClients = 16, kConnections = 2, kRequests = 20;

TEST_F(ServingThreadsTest, ACrowdIsServedWholeAndCountedOnce)
{
    ASSERT_GT(m_Port, 0);
    // 16 clients of addresses free of the limits, each with two
    // connections of 10 pipelined and 10 one-by-one requests.
    std::atomic<int> served{0};
    AtOnce(kClients,
           [&](int i)
           {
               const std::string from = "127.0.1." + std::to_string(i + 1);
               for (int c = 0; c < kConnections; ++c)
               {
                   RawConnection client(m_Port, from.c_str());
                   std::string pipelined;
                   for (int r = 0; r < kRequests / 2; ++r)
                       pipelined += kHealth;
                   std::string replies;
                   if (client.Send(pipelined))
                       replies = client.ReceiveUntil(5000, [](const std::string& got)
                                                     { return CountReplies(got) == kRequests / 2; });
                   for (int r = 0; r < kRequests / 2; ++r)
                       if (client.Send(kHealth))
                           replies += client.Receive(5000, true);
                   served += CountStatus(replies, "200");
               }
           });
    const int total = kClients * kConnections * kRequests;
    EXPECT_EQ(total, served.load());
    ASSERT_TRUE(AllClosed()) << m_Serving->Metrics().OpenConnections() << " still open";
    const std::string metrics = m_Serving->Metrics().Text();
    EXPECT_NE(std::string::npos,
              metrics.find("vexil_server_requests_total{status=\"200\"} " + std::to_string(total) + "\n"))
        << metrics;
    EXPECT_NE(std::string::npos,
              metrics.find("vexil_server_connections_total " + std::to_string(kClients * kConnections) + "\n"))
        << metrics;
}

TEST_F(ServingThreadsTest, AnAddressKeepsItsLimitsAcrossTheThreads)
{
    ASSERT_GT(m_Port, 0);
    // Connections: eight at once from one address, three held.
    {
        std::vector<std::unique_ptr<RawConnection>> held(8);
        std::atomic<int> served{0}, refused{0};
        AtOnce(8,
               [&](int i)
               {
                   held[i] = std::make_unique<RawConnection>(m_Port, "127.0.0.6");
                   held[i]->Send(kHealth);
                   const std::string reply = held[i]->Receive(5000, true);
                   served += CountStatus(reply, "200");
                   refused += CountStatus(reply, "429");
               });
        EXPECT_EQ(3, served.load());
        EXPECT_EQ(5, refused.load());
    }
    ASSERT_TRUE(AllClosed());

    // Requests: three connections of one address, on different threads,
    // share its burst of four (and one more a second that goes by).
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> served{0}, limited{0};
    AtOnce(3,
           [&](int)
           {
               RawConnection client(m_Port, "127.0.0.8");
               client.Send(kHealth + kHealth + kHealth + kHealth);
               const std::string replies =
                   client.ReceiveUntil(5000, [](const std::string& got) { return CountReplies(got) == 4; });
               served += CountStatus(replies, "200");
               limited += CountStatus(replies, "429");
           });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(12, served.load() + limited.load());
    EXPECT_GE(served.load(), 4);
    EXPECT_LE(served.load(), 4 + static_cast<int>(seconds) + 1) << "in " << seconds << " s";
}

} // namespace
