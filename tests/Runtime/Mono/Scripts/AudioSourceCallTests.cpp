// Audio sources and clips as scripts reach them: the managed members over
// their internal calls, checked against the engine's source on the audio
// kit's loopback device.

#include "ScriptTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/MirelEngineAudioSource.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/FixtureCall.h"
#include "tests/support/WavFixtures.h"

#include <cstdint>

namespace MirelTest
{
namespace
{

// Plays a short clip through a managed audio source and compares what scripts see with the native
// source, its channel and the rendered samples. SetUp builds the manager, the clip and a source on
// a game object; Call and CallValue then run static script methods on the source's managed
// wrapper. A test calls m_Audio->Update() after starting playback and pulls samples with
// SoundingFrames, so the order of renders decides which part of the sound each check sees. Call
// also leaves the name of any managed exception in m_Thrown.
class AudioSourceCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        RegisterClassesForTest<AudioSource, AudioListener, AudioClip, AudioManager>();
        ScriptTest::SetUp();
        SetAudioOutputNoSound(true);
        // The delay tests count exact frames, so the device must move on only by what
        // SoundingFrames renders.
        SetAudioLoopbackFollowsFrames(false);
        m_Audio = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID));
        SetManagerInContext(kAudioManagerSlot, m_Audio);
        m_Audio->AwakeObject(0);

        m_Clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID));
        m_Clip->m_3D = false;
        // 11025 frames at 22050 Hz last 11025 / 22050 = 0.5 seconds, the length and frequency that
        // the clip test reads back.
        m_Clip->SetAudioData(MakeSineWav(0, 22050, 11025, 0.5));
        m_Clip->AwakeObject(0);
        GameObject* gameObject = NewGameObject("Speaker");
        m_Source = static_cast<AudioSource*>(Object::Produce(AudioSource::kClassID));
        m_Source->Reset();
        gameObject->AddComponentInternal(m_Source);
        m_Source->SetAudioClip(m_Clip);
    }

    void TearDown() override
    {
        // The base teardown goes first, while the clip and the manager still exist; m_Source is
        // not destroyed here directly, since it belongs to the game object.
        ScriptTest::TearDown();
        DestroySingleObject(m_Clip);
        // The slot is emptied before the manager is destroyed, so the context does not keep a
        // dangling pointer.
        SetManagerInContext(kAudioManagerSlot, nullptr);
        DestroySingleObject(m_Audio);
        SetAudioOutputNoSound(false);
        SetAudioLoopbackFollowsFrames(true);
    }

    // A static method of the fixture class AudioCalls; a managed exception
    // is kept as "Namespace.Class".
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        // The argument count selects the overload. As usual with Mono invocation, objects go in as
        // their own pointer and value types as the address of the value, hence {source, &volume}.
        const FixtureOutcome outcome =
            InvokeFixture(ScriptMethod("Behaviours", "AudioCalls", method, int(arguments.size())),
                          std::string("AudioCalls.") + method, arguments);
        // Overwritten by every call and empty when nothing was thrown, so a test must read it
        // before its next Call.
        m_Thrown = outcome.ExceptionClass();
        return outcome.result;
    }

    // T has to be the exact unboxed type of the result, which is why C# bools are read as
    // MonoBoolean.
    template <typename T>
    T CallValue(const char* method, std::vector<void*> arguments)
    {
        return UnboxedFixtureValue<T>(Call(method, arguments));
    }

    // Rendering consumes the frames, so two calls in a row look at successive stretches of output.
    // The buffer holds two interleaved floats per frame and only the first of each pair is
    // counted.
    size_t SoundingFrames(size_t frames)
    {
        std::vector<float> out(frames * 2);
        m_Audio->GetSystem()->Render(out.data(), frames);
        size_t count = 0;
        for (size_t i = 0; i < frames; ++i)
            count += out[i * 2] != 0.0f ? 1 : 0;
        return count;
    }

    AudioManager* m_Audio = nullptr;
    AudioClip* m_Clip = nullptr;
    AudioSource* m_Source = nullptr;
    std::string m_Thrown;
};

