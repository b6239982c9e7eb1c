#include "tools/gameserver/Sql.h"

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
    // scheme://user:password@host/... : the password goes.
    const size_t scheme = database.find("://");
    if (scheme == std::string::npos)
        return database;
    const size_t start = scheme + 3;
    const size_t at = database.find('@', start);
    if (at == std::string::npos)
        return database;
    const size_t colon = database.find(':', start);
    if (colon == std::string::npos || colon > at)
        return database;
    return database.substr(0, colon + 1) + "***" + database.substr(at);
}

SqlPool::SqlPool(Opener opener, size_t maxConnections)
    : m_Opener(std::move(opener))
    , m_Max(maxConnections)
{
}

SqlPool::Lease::Lease(SqlPool& pool)
    : m_Pool(pool)
{
    {
        std::unique_lock<std::mutex> lock(pool.m_Mutex);
        pool.m_Returned.wait(lock, [&pool] { return !pool.m_Idle.empty() || pool.m_Open < pool.m_Max; });
        if (!pool.m_Idle.empty())
        {
            m_Connection = std::move(pool.m_Idle.back());
            pool.m_Idle.pop_back();
            return;
        }
        ++pool.m_Open;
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
        --pool.m_Open;
        pool.m_Returned.notify_one();
        throw;
    }
}

SqlPool::Lease::~Lease()
{
    std::lock_guard<std::mutex> lock(m_Pool.m_Mutex);
    if (m_Connection->Usable())
        m_Pool.m_Idle.push_back(std::move(m_Connection));
    else
    {
        m_Connection.reset();
        --m_Pool.m_Open;
    }
    m_Pool.m_Returned.notify_one();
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
        m_Connection.Script("ROLLBACK");
    }
    catch (...)
    {
    }
}

void SqlTransaction::Commit()
{
    m_Connection.Script("COMMIT");
    m_Done = true;
}

} // namespace GameServer
