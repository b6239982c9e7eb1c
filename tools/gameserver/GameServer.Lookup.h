#pragma once

#include "tools/gameserver/Database.h"
#include "tools/gameserver/FormBody.h"

#include <functional>
#include <string>

namespace GameServer
{

using RequestHandler = std::function<std::string(const FormBody&)>;

// Adds the opponent picker's two requests (the friends look-up and the
// player-name request) to the server's handler table. The handlers answer
// from the database under the server's lock and sign with its secret.
void AddLookupHandlers(const std::function<void(const char*, RequestHandler)>& add, Database& db,
                       const std::string& secret);

} // namespace GameServer
