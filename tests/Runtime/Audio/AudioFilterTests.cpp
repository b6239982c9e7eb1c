/*
 * Plays tones and a short burst through sources whose game objects, or whose listener, carry
 * filter components, and judges each filter by the loudness of the rendered mix. AddFilter
 * produces a component and joins it to the game object, which gives the filter its unit; ToneRms
 * then runs the manager's update and measures the mix. Parameters and positions are set before the
 * update that carries them to the unit. The restart tests reload the audio and look for fresh
 * units, so a unit pointer must be fetched again after a reload.
 */
#include "AudioTestFixture.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"

namespace Mirel
{

// An echo filter of the test's own: one repeat at a given delay.
class TestEchoFilter : public AudioFilter
{
    MIREL_DECLARE_OBJECT(TestEchoFilter, AudioFilter, 190)
    TestEchoFilter(BaseAllocator* allocator, ObjectCreationMode mode)
        : AudioFilter(allocator, mode)
    {
        // Set in the constructor, so the kind of unit is known before one can be made for this
        // filter.
        m_DSPType = kAudioDSPEcho;
    }
    float delayMs = 100.0f;

protected:
    void ApplyParameters() override
    {
        // Needs a unit in m_DSP, as it is used here without a check. Parameter 0 takes the delay
        // in milliseconds.
        m_DSP->SetParameter(0, delayMs);
        m_DSP->SetParameter(1, 0.0f);
    }
};

namespace
{

class AudioFilterTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Runs after the base set-up and before a test calls AddFilter, which produces filters by
        // class ID.
        RegisterClassesForTest<AudioLowPassFilter, TestEchoFilter>(200);
    }

    template <class Filter>
    Filter* AddFilter(GameObject* gameObject, bool enabled = true)
    {
        Filter* filter = static_cast<Filter*>(Object::Produce(Filter::kClassID));
        // The enabled state is set before the add, so a filter made disabled joins as disabled and
        // its unit starts out bypassed.
        filter->SetEnabled(enabled);
        gameObject->AddComponentInternal(filter);
        return filter;
    }

    // The RMS of the left channel after the filters have settled.
    double ToneRms()
    {
        // The first 2048 frames are rendered and dropped, so the jump after a changed cutoff or
        // group does not count in the 8192 measured frames.
        manager->Update();
        Render(2048);
        return MixRms(Render(8192), 0);
    }

    AudioSource* ToneSource()
    {
        // One second of 8000 Hz holds whole periods, so the loop has no click at its seam. The
        // pitch lies between the two cutoffs used below, 10 and 22000.
        AudioSource* source = MakeSource(MakeClip(MakeSineWav(8000, kRate, kRate, 0.5)));
        source->SetLoop(true);
        return source;
    }
};

TEST_F(AudioFilterTest, LowPassOnTheWetGroupShapesTheTone)
{
    AudioSource* source = ToneSource();
    source->Play();
    const double dry = ToneRms();
    // Stops the test on a silent mix: with dry at 0 the checks for an unchanged tone would pass
    // without proving a thing.
    ASSERT_GT(dry, 0.1);

    // Added after the first play: the add message moves the unit in.
    AudioLowPassFilter* filter = AddFilter<AudioLowPassFilter>(source->GetGameObjectPtr());
    ASSERT_NE(nullptr, filter->GetDSP());
    ASSERT_NE(nullptr, filter->GetDSP()->GetGroup());
    EXPECT_EQ("Wet Group", filter->GetDSP()->GetGroup()->GetName());

    // A cutoff of 22000 is far above the 8000 Hz tone and leaves it within one percent; 10 is far
    // below and must at least halve it.
    filter->SetCutoffFrequency(22000);
    filter->Update();
    EXPECT_NEAR(dry, ToneRms(), dry * 0.01);
    filter->SetCutoffFrequency(10);
    filter->Update();
    EXPECT_LT(ToneRms(), dry * 0.5);

    source->SetBypassEffects(true);
    EXPECT_NEAR(dry, ToneRms(), dry * 0.01) << "the dry group plays past the filters";
    // The bypass is taken off before the filter is disabled, or the last check would pass through
    // the dry group whatever the filter did.
    source->SetBypassEffects(false);
    filter->SetEnabled(false);
    EXPECT_NEAR(dry, ToneRms(), dry * 0.01) << "a disabled filter is bypassed";
}

TEST_F(AudioFilterTest, DisabledFilterStartsBypassed)
{
    AudioSource* source = ToneSource();
    AudioLowPassFilter* filter = AddFilter<AudioLowPassFilter>(source->GetGameObjectPtr(), false);
    // A cutoff this low would all but silence the tone, so a loud mix shows that the filter takes
    // no part.
    filter->SetCutoffFrequency(10);
    source->Play();
    // Starts as false, so a GetBypass that writes nothing fails the test.
    bool bypass = false;
    ASSERT_NE(nullptr, filter->GetDSP());
    filter->GetDSP()->GetBypass(&bypass);
    EXPECT_TRUE(bypass);
    EXPECT_GT(ToneRms(), 0.1);
}

