// The engine's player dependencies hand the player's audio phases and its
// pause and resume to the audio manager.

#include "Classes/EnginePlayerDependencies.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/ManagerFixture.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(EngineAudio, PauseResumeAndTheFramePhasesReachTheAudioManager)
{
    EnginePlayerDependencies dependencies;
    // Without an audio manager the calls do nothing.
    dependencies.SetAudioPause(true);
    dependencies.AudioFixedUpdate();
    dependencies.AudioUpdate();

    RegisterClassesForTest<AudioManager, AudioSource>();
    SetAudioOutputNoSound(true);
    AudioManager* audio = CreateManagerInSlot<AudioManager>(kAudioManagerSlot);
    audio->AwakeObject(0);
    ASSERT_NE(nullptr, audio->GetSystem());
    uint64_t before = 0;
    audio->GetSystem()->GetDSPClock(&before);

    dependencies.SetAudioPause(true);
    EXPECT_TRUE(audio->GetPause());
    dependencies.SetAudioPause(false);
    EXPECT_FALSE(audio->GetPause());
    dependencies.AudioFixedUpdate();
    dependencies.AudioUpdate();
    uint64_t after = 0;
    audio->GetSystem()->GetDSPClock(&after);
    EXPECT_EQ(before, after) << "without a time manager the loopback device does not move";

    SetManagerPtrInContext(kAudioManagerSlot, nullptr);
    DestroySingleObject(audio);
    SetAudioOutputNoSound(false);
}

} // namespace
} // namespace Mirel
