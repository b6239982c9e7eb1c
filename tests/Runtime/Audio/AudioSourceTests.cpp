// Sources playing clips through the manager on the loopback device: the
// scheduled start, delays, pause and resume, ended one-shots, gains.

#include "AudioTestFixture.h"
#include "support/LogCapture.h"

namespace Mirel
{

namespace
{

// Play only schedules the sound. The channel exists at once but is held paused until the manager's
// update releases it, so the same render is silent before the update and full after it.
TEST_F(AudioTest, PlayStartsAtTheManagersNextUpdate)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 5000, 0.5)));
    source->Play();
    EXPECT_EQ(0u, SoundingFrames(Render(100))) << "the new channel waits, paused, for the update";
    EXPECT_TRUE(source->IsPlaying()) << "but counts as playing once scheduled";
    manager->Update();
    EXPECT_EQ(100u, SoundingFrames(Render(100)));
    EXPECT_EQ(1u, manager->GetPlayingSourceCount());
}

// The delay counts in samples from the update, not from the call to Play: with a delay of 441,
// frames 0 to 440 are silent and frame 441 is the first to sound.
TEST_F(AudioTest, DelayedPlayStartsThatManySamplesAfterTheUpdate)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 20000, 0.5)));
    for (uint64_t delay : {1u, 441u, 5000u})
    {
        source->Play(delay);
        manager->Update();
        // Ten frames beyond the delay are enough to contain the first sounding one.
        EXPECT_EQ(long(delay), FirstSounding(Render(size_t(delay) + 10))) << "delay " << delay;
        // Stopping makes the next round a fresh start. A source that was merely paused would
        // continue at the next Play and ignore its delay.
        source->Stop();
    }
}

// The manager keeps a playing list and a paused list. Its pause moves over only the sources that
// are sounding, so that resuming cannot start one the game had paused itself.
TEST_F(AudioTest, ManagerPauseAndResume)
{
    AudioSource* playing = MakeSource(MakeClip(MakeSineWav(0, kRate, 5000, 0.5)));
    AudioSource* idle = MakeSource(MakeClip(MakeSineWav(0, kRate, 5000, 0.5)));
    playing->Play();
    idle->Play();
    // Paused before the update, this source has a channel and still joins the playing list, but
    // makes no sound.
    idle->Pause();
    manager->Update();
    Render(100);

    manager->SetPause(true);
    EXPECT_TRUE(manager->GetPause());
    EXPECT_EQ(1u, manager->GetPausedSourceCount()) << "only the playing source is paused";
    EXPECT_EQ(1u, manager->GetPlayingSourceCount()) << "the idle one stays in the playing list";
    EXPECT_EQ(0u, SoundingFrames(Render(500)));

    manager->SetPause(false);
    EXPECT_EQ(0u, manager->GetPausedSourceCount());
    EXPECT_EQ(2u, manager->GetPlayingSourceCount());
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_FALSE(idle->IsPlaying()) << "resuming restarts only what the pause paused";
    // The clip has 5000 frames and only 100 were heard before the pause, so all 500 frames of this
    // render must sound.
    EXPECT_EQ(500u, SoundingFrames(Render(500)));
}

TEST_F(AudioTest, SourcePauseThenPlayContinuesWhereItStopped)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 1000, 0.5)));
    source->Play();
    manager->Update();
    // 400 of the clip's 1000 frames are heard here, which leaves 600 for after the pause.
    size_t sounding = SoundingFrames(Render(400));
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(0u, SoundingFrames(Render(400)));
    // The delay is longer than the 1000 frames rendered next. If it were applied the total would
    // stay at 400, and a restart from the beginning would give 1400. Only continuing gives 400 +
    // 600 = 1000. No manager update is needed to continue.
    source->Play(12345);
    sounding += SoundingFrames(Render(1000));
    EXPECT_EQ(1000u, sounding) << "the delay is not used when continuing";
}

