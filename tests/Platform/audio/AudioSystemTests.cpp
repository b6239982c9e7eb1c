/*
 * Checks the audio system from its calls down to the mixed samples: levels, sample-exact starts,
 * pausing, handles, group volumes, distance gain and the refusal of bad data. Many tests play a 0
 * Hz clip, which is a constant, so that a gain can be read from a single sample and sounding
 * frames can be counted. The later tests create their own systems to watch when the loopback
 * output opens, because the fixture has already initialised its system. The last one checks the
 * WAV reader by itself.
 */
#include "AudioKitTestSupport.h"
#include "Platform/audio/WavReader.h"
#include "tests/support/WavFixtures.h"

namespace Mirel
{

namespace
{

const int kSystemRate = 44100;

// For tests that create their own system. Inside the fixture's tests the one-argument member
// Render hides this one. The buffer has room for two channels, so the system must be in stereo.
std::vector<float> Render(AudioSystem& system, size_t frames)
{
    std::vector<float> out(frames * 2);
    EXPECT_EQ(kAudioOK, system.Render(out.data(), frames));
    return out;
}

TEST_F(LoopbackAudioTest, OneKilohertzClipMixesAtTheExpectedRMS)
{
    // The centre gain of the panning law, from a constant of 0.5.
    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(MakeSound(MakeSineWav(0, kSystemRate, 100, 0.5)), false, &channel));
    // Renders the whole 100-frame clip, so nothing of it is left to add to the sine measured next.
    const std::vector<float> constant = Render(100);
    // Index 100 is frame 50's left sample and 101 its right one. A mixed value of 0.354, for
    // example, would mean a centre gain of about 0.707.
    const double centre = constant[100] / 0.5;
    EXPECT_NEAR(constant[100], constant[101], 1e-7) << "a 2D mono clip sits in the middle";
    EXPECT_GT(centre, 0.5);
    EXPECT_LE(centre, 1.0);

    // One second of a 1 kHz sine of peak 0.5: RMS 0.5 / sqrt(2), times that gain.
    ASSERT_EQ(kAudioOK,
              system->PlaySound(MakeSound(MakeSineWav(1000, kSystemRate, kSystemRate, 0.5)), false, &channel));
    // One second holds exactly 1000 periods, so no partial wave disturbs the RMS. With a centre
    // gain of 0.707 the expected value would be 0.354 * 0.707 = 0.25.
    const std::vector<float> mix = Render(kSystemRate);
    const double expected = 0.5 / std::sqrt(2.0) * centre;
    EXPECT_NEAR(expected, RMS(mix, 0), expected * 0.005);
    EXPECT_NEAR(expected, RMS(mix, 1), expected * 0.005);
}

TEST_F(LoopbackAudioTest, DelayedStartLandsOnItsSample)
{
    // 20000 frames outlast the longest round, 10000 + 50, so one sound serves every delay.
    AudioSound* sound = MakeSound(MakeSineWav(0, kSystemRate, 20000, 0.5));
    // Delays around the mixer's block length, and one that spans blocks.
    for (uint64_t delay : {1u, 735u, 4095u, 4096u, 4097u, 10000u})
    {
        uint64_t clock = 0;
        ASSERT_EQ(kAudioOK, system->GetDSPClock(&clock));
        AudioChannel channel;
        // The order matters: started paused, the channel cannot sound before its delay is set. The
        // delay is an absolute clock value, which is why the clock is read first in each round.
        ASSERT_EQ(kAudioOK, system->PlaySound(sound, true, &channel));
        ASSERT_EQ(kAudioOK, channel.SetDelay(clock + delay));
        ASSERT_EQ(kAudioOK, channel.SetPaused(false));
        const std::vector<float> out = Render(size_t(delay) + 50);
        // The render begins at the clock value read above, so the first sounding frame's index
        // equals the delay: for 4097, frames 0 to 4096 are silent.
        EXPECT_EQ(long(delay), FirstSounding(out)) << "delay " << delay;
        uint64_t after = 0;
        system->GetDSPClock(&after);
        EXPECT_EQ(clock + delay + 50, after) << "the DSP clock counts rendered samples";
        // Without this the 20000-frame clip would still be sounding in the next round and hide its
        // start.
        channel.Stop();
    }
}

TEST_F(LoopbackAudioTest, PausedChannelIsSilentAndResumesWhereItStopped)
{
    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(MakeSound(MakeSineWav(0, kSystemRate, 1000, 0.5)), false, &channel));
    size_t sounding = SoundingFrames(Render(300));
    ASSERT_EQ(kAudioOK, channel.SetPaused(true));
    bool paused = false;
    channel.GetPaused(&paused);
    EXPECT_TRUE(paused);
    EXPECT_EQ(0u, SoundingFrames(Render(500))) << "nothing is mixed while paused";
    bool playing = false;
    EXPECT_EQ(kAudioOK, channel.IsPlaying(&playing)) << "a paused channel is still valid";
    ASSERT_EQ(kAudioOK, channel.SetPaused(false));
    // 300 frames were played before the pause, so 700 of these 1000 should sound. A total below
    // 1000 would mean that the pause dropped samples, and one above it that some were repeated.
    sounding += SoundingFrames(Render(1000));
    EXPECT_EQ(1000u, sounding) << "every sample is played once";
}

