#pragma once

#include "tools/gameserver/HttpServing.h"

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
};

struct Reply
{
    int httpStatus = 200;
    std::string body;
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
    // The pending pushes of a player, one JSON payload a line, marked as
    // delivered; a refused query (a bad signature, or an account name and
    // device digest that are not the player's) gives an empty reply with
    // status 403.
    Reply TakePendingPushes(const std::string& playerId, const std::string& account, const std::string& device,
                            const std::string& signature);

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

// SHA-1 of the bytes as 40 lowercase hexadecimal digits.
std::string Sha1Hex(std::string_view text);

} // namespace GameServer
