#pragma once

// The wiring of the whole player: which layer installs each seam that a
// lower layer declares, the installation calls that main makes, and the
// check that start-up left no seam unset and none installed twice.

#include <cstddef>
#include <string>

namespace Mirel
{

struct PlayerSeam
{
    // The seam's installation function, as the registry knows it.
    const char* seam;
    // Who installs it in the player.
    const char* installer;
    // False for a seam that the player leaves empty on purpose (said why
    // in the table).
    bool installedAtStartup;
    // A record of function pointers: its members' names in order, separated
    // by spaces. Start-up must fill each one.
    const char* members = nullptr;
};

// Every seam of the engine, in layer order, lowest first.
const PlayerSeam* GetPlayerSeams(size_t& count);

// The shell's own installations: the rigid body's velocity for the audio
// components' doppler (the audio and physics layers cannot see each other)
// and the screen manager and player settings behind the view controller's
// orientation queries. It makes the shell's state too (the window, the
// native modules', the views a script opened): a second installation ends
// the process (status 1); tests start the state over with
// ResetLayerStateForTests("shell").
void InstallShellBridges();
// Destroys the shell's state, once the player has stopped.
void CleanupShellBridges();

// After start-up: empty when every seam of the table that start-up installs
// holds something (a record every member its row names, and no more), no
// seam was installed over a different installation,
// every seam that was installed is in the table and every phase of the
// frame that the player fills is filled; otherwise the first fault, naming
// the seam or the phase.
std::string CheckPlayerSeams();

} // namespace Mirel