TEST_F(LoopbackAudioTest, FinishedOneShotAndStaleHandlesAnswerInvalid)
{
    AudioSound* sound = MakeSound(MakeSineWav(0, kSystemRate, 100, 0.5));
    AudioChannel oneShot;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &oneShot));
    Render(50);
    bool playing = false;
    EXPECT_EQ(kAudioOK, oneShot.IsPlaying(&playing));
    EXPECT_TRUE(playing);
    // 50 + 100 frames pass the end of the 100-frame clip, and its handle turns invalid without any
    // call to Stop.
    Render(100);
    EXPECT_EQ(kAudioErrInvalidHandle, oneShot.IsPlaying(&playing)) << "the one-shot has ended";
    EXPECT_EQ(kAudioErrInvalidHandle, oneShot.SetVolume(1.0f));
    EXPECT_EQ(0, system->GetPlayingChannelCount());

    // A stopped channel's slot goes to the next playback; the old handle
    // must not reach it.
    AudioChannel first;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, true, &first));
    ASSERT_EQ(kAudioOK, first.Stop());
    AudioChannel second;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, true, &second));
    EXPECT_NE(first, second);
    EXPECT_EQ(kAudioErrInvalidHandle, first.SetPaused(false));
    EXPECT_EQ(kAudioErrInvalidHandle, first.Stop());
    bool paused = false;
    // The second channel was started paused. If the old handle's SetPaused(false) had reached it
    // through a reused slot, it would be running now.
    EXPECT_EQ(kAudioOK, second.GetPaused(&paused));
    EXPECT_TRUE(paused);
    EXPECT_EQ(kAudioErrInvalidHandle, AudioChannel().Stop()) << "a handle that was never given out";
}

TEST_F(LoopbackAudioTest, LoopingChannelKeepsPlaying)
{
    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(MakeSound(MakeSineWav(0, kSystemRate, 100, 0.5)), false, &channel));
    // MakeSound creates the clip with looping off, so the channel's own mode has to override the
    // sound's. Ten passes of 100 frames must then fill all 1000 without a silent frame at the
    // seams.
    ASSERT_EQ(kAudioOK, channel.SetMode(kAudioModeLoopNormal));
    EXPECT_EQ(1000u, SoundingFrames(Render(1000)));
    bool playing = false;
    EXPECT_EQ(kAudioOK, channel.IsPlaying(&playing));
}

