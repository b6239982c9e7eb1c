#pragma once

namespace Mirel
{

// Makes the audio layer's state (how the output opens, the mix recorder)
// and fills the audio phases of the player's frame
// (Runtime/Misc/PlayerLoopPhases.h): the audio manager's work in each fixed
// step and after the LateUpdate pass. Called once by the player before it
// starts; a second installation ends the process (status 1). CleanupAudio
// destroys the state once the player has stopped; tests start it over with
// ResetLayerStateForTests("audio").
void InstallAudio();
void CleanupAudio();

} // namespace Mirel
