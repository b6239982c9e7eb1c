/*
 * Checks the reverb preset table against hand-converted values, then listens for the reverb itself
 * in the mix. Each listening step plays a short click and measures what still sounds after it, so
 * silence means that no reverb reached the output. The steps of the radius test build on one
 * another: the reverb's properties, its active state and the listener's position carry over from
 * one measurement to the next.
 */
#include "AudioKitTestSupport.h"
#include "tests/support/WavFixtures.h"

namespace Mirel
{

namespace
{

const int kReverbRate = 44100;

// Rows of the preset table as OpenAL publishes them, turned into the record's
// units by hand: levels in millibels (2000 * log10 of the gain), diffusion
// and density in percent.
TEST(AudioReverbPresets, RowsCarryThePublishedPresetsInRecordUnits)
{
    struct Row
    {
        int row, environment, room, roomHF, roomLF;
        float decayTime, decayHFRatio, decayLFRatio;
        int reflections;
        float reflectionsDelay;
        int reverb;
        float reverbDelay, modulationTime, modulationDepth, hfReference, lfReference, rolloff, diffusion, density;
        unsigned flags;
    };
    // In these units a gain of 0.5 is 2000 * log10(0.5) = -602, as in row 9's reflections, and
    // 0.05 is -2602. Row 26's density of 6.25 percent is a fraction of 0.0625. The values follow
    // the order of the struct's members, so a member inserted in the middle would shift every row.
    const Row rows[] = {
        {0,   -1,     -10000, -10000, 0,    1.0f, 1.0f, 1.0f, -2602, 0.007f,
         200, 0.011f, 0.25f,  0.0f,   5000, 250,  0,    100,  100,   0x33F},
        {1,   0,      -1000, -100, 0,    1.49f, 0.83f, 1.0f, -2602, 0.007f,
         200, 0.011f, 0.25f, 0.0f, 5000, 250,   0,     100,  100,   0x33F},
        {9, 8, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000, 250, 0, 100, 100, 0x31F},
        {26,  25,    -1000, -151, 0,    7.56f, 0.91f, 1.0f, -626,  0.02f,
         774, 0.03f, 4.0f,  1.0f, 5000, 250,   0,     50,   6.25f, 0x31F},
    };
    for (const Row& want : rows)
    {
        const AudioReverbProperties& got = GetAudioReverbPreset(want.row);
        SCOPED_TRACE(want.row);
        EXPECT_EQ(0, got.instance);
        EXPECT_EQ(want.environment, got.environment);
        EXPECT_EQ(want.room, got.room);
        EXPECT_EQ(want.roomHF, got.roomHF);
        EXPECT_EQ(want.roomLF, got.roomLF);
        EXPECT_FLOAT_EQ(want.decayTime, got.decayTime);
        EXPECT_FLOAT_EQ(want.decayHFRatio, got.decayHFRatio);
        EXPECT_FLOAT_EQ(want.decayLFRatio, got.decayLFRatio);
        EXPECT_EQ(want.reflections, got.reflections);
        EXPECT_FLOAT_EQ(want.reflectionsDelay, got.reflectionsDelay);
        EXPECT_EQ(want.reverb, got.reverb);
        EXPECT_FLOAT_EQ(want.reverbDelay, got.reverbDelay);
        EXPECT_FLOAT_EQ(want.modulationTime, got.modulationTime);
        EXPECT_FLOAT_EQ(want.modulationDepth, got.modulationDepth);
        EXPECT_FLOAT_EQ(want.hfReference, got.hfReference);
        EXPECT_FLOAT_EQ(want.lfReference, got.lfReference);
        EXPECT_FLOAT_EQ(want.rolloff, got.roomRolloffFactor);
        EXPECT_FLOAT_EQ(want.diffusion, got.diffusion);
        EXPECT_FLOAT_EQ(want.density, got.density);
        EXPECT_EQ(want.flags, got.flags);
    }
    // Row 0 is the off row with environment -1, so environment n lives in row n + 1: row 9 holds 8
    // and row 26 holds 25.
    for (int row = 1; row < kAudioReverbPresetCount; ++row)
        EXPECT_EQ(row - 1, GetAudioReverbPreset(row).environment) << "rows follow the environments in order";
    // An index outside the table, negative or too large, must fall back to the off row instead of
    // reading beyond the array.
    for (int row : {-1, 27, 1000})
        EXPECT_EQ(-1, GetAudioReverbPreset(row).environment) << row << " has no row: the off row";
}

class AudioReverbTest : public LoopbackAudioTest
{
protected:
    // The left channel's loudness in the half second after a 50 ms click has
    // ended: only a reverb's tail sounds there.
    double Tail()
    {
        AudioChannel channel;
        EXPECT_EQ(kAudioOK,
                  system->PlaySound(MakeSound(MakeSineWav(500, kReverbRate, kReverbRate / 20, 0.8)), false, &channel));
        // 2205 frames of click and 64 more, so that none of the dry sound falls into the measured
        // half second.
        Render(kReverbRate / 20 + 64);
        const double tail = RMS(Render(kReverbRate / 2), 0);
        channel.Stop();
        Render(kReverbRate); // the tail dies away before the next measurement
        return tail;
    }
};

TEST_F(AudioReverbTest, ListenerWithinTheRadiiHearsTheTail)
{
    EXPECT_LT(Tail(), 1e-4) << "no reverb, no tail";
    AudioReverb* reverb = nullptr;
    ASSERT_EQ(kAudioOK, system->CreateReverb(&reverb));
    AudioVector origin;
    // Inner radius 10, outer radius 20, centred where the listener starts: full strength up to 10,
    // nothing from 20 on.
    ASSERT_EQ(kAudioOK, reverb->Set3DAttributes(origin, 10, 20));
    ASSERT_EQ(kAudioOK, reverb->SetProperties(GetAudioReverbPreset(9)));
    // Properties alone do not make a reverb sound; it stays silent until SetActive(true).
    EXPECT_LT(Tail(), 1e-4) << "an inactive reverb is not heard";

    reverb->SetActive(true);
    const double inside = Tail();
    EXPECT_GT(inside, 0.005);

    AudioVector far;
    far.x = 15;
    system->Set3DListenerAttributes(0, far, AudioVector(), AudioVector(), AudioVector());
    // At distance 15 the weight is (20 - 15) / (20 - 10) = 0.5. The tail should therefore be near
    // half of the inside level, and the bounds of a quarter and three quarters leave room for the
    // way the tail is measured.
    EXPECT_NEAR(0.5f, reverb->GetListenerWeight(), 1e-6f);
    const double between = Tail();
    EXPECT_LT(between, inside * 0.75);
    EXPECT_GT(between, inside * 0.25);

    far.x = 25;
    system->Set3DListenerAttributes(0, far, AudioVector(), AudioVector(), AudioVector());
    EXPECT_LT(Tail(), 1e-4) << "beyond the outer radius";

    // The listener goes back to the centre first, so the silence that follows is due to the off
    // row and not to distance.
    system->Set3DListenerAttributes(0, AudioVector(), AudioVector(), AudioVector(), AudioVector());
    reverb->SetProperties(GetAudioReverbPreset(0));
    EXPECT_LT(Tail(), 1e-4) << "the off row is silent";
    reverb->Release();
    // The listener is still at the centre, but the off row was already silent, so this shows that
    // releasing a reverb leaves the mix working and quiet.
    EXPECT_LT(Tail(), 1e-4);
}

TEST_F(AudioReverbTest, ReverbNeedsARunningKit)
{
    AudioReverb* reverb = nullptr;
    system->Close();
    EXPECT_EQ(kAudioErrUninitialized, system->CreateReverb(&reverb));
    EXPECT_EQ(nullptr, reverb);
    // The system is still closed here, so a null result pointer is reported ahead of the missing
    // initialisation.
    EXPECT_EQ(kAudioErrInvalidParam, system->CreateReverb(nullptr));
}

} // namespace

} // namespace Mirel