TEST_F(AudioFilterTest, DistanceCurveSetsTheCutoffWithinItsRange)
{
    // With the listener at the origin, the source's x position is its distance.
    MakeListener(Vector3f::zero);
    AudioSource* source = ToneSource();
    AudioLowPassFilter* filter = AddFilter<AudioLowPassFilter>(source->GetGameObjectPtr());
    AnimationCurve::Keyframe keys[] = {AnimationCurve::Keyframe(0.0f, 0.0f), AnimationCurve::Keyframe(10.0f, 2.0f)};
    // The slope 0.2 is the rise of 2 over the distance of 10. Given to both tangents that face the
    // segment, it makes the curve a straight line.
    keys[0].outSlope = keys[1].inSlope = 0.2f;
    filter->GetDistanceCurve().Assign(keys, keys + 2);
    source->Play();
    Transform* transform = source->GetGameObjectPtr()->QueryComponent<Transform>();
    struct Case
    {
        // The cases fit a cutoff of 22000 - 21990 * level, where level is 0.2 * distance held to
        // 1. At 2.5 the level is 0.5 and the cutoff 22000 - 10995 = 11005; at 5 the level is 1 and
        // the cutoff 10.
        float distance, cutoff;
    };
    // Level 2 at the far end is held at 1: the lowest cutoff, not below it.
    for (Case c : {Case{0.0f, 22000.0f}, Case{2.5f, 11005.0f}, Case{5.0f, 10.0f}, Case{10.0f, 10.0f}})
    {
        transform->SetPosition(Vector3f(c.distance, 0, 0));
        manager->Update();
        EXPECT_NEAR(c.cutoff, filter->GetCutoffFrequency(), 1.0f) << c.distance;
        float unit = 0;
        filter->GetDSP()->GetParameter(0, &unit);
        // Compared exactly: the unit must hold the very value the filter reports, not one near it.
        EXPECT_EQ(filter->GetCutoffFrequency(), unit);
    }
}

TEST_F(AudioFilterTest, ListenerFilterProcessesTheMasterGroup)
{
    AudioListener* listener = MakeListener();
    AudioLowPassFilter* filter = AddFilter<AudioLowPassFilter>(listener->GetGameObjectPtr());
    filter->SetCutoffFrequency(10);
    filter->Update();
    ASSERT_NE(nullptr, filter->GetDSP());
    // A listener's filter sits on the master group, not on a source's wet group, so it shapes the
    // whole mix.
    EXPECT_EQ(manager->GetMasterGroup(), filter->GetDSP()->GetGroup());
    AudioSource* source = ToneSource();
    source->Play();
    EXPECT_LT(ToneRms(), 0.05);

    // A restart gives the listener's filter a unit of the new kit.
    manager->ReloadAudio();
    ASSERT_NE(nullptr, filter->GetDSP());
    EXPECT_EQ(manager->GetMasterGroup(), filter->GetDSP()->GetGroup());
    source->Play();
    EXPECT_LT(ToneRms(), 0.05);
}

TEST_F(AudioFilterTest, EchoShowsInTheMixAtItsDelay)
{
    // The burst of 200 frames is much shorter than the delay, so the sound and its repeat do not
    // overlap.
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 200, 0.5)));
    AddFilter<TestEchoFilter>(source->GetGameObjectPtr());
    source->Play();
    manager->Update();
    const std::vector<float> mix = Render(kRate / 5);
    // Sums the magnitude of the left samples in frames from up to, but not including, to. The mix
    // is interleaved stereo, hence i * 2.
    auto energy = [&](size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += std::fabs(mix[i * 2]);
        return sum;
    };
    // A tenth of a second in frames, to match the filter's default delayMs of 100.
    const size_t delay = kRate / 10;
    EXPECT_GT(energy(0, 200), 10.0);
    EXPECT_LT(energy(1000, delay - 100), 0.5);
    // The repeat lasts 200 frames; the window leaves 20 spare on each side for small shifts in
    // timing.
    EXPECT_GT(energy(delay - 20, delay + 220), 5.0);

    // The kit going down frees the source's units; the next play makes new.
    // (The clip's bytes went to the old kit: the test gives a new clip.)
    manager->ReloadAudio();
    source->SetAudioClip(MakeClip(MakeSineWav(0, kRate, 200, 0.5)));
    source->Play();
    manager->Update();
    const std::vector<float> again = Render(kRate / 5);
    // The same window summed by hand, as energy is bound to the first mix.
    double repeat = 0;
    for (size_t i = delay - 20; i < delay + 220; ++i)
        repeat += std::fabs(again[i * 2]);
    EXPECT_GT(repeat, 5.0);
}

} // namespace

} // namespace Mirel
