#pragma once

// Small services the shell layer gives the engine.

#include <string>

namespace Mirel
{

// The GUI's copy buffer: a string of this process, not the system clipboard;
// empty at start. The getter returns a copy, the setter replaces it.
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);

// Processors available to the job scheduler and physics (at least 1).
int PlatformGetProcessorCount();

} // namespace Mirel
