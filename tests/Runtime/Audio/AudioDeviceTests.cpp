#include "AudioTestFixture.h"

#include "Runtime/Audio/AudioInstallation.h"
#include "Runtime/Audio/AudioState.h"
#include "Runtime/Utilities/LayerState.h"

#include "support/LayerWiringTests.h"
#include "support/LogCapture.h"

#include <memory>

namespace Mirel
{

namespace
{

// A manager started on a loopback device of a given layout and driver count.
class AudioDeviceTest : public AudioTest
{
protected:
    void SetUp() override
    {
        m_Log.reset(new LogCapture());
        AudioTest::SetUp();
    }
    void TearDown() override
    {
        AudioTest::TearDown();
        AudioSystem::SetLoopbackSettings(AudioLoopbackSettings());
        m_Log.reset();
    }
    void Configure(AudioManager& audio) override
    {
        AudioSystem::SetLoopbackSettings(loopback);
        audio.m_DefaultSpeakerMode = speakerMode;
    }
    void Restart(int layout, int mode, int drivers = -1)
    {
        loopback.speakerMode = layout;
        loopback.driverCount = drivers;
        AudioSystem::SetLoopbackSettings(loopback);
        manager->m_DefaultSpeakerMode = mode;
        manager->ReloadAudio();
    }
    int KitChannels()
    {
        int channels = 0;
        manager->GetSystem()->GetSoftwareFormat(nullptr, &channels);
        return channels;
    }

    AudioLoopbackSettings loopback;
    int speakerMode = 2;
    std::unique_ptr<LogCapture> m_Log;
};

TEST_F(AudioDeviceTest, SpeakerModeFollowsTheDriverUnlessProLogic)
{
    struct Case
    {
        int layout, requested, kitMode, kitChannels;
    };
    const Case cases[] = {
        {kAudioSpeakerModeStereo, kAudioSpeakerMode5Point1, kAudioSpeakerModeStereo, 2},
        {kAudioSpeakerModeStereo, kAudioSpeakerModeProLogic, kAudioSpeakerModeProLogic, 2},
        {kAudioSpeakerMode5Point1, kAudioSpeakerMode5Point1, kAudioSpeakerMode5Point1, 6},
        {kAudioSpeakerMode7Point1, kAudioSpeakerModeQuad, kAudioSpeakerModeQuad, 4},
        {kAudioSpeakerModeMono, kAudioSpeakerModeStereo, kAudioSpeakerModeMono, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout * 10 + c.requested);
        Restart(c.layout, c.requested);
        ASSERT_TRUE(manager->GetSystem()->IsInitialized());
        EXPECT_EQ(c.layout, manager->GetDriverSpeakerMode());
        EXPECT_EQ(c.kitMode, manager->GetSystem()->GetSpeakerMode());
        EXPECT_EQ(c.kitChannels, KitChannels());
        EXPECT_EQ(c.requested, manager->GetSpeakerModeInUse()) << "the configured mode is in use after the start";
    }
    EXPECT_TRUE(m_Log->Messages().empty());
}

TEST_F(AudioDeviceTest, MixRendersInTheKitsChannelCount)
{
    Restart(kAudioSpeakerMode5Point1, kAudioSpeakerMode5Point1);
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(440, kRate, kRate / 4)));
    source->Play();
    manager->Update();
    // Frames of six channels; a centred 2D sound reaches the front pair.
    std::vector<float> mix(4096 * 6, 0.0f);
    ASSERT_EQ(kAudioOK, manager->GetSystem()->Render(mix.data(), 4096));
    double front = 0;
    for (size_t i = 0; i < 4096; ++i)
        front += std::fabs(mix[i * 6]);
    EXPECT_GT(front / 4096, 0.01);
}

TEST_F(AudioDeviceTest, RefusedSpeakerModeWarnsAndStartsAnyway)
{
    Restart(kAudioSpeakerModeStereo, -1);
    const std::vector<CapturedLogMessage> messages = m_Log->Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("FMOD failed to set speaker mode ... An invalid parameter was passed to this function.",
              messages[0].message);
    EXPECT_EQ("Runtime/Audio/AudioManager", messages[0].file);
    EXPECT_EQ(360, messages[0].line);
    EXPECT_EQ(int(kLogModeWarning), messages[0].mode);
    EXPECT_TRUE(manager->GetSystem()->IsInitialized());
    EXPECT_EQ(kAudioSpeakerModeStereo, manager->GetSystem()->GetSpeakerMode());
}

TEST_F(AudioDeviceTest, DeviceChangeMovesToTheFirstDriver)
{
    AudioSystem* system = manager->GetSystem();
    Restart(kAudioSpeakerModeStereo, kAudioSpeakerModeStereo, 3);
    ASSERT_EQ(kAudioOK, system->SetDriver(2));
    EXPECT_EQ(kAudioOK, system->RaiseDeviceListChanged());
    int driver = -1;
    system->GetDriver(&driver);
    EXPECT_EQ(0, driver);

    // Another kind of event is answered without touching the driver.
    system->SetDriver(2);
    EXPECT_EQ(kAudioOK, AudioManager::DeviceChangedCallback(system, 1, nullptr, nullptr));
    system->GetDriver(&driver);
    EXPECT_EQ(2, driver);

    // Without drivers the count's own answer comes back and nothing moves.
    Restart(kAudioSpeakerModeStereo, kAudioSpeakerModeStereo, 0);
    system->SetDriver(2);
    EXPECT_EQ(kAudioOK, system->RaiseDeviceListChanged());
    system->GetDriver(&driver);
    EXPECT_EQ(2, driver);
    EXPECT_TRUE(m_Log->Messages().empty());
}

// A fresh record opens a real output when there is one, follows the frames
// and records nothing, as the player's start-up expects.
TEST(AudioState, AResetForgetsWhatThePlayerAskedFor)
{
    SetAudioOutputNoSound(true);
    SetAudioLoopbackFollowsFrames(false);
    SetAudioMixRecorder([](const float*, size_t) {});
    ResetLayerStateForTests("audio");
    EXPECT_FALSE(GetAudioOutputNoSound());
    EXPECT_TRUE(gAudioState->loopbackFollowsFrames);
    EXPECT_FALSE(gAudioState->mixRecorder);
}

// The test executable installs the audio layer before its first test, as
// the player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(AudioState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "audio", [] { InstallAudio(); }, [] { CleanupAudio(); },
        {{"GetAudioOutputNoSound", [] { GetAudioOutputNoSound(); }}});
}

} // namespace

} // namespace Mirel
