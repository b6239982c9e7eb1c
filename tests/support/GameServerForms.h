#pragma once

// Forms that a test makes by hand and posts to a game server of its own
// (GameServerProcess), signed as the game's client signs its requests with
// the game scripts' fixture secret; and the shape of a sign-in's reply.

#include "tools/gameserver/Digest.h"

#include <httplib.h>

#include <ctime>
#include <regex>
#include <string>

namespace Mirel
{

// The secret the game scripts' fixtures sign with (OnlineFixtures.kSecret).
inline constexpr char kFixtureSecret[] = "fixture-secret";

// A sign-in's reply: status, player id (the first group), flag, session
// token (the second), the server's time.
inline const std::regex kSignedInReply("1\n([0-9]+)\n0\n([0-9a-f]{64})\n[0-9]+\n");

// What a request made by hand ends with, as the client's requests do: its
// time, a nonce of its own and the session, then the signature over the
// values, the time and the nonce ("when=...&nonce=...&sess=...&sig=...").
inline std::string SignedFormTail(const std::string& values, const std::string& session)
{
    static int made = 0;
    const std::string when = std::to_string(static_cast<long long>(std::time(nullptr)));
    const std::string nonce = "hand-made-form-nonce-" + std::to_string(++made);
    return "when=" + when + "&nonce=" + nonce + "&sess=" + session +
           "&sig=" + GameServer::Signature({values}, when, nonce, kFixtureSecret);
}

// Posts a form to /path; the reply's body, or "(no reply)".
inline std::string PostForm(httplib::Client& http, const std::string& path, const std::string& body)
{
    auto result = http.Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
    return result ? result->body : "(no reply)";
}

} // namespace Mirel