TEST_F(LoopbackAudioTest, GroupVolumesMultiply)
{
    AudioChannelGroup* master = nullptr;
    AudioChannelGroup* outer = nullptr;
    AudioChannelGroup* inner = nullptr;
    ASSERT_EQ(kAudioOK, system->GetMasterChannelGroup(&master));
    ASSERT_EQ(kAudioOK, system->CreateChannelGroup("outer", &outer));
    ASSERT_EQ(kAudioOK, system->CreateChannelGroup("inner", &inner));
    ASSERT_EQ(kAudioOK, master->AddGroup(outer));
    ASSERT_EQ(kAudioOK, outer->AddGroup(inner));
    // outer already contains inner, so accepting this call would make each group the other's
    // parent.
    EXPECT_EQ(kAudioErrInvalidParam, inner->AddGroup(outer)) << "no cycles";

    AudioSound* sound = MakeSound(MakeSineWav(0, kSystemRate, 4000, 0.5));
    AudioChannel reference;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &reference));
    // The left level with every volume still at its default, which the later products scale. The
    // reference is stopped so that it does not add to them.
    const float full = Render(10)[0];
    reference.Stop();

    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, true, &channel));
    ASSERT_EQ(kAudioOK, channel.SetChannelGroup(inner));
    ASSERT_EQ(kAudioOK, channel.SetVolume(0.5f));
    ASSERT_EQ(kAudioOK, inner->SetVolume(0.8f));
    ASSERT_EQ(kAudioOK, outer->SetVolume(0.5f));
    ASSERT_EQ(kAudioOK, master->SetVolume(0.5f));
    ASSERT_EQ(kAudioOK, channel.SetPaused(false));
    // OpenAL ramps a gain change over the whole next mixing call; read the
    // call after it.
    Render(1000);
    std::vector<float> out = Render(100);
    // The channel's 0.5 times 0.8, 0.5 and 0.5 of its groups gives 0.1 of the full level.
    EXPECT_NEAR(full * 0.5 * 0.8 * 0.5 * 0.5, out[100], 1e-4);

    // Releasing the inner group moves the channel to the master group.
    ASSERT_EQ(kAudioOK, inner->Release());
    Render(1000);
    out = Render(100);
    // What remains is the channel's 0.5 times the master's 0.5, a quarter of the full level. Had
    // the channel moved to outer instead, that group's 0.5 would bring it down to an eighth.
    EXPECT_NEAR(full * 0.5 * 0.5, out[100], 1e-4);
}

TEST_F(LoopbackAudioTest, RolloffCallbackSetsTheGainOfThreeDChannels)
{
    // Static so that the lambda can write to it without a capture. The start value of -1 is no
    // possible distance, so it shows whether the callback ran.
    static float lastDistance = -1;
    system->Set3DRolloffCallback(
        [](AudioChannel, float distance)
        {
            lastDistance = distance;
            return 0.25f;
        });
    AudioSound* sound = MakeSound(MakeSineWav(0, kSystemRate, 4000, 0.5), kAudioMode3D | kAudioModeLoopOff);
    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &channel));
    AudioVector position;
    position.z = 5;
    ASSERT_EQ(kAudioOK, channel.Set3DAttributes(position, AudioVector()));
    // Nothing has been rendered since the move, so Set3DAttributes itself must have asked the
    // callback. The listener is at the origin, which makes the distance 5.
    EXPECT_FLOAT_EQ(5.0f, lastDistance);
    // With the pan level at 0 the position no longer shifts the sound between left and right, so
    // the left samples of the 3D and 2D renders can be compared directly.
    ASSERT_EQ(kAudioOK, channel.Set3DPanLevel(0.0f));
    Render(1000);
    const std::vector<float> quiet = Render(100);
    // The same channel goes on in 2D, where the callback's 0.25 must not apply. The four renders
    // take 2200 of the clip's 4000 frames, so both readings fall within it.
    ASSERT_EQ(kAudioOK, channel.SetMode(kAudioMode2D));
    Render(1000);
    const std::vector<float> loud = Render(100);
    EXPECT_NEAR(0.25, quiet[100] / loud[100], 1e-3) << "the callback's value scales the 3D channel only";
}

