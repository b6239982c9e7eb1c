#pragma once

#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/RequestProof.h"
#include "tools/gameserver/Store.h"

#include <functional>
#include <string>

namespace GameServer
{

// Adds the mail-address requests of the online screen's new-game panel to
// the server's handler table: a player registers the digest of their
// profile's address, and looks other players up by the digest of an
// address. The handlers keep the digests in the store and check requests
// with the server's request proof.
void AddAddressHandlers(const std::function<void(const char*, std::function<std::string(const FormBody&)>)>& add,
                        Store& store, RequestProof& proof);

} // namespace GameServer
