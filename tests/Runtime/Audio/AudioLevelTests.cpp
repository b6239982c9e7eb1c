// A level written by the data-folder builder: a clip the builder generated,
// a source that plays it on awake and a listener. The recorded mix shows the
// source sounding from the first sample of the frame after the load.

#include "AudioTestFixture.h"

#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <cmath>

namespace Mirel
{

namespace
{

#ifdef MIREL_AUDIO_TEST_DATA_DIR

double RMS(const std::vector<float>& stereo, size_t first, size_t frames)
{
    double sum = 0;
    for (size_t i = first; i < first + frames; ++i)
        sum += double(stereo[i * 2]) * stereo[i * 2];
    return std::sqrt(sum / double(frames));
}

TEST_F(AudioTest, PlayOnAwakeSourceOfALoadedLevelSoundsFromTheNextFrame)
{
    RegisterClassesForTest<DelayedCallManager>();
    DelayedCallManager* calls = CreateManagerInSlot<DelayedCallManager>(kDelayedCallManagerSlot);
    std::vector<float> mix;
    SetAudioMixRecorder([&mix](const float* samples, size_t frames)
                        { mix.insert(mix.end(), samples, samples + frames * 2); });
    const bool wasPlaying = IsGamePlaying();
    SetIsGamePlaying(true);
    const size_t kFrame = 735; // one frame at 60 per second
    auto frame = [&]()
    {
        calls->Update(DelayedCallManager::kRunStartupFrame);
        manager->Update();
        manager->GetSystem()->Render(nullptr, kFrame);
    };

    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(MIREL_AUDIO_TEST_DATA_DIR);
    std::vector<int> loadedIDs;
    {
        PathNamePersistentManager persistent(2);
        ResetLevelState(0);
        {
            PreloadManager preload;
            // Additive: the test's own managers stay.
            PreloadLevelOperation* operation = preload.LoadLevel("level0", "", 1, kLoadLevelAdditive, true);
            preload.UpdatePreloading();
            ASSERT_TRUE(operation->IsDone());
            loadedIDs = operation->GetLoadedIDs();
            operation->Release();
        }
        // The rest of the load's frame: the manager's update and its mix.
        manager->Update();
        manager->GetSystem()->Render(nullptr, kFrame);
        frame();
        frame();

        AudioSource* source = nullptr;
        AudioClip* clip = nullptr;
        for (int id : loadedIDs)
        {
            if (Object* object = Object::LookupInstanceID(id))
            {
                source = source ? source : dynamic_cast<AudioSource*>(object);
                clip = clip ? clip : dynamic_cast<AudioClip*>(object);
            }
        }
        ASSERT_NE(nullptr, source);
        ASSERT_NE(nullptr, clip);
        EXPECT_EQ(44100, clip->GetFrequency()) << "the builder generated the clip's WAVE data";
        EXPECT_FLOAT_EQ(0.5f, clip->GetLength());
        EXPECT_TRUE(source->IsPlaying());
        ASSERT_NE(nullptr, manager->GetFirstListener()) << "the level's listener joined the manager";

        ASSERT_EQ(3 * kFrame * 2, mix.size()) << "three frames recorded";
        EXPECT_EQ(0.0, RMS(mix, 0, kFrame)) << "the load's own frame is silent";
        EXPECT_NE(0.0f, mix[kFrame * 2 + 2]) << "the next frame sounds from its start";
        // A 1 kHz sine at 0.5: the next two frames together hold whole
        // periods, at the level of the frames after.
        const double first = RMS(mix, kFrame, kFrame);
        const double second = RMS(mix, 2 * kFrame, kFrame);
        EXPECT_NEAR(first, second, first * 0.02);
        EXPECT_GT(first, 0.1);

        for (int id : loadedIDs)
        {
            Object* object = Object::LookupInstanceID(id);
            if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
            {
                for (int i = gameObject->GetComponentCount() - 1; i >= 0; --i)
                {
                    Component* component = gameObject->GetComponentPtrAtIndex(i);
                    gameObject->RemoveComponentAtIndex(i);
                    DestroySingleObject(component);
                }
                DestroySingleObject(gameObject);
            }
        }
        for (int id : loadedIDs)
            if (AudioClip* loaded = dynamic_cast<AudioClip*>(Object::LookupInstanceID(id)))
                DestroySingleObject(loaded);
    }
    SetCurrentDirectory(previous);
    SetAudioMixRecorder(nullptr);
    SetIsGamePlaying(wasPlaying);
    SetManagerPtrInContext(kDelayedCallManagerSlot, nullptr);
    DestroySingleObject(calls);
}

#endif

} // namespace

} // namespace Mirel
