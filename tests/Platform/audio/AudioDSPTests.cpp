/*
 * Plays known tones through low-pass and echo units and checks the loudness of chosen frame ranges
 * in the rendered mix. The low-pass test compares an 8 kHz tone's level with a dry reference,
 * while the echo tests look for sound at the frames where a repeat must fall. The mix advances by
 * exactly the frames each test renders, so changing one Render call shifts every window measured
 * after it.
 */
#include "AudioKitTestSupport.h"
#include "tests/support/WavFixtures.h"

namespace Mirel
{

namespace
{

const int kRate = 44100;

class AudioDSPTest : public LoopbackAudioTest
{
protected:
    // The RMS of an 8 kHz tone played through a group holding the unit.
    double ToneRms(AudioDSP* dsp)
    {
        AudioChannelGroup* group = nullptr;
        EXPECT_EQ(kAudioOK, system->CreateChannelGroup("wet", &group));
        if (dsp != nullptr)
        {
            EXPECT_EQ(kAudioOK, group->AddDSP(dsp));
        }
        const double rms = GroupToneRms(group);
        group->Release();
        return rms;
    }
    double GroupToneRms(AudioChannelGroup* group)
    {
        AudioChannel channel;
        // Started paused so that no frame is mixed before the channel sits in the group. The tone
        // lasts 22050 frames and the two renders take 2048 + 8192 = 10240, so it cannot end inside
        // the measurement.
        EXPECT_EQ(kAudioOK, system->PlaySound(MakeSound(MakeSineWav(8000, kRate, kRate / 2)), true, &channel));
        channel.SetChannelGroup(group);
        channel.SetPaused(false);
        Render(2048); // past the filter's settling
        const double rms = RMS(Render(8192), 0);
        channel.Stop();
        return rms;
    }
    AudioDSP* LowPass(float cutoff)
    {
        AudioDSP* dsp = nullptr;
        EXPECT_EQ(kAudioOK, system->CreateDSPByType(kAudioDSPLowPass, &dsp));
        dsp->SetParameter(0, cutoff);
        return dsp;
    }
};

TEST_F(AudioDSPTest, LowPassCutoffShapesAnEightKilohertzTone)
{
    const double dry = ToneRms(nullptr);
    ASSERT_GT(dry, 0.1);
    // 8 kHz lies below a 22000 Hz cutoff and far above a 10 Hz one, so the first unit must keep
    // the level within 1% and the second must at least halve it.
    EXPECT_NEAR(dry, ToneRms(LowPass(22000)), dry * 0.01);
    EXPECT_LT(ToneRms(LowPass(10)), dry * 0.5);
    AudioDSP* bypassed = LowPass(10);
    bypassed->SetBypass(true);
    EXPECT_NEAR(dry, ToneRms(bypassed), dry * 0.01) << "a bypassed unit passes the sound";
    AudioDSP* removed = LowPass(10);
    AudioChannelGroup* other = nullptr;
    system->CreateChannelGroup("other", &other);
    other->AddDSP(removed);
    // The same group is measured with the unit in it and again after Remove(), so the change in
    // level comes from the unit alone.
    EXPECT_LT(GroupToneRms(other), dry * 0.5);
    removed->Remove();
    EXPECT_EQ(nullptr, removed->GetGroup());
    EXPECT_NEAR(dry, GroupToneRms(other), dry * 0.01) << "a removed unit leaves its group";
}

TEST_F(AudioDSPTest, EchoRepeatsAtItsDelay)
{
    AudioDSP* echo = nullptr;
    ASSERT_EQ(kAudioOK, system->CreateDSPByType(kAudioDSPEcho, &echo));
    echo->SetParameter(0, 100.0f); // ms
    echo->SetParameter(1, 0.0f);   // one repeat
    AudioChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    master->AddDSP(echo);
    AudioChannel channel;
    // At 0 Hz the clip is a constant: a block of 200 equal frames whose place in the mix is easy
    // to find.
    ASSERT_EQ(kAudioOK, system->PlaySound(MakeSound(MakeSineWav(0, kRate, 200, 0.5)), false, &channel));
    const std::vector<float> mix = Render(kRate / 5);
    const size_t delay = kRate / 10;
    // Sums the absolute left-channel values of frames from (included) to to (excluded); the mix is
    // interleaved stereo, so frame i sits at index i * 2.
    auto energy = [&](size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += std::fabs(mix[i * 2]);
        return sum;
    };
    EXPECT_GT(energy(0, 200), 10.0) << "the dry sound";
    EXPECT_LT(energy(1000, delay - 100), 0.5) << "nothing between";
    // 100 ms is 4410 frames, so the repeat fills frames 4410 to 4609; the window leaves 20 frames
    // of slack on each side.
    EXPECT_GT(energy(delay - 20, delay + 220), 5.0) << "the repeat, 100 ms later";
    EXPECT_LT(energy(delay + 1000, kRate / 5), 0.5);
}

// The output opens without effect sends and takes them with the first unit
// that needs one: a tone already playing keeps playing at its level, and is
// heard through the unit once it is added (its repeat outlasts the tone).
TEST_F(AudioDSPTest, FirstEffectMadeWhileASoundPlaysKeepsItPlayingAndTakesItIn)
{
    const size_t tone = kRate / 2;
    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(MakeSound(MakeSineWav(440, kRate, tone)), false, &channel));
    Render(2048);
    const double before = RMS(Render(4096), 0);
    ASSERT_GT(before, 0.1);

    AudioDSP* echo = nullptr;
    ASSERT_EQ(kAudioOK, system->CreateDSPByType(kAudioDSPEcho, &echo));
    bool playing = false;
    EXPECT_EQ(kAudioOK, channel.IsPlaying(&playing));
    EXPECT_TRUE(playing) << "the channel survives the output taking its sends";
    EXPECT_NEAR(before, RMS(Render(4096), 0), before * 0.05) << "the tone goes on at its level";

    echo->SetParameter(0, 100.0f); // ms
    echo->SetParameter(1, 0.0f);   // one repeat
    AudioChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    ASSERT_EQ(kAudioOK, master->AddDSP(echo));
    // 10240 of the tone's 22050 frames are gone by now, so this renders 11910 and stops at frame
    // 22150. The next 2205 frames lie within the 4410-frame repeat, where the dry tone is already
    // silent.
    Render(tone - 2048 - 2 * 4096 + 100); // to just past the tone's end
    EXPECT_GT(RMS(Render(kRate / 20), 0), 0.1) << "the repeat of the tone's last tenth of a second";
}

} // namespace

} // namespace Mirel
