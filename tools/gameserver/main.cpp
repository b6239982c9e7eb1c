// vexil-server: the game's online-play server.
//
//   vexil-server --listen HOST:PORT --database FILE --config FILE
//                [--cert FILE --key FILE] [--fault PATH=MODE ...]
//                [--social-seed FILE]
//
// The configuration file holds "key = value" lines ("#" starts a comment):
// secret (the requests' shared signing secret, at most 32 characters),
// and optionally listen, database, cert, key, poll_interval,
// request_window (how far a request's time may be from the server's, 300
// seconds) and session_lifetime (of a sign-in's session, 604800 seconds),
// and the
// serving limits (HttpServing.h): listen_backlog, workers, max_connections,
// max_connections_per_address, requests_per_second, request_burst,
// keep_alive_timeout, keep_alive_requests, header_timeout, body_timeout,
// write_timeout (seconds), max_queued_requests and loop_threads (the
// threads that watch the connections), and unlimited_addresses
// (addresses or blocks, as 127.0.0.0/8, that the per-address limits leave
// alone: for a load tool's run from one machine; none by default). Each
// limit is also an option, as --header-timeout 10. Options on the command
// line win. The secret is read only from the file, never from the command
// line, where other users of the machine could read it.
// Without --cert and --key it serves plain HTTP, and then only on loopback.
// Once it listens it prints "vexil-server: listening on HOST:PORT" (PORT 0
// takes a free port) and serves until SIGINT or SIGTERM.
//
// --social-seed names the social service's seed (GameServer.Social.h):
// people, friends, pictures and news files, taken into the database at
// start.
//
// --fault is for tests of the game's client: the replies of PATH (as
// "game/load") are answered as garbage, cut in half or empty, or never
// ("nothing": the connection is held until the client gives up), after the
// request was handled. It is taken only on loopback and announced at start.

#include "tools/gameserver/GameServer.Social.h"
#include "tools/gameserver/GameServer.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char kUsage[] = "usage: vexil-server --listen HOST:PORT --database FILE --config FILE [--cert FILE --key FILE]\n"
                      "       [--fault PATH=garbage|cut|empty|nothing ...] [--social-seed FILE]\n"
                      "       [--workers N --max-connections-per-address N --header-timeout SECONDS ...]\n";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

void SetListen(GameServer::Options& options, const std::string& value)
{
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::runtime_error("bad listen address " + value + " (HOST:PORT)");
    size_t used = 0;
    int port = -1;
    try
    {
        port = std::stoi(value.substr(colon + 1), &used);
    }
    catch (const std::exception&)
    {
    }
    if (port < 0 || port > 65535 || used != value.size() - colon - 1)
        throw std::runtime_error("bad port in listen address " + value);
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    options.host = host;
    options.port = port;
}

// A whole number of seconds from 1 to the most.
int64_t Seconds(const std::string& where, const std::string& key, const std::string& value, int64_t most)
{
    size_t used = 0;
    long long seconds = 0;
    try
    {
        seconds = std::stoll(value, &used);
    }
    catch (const std::exception&)
    {
    }
    if (seconds <= 0 || seconds > most || used != value.size())
        throw std::runtime_error(where + "bad " + key + " " + value);
    return seconds;
}

void ReadConfig(GameServer::Options& options, GameServer::ServingLimits& limits, const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read configuration file " + path);
    std::string line;
    int number = 0;
    while (std::getline(file, line))
    {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (equals == std::string::npos)
            throw std::runtime_error(where + "expected key = value");
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "secret")
            options.secret = value;
        else if (key == "listen")
            SetListen(options, value);
        else if (key == "database")
            options.database = value;
        else if (key == "cert")
            options.certificate = value;
        else if (key == "key")
            options.key = value;
        else if (key == "poll_interval")
            options.pollIntervalSeconds = static_cast<int>(Seconds(where, key, value, 1 << 30));
        else if (key == "request_window")
            options.requestWindowSeconds = Seconds(where, key, value, 24 * 3600);
        else if (key == "session_lifetime")
            options.sessionSeconds = Seconds(where, key, value, int64_t(366) * 24 * 3600);
        else if (!GameServer::SetServingLimit(limits, key, value))
            throw std::runtime_error(where + "unknown key " + key);
    }
}

} // namespace

int main(int argc, char** argv)
{
    GameServer::Options options;
    GameServer::ServingLimits limits;
    try
    {
        std::string listen, database, cert, key, config;
        std::vector<std::pair<std::string, std::string>> limitOptions;
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            if (arg == "--help")
            {
                std::cout << kUsage;
                return 0;
            }
            if (i + 1 >= argc)
                throw std::runtime_error("unknown option or missing value: " + arg);
            const std::string value = argv[++i];
            if (arg == "--listen")
                listen = value;
            else if (arg == "--database")
                database = value;
            else if (arg == "--cert")
                cert = value;
            else if (arg == "--key")
                key = value;
            else if (arg == "--config")
                config = value;
            else if (arg == "--social-seed")
                GameServer::SetSocialSeed(value);
            else if (arg == "--fault")
            {
                const size_t equals = value.find('=');
                if (equals == std::string::npos || equals == 0)
                    throw std::runtime_error("bad fault " + value + " (PATH=MODE)");
                options.faults[value.substr(0, equals)] = value.substr(equals + 1);
            }
            else if (arg.rfind("--", 0) == 0 && arg.find('_') == std::string::npos)
            {
                std::string name = arg.substr(2);
                std::replace(name.begin(), name.end(), '-', '_');
                GameServer::ServingLimits probe;
                if (!GameServer::SetServingLimit(probe, name, value))
                    throw std::runtime_error("unknown option " + arg);
                limitOptions.emplace_back(name, value);
            }
            else
                throw std::runtime_error("unknown option " + arg);
        }
        if (!config.empty())
            ReadConfig(options, limits, config);
        if (!listen.empty())
            SetListen(options, listen);
        if (!database.empty())
            options.database = database;
        if (!cert.empty())
            options.certificate = cert;
        if (!key.empty())
            options.key = key;
        for (const auto& [name, value] : limitOptions)
            GameServer::SetServingLimit(limits, name, value);

        // The signals are taken by sigwait on this thread, not by the
        // server's threads.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::signal(SIGPIPE, SIG_IGN);

        GameServer::Server server(options, limits);
        const int port = server.Start();
        std::printf("vexil-server: listening on %s:%d (%s)\n", options.host.c_str(), port,
                    options.certificate.empty() ? "http" : "https");
        for (const auto& [path, mode] : options.faults)
            std::printf("vexil-server: test fault: %s answers %s\n", path.c_str(), mode.c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "vexil-server: %s\n%s", error.what(), kUsage);
        return 1;
    }
}
