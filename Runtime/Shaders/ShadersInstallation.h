#pragma once

// The shader assets' process-wide state (the shared default shader, the
// hidden default shader and fallback material): made by InstallShaders,
// after the shader language, and destroyed by CleanupShaders, before it.

namespace Mirel
{

void InstallShaders();
void CleanupShaders();

} // namespace Mirel
