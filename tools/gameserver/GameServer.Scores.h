#pragma once

// The leaderboard host and the launch statistics host, served by the game
// server from its database: the boards' pages (all-time best and the current
// period's best of the tower's and the target game's boards), the profile's
// record posts, the current period, and the reports of the launches counted
// per day. None of these requests is signed: a record names its device by a
// digest and only ever replaces that device's own entry.
//
// The period is the week since Monday 5 January 1970 (UTC), read from a
// settable clock.

#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/Store.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace httplib
{
class Server;
}

namespace GameServer
{

// Thrown by the handlers on a request they cannot read: the server answers
// it with status 400.
struct MalformedScoreRequest : std::runtime_error
{
    MalformedScoreRequest()
        : std::runtime_error("malformed score request")
    {
    }
};

using FormHandler = std::function<std::string(const FormBody&)>;
using AddFormHandler = std::function<void(const char* path, FormHandler handler)>;

// Enters the posts' handlers, which keep the boards in the store.
void RegisterScoreHandlers(Store& store, const AddFormHandler& add);
// The period query, a plain GET.
void RegisterScoreRoutes(httplib::Server& http);

// Seconds since 1970 (UTC) that periods and records are dated by; null
// restores the system clock.
void SetScoreClock(std::function<int64_t()> clock);
int64_t CurrentPeriod();

} // namespace GameServer
