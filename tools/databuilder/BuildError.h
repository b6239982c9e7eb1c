#pragma once

// A refusal of the data-folder builder: the message already names the file
// and the place in it.

#include <stdexcept>

namespace Mirel
{

struct BuildError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace Mirel
