/*
 * Checks how a source treats the one-shots that sound beside its main channel. Each one-shot is a
 * OneShotChannel record in the source's list, and its channel's user data leads back to the
 * source. Volume, loop, pitch, pause and group changes on the source go through that list, while
 * IsPlaying looks at the main channel alone. Ended records leave in the manager's update, so the
 * tests render past a clip's end first and update after.
 */
#include "AudioTestFixture.h"

namespace Mirel
{

namespace
{

// The test plays one-shots the way a one-shot player would: a paused channel
// of the clip, tagged with its record, in the source's groups, started.
class AudioOneShotTest : public AudioTest
{
protected:
    OneShotChannel* AddOneShot(AudioSource* source, AudioClip* clip, float volumeScale)
    {
        // No test deletes the record: from the push_back on it belongs with the source's list, and
        // the returned pointer is good only while the record stays there.
        OneShotChannel* record = new OneShotChannel();
        record->clip = clip;
        record->volumeScale = volumeScale;
        record->source = source;
        record->channel = clip->CreateChannel();
        // The tag is what lets GetChannelSource get from a bare channel to the record's source.
        record->channel.SetUserData(OneShotUserData(record));
        EXPECT_TRUE(source->AssignChannelGroups(record->channel));
        // Started only after it has its groups, so no part of the sound is mixed outside them.
        record->channel.SetPaused(false);
        source->GetOneShots().push_back(record);
        // Puts the source under the manager's pass even when its main channel has not played, so
        // that ended one-shots are found.
        manager->AddPlayingSource(*source);
        return record;
    }
    static bool Paused(AudioChannel channel)
    {
        bool paused = false;
        EXPECT_EQ(kAudioOK, channel.GetPaused(&paused));
        return paused;
    }
};

TEST_F(AudioOneShotTest, SettersReachOneShotsWithTheirOwnScaleAndNoLoop)
{
    AudioClip* clip = MakeClip(MakeSineWav(440, kRate, kRate));
    AudioSource* source = MakeSource(clip);
    source->Play();
    manager->Update();
    OneShotChannel* shot = AddOneShot(source, clip, 0.5f);

    source->SetVolume(0.8f);
    float volume = 0;
    shot->channel.GetVolume(&volume);
    // The source's volume times the record's own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(0.4f, volume);

    source->SetLoop(true);
    uint32_t mode = 0;
    source->GetChannel().GetMode(&mode);
    EXPECT_TRUE(mode & kAudioModeLoopNormal);
    // The variable still holds the main channel's mode with the loop bit set, so a GetMode that
    // writes nothing fails the checks below.
    shot->channel.GetMode(&mode);
    EXPECT_TRUE(mode & kAudioModeLoopOff);
    EXPECT_FALSE(mode & kAudioModeLoopNormal);

    source->SetPitch(2.0f);
    float frequency = 0;
    shot->channel.GetFrequency(&frequency);
    // Pitch multiplies the clip's own rate: 2 * kRate.
    EXPECT_FLOAT_EQ(2.0f * kRate, frequency);

    // The roll-off callback finds the source through the tagged channel.
    EXPECT_EQ(source, GetChannelSource(shot->channel));
    EXPECT_EQ(source, GetChannelSource(source->GetChannel()));
}

TEST_F(AudioOneShotTest, PlayWithoutClipResumesPausedOneShots)
{
    AudioClip* clip = MakeClip(MakeSineWav(440, kRate, kRate));
    AudioSource* source = MakeSource(nullptr);
    OneShotChannel* shot = AddOneShot(source, clip, 1.0f);
    // There is no main channel here, yet the pause must still reach the one-shot.
    source->Pause();
    EXPECT_TRUE(Paused(shot->channel));
    source->Play();
    EXPECT_FALSE(Paused(shot->channel));
    EXPECT_TRUE(source->GetChannel().IsNull()) << "nothing else starts";

    // The handle is copied out because Stop empties the list, after which the record must not be
    // read.
    const AudioChannel channel = shot->channel;
    source->Stop();
    EXPECT_TRUE(source->GetOneShots().empty());
    bool playing = false;
    // A handle may outlive its channel: a call on it then gives an error result.
    EXPECT_EQ(kAudioErrInvalidHandle, channel.IsPlaying(&playing));
}

TEST_F(AudioOneShotTest, MainChannelAloneCountsAsPlaying)
{
    // The main clip has 100 frames and ends inside the 4096 rendered below; the one-shot has kRate
    // frames and goes on.
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(440, kRate, 100)));
    source->Play();
    manager->Update();
    OneShotChannel* shot = AddOneShot(source, MakeClip(MakeSineWav(440, kRate, kRate)), 1.0f);
    Render(4096);
    manager->Update();
    EXPECT_FALSE(source->IsPlaying());
    manager->SetPause(true);
    EXPECT_FALSE(Paused(shot->channel)) << "the manager's pause skips a source that is not playing";
    manager->SetPause(false);
    EXPECT_GT(MixRms(Render(4096), 0), 0.05) << "the one-shot still sounds";
}

