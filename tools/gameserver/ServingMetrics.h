#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace GameServer
{

// Why the serving layer refused a connection or a request before any
// handler saw it.
enum class RefusalReason
{
    AddressConnections, // the address holds too many connections
    ServerFull,         // the server holds too many connections
    Rate,               // the address sent too many requests a second
    BodyTooLarge,
    HeadTooLarge,
    BadRequest,
    Timeout, // head, body or reply not through in time
    QueueFull,
    Count
};

// Counters of the serving layer, read by GET /metrics in the text format of
// the common metrics scrapers. Written from the event loop and the workers.
class ServingMetrics
{
public:
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   10};

    void CountReply(int status, double seconds);
    void CountRefusal(RefusalReason reason) { m_Refused[static_cast<int>(reason)]++; }
    void ConnectionOpened()
    {
        m_Accepted++;
        m_Open++;
    }
    void ConnectionClosed() { m_Open--; }
    void SetQueued(int64_t queued) { m_Queued = queued; }
    int64_t OpenConnections() const { return m_Open; }

    std::string Text() const;

private:
    std::array<std::atomic<uint64_t>, 600> m_ByStatus{};
    std::array<std::atomic<uint64_t>, kBuckets.size()> m_Bucket{};
    std::atomic<uint64_t> m_Replies{0};
    std::atomic<uint64_t> m_Errors{0};
    std::atomic<uint64_t> m_MicrosecondsTotal{0};
    std::array<std::atomic<uint64_t>, static_cast<int>(RefusalReason::Count)> m_Refused{};
    std::atomic<uint64_t> m_Accepted{0};
    std::atomic<int64_t> m_Open{0};
    std::atomic<int64_t> m_Queued{0};
};

} // namespace GameServer
