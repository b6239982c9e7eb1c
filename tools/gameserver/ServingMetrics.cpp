/*
 * Tallies the server's replies and writes its counters out as text in the Prometheus exposition
 * format. CountReply sorts each reply by status and duration; Text reads those tallies together
 * with the connection, queue and refusal counts, and changes none of them. The histogram is split
 * between the two: CountReply fills separate buckets, and Text adds them up.
 */
#include "tools/gameserver/ServingMetrics.h"

#include <cstdio>

namespace GameServer
{

namespace
{

const char* const kRefusalNames[] = {"address_connections", "server_full", "rate",    "body_too_large",
                                     "head_too_large",      "bad_request", "timeout", "queue_full"};
// Names are looked up by the reason's numeric value. This catches a missing or surplus name but
// not a wrong order, so a new reason needs its name at the same position as in the enum.
static_assert(sizeof(kRefusalNames) / sizeof(kRefusalNames[0]) == static_cast<size_t>(RefusalReason::Count));

void Family(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

} // namespace

void ServingMetrics::CountReply(int status, double seconds)
{
    // A status outside the table gets no line of its own but still counts in the total and the
    // duration.
    if (status >= 100 && status < static_cast<int>(m_ByStatus.size()))
        m_ByStatus[status]++;
    if (status >= 500)
        m_Errors++;
    m_Replies++;
    m_MicrosecondsTotal += static_cast<uint64_t>(seconds * 1e6);
    // Only the first bucket whose bound holds the duration is raised, which needs the bounds in
    // ascending order. A reply slower than the last bound enters no bucket and shows only in the
    // total.
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
        {
            m_Bucket[i]++;
            break;
        }
}

std::string ServingMetrics::Text() const
{
    std::string out;
    Family(out, "vexil_server_requests_total", "counter", "Requests answered, by HTTP status.");
    for (size_t status = 100; status < m_ByStatus.size(); ++status)
        if (const uint64_t count = m_ByStatus[status])
            out += "vexil_server_requests_total{status=\"" + std::to_string(status) + "\"} " + std::to_string(count) +
                   "\n";
    Family(out, "vexil_server_request_duration_seconds", "histogram",
           "Time from a request's last byte to its reply, waiting for a worker included.");
    // The format wants each bucket to include the faster ones: stored counts of 3 and 2, with one
    // reply past the last bound, print as 3, 5 and, for +Inf, 6.
    uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i)
    {
        cumulative += m_Bucket[i];
        out += "vexil_server_request_duration_seconds_bucket{le=\"" + Number(kBuckets[i]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    // Read once, so that the +Inf bucket and the count below agree even if a reply is counted
    // meanwhile.
    const uint64_t replies = m_Replies;
    out += "vexil_server_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(replies) + "\n";
    out += "vexil_server_request_duration_seconds_sum " + Number(m_MicrosecondsTotal / 1e6) + "\n";
    out += "vexil_server_request_duration_seconds_count " + std::to_string(replies) + "\n";
    Family(out, "vexil_server_errors_total", "counter", "Requests answered with a server error (status 5xx).");
    out += "vexil_server_errors_total " + std::to_string(m_Errors) + "\n";
    Family(out, "vexil_server_refused_total", "counter",
           "Connections and requests refused by the serving limits, by reason.");
    // Unlike the statuses above, a reason is listed even while its count is zero.
    for (int i = 0; i < static_cast<int>(RefusalReason::Count); ++i)
        out += std::string("vexil_server_refused_total{reason=\"") + kRefusalNames[i] + "\"} " +
               std::to_string(m_Refused[i]) + "\n";
    Family(out, "vexil_server_connections_total", "counter", "Connections accepted.");
    out += "vexil_server_connections_total " + std::to_string(m_Accepted) + "\n";
    Family(out, "vexil_server_open_connections", "gauge", "Connections open now.");
    out += "vexil_server_open_connections " + std::to_string(m_Open) + "\n";
    Family(out, "vexil_server_queued_requests", "gauge", "Requests read whole and waiting for a worker.");
    out += "vexil_server_queued_requests " + std::to_string(m_Queued) + "\n";
    return out;
}

} // namespace GameServer
