#pragma once

// Animation components on the rendering test scene: the animation classes
// registered beside the rendering ones, the time, animation and notification
// managers in their slots, the game playing, a bridge that records the
// events that fire (and runs a test's action inside the receiver), and
// small clips made on the spot.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "support/ManagerFixture.h"
#include "support/RenderSceneFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// Records "<function> <time>" of each event fired and runs the test's hook.
class RecordingAnimationBridge : public AnimationScriptBridge
{
public:
    void FireEvent(AnimationEvent& event, AnimationState& state, Animation& animation) override
    {
        char time[32];
        std::snprintf(time, sizeof(time), "%g", double(event.time));
        fired.push_back(event.functionName + " " + time);
        if (hook)
            hook(event, state, animation);
    }
    bool ResolveScriptField(Component&, const std::string&, void*&, int&) override { return false; }
    void ReleaseStateWrapper(uint32_t) override { ++releasedWrappers; }

    std::vector<std::string> fired;
    std::function<void(AnimationEvent&, AnimationState&, Animation&)> hook;
    int releasedWrappers = 0;
};

class AnimationTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (RegisterClassesForTest<Animation, AnimationClip, AnimationManager, TimeManager, NotificationManager>(200))
            GameObject::InitializeMessageHandlers();
        Animation::InitializeClass();
        m_WasPlaying = IsGamePlaying();
        SetIsGamePlaying(true);
        m_Time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
        m_Manager = CreateManagerInSlot<AnimationManager>(kAnimationManagerSlot);
        m_Notifications = CreateManagerInSlot<NotificationManager>(kNotificationManagerSlot);
        SetAnimationScriptBridge(&m_Bridge);
    }

    void TearDown() override
    {
        RenderSceneTest::TearDown();
        for (int slot : {kTimeManagerSlot, kAnimationManagerSlot, kNotificationManagerSlot})
            SetManagerPtrInContext(slot, nullptr);
        SetAnimationScriptBridge(nullptr);
        Animation::CleanupClass();
        SetIsGamePlaying(m_WasPlaying);
    }

    // A clip of the name and wrap mode, awoken (its range computed on demand).
    AnimationClip* NewClip(const char* name, int wrapMode = 0)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID));
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        return clip;
    }

    // Position keys (time, x) with zero slopes along x at path.
    static void AddPositionCurve(AnimationClip& clip, const char* path, std::vector<std::pair<float, float>> keys)
    {
        Vector3Curve curve;
        curve.path = path;
        for (const auto& key : keys)
            curve.curve.AddKey(KeyframeTpl<Vector3f>(key.first, Vector3f(key.second, 0.0f, 0.0f)));
        clip.GetPositionCurves().push_back(curve);
    }

    static void AddEvent(AnimationClip& clip, const char* function, float time)
    {
        AnimationEvent event;
        event.functionName = function;
        event.time = time;
        clip.GetEvents().push_back(event);
    }

    // The component's first state of the name, or none.
    static AnimationState* FindState(Animation* animation, const std::string& name)
    {
        for (AnimationState* state : animation->GetStates())
            if (state->GetName() == name)
                return state;
        return nullptr;
    }

    // Awakes the clips (as a load does) and an Animation on the game object
    // playing the first of them.
    Animation* AddAnimation(GameObject* gameObject, std::vector<AnimationClip*> clips, bool play = true)
    {
        for (AnimationClip* clip : clips)
            clip->AwakeObject(kDidLoadFromDisk);
        Animation* animation = static_cast<Animation*>(Object::Produce(Animation::kClassID));
        animation->SetPlayAutomatically(false);
        Animation::Clips list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation->SetClips(list);
        if (!clips.empty())
            animation->SetClip(PPtr<AnimationClip>(clips.front()));
        std::string error;
        gameObject->AddComponentInternal(animation);
        animation->SetPlayAutomatically(play);
        animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return animation;
    }

    bool m_WasPlaying = false;
    TimeManager* m_Time = nullptr;
    AnimationManager* m_Manager = nullptr;
    NotificationManager* m_Notifications = nullptr;
    RecordingAnimationBridge m_Bridge;
};

} // namespace MirelTest
