#pragma once

namespace Mirel
{

// Fills the audio phases of the player's frame (Runtime/Misc/PlayerLoopPhases.h):
// the audio manager's work in each fixed step and after the LateUpdate pass.
// Called once by the player before it starts.
void InstallAudio();

} // namespace Mirel