// A one-shot ends in two steps: its channel handle goes dead during the render, while the source
// drops its copy of the handle only in the manager's update. IsPlaying has to answer false in
// between.
TEST_F(AudioTest, FinishedOneShotIsForgottenAtTheNextUpdate)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 200, 0.5)));
    source->Play();
    manager->Update();
    // 300 frames outlast the clip's 200, so it ends within this render.
    Render(300);
    bool playing = false;
    EXPECT_EQ(kAudioErrInvalidHandle, source->GetChannel().IsPlaying(&playing)) << "the kit's handle is dead";
    EXPECT_FALSE(source->IsPlaying());
    manager->Update();
    EXPECT_TRUE(source->GetChannel().IsNull()) << "the source forgets the ended channel";
}

TEST_F(AudioTest, MasterAndSourceVolumesMultiplyAndIgnoreListenerVolumeEscapesTheMaster)
{
    AudioClip* clip = MakeClip(MakeSineWav(0, kRate, 20000, 0.5));
    AudioSource* reference = MakeSource(clip);
    // The level at full volume is measured first, so that the later checks compare ratios and do
    // not depend on the clip's amplitude.
    reference->Play();
    manager->Update();
    Render(100);
    const float full = Render(10)[0];
    reference->Stop();

    // The stored field alone is written here; awaking the manager applies it to the running kit.
    manager->m_Volume = 0.5f;
    manager->AwakeObject(0);
    AudioSource* source = MakeSource(clip);
    source->SetVolume(0.5f);
    source->Play();
    manager->Update();
    // The extra frames let the volume change settle before the sample is taken. Master 0.5 times
    // source 0.5 leaves 0.25 of the full level.
    Render(1000);
    EXPECT_NEAR(full * 0.25f, Render(10)[0], 1e-4);

    // The switch acts on a source that is already playing, with no new Play or update. Only the
    // source's own 0.5 remains.
    source->SetIgnoreListenerVolume(true);
    Render(1000);
    EXPECT_NEAR(full * 0.5f, Render(10)[0], 1e-4) << "under the ignore-volume group the master volume is gone";
}

// Volume and priority are held to their upper limits of 1 and 255 and the maximum distance is
// never left below the minimum, while a pitch is stored as given, even when negative.
TEST_F(AudioTest, PropertySettersClampAndReadBack)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 20000, 0.5)));
    source->SetVolume(2.0f);
    EXPECT_EQ(1.0f, source->GetVolume());
    source->SetPitch(-2.5f);
    EXPECT_EQ(-2.5f, source->GetPitch()) << "pitch is stored unclamped";
    source->SetPriority(300);
    EXPECT_EQ(255, source->GetPriority());
    source->SetMaxDistance(-4.0f);
    EXPECT_EQ(source->GetMinDistance(), source->GetMaxDistance()) << "max is raised to min";

    source->SetPitch(2.0f);
    source->Play();
    manager->Update();
    float frequency = 0;
    ASSERT_EQ(kAudioOK, source->GetChannel().GetFrequency(&frequency));
    // At pitch 2 the expected rate is 2 x 44100 = 88200.
    EXPECT_EQ(2.0f * kRate, frequency) << "the channel plays at pitch times the clip's rate";
}

// Without a channel there is nothing to seek, so the time is turned into a sample position with
// the clip's rate and used at the next Play. A source without a clip has no rate to convert with
// and stays at 0.
TEST_F(AudioTest, SetTimeWithoutChannelStoresTheStartSample)
{
    AudioSource* empty = MakeSource(nullptr);
    empty->SetTime(2.0f);
    EXPECT_EQ(0.0f, empty->GetTime()) << "no clip: nothing stored";
    empty->Play();
    EXPECT_TRUE(empty->GetChannel().IsNull()) << "playing without a clip does nothing";

    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 4410, 0.5)));
    // 0.05 s at 44100 Hz is sample 2205, which leaves 4410 - 2205 = 2205 frames to be heard.
    source->SetTime(0.05f);
    EXPECT_EQ(uint32_t(0.05f * kRate), source->GetStoredSamplePosition());
    source->Play();
    manager->Update();
    // OpenAL Soft may drop a sample or two at the end of a playback started
    // at an offset; the start itself is what matters here.
    EXPECT_NEAR(4410.0 - source->GetStoredSamplePosition(), double(SoundingFrames(Render(5000))), 2.0)
        << "the channel starts at the stored sample";
}