TEST_F(LoopbackAudioTest, BadDataIsAFormatFailure)
{
    const std::vector<uint8_t> wav = MakeSineWav(440, kSystemRate, 100);
    const std::vector<uint8_t> garbage = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    // A pointer that is not null beforehand, so the check below proves that a failed CreateSound
    // clears it.
    AudioSound* sound = reinterpret_cast<AudioSound*>(1);
    EXPECT_EQ(kAudioErrFormat, system->CreateSound(garbage.data(), garbage.size(), kAudioMode2D, &sound));
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(kAudioErrFormat, system->CreateSound(wav.data(), 40, kAudioMode2D, &sound)) << "truncated header";
    // The header is whole here but promises 10 bytes more than the data holds; the sound is
    // refused, not shortened.
    EXPECT_EQ(kAudioErrFormat, system->CreateSound(wav.data(), wav.size() - 10, kAudioMode2D, &sound))
        << "truncated data";
    AudioChannel channel;
    EXPECT_EQ(kAudioErrInvalidParam, system->PlaySound(nullptr, false, &channel));
    EXPECT_EQ(kAudioErrFileNotFound,
              system->CreateSoundFromFile("/nonexistent/clip.resource", 0, 0, kAudioMode2D, &sound));
}

// A loopback output is opened for a system once it needs it, never ahead:
// an opening that one system started (by making a sound) and did not use
// serves only a system that asks for the same output. In any other speaker
// mode the system must mix in its own mode's channel count. The system under
// test first needs its output for a unit, which opens nothing of its own
// beforehand, and then plays a sound.
TEST(AudioSystem, AnOutputOpenedBesideServesOnlyASystemThatAsksForTheSameOutput)
{
    struct Case
    {
        std::vector<int> earlierModes; // systems that made a sound and never played it
        int mode;
    };
    const Case cases[] = {
        {{kAudioSpeakerModeStereo}, kAudioSpeakerModeStereo},
        {{kAudioSpeakerModeQuad}, kAudioSpeakerModeStereo},
        {{kAudioSpeakerModeStereo}, kAudioSpeakerModeQuad},
        {{kAudioSpeakerModeQuad, kAudioSpeakerModeStereo}, kAudioSpeakerModeStereo},
        {{}, kAudioSpeakerModeStereo},
    };
    const std::vector<uint8_t> wav = MakeSineWav(0, kSystemRate, 1000, 0.5);
    // Returns a running system that the caller must release. With unitFirst the low-pass unit is
    // created before the sound, so the output is needed before any sound could have started an
    // opening beside.
    auto start = [&wav](int mode, AudioSound** sound, bool unitFirst)
    {
        AudioSystem* system = nullptr;
        EXPECT_EQ(kAudioOK, AudioSystem::Create(&system));
        EXPECT_EQ(kAudioOK, system->SetOutput(kAudioOutputNoSound));
        EXPECT_EQ(kAudioOK, system->SetSpeakerMode(mode));
        EXPECT_EQ(kAudioOK, system->Init(32));
        AudioDSP* unit = nullptr;
        if (unitFirst)
            EXPECT_EQ(kAudioOK, system->CreateDSPByType(kAudioDSPLowPass, &unit));
        EXPECT_EQ(kAudioOK, system->CreateSound(wav.data(), wav.size(), kAudioMode2D | kAudioModeLoopOff, sound));
        return system;
    };
    for (const Case& c : cases)
    {
        // Opening a loopback output ahead opens nothing.
        AudioSystem::OpenOutputAhead(
            [&c](AudioSystem& ahead)
            {
                ahead.SetOutput(kAudioOutputNoSound);
                ahead.SetSpeakerMode(c.mode);
            },
            32);
        for (int mode : c.earlierModes)
        {
            AudioSound* unplayed = nullptr;
            // Each earlier system makes a sound and goes away without playing it, which leaves an
            // opening that nobody has used.
            start(mode, &unplayed, false)->Release();
        }
        AudioSound* sound = nullptr;
        AudioSystem* system = start(c.mode, &sound, true);
        ASSERT_NE(nullptr, sound);
        AudioChannel channel;
        ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &channel));

        // A constant clip in the middle: every frame of the mix holds the
        // same value in its first two channels and nothing in the others.
        const size_t channels = size_t(AudioSystem::SpeakerModeChannels(c.mode));
        const size_t frames = 200;
        // Room for eight channels per frame, filled with a value no mix would hold, so samples
        // that were never written can be told apart.
        std::vector<float> mix(frames * 8, -7.0f);
        ASSERT_EQ(kAudioOK, system->Render(mix.data(), frames));
        // Looks at the last two frames. Were a quad mix delivered to a stereo system, every second
        // pair would hold the silent rear channels, and two neighbouring frames are sure to
        // include one. In the opposite case these positions would still hold -7.
        for (size_t i = channels * (frames - 2); i < frames * channels; i += channels)
        {
            EXPECT_GT(mix[i], 0.2f) << "mode " << c.mode << ", frame " << i / channels;
            EXPECT_NEAR(mix[i], mix[i + 1], 1e-5f) << "mode " << c.mode;
        }
        // Stereo writes 200 * 2 = 400 values, so index 400 must be untouched; in quad it is index
        // 800.
        EXPECT_EQ(-7.0f, mix[frames * channels]) << "nothing is mixed past the asked frames";
        system->Release();
    }
    // Started beside and never taken: closed when the process ends.
    AudioSound* unplayed = nullptr;
    start(kAudioSpeakerModeStereo, &unplayed, false)->Release();
}

