#pragma once

// The player's engine hooks as the whole engine provides them: the managed
// runtime and its hooks, start-up class registration, the global managers
// and levels read from the data folder, the graphics start-up and clean-up,
// the audio pause (see Runtime/Misc/PlayerHooks.h). The level loader's
// hooks into rendering, scripts and the keyboard are installed with them.

namespace Mirel
{

// Installs PlayerEngineHooks and LevelLoadHooks. The process ends through
// exitProcess (null: ExitPlayerProcess).
void InstallEnginePlayer(void (*exitProcess)(int status) = nullptr);
// Removes both.
void UninstallEnginePlayer();

} // namespace Mirel
