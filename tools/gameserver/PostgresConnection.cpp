#include "tools/gameserver/Sql.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <unordered_map>

namespace GameServer
{

namespace
{

// bytea's type, as the server numbers it.
constexpr Oid kByteaType = 17;

std::string Message(PGconn* connection)
{
    std::string text = connection ? PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return "postgresql: " + text;
}

// ?N becomes $N; a bare ? the next number.
std::string Numbered(const std::string& sql)
{
    std::string out;
    int next = 1;
    for (size_t i = 0; i < sql.size(); ++i)
    {
        if (sql[i] != '?')
        {
            out.push_back(sql[i]);
            continue;
        }
        out.push_back('$');
        if (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
            continue;
        out += std::to_string(next++);
    }
    return out;
}

std::string FromHex(const char* text, size_t size)
{
    // bytea's text form: \x then two hexadecimal digits a byte.
    std::string bytes;
    if (size < 2 || text[0] != '\\' || text[1] != 'x')
        return std::string(text, size);
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 2; i + 1 < size; i += 2)
        bytes.push_back(static_cast<char>(digit(text[i]) << 4 | digit(text[i + 1])));
    return bytes;
}

class PostgresConnection final : public SqlConnection
{
public:
    explicit PostgresConnection(const std::string& uri)
    {
        m_Connection = PQconnectdb(uri.c_str());
        if (!m_Connection || PQstatus(m_Connection) != CONNECTION_OK)
        {
            const std::string message = Message(m_Connection);
            PQfinish(m_Connection);
            m_Connection = nullptr;
            throw StorageError("cannot reach database " + SafeDatabaseName(uri) + ": " + message);
        }
        Script("SET client_min_messages = warning");
    }

    ~PostgresConnection() override { PQfinish(m_Connection); }

    Dialect Kind() const override { return Dialect::Postgres; }

    SqlRows Run(const std::string& sql, const std::vector<SqlValue>& parameters) override
    {
        std::vector<std::string> texts(parameters.size());
        std::vector<const char*> values(parameters.size());
        std::vector<int> lengths(parameters.size()), formats(parameters.size());
        std::vector<Oid> types(parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const SqlValue& value = parameters[i];
            if (const int64_t* integer = std::get_if<int64_t>(&value))
                texts[i] = std::to_string(*integer);
            else if (const double* real = std::get_if<double>(&value))
            {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.17g", *real);
                texts[i] = buffer;
            }
            else if (const std::string* text = std::get_if<std::string>(&value))
                texts[i] = *text;
            else
            {
                texts[i] = std::get<SqlBlob>(value).bytes;
                formats[i] = 1;
                types[i] = kByteaType;
            }
            values[i] = texts[i].data();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        const std::string& name = Prepared(sql, types);
        PGresult* result = PQexecPrepared(m_Connection, name.c_str(), static_cast<int>(parameters.size()),
                                          values.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        {
            const std::string message = Message(m_Connection);
            PQclear(result);
            throw StorageError(message);
        }
        SqlRows rows;
        const int count = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < count; ++r)
        {
            std::vector<std::string>& row = rows.Rows().emplace_back();
            for (int c = 0; c < columns; ++c)
            {
                const char* text = PQgetvalue(result, r, c);
                const size_t size = static_cast<size_t>(PQgetlength(result, r, c));
                row.push_back(PQftype(result, c) == kByteaType ? FromHex(text, size) : std::string(text, size));
            }
        }
        PQclear(result);
        return rows;
    }

    void Script(const std::string& sql) override
    {
        PGresult* result = PQexec(m_Connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StorageError(Message(m_Connection));
    }

    void Begin() override { Script("BEGIN"); }

    bool Usable() const override { return PQstatus(m_Connection) == CONNECTION_OK; }

private:
    // The statement prepared on this connection for the SQL, prepared on
    // first use (the server then parses and plans it once, not each time).
    const std::string& Prepared(const std::string& sql, const std::vector<Oid>& types)
    {
        const auto found = m_Statements.find(sql);
        if (found != m_Statements.end())
            return found->second;
        const std::string name = "s" + std::to_string(m_Statements.size() + 1);
        PGresult* result =
            PQprepare(m_Connection, name.c_str(), Numbered(sql).c_str(), static_cast<int>(types.size()), types.data());
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK)
            throw StorageError(Message(m_Connection));
        return m_Statements.emplace(sql, name).first->second;
    }

    PGconn* m_Connection = nullptr;
    std::unordered_map<std::string, std::string> m_Statements;
};

} // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& uri)
{
    return std::make_unique<PostgresConnection>(uri);
}

} // namespace GameServer
