#pragma once

// The GUI's copy buffer.

#include <string>

namespace Mirel
{

// The GUI's copy buffer: a string of this process, not the system clipboard;
// empty at start. The getter returns a copy, the setter replaces it.
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);

} // namespace Mirel
