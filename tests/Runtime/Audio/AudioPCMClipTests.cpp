/*
 * Feeds raw 16-bit samples to clips that play from a queue and checks what comes out. QueuePCM
 * appends bytes, ReadQueuedPCM takes them off in whole requests, and a playing source drains the
 * same queue as the mix is rendered. PrepareForPlay has to succeed before such a clip can sound,
 * and a clip flagged for hardware is refused there.
 */
#include "AudioTestFixture.h"

#include <cstdint>

namespace Mirel
{

namespace
{

// 16-bit mono samples of a sine at 22050 Hz, the layout a PCM clip takes.
std::vector<int16_t> Tone(double pitch, size_t samples, double amplitude = 0.5)
{
    // Full amplitude scales to 32767, the top of int16_t; an amplitude above 1 would not fit.
    std::vector<int16_t> out(samples);
    for (size_t i = 0; i < samples; ++i)
        out[i] = int16_t(std::lround(amplitude * 32767.0 * std::sin(6.283185307179586 * pitch * double(i) / 22050.0)));
    return out;
}

class AudioPCMClipTest : public AudioTest
{
protected:
    AudioClip* MakePCMClip(bool useHardware = false)
    {
        AudioClip* clip = MakeClip({}, false);
        // The flag must be in place before the clip is prepared, since it decides whether
        // PrepareForPlay succeeds.
        clip->m_UseHardware = useHardware;
        clip->SetPCMSource(1);
        return clip;
    }
};

TEST_F(AudioPCMClipTest, QueueGivesOnlyWholeRequests)
{
    AudioClip* clip = MakePCMClip();
    // One byte short of the 4096 asked for: the read fails, takes nothing from the queue and
    // leaves the buffer as it was. The request for 4000 then succeeds and leaves 95.
    std::vector<uint8_t> bytes(4095, 7);
    clip->QueuePCM(bytes.data(), bytes.size());
    std::vector<uint8_t> buffer(4096, 0);
    EXPECT_FALSE(clip->ReadQueuedPCM(buffer.data(), 4096));
    EXPECT_EQ(4095u, clip->GetQueuedPCMSize());
    EXPECT_EQ(0, buffer[0]);
    EXPECT_TRUE(clip->ReadQueuedPCM(buffer.data(), 4000));
    EXPECT_EQ(95u, clip->GetQueuedPCMSize());
    EXPECT_EQ(7, buffer[3999]);
}

TEST_F(AudioPCMClipTest, PreparedClipReadsBackItsFormatAndPlaysTheQueue)
{
    AudioClip* clip = MakePCMClip();
    EXPECT_EQ(3, clip->GetLoadState());
    ASSERT_TRUE(clip->PrepareForPlay());
    EXPECT_EQ(0, clip->GetLoadState());
    EXPECT_EQ(1, clip->GetChannelCount());
    EXPECT_EQ(16, clip->GetBitsPerSample());
    EXPECT_EQ(22050, clip->GetFrequency());

    // Half a second of sound: 11025 samples, queued as 22050 bytes. The first render takes a
    // quarter second, so some of it is still queued for the next.
    const std::vector<int16_t> tone = Tone(1000, 22050 / 2);
    clip->QueuePCM(tone.data(), tone.size() * sizeof(int16_t));
    AudioSource* source = MakeSource(clip);
    source->Play();
    manager->Update();
    EXPECT_GT(MixRms(Render(kRate / 4), 0), 0.1);
    EXPECT_LT(clip->GetQueuedPCMSize(), tone.size() * sizeof(int16_t));
    // A dry queue is silence, not an end: the stream waits for more.
    Render(kRate / 2);
    EXPECT_LT(MixRms(Render(4096), 0), 1e-4);
    EXPECT_TRUE(source->IsPlaying());
    // New samples follow the silent buffers already queued.
    clip->QueuePCM(tone.data(), tone.size() * sizeof(int16_t));
    // The half second lets the silent buffers play out; the tone starts behind them and so is
    // still sounding in the frames measured next.
    Render(kRate / 2);
    EXPECT_GT(MixRms(Render(4096), 0), 0.1);
}

TEST_F(AudioPCMClipTest, PitchIsHeldToForwardRates)
{
    AudioSource* source = MakeSource(MakePCMClip());
    source->SetPitch(5.0f);
    // The range is 0 to 3 for a PCM clip: 5 becomes 3 and -1 becomes 0. The plain clip below keeps
    // its 5, so the limit comes from the clip and not from the source.
    EXPECT_EQ(3.0f, source->GetPitch());
    source->SetPitch(-1.0f);
    EXPECT_EQ(0.0f, source->GetPitch());
    AudioSource* plain = MakeSource(MakeClip(MakeSineWav(440, kRate, 100)));
    plain->SetPitch(5.0f);
    EXPECT_EQ(5.0f, plain->GetPitch());
}

TEST_F(AudioPCMClipTest, HardwareFlaggedClipGetsNoChannel)
{
    AudioClip* clip = MakePCMClip(true);
    EXPECT_FALSE(clip->PrepareForPlay());
    EXPECT_EQ(3, clip->GetLoadState());
    AudioSource* source = MakeSource(clip);
    source->Play();
    manager->Update();
    EXPECT_TRUE(source->GetChannel().IsNull());
    // The count shows that no channel was left playing in the kit either, not just that the source
    // holds none.
    EXPECT_EQ(0, manager->GetSystem()->GetPlayingChannelCount());
}

} // namespace

} // namespace Mirel
