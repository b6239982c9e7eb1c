#pragma once

namespace Mirel
{

// Makes the web streams' state (the streams still counting levels, their
// spare chunk buffers, the downloads waiting for deletion, the downloads'
// time limits, the asset cache) and fills the web-stream phase of the
// player's frame (Runtime/Misc/PlayerLoopPhases.h): every stream still
// downloading counts its complete levels. Called once by the player before
// it starts; a second installation ends the process (status 1).
// CleanupWebStreams destroys the state once the player has stopped; tests
// start it over with ResetLayerStateForTests("web streams").
void InstallWebStreams();
void CleanupWebStreams();

} // namespace Mirel
