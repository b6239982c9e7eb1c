#include "tools/gameserver/Database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace GameServer
{

namespace
{

// Runs at every start, so each statement is guarded by IF NOT EXISTS. A table that already exists
// is left as it is: a column added here does not reach an older database file by itself. The
// INTEGER PRIMARY KEY columns are SQLite's rowid, which is why LastInsertId gives the id of a new
// row.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  device_hash TEXT NOT NULL DEFAULT '',
  hardware_id TEXT NOT NULL DEFAULT '',
  app_name TEXT NOT NULL DEFAULT '',
  social_id TEXT NOT NULL DEFAULT '',
  gc_id TEXT NOT NULL DEFAULT '',
  label TEXT NOT NULL DEFAULT '',
  value3 INTEGER NOT NULL DEFAULT 0,
  real1 REAL NOT NULL DEFAULT 0,
  real2 REAL NOT NULL DEFAULT 0,
  real3 REAL NOT NULL DEFAULT 0,
  notice INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_device ON players(device_hash);
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  player1 INTEGER NOT NULL,
  player2 INTEGER NOT NULL,
  turn INTEGER NOT NULL,
  end_player INTEGER NOT NULL DEFAULT 0,
  counter INTEGER NOT NULL DEFAULT 0,
  result_count INTEGER NOT NULL DEFAULT 0,
  result_value REAL NOT NULL DEFAULT 0,
  game_text TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  news1 INTEGER NOT NULL DEFAULT 0,
  news2 INTEGER NOT NULL DEFAULT 0,
  hidden1 INTEGER NOT NULL DEFAULT 0,
  hidden2 INTEGER NOT NULL DEFAULT 0,
  updated INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS games_player1 ON games(player1);
CREATE INDEX IF NOT EXISTS games_player2 ON games(player2);
CREATE TABLE IF NOT EXISTS pushes (
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL,
  alert TEXT NOT NULL,
  custom TEXT NOT NULL,
  class TEXT NOT NULL,
  created INTEGER NOT NULL,
  delivered INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS pushes_player ON pushes(player, delivered);
)sql";

} // namespace

Database::Database(const std::string& path)
{
    // NOMUTEX turns off SQLite's locking of the connection, which leaves it to the callers not to
    // use it from two threads at once.
    if (sqlite3_open_v2(path.c_str(), &m_Handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
    {
        // SQLite usually hands out a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close.
        const std::string message = m_Handle ? sqlite3_errmsg(m_Handle) : "out of memory";
        sqlite3_close(m_Handle);
        m_Handle = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    // A lock held by another connection is waited for up to 5 seconds before a call fails as busy.
    sqlite3_busy_timeout(m_Handle, 5000);
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=FULL");
    Execute("PRAGMA foreign_keys=ON");
    Execute(kSchema);
}

Database::~Database()
{
    // Statements have to be gone by now, as sqlite3_close refuses a connection that still has
    // prepared ones.
    sqlite3_close(m_Handle);
}

void Database::Fail(const char* what) const
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_Handle));
}

void Database::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_Handle, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("database: " + message);
    }
}

int64_t Database::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_Handle);
}

Database::Statement::Statement(Database& db, const char* sql)
    : m_Db(db)
{
    // The length -1 reads the SQL up to its terminator. Only the first statement in the text is
    // compiled, so scripts go through Execute.
    if (sqlite3_prepare_v2(db.m_Handle, sql, -1, &m_Statement, nullptr) != SQLITE_OK)
        db.Fail("database statement");
}

Database::Statement::~Statement()
{
    sqlite3_finalize(m_Statement);
}

// Parameter indexes start at 1, while the column indexes of Int, Real and Text start at 0.
Database::Statement& Database::Statement::Bind(int index, int64_t value)
{
    sqlite3_bind_int64(m_Statement, index, value);
    return *this;
}

Database::Statement& Database::Statement::Bind(int index, double value)
{
    sqlite3_bind_double(m_Statement, index, value);
    return *this;
}

Database::Statement& Database::Statement::Bind(int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed.
    sqlite3_bind_text(m_Statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Database::Statement::Step()
{
    const int result = sqlite3_step(m_Statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    m_Db.Fail("database step");
}

int64_t Database::Statement::Int(int column) const
{
    return sqlite3_column_int64(m_Statement, column);
}

double Database::Statement::Real(int column) const
{
    return sqlite3_column_double(m_Statement, column);
}

std::string Database::Statement::Text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and change its
    // byte count. A NULL column gives the empty string.
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    const int size = sqlite3_column_bytes(m_Statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

Database::Transaction::Transaction(Database& db)
    : m_Db(db)
{
    // IMMEDIATE takes the write lock here instead of at the first write, so waiting for another
    // writer happens before any work is done. SQLite does not nest transactions: a second BEGIN
    // inside one throws.
    m_Db.Execute("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction()
{
    if (!m_Done)
    {
        // An exception leaving a destructor would end the program, so a failed rollback is
        // swallowed.
        try
        {
            m_Db.Execute("ROLLBACK");
        }
        catch (...)
        {
        }
    }
}

void Database::Transaction::Commit()
{
    m_Db.Execute("COMMIT");
    // Set only after COMMIT went through; if it throws, the destructor still rolls back.
    m_Done = true;
}

} // namespace GameServer