// Whether a clip keeps its bytes depends on how it plays: a sample is decoded in full at awake and
// drops them, while a stream goes on reading from them.
TEST_F(AudioTest, ClipsReadTheirFormatAndFreeCopiedBytes)
{
    AudioClip* clip = MakeClip(MakeSineWav(1000, 22050, 11025, 0.5, 2));
    EXPECT_EQ(22050, clip->GetFrequency());
    EXPECT_EQ(2, clip->GetChannelCount());
    EXPECT_EQ(16, clip->GetBitsPerSample());
    // 11025 frames at 22050 Hz last half a second; the two channels do not double the length.
    EXPECT_FLOAT_EQ(0.5f, clip->GetLength());
    EXPECT_TRUE(clip->GetAudioData().empty()) << "a decoded sample keeps no bytes";
    EXPECT_EQ(0, clip->GetMemoryFootprint());
    EXPECT_EQ(0x0400804Au | kAudioModeOpenMemory, clip->GetMode());

    // MakeClip awakes the clip before returning it, too late for setting m_Stream, so this one is
    // built by hand. The fixture does not know of it, and the test destroys it itself.
    AudioClip* stream = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID));
    stream->m_Stream = 1;
    stream->m_Type = 24;
    stream->SetAudioData(MakeSineWav(0, kRate, 100));
    stream->AwakeObject(0);
    EXPECT_FALSE(stream->GetAudioData().empty()) << "a stream from memory keeps its bytes";
    EXPECT_EQ(1u, stream->GetStreamPoolSize());
    EXPECT_TRUE(stream->GetMode() & kAudioModeCreateStream);
    DestroySingleObject(stream);
}

// A clip that cannot be decoded ends up with a null sound and leaves the reason in the manager's
// last error. Playing such a clip is allowed and starts nothing.
TEST_F(AudioTest, BadClipDataGivesNoSoundAndTheSourceStaysStopped)
{
    const std::vector<uint8_t> wav = MakeSineWav(440, kRate, 1000);
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(wav.begin(), wav.begin() + 30), // cut in the header
        std::vector<uint8_t>(wav.begin(), wav.end() - 100),  // cut in the samples
        {0xFF, 0xFB, 0x90, 0x64, 0x00, 0x00, 0x00, 0x00},    // an MPEG frame header
    };
    for (const std::vector<uint8_t>& bytes : bad)
    {
        AudioClip* clip = MakeClip(bytes, false, AudioClip::kTypeMPEG);
        EXPECT_EQ(nullptr, clip->GetSound());
        EXPECT_EQ(int(kAudioErrFormat), manager->GetLastError());
        EXPECT_EQ("Unsupported file or audio format.", manager->GetLastErrorString());
        AudioSource* source = MakeSource(clip);
        source->Play();
        manager->Update();
        EXPECT_FALSE(source->IsPlaying());
    }
}

// Runs the fixture with a manager whose start fails, and captures the log around it.
class AudioStartupFailureTest : public AudioTest
{
protected:
    void SetUp() override
    {
        // The capture has to exist before the base set-up, which awakes the manager and so
        // produces the message under test.
        m_Log.reset(new LogCapture());
        AudioTest::SetUp();
    }
    void TearDown() override
    {
        AudioTest::TearDown();
        // Released last, in the reverse order of SetUp, so the capture also covers the base
        // tear-down.
        m_Log.reset();
    }
    // A mixing buffer the kit refuses.
    void Configure(AudioManager& audio) override { audio.m_DSPBufferSize = 1 << 20; }

