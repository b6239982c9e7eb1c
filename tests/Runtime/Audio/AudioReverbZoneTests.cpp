/*
 * Places reverb zones and a listener in the scene and listens for the tail a zone adds after a
 * short click. A zone joins the manager when its component is added and leaves when it is
 * disabled; the manager's update then carries its position and values to the kit's reverb. Tail
 * runs that update itself, so a test can move or change a zone and measure at once. The other
 * tests read the chosen properties directly, and check what is logged when the kit cannot make a
 * reverb.
 */
#include "AudioTestFixture.h"

#include "Runtime/Audio/AudioReverbZone.h"
#include "support/LogCapture.h"

namespace Mirel
{

namespace
{

class AudioReverbZoneTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Must come before MakeZone, which produces the zone by its class ID.
        RegisterClassesForTest<AudioReverbZone>(200);
    }

    AudioReverbZone* MakeZone(int preset, const Vector3f& position = Vector3f::zero)
    {
        GameObject* gameObject = MakeGameObject(position);
        AudioReverbZone* zone = static_cast<AudioReverbZone*>(Object::Produce(AudioReverbZone::kClassID));
        // Written before the zone joins its game object, so it is already the wanted preset when
        // the zone becomes active.
        zone->m_ReverbPreset = preset;
        gameObject->AddComponentInternal(zone);
        return zone;
    }

    // The loudness in the half second after a 50 ms click has ended: only a
    // reverb's tail sounds there.
    double Tail()
    {
        AudioSource* source = MakeSource(MakeClip(MakeSineWav(500, kRate, kRate / 20, 0.8)));
        source->Play();
        manager->Update();
        // Renders the 50 ms click and 64 frames more, so none of the click itself falls in the
        // measured half second.
        Render(kRate / 20 + 64);
        const double tail = MixRms(Render(kRate / 2), 0);
        source->Stop();
        // A further second lets the tail die away, or it would count in the next call's
        // measurement.
        Render(kRate);
        return tail;
    }
};

TEST_F(AudioReverbZoneTest, ActiveZoneIsHeardWhereTheListenerStands)
{
    AudioListener* listener = MakeListener(Vector3f(100, 0, 0));
    // The baseline: the same click without a zone must leave silence, or the later tails would
    // prove nothing.
    EXPECT_LT(Tail(), 1e-4) << "no zone, no tail";

    AudioReverbZone* zone = MakeZone(9, Vector3f(100, 0, 0));
    EXPECT_EQ(1u, manager->GetReverbZoneCount());
    ASSERT_NE(nullptr, zone->GetReverb());
    // Kept as the yardstick: each later tail with the listener inside must reach 90 percent of it.
    const double inside = Tail();
    EXPECT_GT(inside, 0.005);

    // The zone follows its game object in the manager's update.
    zone->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(-100, 0, 0));
    // Zone and listener are now 200 apart.
    EXPECT_LT(Tail(), 1e-4) << "the listener is now beyond the outer radius";
    listener->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(-100, 0, 0));
    EXPECT_GT(Tail(), inside * 0.9);

    zone->SetEnabled(false);
    EXPECT_EQ(0u, manager->GetReverbZoneCount());
    EXPECT_LT(Tail(), 1e-4) << "a disabled zone is switched off";
    zone->SetEnabled(true);
    EXPECT_GT(Tail(), inside * 0.9);

    // A restart releases the kit's reverbs and gives the zones new ones.
    manager->ReloadAudio();
    ASSERT_NE(nullptr, zone->GetReverb());
    // Starts as false, so a GetActive that writes nothing fails the test.
    bool active = false;
    zone->GetReverb()->GetActive(&active);
    EXPECT_TRUE(active);
    EXPECT_GT(Tail(), inside * 0.9);
}

