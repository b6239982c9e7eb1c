#pragma once

#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/RequestProof.h"
#include "tools/gameserver/Store.h"

#include <functional>
#include <string>

namespace GameServer
{

using RequestHandler = std::function<std::string(const FormBody&)>;

// Adds the opponent picker's two requests (the friends look-up and the
// player-name request) to the server's handler table. The handlers answer
// from the store and check requests with the server's request proof.
void AddLookupHandlers(const std::function<void(const char*, RequestHandler)>& add, Store& store, RequestProof& proof);

} // namespace GameServer
