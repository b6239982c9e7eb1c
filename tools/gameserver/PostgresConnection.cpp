/*
 * Runs SQL over one libpq connection and hands every row back as strings. Begin only sets a flag;
 * the next Run, RunAndCommit or Script takes the flag and sends the BEGIN along with its own
 * statement, which saves a round trip. Run and RunAndCommit prepare each distinct SQL text once
 * and then execute it by name, alone or in a pipeline, while Script sends its text as it stands.
 * Failures are thrown as StorageError. The flag, the statement map and the broken mark are plain
 * members without a lock, so a connection serves one thread at a time.
 */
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

// libpq ends its messages with a newline and may spread them over several lines; they are folded
// into one here. A null connection means that libpq could not even allocate one.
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
        // The digits of ?N are copied by the following turns of the loop, so "a = ?2" becomes "a =
        // $2" and "a = ? AND b = ?" becomes "a = $1 AND b = $2". The count for bare marks takes no
        // notice of numbered ones. A ? inside a quoted literal is rewritten as well.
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
    // Text without the \x prefix is handed back unchanged.
    if (size < 2 || text[0] != '\\' || text[1] != 'x')
        return std::string(text, size);
    // Setting bit 0x20 turns A-F into a-f, so both cases work: "4a" gives 4 << 4 | 10, which is
    // 74, the letter J.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 2; i + 1 < size; i += 2)
        bytes.push_back(static_cast<char>(digit(text[i]) << 4 | digit(text[i + 1])));
    return bytes;
}

