// The audio layer's frame phases and the engine's player hooks (pause
// and resume) reach the audio manager.

#include "Classes/EnginePlayerHooks.h"
#include "Runtime/Audio/AudioInstallation.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/ManagerFixture.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(EngineAudio, PauseResumeAndTheFramePhasesReachTheAudioManager)
{
    InstallEnginePlayer();
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    // The executable made the audio state before its first test; the
    // player's installation makes it again.
    CleanupAudio();
    InstallAudio();
    // Without an audio manager the calls do nothing.
    engine.setAudioPause(true);
    RunPlayerLoopPhase(kPhaseFixedAudio);
    RunPlayerLoopPhase(kPhaseAudio);

    RegisterClassesForTest<AudioManager, AudioSource>();
    SetAudioOutputNoSound(true);
    AudioManager* audio = CreateManagerInSlot<AudioManager>(kAudioManagerSlot);
    audio->AwakeObject(0);
    ASSERT_NE(nullptr, audio->GetSystem());
    uint64_t before = 0;
    audio->GetSystem()->GetDSPClock(&before);

    engine.setAudioPause(true);
    EXPECT_TRUE(audio->GetPause());
    engine.setAudioPause(false);
    EXPECT_FALSE(audio->GetPause());
    RunPlayerLoopPhase(kPhaseFixedAudio);
    RunPlayerLoopPhase(kPhaseAudio);
    uint64_t after = 0;
    audio->GetSystem()->GetDSPClock(&after);
    EXPECT_EQ(before, after) << "without a time manager the loopback device does not move";

    SetManagerPtrInContext(kAudioManagerSlot, nullptr);
    DestroySingleObject(audio);
    SetAudioOutputNoSound(false);
    ResetPlayerLoopPhasesForTests();
    UninstallEnginePlayer();
}

} // namespace
} // namespace Mirel
