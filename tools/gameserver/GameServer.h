#pragma once

#include "tools/gameserver/Digest.h"
#include "tools/gameserver/HttpServing.h"
#include "tools/gameserver/Reply.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace httplib
{
class Server;
}

namespace GameServer
{

struct Options
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string database;
    std::string certificate; // with key: HTTPS
    std::string key;
    std::string secret; // the requests' shared signing secret
    size_t maxBodyBytes = 1 << 20;
    int pollIntervalSeconds = 10;
    // For tests of the game's client only: paths whose replies are spoiled
    // after the request was handled ("garbage", "cut", "empty" or
    // "nothing": see FaultSwitch.h). Taken only on loopback.
    std::map<std::string, std::string> faults;
    // How far a request's time may be from the server's, and how long a
    // sign-in's session stays good.
    int64_t requestWindowSeconds = 300;
    int64_t sessionSeconds = 7 * 24 * 3600;
};

// The game server: accounts, games and pending pushes in SQLite, answering
// the game's signed form posts in the wire format of wire-format.txt.
class Server
{
public:
    // Throws std::runtime_error on a bad option (plain HTTP off loopback, a
    // missing secret, a certificate without key) or a database that cannot
    // be opened.
    explicit Server(const Options& options, const ServingLimits& serving = {});
    ~Server();

    // Binds and serves on a thread of its own; returns the bound port, or
    // throws when the address cannot be bound.
    int Start();
    void Stop();
    // Serves on the calling thread until Stop (from a signal handler's
    // thread or another one).
    bool ListenAndServe();

    // One request by path and form body, as the HTTP front answers it.
    Reply Handle(std::string_view path, std::string_view body);

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace GameServer
