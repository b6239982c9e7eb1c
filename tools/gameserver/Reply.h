#pragma once

#include <string>

namespace GameServer
{

// What the server answers a request: the HTTP status and the body.
struct Reply
{
    int httpStatus = 200;
    std::string body;
};

} // namespace GameServer