TEST_F(AudioOneShotTest, EndedOneShotsLeaveAtTheNextPass)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(440, kRate, kRate)));
    source->Play();
    manager->Update();
    AddOneShot(source, MakeClip(MakeSineWav(440, kRate, 100)), 1.0f);
    AddOneShot(source, MakeClip(MakeSineWav(440, kRate, kRate)), 1.0f);
    // Nothing has been rendered since the one-shots started, so neither has ended and this pass
    // keeps both.
    manager->Update();
    EXPECT_EQ(2u, source->GetOneShots().size());
    Render(4096);
    manager->Update();
    ASSERT_EQ(1u, source->GetOneShots().size());
    // The main channel and the longer one-shot; the one of 100 frames is gone.
    EXPECT_EQ(2, manager->GetSystem()->GetPlayingChannelCount());
}

TEST_F(AudioOneShotTest, OneShotThatCannotJoinItsGroupIsEnded)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(440, kRate, kRate)));
    source->Play();
    manager->Update();
    OneShotChannel* shot = AddOneShot(source, MakeClip(MakeSineWav(440, kRate, kRate)), 1.0f);
    AudioChannel channel = shot->channel;
    // A channel the kit has taken back cannot be given a group.
    channel.Stop();
    // The bypass moves the source's channels to another group. The move fails for the stopped
    // channel and its record is dropped, while the main channel plays on. The record is not read
    // after this.
    source->SetBypassEffects(true);
    EXPECT_TRUE(source->GetOneShots().empty());
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioOneShotTest, PlayOneShotPlaysBesideTheMainChannelAndGoesWhenItEnds)
{
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(440, kRate, kRate)));
    source->SetVolume(0.8f);
    source->SetLoop(true);
    // 2000 frames: still sounding in the first render of 1024, ended after the next 2048, as 3072
    // is past its end.
    AudioClip* shotClip = MakeClip(MakeSineWav(1000, kRate, 2000));
    source->PlayOneShot(shotClip, 0.5f);
    ASSERT_EQ(1u, source->GetOneShots().size());
    OneShotChannel* shot = source->GetOneShots()[0];
    EXPECT_EQ(shotClip, shot->clip);
    EXPECT_EQ(source, shot->source);
    EXPECT_EQ(source, GetChannelSource(shot->channel));
    EXPECT_FALSE(source->IsPlaying()) << "only the main channel counts";
    float volume = 0;
    shot->channel.GetVolume(&volume);
    EXPECT_FLOAT_EQ(0.4f, volume);
    uint32_t mode = 0;
    shot->channel.GetMode(&mode);
    EXPECT_TRUE(mode & kAudioModeLoopOff) << "a looping source's one-shot does not loop";
    AudioChannelGroup* group = nullptr;
    shot->channel.GetChannelGroup(&group);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ("Wet Group", group->GetName());
    // No manager update comes before this render: PlayOneShot itself starts the sound.
    EXPECT_GT(MixRms(Render(1024), 0), 0.05) << "it sounds without a main channel";

    // Ended, it goes at the manager's next pass over the playing sources.
    Render(2048);
    manager->Update();
    EXPECT_TRUE(source->GetOneShots().empty());

    // Without a clip there is nothing to play, and no record is added.
    source->PlayOneShot(nullptr, 1.0f);
    EXPECT_TRUE(source->GetOneShots().empty());
}

} // namespace

} // namespace Mirel
