#pragma once

namespace Mirel
{

// Fills the web-stream phase of the player's frame
// (Runtime/Misc/PlayerLoopPhases.h): every stream still downloading counts
// its complete levels. Called once by the player before it starts.
void InstallWebStreams();

} // namespace Mirel