    std::unique_ptr<LogCapture> m_Log;
};

// After a failed start the manager stays usable: playing, updating, pausing and awaking again have
// no effect on sound, and the failure is logged only once.
TEST_F(AudioStartupFailureTest, LogsTheStepsLineAndGoesOnWithoutSound)
{
    const std::vector<CapturedLogMessage> messages = m_Log->Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("FMOD failed to set DSP Buffer size ... An invalid parameter was passed to this function.",
              messages[0].message);
    EXPECT_EQ("Runtime/Audio/AudioManager", messages[0].file);
    EXPECT_EQ(382, messages[0].line);
    EXPECT_EQ(int(kLogModeError), messages[0].mode);

    // These calls go through the manager and the source while there is no working kit; each must
    // return normally.
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 100)));
    source->Play();
    manager->Update();
    manager->FixedUpdate();
    manager->SetPause(true);
    manager->SetPause(false);
    EXPECT_FALSE(source->IsPlaying());
    manager->AwakeObject(0);
    int managerLines = 0;
    // Only lines from the manager are counted, because other classes, such as the clip, may log
    // messages of their own.
    for (const CapturedLogMessage& message : m_Log->Messages())
        managerLines += message.file == "Runtime/Audio/AudioManager" ? 1 : 0;
    EXPECT_EQ(1, managerLines) << "a later awake does not retry the start";
}

} // namespace

} // namespace Mirel

namespace Mirel
{
namespace
{

// The update that releases a scheduled channel must respect a pause made in the meantime: the
// source is listed as playing, yet its channel stays paused.
TEST_F(AudioTest, PausedBeforeItsStartTheSourceJoinsThePlayingListButStaysPaused)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 5000, 0.5)));
    source->Play();
    source->Pause();
    manager->Update();
    EXPECT_EQ(1u, manager->GetPlayingSourceCount());
    bool paused = false;
    ASSERT_EQ(kAudioOK, source->GetChannel().GetPaused(&paused));
    EXPECT_TRUE(paused);
    EXPECT_EQ(0u, SoundingFrames(Render(200)));
}

// A kit restart invalidates every sound and channel. A clip can be rebuilt only from bytes it
// still holds, which is why a stream from memory is used and not a decoded sample.
TEST_F(AudioTest, ChangedSpeakerModeRestartsTheKitAndRebuildsTheClipsSounds)
{
    AudioClip* stream = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID));
    stream->m_Stream = 1;
    stream->m_Type = 24;
    stream->m_3D = false;
    stream->SetAudioData(MakeSineWav(0, kRate, 5000, 0.5));
    stream->AwakeObject(0);
    AudioSource* source = MakeSource(stream);
    source->Play();
    manager->Update();
    ASSERT_TRUE(source->IsPlaying());

    manager->m_DefaultSpeakerMode = 5;
    // Awaking the manager with a speaker mode other than the one in use is what triggers the
    // restart.
    manager->AwakeObject(0);
    EXPECT_EQ(5, manager->GetSpeakerModeInUse()) << "the configured mode is in use after the restart";
    EXPECT_FALSE(source->IsPlaying()) << "the restart stops every source";
    EXPECT_NE(nullptr, stream->GetSound()) << "a clip that kept its bytes has its sound again";
    // The restart does not resume anything, so the source needs a new Play, followed by an update
    // to release it.
    source->Play();
    manager->Update();
    EXPECT_EQ(100u, SoundingFrames(Render(100))) << "and plays on the new kit";
    // The clip is destroyed here, but its source only in TearDown, so the playback is ended first.
    source->Stop();
    DestroySingleObject(stream);
}

} // namespace
} // namespace Mirel