// The loopback device costs nothing until something needs it. Until then the
// system renders silence and keeps its clock; what was set meanwhile (group
// volumes, the listener) holds once it opens.
TEST(AudioSystem, LoopbackDeviceOpensWhenFirstNeeded)
{
    enum Need
    {
        kPlay,
        kUnit,
        kReverb
    };
    for (Need need : {kPlay, kUnit, kReverb})
    {
        SCOPED_TRACE(int(need));
        AudioSystem* system = nullptr;
        ASSERT_EQ(kAudioOK, AudioSystem::Create(&system));
        ASSERT_EQ(kAudioOK, system->SetOutput(kAudioOutputNoSound));
        ASSERT_EQ(kAudioOK, system->Init(32));
        EXPECT_TRUE(system->IsInitialized());
        // Init makes the system usable without opening the output, and the checks that follow rely
        // on it still being closed.
        EXPECT_FALSE(system->IsOutputOpen());

        size_t recorded = 0;
        bool silent = true;
        // The recorder holds references to recorded and silent, which live for one round of the
        // loop, so the system is released before the round ends.
        system->SetMixRecorder(
            [&](const float* samples, size_t frames)
            {
                recorded += frames;
                for (size_t i = 0; i < frames * 2; ++i)
                    silent = silent && samples[i] == 0.0f;
            });
        std::vector<float> out(5000 * 2, -7.0f);
        ASSERT_EQ(kAudioOK, system->Render(out.data(), 5000));
        // The buffer was filled with -7, so zeros prove that Render wrote silence rather than
        // leaving the buffer alone.
        EXPECT_EQ(std::vector<float>(out.size(), 0.0f), out) << "the mix is silence";
        EXPECT_EQ(5000u, recorded);
        EXPECT_TRUE(silent);
        uint64_t clock = 0;
        ASSERT_EQ(kAudioOK, system->GetDSPClock(&clock));
        EXPECT_EQ(5000u, clock);
        int rate = 0, channels = 0;
        system->GetSoftwareFormat(&rate, &channels);
        EXPECT_EQ(kSystemRate, rate);
        EXPECT_EQ(2, channels);
        // Update and the channel count must answer normally as well, although no output exists
        // yet.
        EXPECT_EQ(kAudioOK, system->Update());
        EXPECT_EQ(0, system->GetPlayingChannelCount());

        // The listener at x = 10 faces -z: a 3D sound at x = 5 is on its
        // right. Lost, either would put it on the left.
        AudioVector position, forward, up;
        position.x = 10;
        forward.z = -1;
        up.y = 1;
        ASSERT_EQ(kAudioOK, system->Set3DListenerAttributes(0, position, AudioVector(), forward, up));
        ASSERT_EQ(kAudioOK, system->Set3DSettings(1.0f, 1.0f, 1.0f));
        AudioChannelGroup* master = nullptr;
        ASSERT_EQ(kAudioOK, system->GetMasterChannelGroup(&master));
        ASSERT_EQ(kAudioOK, master->SetVolume(0.5f));
        const std::vector<uint8_t> wav = MakeSineWav(0, kSystemRate, 8000, 0.5);
        AudioSound* sound = nullptr;
        ASSERT_EQ(kAudioOK, system->CreateSound(wav.data(), wav.size(), kAudioMode3D | kAudioModeLoopOff, &sound));
        EXPECT_FALSE(system->IsOutputOpen()) << "a sound made is not yet a sound played";

        if (need == kPlay)
        {
            AudioChannel channel;
            // Starting a channel opens the output even when it is paused, so the position can be
            // set before the first frame sounds.
            ASSERT_EQ(kAudioOK, system->PlaySound(sound, true, &channel));
            EXPECT_TRUE(system->IsOutputOpen());
            AudioVector at;
            at.x = 5;
            ASSERT_EQ(kAudioOK, channel.Set3DAttributes(at, AudioVector()));
            ASSERT_EQ(kAudioOK, channel.SetPaused(false));
            Render(*system, 1000);
            const std::vector<float> half = Render(*system, 1000);
            // The sound lies at 5 - 10 = -5 on the x axis from the listener. Facing -z with y up,
            // the listener has -x on the right in the left-handed axes used here, so channel 1
            // must be the louder one.
            EXPECT_GT(MixRms(half, 1), 2 * MixRms(half, 0)) << "on the listener's right";
            ASSERT_EQ(kAudioOK, master->SetVolume(1.0f));
            Render(*system, 1000);
            const std::vector<float> whole = Render(*system, 1000);
            // Both levels come from the same channel and position, so panning and distance cancel
            // out. If the opening had lost the earlier 0.5, the ratio would be 1.
            EXPECT_NEAR(0.5, MixRms(half, 1) / MixRms(whole, 1), 1e-3) << "the volume set before the opening";
        }
        else if (need == kUnit)
        {
            AudioDSP* dsp = nullptr;
            // Creating the unit is enough to open the output; it need not be added to a group, and
            // no sound has to play.
            ASSERT_EQ(kAudioOK, system->CreateDSPByType(kAudioDSPEcho, &dsp));
            EXPECT_TRUE(system->IsOutputOpen());
        }
        else
        {
            AudioReverb* reverb = nullptr;
            // Likewise for a reverb, which opens the output while still inactive and without
            // properties.
            ASSERT_EQ(kAudioOK, system->CreateReverb(&reverb));
            EXPECT_TRUE(system->IsOutputOpen());
        }
        system->Release();
    }
}

