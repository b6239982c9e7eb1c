#include "tools/gameserver/Sql.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace GameServer
{

int64_t SqlRows::Int(size_t row, size_t column) const
{
    const std::string& text = Text(row, column);
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double SqlRows::Real(size_t row, size_t column) const
{
    const std::string& text = Text(row, column);
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

std::string SafeDatabaseName(const std::string& database)
{
    const size_t scheme = database.find("://");
    if (scheme == std::string::npos)
        return database;
    std::string shown = database;
    // scheme://user:password@host/... : the password goes.
    const size_t start = scheme + 3;
    const size_t at = shown.find('@', start);
    const size_t colon = shown.find(':', start);
    if (at != std::string::npos && colon != std::string::npos && colon < at && shown.find('/', start) > colon)
        shown = shown.substr(0, colon + 1) + "***" + shown.substr(at);
    // ...?password=...&... : so does its value.
    for (size_t key = shown.find("password="); key != std::string::npos; key = shown.find("password=", key + 1))
    {
        if (key == 0 || (shown[key - 1] != '?' && shown[key - 1] != '&'))
            continue;
        const size_t value = key + 9;
        const size_t end = std::min(shown.find('&', value), shown.size());
        shown = shown.substr(0, value) + "***" + shown.substr(end);
    }
    return shown;
}

SqlPool::SqlPool(Opener opener, size_t maxConnections, size_t maxWriting)
    : m_Opener(std::move(opener))
    , m_Max(std::max<size_t>(maxConnections, 2))
    , m_MaxWriting(std::clamp<size_t>(maxWriting, 1, m_Max - 1))
{
}

SqlPool::Lease::Lease(SqlPool& pool, Use use)
    : m_Pool(pool)
    , m_Use(use)
{
    {
        std::unique_lock<std::mutex> lock(pool.m_Mutex);
        // Every lease that ends wakes all waiters: a read and a write wait
        // for different things, and one woken in vain would leave the
        // other asleep.
        pool.m_Returned.wait(
            lock, [&pool, use]
            { return pool.m_Leased < pool.m_Max && (use == Use::Read || pool.m_Writing < pool.m_MaxWriting); });
        ++pool.m_Leased;
        if (use == Use::Write)
            ++pool.m_Writing;
        if (!pool.m_Idle.empty())
        {
            m_Connection = std::move(pool.m_Idle.back());
            pool.m_Idle.pop_back();
            return;
        }
    }
    // Opened outside the lock: a database that is slow to answer holds up
    // only this request.
    try
    {
        m_Connection = pool.m_Opener();
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(pool.m_Mutex);
        --pool.m_Leased;
        if (use == Use::Write)
            --pool.m_Writing;
        pool.m_Returned.notify_all();
        throw;
    }
}

SqlPool::Lease::~Lease()
{
    std::lock_guard<std::mutex> lock(m_Pool.m_Mutex);
    // A lost connection is dropped; the next lease opens a fresh one.
    if (m_Connection->Usable())
        m_Pool.m_Idle.push_back(std::move(m_Connection));
    --m_Pool.m_Leased;
    if (m_Use == Use::Write)
        --m_Pool.m_Writing;
    m_Pool.m_Returned.notify_all();
}

SqlTransaction::SqlTransaction(SqlConnection& connection)
    : m_Connection(connection)
{
    m_Connection.Begin();
}

SqlTransaction::~SqlTransaction()
{
    if (m_Done || !m_Connection.Usable())
        return;
    try
    {
        m_Connection.Rollback();
    }
    catch (...)
    {
    }
}

void SqlTransaction::Commit()
{
    m_Connection.Commit();
    m_Done = true;
}

SqlRows SqlTransaction::Commit(const std::string& sql, const std::vector<SqlValue>& parameters)
{
    SqlRows rows = m_Connection.RunAndCommit(sql, parameters);
    m_Done = true;
    return rows;
}

} // namespace GameServer
