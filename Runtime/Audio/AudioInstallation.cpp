/*
 * Installs the audio state before hooking the manager's updates into the player loop; the hooks
 * look the manager up at each call and do nothing while there is none.
 */
#include "Runtime/Audio/AudioInstallation.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioState.h"
#include "Runtime/Misc/PlayerLoopPhases.h"

namespace Mirel
{

namespace
{

void AudioFixedUpdate()
{
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->FixedUpdate();
}

void AudioUpdate()
{
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->Update();
}

} // namespace

void InstallAudio()
{
    gAudioState.Install();
    SetPlayerLoopPhase(kPhaseFixedAudio, &AudioFixedUpdate);
    SetPlayerLoopPhase(kPhaseAudio, &AudioUpdate);
}

void CleanupAudio()
{
    gAudioState.Cleanup();
}

} // namespace Mirel