TEST(AudioSystem, CallsBeforeInitAnswerUninitialized)
{
    AudioSystem* system = nullptr;
    // Create without Init gives an object that can be called and released, but making sounds,
    // reading the clock and updating must each report kAudioErrUninitialized.
    ASSERT_EQ(kAudioOK, AudioSystem::Create(&system));
    const std::vector<uint8_t> wav = MakeSineWav(440, kSystemRate, 100);
    AudioSound* sound = nullptr;
    EXPECT_EQ(kAudioErrUninitialized, system->CreateSound(wav.data(), wav.size(), kAudioMode2D, &sound));
    uint64_t clock = 0;
    EXPECT_EQ(kAudioErrUninitialized, system->GetDSPClock(&clock));
    EXPECT_EQ(kAudioErrUninitialized, system->Update());
    system->Release();
}

} // namespace

} // namespace Mirel

namespace Mirel
{

namespace
{

TEST(WavReaderTest, FileCutAtAnyLengthIsRefused)
{
    const std::vector<uint8_t> wav = MakeSineWav(1000, 8000, 40, 0.5, 1, 16);
    // The file is 124 bytes: lengths 0 to 43 cut the header and 44 to 123 cut the samples. Unlike
    // the stream header reader, ReadWav has no answer for data still to come, so both are format
    // errors.
    for (size_t length = 0; length < wav.size(); ++length)
    {
        WavData data;
        EXPECT_EQ(kAudioErrFormat, ReadWav(wav.data(), length, data)) << length;
        // No partial samples may be handed out, even when the header and some of the data could be
        // read.
        EXPECT_TRUE(data.samples.empty()) << length;
    }
    WavData whole;
    EXPECT_EQ(kAudioOK, ReadWav(wav.data(), wav.size(), whole));
    // 80 data bytes at 2 bytes per mono frame make 40 frames.
    EXPECT_EQ(40u, whole.frames);
}

} // namespace

} // namespace Mirel
