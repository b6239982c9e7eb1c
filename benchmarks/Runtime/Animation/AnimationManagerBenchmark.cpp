// The animation manager's frame update over 100 Animation components, each
// playing a looping clip that moves and turns 20 child transforms, beside
// the same poses evaluated from the same curves and written through the
// transforms' setters one by one; and the same components with two layers
// and a running cross-fade beside those playing one state.

#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace Mirel
{
namespace
{

constexpr int kComponents = 100;
constexpr int kBones = 20;

GameObject* NewObject(const std::string& name)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    gameObject->Activate();
    AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr);
    return gameObject;
}

AnimationClip* MakeClip(const char* name = "wave", float phase = 0.0f)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID));
    clip->SetName(name);
    clip->SetWrapMode(kWrapModeLoop);
    for (int bone = 0; bone < kBones; ++bone)
    {
        Vector3Curve position;
        QuaternionCurve rotation;
        position.path = rotation.path = "b" + std::to_string(bone);
        for (int key = 0; key < 4; ++key)
        {
            const float t = float(key) * 0.5f;
            position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(std::sin(t + bone + phase), float(bone), 0.0f)));
            const float angle = 0.3f * float(key + bone) + phase;
            rotation.curve.AddKey(
                KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle))));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
    }
    clip->AwakeObject(kDidLoadFromDisk);
    return clip;
}

struct Scene
{
    enum Playback
    {
        // One looping state.
        kOneState,
        // Layer 0 cross-fading (for good) from one looping state to another,
        // layer 1 playing a third at weight 0.5, all on the same transforms.
        kLayeredCrossFade,
    };

    explicit Scene(Playback playback = kOneState)
    {
        for (int classID : {GameObject::kClassID, Transform::kClassID, AnimationClip::kClassID,
                            AnimationManager::kClassID, TimeManager::kClassID, NotificationManager::kClassID})
            if (!Object::ClassIDToRTTI(classID))
                registerNeeded = true;
        if (registerNeeded)
        {
            RegisterClassStartup<GameObject>();
            RegisterClassStartup<Component>();
            RegisterClassStartup<Transform>();
            RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
            RegisterClassStartup<Animation>(Animation::InitializeClass, Animation::CleanupClass);
            RegisterClassStartup<AnimationClip>();
            RegisterClassStartup<AnimationManager>();
            RegisterClassStartup<TimeManager>();
            RegisterClassStartup<NotificationManager>();
            Object::InitializeAllClasses();
            GameObject::InitializeMessageIdentifiers();
            Object::CallPostInitializeForAllClasses();
            GameObject::InitializeMessageHandlers();
        }
        SetIsGamePlaying(true);
        // The scenes of one run share the time manager; each has its own
        // animation manager, so that each update runs only its components.
        time = GetTimeManager() ? GetTimeManager() : static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
        SetManagerPtrInContext(kTimeManagerSlot, time);
        manager = static_cast<AnimationManager*>(Object::Produce(AnimationManager::kClassID));
        SetManagerPtrInContext(kAnimationManagerSlot, manager);
        if (!GetNotificationManagerPtr())
            SetManagerPtrInContext(kNotificationManagerSlot,
                                   static_cast<GameManager*>(Object::Produce(NotificationManager::kClassID)));
        clip = MakeClip();
        AnimationClip* walk = playback == kLayeredCrossFade ? MakeClip("walk", 0.5f) : nullptr;
        AnimationClip* over = playback == kLayeredCrossFade ? MakeClip("over", 1.0f) : nullptr;
        now = time->GetCurTime();
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject* root = NewObject("root");
            for (int bone = 0; bone < kBones; ++bone)
            {
                GameObject* child = NewObject("b" + std::to_string(bone));
                Transform* transform = child->QueryComponent<Transform>();
                transform->SetParent(root->QueryComponent<Transform>());
                bones.push_back(transform);
            }
            Animation* animation = static_cast<Animation*>(Object::Produce(Animation::kClassID));
            if (playback == kLayeredCrossFade)
                animation->SetClips({PPtr<AnimationClip>(clip), PPtr<AnimationClip>(walk), PPtr<AnimationClip>(over)});
            else
                animation->SetClips({PPtr<AnimationClip>(clip)});
            animation->SetClip(PPtr<AnimationClip>(clip));
            root->AddComponentInternal(animation);
            animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
            if (playback == kLayeredCrossFade)
            {
                AnimationState* overlay = animation->GetStates()[2];
                overlay->SetLayer(1);
                overlay->SetEnabled(true);
                overlay->SetWeight(0.5f);
                // Long enough to run through the whole measurement (300 000
                // updates), short enough to be a fade (weight change at least
                // 0.0001 per second).
                animation->CrossFade(*animation->GetStates()[1], 5000.0f, Animation::kStopSameLayer, true);
            }
        }
    }

    // One frame later than the last, also across the runs of a benchmark
    // (the scene outlives them): the states never see time go back.
    void Step()
    {
        now += 1.0 / 60.0;
        time->SetTime(now);
        manager->Update();
    }

    bool registerNeeded = false;
    TimeManager* time = nullptr;
    AnimationManager* manager = nullptr;
    AnimationClip* clip = nullptr;
    std::vector<Transform*> bones;
    double now = 0.0;
};

void BM_ManagerUpdateOf100AnimationsOf20Transforms(benchmark::State& state)
{
    static Scene scene;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        scene.Step();
    double direct = 0.0;
    ratio.Report(state,
                 [&]
                 {
                     direct += 1.0 / 60.0;
                     const float t = float(std::fmod(direct, 1.5));
                     for (size_t i = 0; i < scene.bones.size(); ++i)
                     {
                         const size_t bone = i % kBones;
                         Transform* transform = scene.bones[i];
                         transform->SetLocalPosition(scene.clip->GetPositionCurves()[bone].curve.EvaluateClamp(t));
                         transform->SetLocalRotation(
                             NormalizeSafe(scene.clip->GetRotationCurves()[bone].curve.EvaluateClamp(t)));
                     }
                 });
    state.counters["us per update"] = benchmark::Counter(state.counters["subject ns"].value / 1000.0);
}
BENCHMARK(BM_ManagerUpdateOf100AnimationsOf20Transforms)->Unit(benchmark::kMicrosecond);

// Two layers and a running cross-fade (three states blended per transform,
// weights shared by layer) beside the same components playing one state.
void BM_ManagerUpdateOf100LayeredCrossFades(benchmark::State& state)
{
    static Scene layered(Scene::kLayeredCrossFade);
    static Scene single(Scene::kOneState);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        layered.Step();
    ratio.Report(state, [&] { single.Step(); });
    state.counters["us per update"] = benchmark::Counter(state.counters["subject ns"].value / 1000.0);
    state.counters["one-state us"] = benchmark::Counter(state.counters["baseline ns"].value / 1000.0);
}
BENCHMARK(BM_ManagerUpdateOf100LayeredCrossFades)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Mirel
