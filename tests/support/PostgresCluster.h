#pragma once

// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder,
// started with pg_ctl listening only on a Unix socket in that folder (no
// network), stopped and removed when it goes. A test asks for a fresh
// database of its own and gets its connection URI. initdb refuses to run
// as root: as root the cluster's programs run as the user nobody, who owns
// the folder. Available() is false (with the reason in SkipReason()) only
// where the server's programs are not installed.

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <string>

namespace Mirel
{

class PostgresCluster
{
public:
    static constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin";

    // One cluster for the whole test program, started when first asked for.
    static PostgresCluster& Shared()
    {
        static PostgresCluster cluster;
        return cluster;
    }

    bool Available() const { return m_Running; }
    const std::string& SkipReason() const { return m_SkipReason; }
    // The socket folder.
    const std::string& Folder() const { return m_Folder; }

    // A new empty database, as the store sees it: a schema of its own
    // first on the search path (far quicker to make than a database).
    std::string NewDatabase()
    {
        const std::string name = "test" + std::to_string(getpid()) + "_" + std::to_string(++m_Databases);
        Execute("CREATE SCHEMA " + name);
        return Uri("postgres") + "&options=-csearch_path%3D" + name;
    }

    std::string Uri(const std::string& database) const
    {
        return "postgresql:///" + database + "?host=" + m_Folder + "&user=vexil";
    }

    // Runs one statement on the maintenance database; throws on a failure.
    void Execute(const std::string& sql) const
    {
        PGconn* connection = PQconnectdb(Uri("postgres").c_str());
        PGresult* result = PQexec(connection, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        const std::string message = PQerrorMessage(connection);
        PQclear(result);
        PQfinish(connection);
        if (!ok)
            throw std::runtime_error(sql + ": " + message);
    }

    // Stops the server (the cluster stays) and starts it again.
    bool Stop() { return Control("stop -m fast"); }
    bool Start() { return Control("start"); }

    ~PostgresCluster()
    {
        if (m_Running)
            Control("stop -m immediate");
        if (!m_Folder.empty())
        {
            std::error_code error;
            std::filesystem::remove_all(m_Folder, error);
        }
    }

private:
    PostgresCluster()
    {
        if (!std::filesystem::exists(std::string(kBinaries) + "/initdb"))
        {
            m_SkipReason = std::string("PostgreSQL's server programs are not installed (") + kBinaries +
                           "): install the package postgresql";
            return;
        }
        // Short: the socket's path must fit in 107 bytes.
        char pattern[] = "/tmp/vexil-pg-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("no temporary folder for the cluster");
        m_Folder = pattern;
        if (geteuid() == 0)
        {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(m_Folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                throw std::runtime_error("cannot hand the cluster folder to the user nobody");
            m_RunAs = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
        }
        if (!Run(std::string(kBinaries) + "/initdb -D " + m_Folder + "/data -U vexil -A trust -E UTF8 --locale=C " +
                 "--no-sync > " + m_Folder + "/initdb.log 2>&1"))
            throw std::runtime_error("initdb failed: see " + m_Folder + "/initdb.log");
        if (!Start())
            throw std::runtime_error("the cluster did not start: see " + m_Folder + "/server.log");
    }

    bool Control(const std::string& action)
    {
        // No TCP at all; the socket in the cluster's folder; no disk
        // syncs (a test's data need not outlive the machine).
        const bool ok =
            Run(std::string(kBinaries) + "/pg_ctl -D " + m_Folder + "/data -l " + m_Folder +
                "/server.log -w -o \"-c listen_addresses='' -k " + m_Folder +
                " -c fsync=off -c synchronous_commit=off -c full_page_writes=off\" " + action + " > /dev/null 2>&1");
        m_Running = action == "start" ? ok : !ok && m_Running;
        return ok;
    }

    bool Run(const std::string& command) const { return std::system((m_RunAs + command).c_str()) == 0; }

    std::string m_Folder;
    std::string m_RunAs;
    std::string m_SkipReason;
    bool m_Running = false;
    std::atomic<int> m_Databases{0};
};

} // namespace Mirel
