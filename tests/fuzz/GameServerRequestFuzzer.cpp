// Feeds the input to the game server as one request: the first line is the
// path, the rest the form body. Nothing may crash, and every reply must be
// a reply of the grammar: a status line (HTTP 200) or a refusal; a record
// post of the leaderboard host answers the period.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a sign-in
// request, a malformed one, the leaderboard and launch statistics host's
// requests, a friends look-up and the address registration and look-up into
// that folder.

#include "FuzzSupport.h"
#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/GameServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace GameServerRequestFuzzer
{

namespace
{

GameServer::Server* gServer = nullptr;

void WriteSeed(const std::string& folder, const char* name, const std::string& text)
{
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

} // namespace

int Initialize(int*, char***)
{
    GameServer::Options options;
    options.database = ":memory:";
    options.secret = "fuzz";
    // The seeds' fixed request time stays inside the window, so that they
    // reach past the signature.
    options.requestWindowSeconds = int64_t(1) << 40;
    gServer = new GameServer::Server(options);
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        const std::string device = GameServer::Sha1Hex("device");
        // Each seed's time and nonce, signed after the request's values.
        const std::string when = "1800000000", proof = "&when=" + when + "&nonce=";
        auto sign = [&](const std::string& values, const std::string& nonce)
        { return proof + nonce + "&sig=" + GameServer::Signature({values}, when, nonce, "fuzz"); };
        WriteSeed(folder, "signin",
                  "signin\nver=1&app=Vexil&acct=ann&dev=" + device + sign("ann" + device, "fuzz-seed-nonce-1"));
        WriteSeed(folder, "malformed", "game/turn\nver=1&gid=%zz&&sig=");
        WriteSeed(folder, "leaderboard-page",
                  "leaderboard/list\nlist=6&hwid=0123456789abcdef0123456789abcdef&offset=0&count=25");
        WriteSeed(folder, "leaderboard-record",
                  "leaderboard/tower/period\nplayer_name=Ann&layers=30&time=2.5&device=0123456789abcdef0123456789abcdef"
                  "&app=Vexil&hardware=Linux&period=2971");
        WriteSeed(folder, "launches", "stats/launches\ndevice=abc&first=2026-12-1&date1=2026-12-1&count1=5");
        WriteSeed(folder, "friends",
                  "match/friends\nver=1&pid=1&app=Vexil&acct=ann&dev=" + device +
                      sign("1ann" + device, "fuzz-seed-nonce-2") + "&plat=sn&ids=sn-1,sn-2");
        const std::string address = GameServer::Sha1Hex("ann@example.org");
        WriteSeed(folder, "address-own",
                  "match/address/own\nver=1&acct=ann&ahash=" + address + "&dev=" + device + "&pid=1" +
                      sign("1ann" + device + address, "fuzz-seed-nonce-3"));
        WriteSeed(folder, "address-lookup",
                  "match/address\nver=1&acct=ann&shash=" + address + "&dev=" + device + "&pid=1" +
                      sign("1ann" + device, "fuzz-seed-nonce-4"));
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string path = newline == std::string::npos ? input : input.substr(0, newline);
    const std::string body = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    GameServer::FormBody::Parse(body);
    const GameServer::Reply reply = gServer->Handle(path, body);
    // The leaderboard host's record posts answer the current period.
    const bool period = reply.httpStatus == 200 && path.rfind("leaderboard/", 0) == 0 &&
                        reply.body.find_first_not_of("0123456789") == std::string::npos;
    if (reply.body.empty() || (reply.body[0] != '0' && reply.body[0] != '1' && !period))
        std::abort();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_GameServerRequests", &TestOneInput, &Initialize);

} // namespace GameServerRequestFuzzer