TEST_F(AudioSourceCallTest, ScriptPlaysPausesAndStopsASource)
{
    MonoObject* source = Call("SourceOf", {GetManagedWrapper(m_Source->GetGameObjectPtr())});
    ASSERT_NE(nullptr, source) << "the game object's typed getter finds the source";
    EXPECT_EQ(m_Source, ScriptingObjectToObject<AudioSource>(source));
    EXPECT_FALSE(CallValue<MonoBoolean>("IsPlaying", {source}));
    Call("Play", {source});
    EXPECT_EQ("", m_Thrown);
    m_Audio->Update();
    EXPECT_TRUE(CallValue<MonoBoolean>("IsPlaying", {source}));
    EXPECT_EQ(100u, SoundingFrames(100));

    Call("Pause", {source});
    EXPECT_FALSE(CallValue<MonoBoolean>("IsPlaying", {source}));
    EXPECT_EQ(0u, SoundingFrames(100));
    // No manager update comes between this Play and the render: pausing kept the channel, unlike
    // Stop below, which leaves the source with a null one.
    Call("Play", {source});
    EXPECT_TRUE(CallValue<MonoBoolean>("IsPlaying", {source})) << "playing again continues the paused channel";
    EXPECT_EQ(100u, SoundingFrames(100));

    Call("Stop", {source});
    EXPECT_FALSE(CallValue<MonoBoolean>("IsPlaying", {source}));
    EXPECT_TRUE(m_Source->GetChannel().IsNull());
    EXPECT_EQ(0u, SoundingFrames(100));
}

TEST_F(AudioSourceCallTest, ScriptChangesVolumeAndPitch)
{
    MonoObject* source = GetManagedWrapper(m_Source);
    float volume = 0.25f;
    Call("SetVolume", {source, &volume});
    EXPECT_EQ(0.25f, m_Source->GetVolume());
    volume = 3.0f;
    Call("SetVolume", {source, &volume});
    EXPECT_EQ(1.0f, m_Source->GetVolume()) << "clamped to 1";
    float pitch = 1.5f;
    Call("SetPitch", {source, &pitch});
    EXPECT_EQ(1.5f, m_Source->GetPitch());
    Call("Play", {source});
    m_Audio->Update();
    float frequency = 0;
    ASSERT_EQ(kAudioOK, m_Source->GetChannel().GetFrequency(&frequency));
    // 1.5 * 22050 = 33075 is exact in a float, so plain equality is enough.
    EXPECT_EQ(1.5f * 22050, frequency) << "the playing channel takes the script's pitch";
}

TEST_F(AudioSourceCallTest, ScriptReadsAClipsLengthAndFrequency)
{
    MonoObject* clip = GetManagedWrapper(m_Clip);
    ASSERT_NE(nullptr, clip);
    EXPECT_FLOAT_EQ(0.5f, CallValue<float>("Length", {clip}));
    EXPECT_EQ(22050, CallValue<int>("Frequency", {clip}));
}

TEST_F(AudioSourceCallTest, DelayCountsSamplesAt44100)
{
    // The loopback device runs at 44100 Hz: the delay passes unchanged.
    EXPECT_EQ(44100u, AudioManager::ScaleStartDelayToOutputRate(44100, m_Audio->GetSystem()));
    // A zero delay is answered without needing a system, so null is accepted here.
    EXPECT_EQ(0u, AudioManager::ScaleStartDelayToOutputRate(0, nullptr));
    MonoObject* source = GetManagedWrapper(m_Source);
    uint64_t delay = 300;
    Call("PlayDelayed", {source, &delay});
    m_Audio->Update();
    // These two renders pin the start to the sample: starting one frame early would make the first
    // count 1, one frame late would make the second 99.
    EXPECT_EQ(0u, SoundingFrames(300));
    EXPECT_EQ(100u, SoundingFrames(100));
}

// The largest delay is 2^64 once made a double: it stays the largest, and
// the clock it is added to does not wrap round to a start at once.
TEST_F(AudioSourceCallTest, TheLargestDelayNeverStarts)
{
    EXPECT_EQ(UINT64_MAX, AudioManager::ScaleStartDelayToOutputRate(UINT64_MAX, m_Audio->GetSystem()));
    // Moves the clock off zero first. With the clock at 100, adding 2^64 - 1 in 64 bits would wrap
    // to 99, a moment already past, and the sound would start immediately.
    SoundingFrames(100);
    MonoObject* source = GetManagedWrapper(m_Source);
    uint64_t delay = UINT64_MAX;
    Call("PlayDelayed", {source, &delay});
    m_Audio->Update();
    EXPECT_EQ(0u, SoundingFrames(300));
}

TEST_F(AudioSourceCallTest, CallsOnADestroyedSourceRaiseNullReference)
{
    // The wrapper is fetched while the source is alive; it stays usable as a managed object after
    // the native one is gone.
    MonoObject* source = GetManagedWrapper(m_Source);
    GameObject& gameObject = m_Source->GetGameObject();
    // Detached before it is destroyed, so the game object does not keep a pointer to a dead
    // component.
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(m_Source));
    DestroySingleObject(m_Source);
    m_Source = nullptr;
    float volume = 0.5f;
    for (const char* method : {"Play", "Pause", "Stop", "IsPlaying", "GetTime"})
    {
        Call(method, {source});
        EXPECT_EQ("System.NullReferenceException", m_Thrown) << method;
    }
    Call("SetVolume", {source, &volume});
    EXPECT_EQ("System.NullReferenceException", m_Thrown);
}

} // namespace
} // namespace MirelTest
