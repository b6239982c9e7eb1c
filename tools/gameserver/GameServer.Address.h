#pragma once

#include "tools/gameserver/Database.h"
#include "tools/gameserver/FormBody.h"

#include <functional>
#include <string>

namespace GameServer
{

// Adds the mail-address requests of the online screen's new-game panel to
// the server's handler table: a player registers the digest of their
// profile's address, and looks other players up by the digest of an
// address. Makes the table that keeps the digests. The handlers answer from
// the database under the server's lock and check signatures with its
// secret.
void AddAddressHandlers(const std::function<void(const char*, std::function<std::string(const FormBody&)>)>& add,
                        Database& db, const std::string& secret);

} // namespace GameServer
