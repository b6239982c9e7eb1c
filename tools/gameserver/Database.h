#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace GameServer
{

// One SQLite database in write-ahead-log mode with synchronous commits: a
// statement that returns has reached the disk, so a killed server keeps
// everything it answered. Not thread-safe: the server serializes its calls.
class Database
{
public:
    // Throws std::runtime_error with SQLite's message when the file cannot
    // be opened or the schema made.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    class Statement
    {
    public:
        Statement(Database& db, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Statement& Bind(int index, int64_t value);
        Statement& Bind(int index, double value);
        Statement& Bind(int index, const std::string& value);
        // One row ahead; false when there is none. Throws on an error.
        bool Step();
        int64_t Int(int column) const;
        double Real(int column) const;
        std::string Text(int column) const;

    private:
        Database& m_Db;
        sqlite3_stmt* m_Statement = nullptr;
    };

    void Execute(const char* sql);
    int64_t LastInsertId() const;

    // BEGIN IMMEDIATE ... COMMIT, rolled back when the scope is left
    // without Commit.
    class Transaction
    {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void Commit();

    private:
        Database& m_Db;
        bool m_Done = false;
    };

private:
    [[noreturn]] void Fail(const char* what) const;
    sqlite3* m_Handle = nullptr;
};

} // namespace GameServer
