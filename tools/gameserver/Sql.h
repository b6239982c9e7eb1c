#pragma once

// The SQL connections under the game server's store: one SQLite file or
// one PostgreSQL database, each spoken to by statements with numbered
// parameters (?1, ?2 ...; a bare ? takes the next number) and rows read as
// whole results. Only the store's implementations use these.

#include "tools/gameserver/StorageError.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace GameServer
{

// Bytes that are not text (pictures, photos).
struct SqlBlob
{
    std::string bytes;
};

using SqlValue = std::variant<int64_t, double, std::string, SqlBlob>;

// The rows of one statement, every cell as text (a blob's bytes as they
// are); a NULL reads as empty or 0.
class SqlRows
{
public:
    size_t Count() const { return m_Rows.size(); }
    bool Empty() const { return m_Rows.empty(); }
    const std::string& Text(size_t row, size_t column) const { return m_Rows.at(row).at(column); }
    int64_t Int(size_t row, size_t column) const;
    double Real(size_t row, size_t column) const;

    std::vector<std::vector<std::string>>& Rows() { return m_Rows; }

private:
    std::vector<std::vector<std::string>> m_Rows;
};

class SqlConnection
{
public:
    enum class Dialect
    {
        Sqlite,
        Postgres,
    };

    virtual ~SqlConnection() = default;
    virtual Dialect Kind() const = 0;
    // One statement. Throws StorageError.
    virtual SqlRows Run(const std::string& sql, const std::vector<SqlValue>& parameters = {}) = 0;
    // A script of statements without parameters. Throws StorageError.
    virtual void Script(const std::string& sql) = 0;
    // Opens a transaction that takes the write lock at once (SQLite) or
    // row locks as its statements ask (PostgreSQL, where the BEGIN goes to
    // the server together with the transaction's first statement).
    virtual void Begin() = 0;
    // Ends the transaction. Throws StorageError.
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // The transaction's last statement and its commit, sent together on
    // PostgreSQL (one round trip). When the statement fails, nothing is
    // committed and the transaction is left to be rolled back. Throws
    // StorageError.
    virtual SqlRows RunAndCommit(const std::string& sql, const std::vector<SqlValue>& parameters) = 0;
    // False once the connection is lost: it is dropped, not reused.
    virtual bool Usable() const = 0;
};

// A SQLite file in write-ahead-log mode with synchronous commits: a
// commit that returns has reached the disk. Throws StorageError when the
// file cannot be opened.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
// A PostgreSQL database by its connection URI. Throws StorageError.
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& uri);

// The URI or path with any password replaced by "***", for messages.
std::string SafeDatabaseName(const std::string& database);

// Connections opened as they are needed, at most a given number at once;
// a lost one is dropped and the next request opens a fresh one. A lease
// for writing may wait for its commit to reach the disk, and a crowd of
// them would leave the reads none: writes hold at most maxWriting of the
// connections at once, so that the rest are always there for reads.
class SqlPool
{
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    // maxWriting below maxConnections (at least 1).
    SqlPool(Opener opener, size_t maxConnections, size_t maxWriting);

    enum class Use
    {
        // Statements that commit nothing that must reach the disk.
        Read,
        Write,
    };

    class Lease
    {
    public:
        Lease(SqlPool& pool, Use use);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqlConnection& operator*() const { return *m_Connection; }
        SqlConnection* operator->() const { return m_Connection.get(); }

    private:
        SqlPool& m_Pool;
        Use m_Use;
        std::unique_ptr<SqlConnection> m_Connection;
    };

private:
    Opener m_Opener;
    size_t m_Max;
    size_t m_MaxWriting;
    size_t m_Leased = 0;
    size_t m_Writing = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Returned;
    std::vector<std::unique_ptr<SqlConnection>> m_Idle;
};

// Begin ... Commit on a connection, rolled back when left without Commit.
class SqlTransaction
{
public:
    explicit SqlTransaction(SqlConnection& connection);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    void Commit();
    // The last statement, committed with it (SqlConnection::RunAndCommit).
    SqlRows Commit(const std::string& sql, const std::vector<SqlValue>& parameters);

private:
    SqlConnection& m_Connection;
    bool m_Done = false;
};

} // namespace GameServer