TEST_F(AudioReverbZoneTest, PresetChoosesARowOrTheZonesOwnValues)
{
    AudioReverbZone* zone = MakeZone(26);
    // The environment is one less than the preset's number here: 26 gives 25.
    EXPECT_EQ(25, zone->GetReverbProperties().environment) << "26 is the last row";
    EXPECT_EQ(GetAudioReverbPreset(26).reverb, zone->GetReverbProperties().reverb);

    // Each value differs from the others, so two members copied into each other's place would
    // show.
    zone->m_Room = -500;
    zone->m_RoomHF = -600;
    zone->m_RoomLF = -700;
    zone->m_DecayTime = 2.5f;
    zone->m_DecayHFRatio = 0.6f;
    zone->m_Reflections = -800;
    zone->m_ReflectionsDelay = 0.02f;
    zone->m_Reverb = 300;
    zone->m_ReverbDelay = 0.04f;
    zone->m_HFReference = 4000;
    zone->m_LFReference = 200;
    zone->m_RoomRolloffFactor = 1.5f;
    zone->m_Diffusion = 80;
    zone->m_Density = 90;
    // 27 is the first number past the last row, and 1000 shows that larger ones take the same path
    // to the zone's own values.
    for (int preset : {27, 1000})
    {
        zone->m_ReverbPreset = preset;
        const AudioReverbProperties p = zone->GetReverbProperties();
        // The off row fills in the members that have no field in the zone.
        const AudioReverbProperties& off = GetAudioReverbPreset(0);
        EXPECT_EQ(-1, p.environment) << preset;
        EXPECT_EQ(0, p.instance);
        EXPECT_EQ(0x33Fu, p.flags);
        EXPECT_EQ(off.decayLFRatio, p.decayLFRatio) << "members the zone does not hold keep the off row's";
        EXPECT_EQ(off.modulationTime, p.modulationTime);
        EXPECT_EQ(-500, p.room);
        EXPECT_EQ(-600, p.roomHF);
        EXPECT_EQ(-700, p.roomLF);
        EXPECT_EQ(2.5f, p.decayTime);
        EXPECT_EQ(0.6f, p.decayHFRatio);
        EXPECT_EQ(-800, p.reflections);
        EXPECT_EQ(0.02f, p.reflectionsDelay);
        EXPECT_EQ(300, p.reverb);
        EXPECT_EQ(0.04f, p.reverbDelay);
        EXPECT_EQ(4000.0f, p.hfReference);
        EXPECT_EQ(200.0f, p.lfReference);
        EXPECT_EQ(1.5f, p.roomRolloffFactor);
        EXPECT_EQ(80.0f, p.diffusion);
        EXPECT_EQ(90.0f, p.density);
    }
    // A negative preset has no row: the zone is off.
    zone->m_ReverbPreset = -4;
    EXPECT_EQ(-1, zone->GetReverbProperties().environment);
    EXPECT_EQ(-10000, zone->GetReverbProperties().room);

    // The zone's own values reach the kit in the next update.
    zone->m_ReverbPreset = 27;
    // The fields are written directly, with no setter to pass them on, so the update is what
    // brings them to the kit's reverb.
    manager->Update();
    AudioReverbProperties applied;
    ASSERT_NE(nullptr, zone->GetReverb());
    zone->GetReverb()->GetProperties(&applied);
    // 300 is the m_Reverb set above, read back from the kit and not from the zone.
    EXPECT_EQ(300, applied.reverb);
}

TEST_F(AudioReverbZoneTest, ReverbTheKitRefusesIsReported)
{
    AudioReverbZone* zone = MakeZone(1);
    // The zone got its reverb while the kit was up; the shutdown must also clear the zone's
    // pointer to it.
    manager->ShutdownAudio();
    EXPECT_EQ(nullptr, zone->GetReverb());
    // Capture starts after the shutdown, so the single message counted below comes from Activate.
    LogCapture log;
    zone->Activate();
    EXPECT_EQ(nullptr, zone->GetReverb());
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ(AudioResultString(kAudioErrUninitialized), log.Messages()[0].message);
    EXPECT_EQ("Runtime/Audio/AudioReverbZone", log.Messages()[0].file);
    // The reported file and line are fixed values: a change to what Activate reports has to be
    // matched here.
    EXPECT_EQ(89, log.Messages()[0].line);
    EXPECT_EQ(kLogModeError, log.Messages()[0].mode);
    zone->ApplyReverb(); // without a kit reverb: nothing
}

} // namespace

} // namespace Mirel
