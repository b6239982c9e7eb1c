#pragma once

// The social service of vexil-server: a small social network for the
// game's social module, and the news host of its cross-promotion files.
// People, their friends and pictures, the news files, access tokens, posts
// and uploaded photos lie in the server's store, first filled from a seed
// file (--social-seed) and updated from it at every start; tokens, posts
// and photos are kept across restarts.
//
// The paths and what they answer are in wire-format.txt ("Social service").

#include "tools/gameserver/Store.h"

#include <string>

namespace httplib
{
class Server;
}

namespace GameServer
{

// The seed file that the next server takes (the program's --social-seed);
// empty: none.
void SetSocialSeed(const std::string& path);
const std::string& GetSocialSeed();

// Adds the service's paths (under "/social/") to the HTTP server; store is
// the server's, seedPath the seed (empty: the store as it is). Throws
// std::runtime_error on a seed that does not read.
void RegisterSocialService(httplib::Server& http, Store& store, const std::string& seedPath);

} // namespace GameServer
