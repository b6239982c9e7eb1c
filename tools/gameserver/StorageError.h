#pragma once

#include <stdexcept>

namespace GameServer
{

// The database failed or could not be reached: the request is answered
// with the storage refusal and the server's log names the cause.
struct StorageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace GameServer