// A statement's parameters as libpq takes them: text, except bytes.
struct Bound
{
    // The formats and types start at zero, which to libpq means text and a type for the server to
    // infer; only a blob changes them. The values point into texts, so texts must not change once
    // this has run.
    explicit Bound(const std::vector<SqlValue>& parameters)
        : texts(parameters.size())
        , values(parameters.size())
        , lengths(parameters.size())
        , formats(parameters.size())
        , types(parameters.size())
    {
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const SqlValue& value = parameters[i];
            if (const int64_t* integer = std::get_if<int64_t>(&value))
                texts[i] = std::to_string(*integer);
            else if (const double* real = std::get_if<double>(&value))
            {
                char buffer[32];
                // Seventeen significant digits bring a double back exactly, and the longest such
                // text, as -1.7976931348623157e+308, has 24 characters.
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
    }

    int Count() const { return static_cast<int>(values.size()); }

    std::vector<std::string> texts;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
};

// A null result counts as a failure, since PQresultStatus reports it as a fatal error.
bool Succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

// Copies everything out, so the caller may clear the result afterwards. A NULL column arrives as
// an empty string, no different from empty text.
SqlRows RowsOf(const PGresult* result)
{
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
    return rows;
}

// A Call holds only a reference to its parameters, so statements without any need an object that
// outlives the call.
const std::vector<SqlValue> kNoParameters;

class PostgresConnection final : public SqlConnection
{
public:
    explicit PostgresConnection(const std::string& uri)
    {
        m_Connection = PQconnectdb(uri.c_str());
        if (!m_Connection || PQstatus(m_Connection) != CONNECTION_OK)
        {
            // The message belongs to the connection and must be copied before PQfinish frees it.
            // The destructor does not run when a constructor throws, hence the PQfinish here.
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
        // The BEGIN's own empty rows are at index 0, the statement's at 1.
        if (TakePendingBegin())
            return std::move(Pipeline({{"BEGIN", kNoParameters}, {sql, parameters}})[1]);
        const Bound bound(parameters);
        const std::string& name = Prepared(sql, bound.types);
        PGresult* result = PQexecPrepared(m_Connection, name.c_str(), bound.Count(), bound.values.data(),
                                          bound.lengths.data(), bound.formats.data(), 0);
        if (!Succeeded(result))
        {
            const std::string message = Message(m_Connection);
            PQclear(result);
            throw StorageError(message);
        }
        SqlRows rows = RowsOf(result);
        PQclear(result);
        return rows;
    }

    void Script(const std::string& sql) override { Execute(TakePendingBegin() ? "BEGIN; " + sql : sql); }

    // The BEGIN waits to go with the transaction's first statement.
    void Begin() override { m_BeginPending = true; }

    void Commit() override
    {
        // A BEGIN still pending was never sent, so the server has no transaction to end and
        // nothing goes over the wire.
        if (!TakePendingBegin())
            Execute("COMMIT");
    }

    void Rollback() override
    {
        if (!TakePendingBegin())
            Execute("ROLLBACK");
    }

    // If the statement fails, the server skips the COMMIT and the transaction stays open in its
    // failed state until the caller's Rollback.
    SqlRows RunAndCommit(const std::string& sql, const std::vector<SqlValue>& parameters) override
    {
        if (TakePendingBegin())
            return std::move(Pipeline({{"BEGIN", kNoParameters}, {sql, parameters}, {"COMMIT", kNoParameters}})[1]);
        return std::move(Pipeline({{sql, parameters}, {"COMMIT", kNoParameters}})[0]);
    }

    // PQstatus tells what libpq last learnt and asks the server nothing, so a connection lost
    // while idle still looks good until its next use.
    bool Usable() const override { return !m_Broken && PQstatus(m_Connection) == CONNECTION_OK; }

private:
    struct Call
    {
        std::string sql;
        const std::vector<SqlValue>& parameters;
    };

    // Reads and clears the flag in one step, so that a BEGIN is sent at most once.
    bool TakePendingBegin()
    {
        const bool pending = m_BeginPending;
        m_BeginPending = false;
        return pending;
    }

    void Execute(const std::string& sql)
    {
        PGresult* result = PQexec(m_Connection, sql.c_str());
        const bool succeeded = Succeeded(result);
        PQclear(result);
        if (!succeeded)
            throw StorageError(Message(m_Connection));
    }

    // The statements sent together and answered together: one round trip.
    // When one fails, the server skips the rest; its message is thrown.
    std::vector<SqlRows> Pipeline(const std::vector<Call>& calls)
    {
        // When this vector grows, each Bound is moved and its texts keep their heap buffer, so the
        // pointers in values stay good. A copy would leave them pointing into the old texts.
        std::vector<Bound> bound;
        std::vector<std::string> names;
        for (const Call& call : calls)
        {
            bound.emplace_back(call.parameters);
            // Preparing has to come before pipeline mode, in which libpq refuses blocking calls
            // such as PQprepare.
            names.push_back(Prepared(call.sql, bound.back().types));
        }
        if (PQenterPipelineMode(m_Connection) != 1)
            throw StorageError(Message(m_Connection));
        // A pipeline left half read would answer the next request with this
        // one's results: on any doubt the connection is dropped.
        m_Broken = true;
        for (size_t i = 0; i < calls.size(); ++i)
            if (PQsendQueryPrepared(m_Connection, names[i].c_str(), bound[i].Count(), bound[i].values.data(),
                                    bound[i].lengths.data(), bound[i].formats.data(), 0) != 1)
                throw StorageError(Message(m_Connection));
        if (PQpipelineSync(m_Connection) != 1)
            throw StorageError(Message(m_Connection));
        std::vector<SqlRows> results;
        std::string failure;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            PGresult* result = PQgetResult(m_Connection);
            if (!result)
                throw StorageError(Message(m_Connection));
            if (Succeeded(result))
                results.push_back(RowsOf(result));
            else
            {
                // An empty entry keeps results in step with calls. Only the first real error is
                // kept; the statements after it merely report that the pipeline was aborted.
                results.emplace_back();
                if (failure.empty() && PQresultStatus(result) != PGRES_PIPELINE_ABORTED)
                    failure = ResultMessage(result);
            }
            PQclear(result);
            // Each statement's results end with a null.
            while ((result = PQgetResult(m_Connection)) != nullptr)
                PQclear(result);
        }
        // The sync's answer comes after all the statements' and ends the server's skipping. It
        // must be read before pipeline mode can be left.
        PGresult* sync = PQgetResult(m_Connection);
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!synced || PQexitPipelineMode(m_Connection) != 1)
            throw StorageError(Message(m_Connection));
        // Everything has been read, so the connection stays usable even when a statement failed
        // and its message is thrown next.
        m_Broken = false;
        if (!failure.empty())
            throw StorageError(failure);
        return results;
    }

    static std::string ResultMessage(const PGresult* result)
    {
        std::string text = PQresultErrorMessage(result);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        return "postgresql: " + (text.empty() ? std::string("the statement failed") : text);
    }

    // The statement prepared on this connection for the SQL, prepared on
    // first use (the server then parses and plans it once, not each time).
    const std::string& Prepared(const std::string& sql, const std::vector<Oid>& types)
    {
        // The key is the SQL text alone: the types of its first use stay with it, so later calls
        // must pass blobs in the same places. SQL with values written into it would add a
        // statement for each value.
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
        // References into an unordered_map survive later insertions, so Run can hold on to the
        // returned name. A failed prepare adds no entry, and its name is used again.
        return m_Statements.emplace(sql, name).first->second;
    }

    PGconn* m_Connection = nullptr;
    std::unordered_map<std::string, std::string> m_Statements;
    bool m_BeginPending = false;
    bool m_Broken = false;
};

} // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& uri)
{
    return std::make_unique<PostgresConnection>(uri);
}

} // namespace GameServer
