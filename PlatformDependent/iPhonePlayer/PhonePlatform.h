#pragma once

// The phone platform layer's place in the player: its screen manager,
// preferences, queued script messages and touches.

namespace Mirel
{

// Installs the phone layer: its system services into the core and its
// screen manager, preferences, queued messages and touches into the player's
// platform seam, and makes the layer's state. Called once by the
// application before the player starts; a second call ends the process
// (status 1).
void InstallPhonePlatform();
// Destroys the layer's state, after the player has stopped.
void CleanupPhonePlatform();

// The input step of a frame: touches (and the gyroscope) while the player
// runs.
void PlayerInputStep();

} // namespace Mirel
