#pragma once

// The audio layer's process-wide state, in one record: made by InstallAudio,
// destroyed by CleanupAudio, started over by tests through
// ResetLayerStateForTests("audio").

#include "Platform/audio/AudioSystem.h"
#include "Runtime/Utilities/LayerState.h"

namespace Mirel
{

// How the player asked the audio manager to open its output.
struct AudioState
{
    // Mix on the loopback device, not a real output.
    bool outputNoSound = false;
    // The loopback device renders each frame's time in Update.
    bool loopbackFollowsFrames = true;
    // Receives the loopback device's mix; empty when nothing records.
    AudioSystem::MixRecorder mixRecorder;
};

extern LayerState<AudioState> gAudioState;

} // namespace Mirel
