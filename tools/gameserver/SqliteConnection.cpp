#include "tools/gameserver/Sql.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unordered_map>

namespace GameServer
{

namespace
{

class SqliteConnection final : public SqlConnection
{
public:
    explicit SqliteConnection(const std::string& path)
    {
        // NOMUTEX turns off SQLite's own locking of the handle, so two threads must not use one
        // connection at the same time.
        if (sqlite3_open_v2(path.c_str(), &m_Handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
        {
            // A failed open usually still yields a handle, which holds the message and must be
            // closed; it is null only when memory ran out. The destructor does not run when a
            // constructor throws, hence the close here.
            const std::string message = m_Handle ? sqlite3_errmsg(m_Handle) : "out of memory";
            sqlite3_close(m_Handle);
            m_Handle = nullptr;
            throw StorageError("cannot open the file: " + message);
        }
        // SQLite opens a file it may not write for reading only, and would
        // fail each write later.
        if (sqlite3_db_readonly(m_Handle, "main") == 1)
        {
            sqlite3_close(m_Handle);
            m_Handle = nullptr;
            throw StorageError("the file is read-only to this server, which needs to write it and its folder");
        }
        sqlite3_busy_handler(m_Handle, &SqliteConnection::WaitForLock, nullptr);
        Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
    }

    ~SqliteConnection() override
    {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // ones.
        for (auto& [sql, statement] : m_Statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_Handle);
    }

    Dialect Kind() const override { return Dialect::Sqlite; }

    SqlRows Run(const std::string& sql, const std::vector<SqlValue>& parameters) override
    {
        sqlite3_stmt* statement = Prepared(sql);
        // A cached statement may have been used before. Binding needs it reset, and clearing makes
        // a parameter left out of this call NULL instead of its earlier value.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // SQLite counts parameters from 1, so parameters[0] binds to index 1.
            const int index = static_cast<int>(i + 1);
            const SqlValue& value = parameters[i];
            if (const int64_t* integer = std::get_if<int64_t>(&value))
                sqlite3_bind_int64(statement, index, *integer);
            else if (const double* real = std::get_if<double>(&value))
                sqlite3_bind_double(statement, index, *real);
            else if (const std::string* text = std::get_if<std::string>(&value))
                sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            else
            {
                const std::string& bytes = std::get<SqlBlob>(value).bytes;
                sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            }
        }
        SqlRows rows;
        const int columns = sqlite3_column_count(statement);
        for (;;)
        {
            const int result = sqlite3_step(statement);
            if (result == SQLITE_DONE)
                break;
            if (result != SQLITE_ROW)
            {
                const std::string message = sqlite3_errmsg(m_Handle);
                sqlite3_reset(statement);
                throw StorageError("sqlite: " + message);
            }
            std::vector<std::string>& row = rows.Rows().emplace_back();
            for (int c = 0; c < columns; ++c)
            {
                switch (sqlite3_column_type(statement, c))
                {
                case SQLITE_FLOAT:
                {
                    char buffer[32];
                    // Seventeen significant digits bring the same double back when parsed: 0.1
                    // becomes "0.10000000000000001".
                    std::snprintf(buffer, sizeof buffer, "%.17g", sqlite3_column_double(statement, c));
                    row.emplace_back(buffer);
                    break;
                }
                case SQLITE_NULL:
                    // NULL becomes an empty string, so callers cannot tell it from empty text.
                    row.emplace_back();
                    break;
                default:
                {
                    // Integers come here too, and SQLite converts them to text, 42 to "42". The
                    // size is asked after the pointer because that conversion sets it. An empty
                    // blob gives a null pointer.
                    const void* bytes = sqlite3_column_blob(statement, c);
                    const int size = sqlite3_column_bytes(statement, c);
                    row.emplace_back(bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size))
                                           : std::string());
                }
                }
            }
        }
        sqlite3_reset(statement);
        return rows;
    }

    void Script(const std::string& sql) override
    {
        // SQLite allocates this text, so it is copied and then released with sqlite3_free.
        // Statements ahead of the failing one have already run.
        char* error = nullptr;
        if (sqlite3_exec(m_Handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        {
            const std::string message = error ? error : sqlite3_errmsg(m_Handle);
            sqlite3_free(error);
            throw StorageError("sqlite: " + message);
        }
    }

    // The write lock at the start: two writers never both read and then
    // both write.
    void Begin() override { Script("BEGIN IMMEDIATE"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() override { Script("ROLLBACK"); }

    SqlRows RunAndCommit(const std::string& sql, const std::vector<SqlValue>& parameters) override
    {
        // If this throws, the commit is skipped and an open transaction stays open for the caller
        // to roll back.
        SqlRows rows = Run(sql, parameters);
        Commit();
        return rows;
    }

    bool Usable() const override { return true; }

    sqlite3* Handle() const { return m_Handle; }

private:
    // Another connection writes: try again in a millisecond, for up to ten
    // seconds (SQLite's own time-out waits ever longer between tries, which
    // under many writers leaves some waiting long after the lock is free).
    static int WaitForLock(void*, int tries)
    {
        if (tries >= 10000)
            return 0;
        // Twenty tries of 0.1 ms, then 9980 of 1 ms, make about 9.98 seconds of sleep; after that
        // the 0 above lets the blocked call fail as busy.
        std::this_thread::sleep_for(std::chrono::microseconds(tries < 20 ? 100 : 1000));
        return 1;
    }

    sqlite3_stmt* Prepared(const std::string& sql)
    {
        // The key is the exact SQL text and entries stay until the connection closes, so values
        // belong in parameters: text built around them would add a statement each time.
        auto found = m_Statements.find(sql);
        if (found != m_Statements.end())
            return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(m_Handle, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(m_Handle));
        m_Statements.emplace(sql, statement);
        return statement;
    }

    sqlite3* m_Handle = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_Statements;
};

} // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path)
{
    return std::make_unique<SqliteConnection>(path);
}

} // namespace GameServer
