/*
 * Gives each audio test a fresh time manager and audio manager, with the kit mixing into memory
 * instead of a device. A test builds clips, sources and listeners with the Make methods, calls
 * Play, lets the manager's Update release the sound, and reads the mix with Render. Nothing moves
 * on by itself: time in the mix passes only as frames are rendered. The fixture records the clips
 * and game objects it makes and destroys them in TearDown, before the managers.
 */
#pragma once

// An audio manager on the loopback device, clips made from WAV bytes and
// game objects carrying sources and listeners; the test renders the mix.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "support/ClassRegistration.h"
#include "support/ManagerFixture.h"
#include "support/MixAnalysis.h"
#include "support/WavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirel
{

class AudioTest : public ::testing::Test
{
protected:
    static const int kRate = 44100;

    void SetUp() override
    {
        // The block runs only when the registration returns true; the calls after it are made for
        // every test.
        if (RegisterClassesForTest<GameObject, Transform, AudioSource, AudioListener, AudioClip, AudioManager,
                                   TimeManager>(200))
        {
            GameObject::InitializeMessageIdentifiers();
            AudioSource::InitializeClass();
            AudioListener::InitializeClass();
            GameObject::InitializeMessageHandlers();
        }
        Object::CallPostInitializeForAllClasses();
        Behaviour::InitializeClass();
        // Both switches are set before the manager awakes, because its awake starts the kit.
        SetAudioOutputNoSound(true);
        SetAudioLoopbackFollowsFrames(false);
        time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
        manager = CreateManagerInSlot<AudioManager>(kAudioManagerSlot);
        // Comes between creating and awaking the manager, the only point where a setting can still
        // affect the first start.
        Configure(*manager);
        manager->AwakeObject(0);
    }

    // Settings a test wants before the kit starts.
    virtual void Configure(AudioManager&) {}

    void TearDown() override
    {
        // Sources go before the clips they play, and the clips before the manager whose kit holds
        // their sounds.
        for (GameObject* gameObject : m_GameObjects)
        {
            // Counting down keeps the remaining indices valid while components are removed.
            for (int i = gameObject->GetComponentCount() - 1; i >= 0; --i)
            {
                Component* component = gameObject->GetComponentPtrAtIndex(i);
                gameObject->RemoveComponentAtIndex(i);
                DestroySingleObject(component);
            }
            DestroySingleObject(gameObject);
        }
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        // The slot is emptied first, so that nothing can reach the manager through it during or
        // after its destruction.
        SetManagerPtrInContext(kAudioManagerSlot, nullptr);
        DestroySingleObject(manager);
        SetManagerPtrInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(time);
        Behaviour::CleanupClass();
        // These switches outlive the fixture, so both are set to the opposite of what SetUp chose.
        SetAudioOutputNoSound(false);
        SetAudioLoopbackFollowsFrames(true);
    }

    // Type and 3D flag are set before the awake, which makes the sound from them. The fixture owns
    // the clip; a failed decode still returns one, with a null sound.
    AudioClip* MakeClip(const std::vector<uint8_t>& wav, bool is3D = false, int type = AudioClip::kTypeWAV)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID));
        clip->m_3D = is3D;
        clip->m_Type = type;
        clip->SetAudioData(wav);
        clip->AwakeObject(0);
        m_Clips.push_back(clip);
        return clip;
    }

    // The object is activated once its transform is in place, so a component added afterwards
    // joins an active object straight away.
    GameObject* MakeGameObject(const Vector3f& position = Vector3f::zero)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(Transform::kClassID));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        transform->SetPosition(position);
        gameObject->Activate();
        m_GameObjects.push_back(gameObject);
        return gameObject;
    }

    AudioSource* MakeSource(AudioClip* clip, const Vector3f& position = Vector3f::zero)
    {
        GameObject* gameObject = MakeGameObject(position);
        AudioSource* source = static_cast<AudioSource*>(Object::Produce(AudioSource::kClassID));
        source->Reset();
        // Set before the source is attached, so that it already has its clip when it joins the
        // active object.
        source->SetAudioClip(clip);
        gameObject->AddComponentInternal(source);
        return source;
    }

    AudioListener* MakeListener(const Vector3f& position = Vector3f::zero)
    {
        GameObject* gameObject = MakeGameObject(position);
        AudioListener* listener = static_cast<AudioListener*>(Object::Produce(AudioListener::kClassID));
        gameObject->AddComponentInternal(listener);
        return listener;
    }

    // Returns two interleaved floats per frame: elements 0 and 1 are the two sides of the first
    // frame. Each call continues where the last one ended.
    std::vector<float> Render(size_t frames)
    {
        std::vector<float> out(frames * 2);
        EXPECT_EQ(kAudioOK, manager->GetSystem()->Render(out.data(), frames));
        return out;
    }

    AudioManager* manager = nullptr;
    TimeManager* time = nullptr;

private:
    // Everything made through the Make methods, kept for TearDown; a test must not destroy these
    // itself.
    std::vector<GameObject*> m_GameObjects;
    std::vector<AudioClip*> m_Clips;
};

} // namespace Mirel
