// The animation manager's frame update over 100 Animation components, each
// playing a looping clip that moves and turns 20 child transforms, beside
// the same poses evaluated from the same curves and written through the
// transforms' setters one by one.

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

AnimationClip* MakeClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID));
    clip->SetName("wave");
    clip->SetWrapMode(kWrapModeLoop);
    for (int bone = 0; bone < kBones; ++bone)
    {
        Vector3Curve position;
        QuaternionCurve rotation;
        position.path = rotation.path = "b" + std::to_string(bone);
        for (int key = 0; key < 4; ++key)
        {
            const float t = float(key) * 0.5f;
            position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(std::sin(t + bone), float(bone), 0.0f)));
            const float angle = 0.3f * float(key + bone);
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
    Scene()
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
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
        SetManagerPtrInContext(kTimeManagerSlot, time);
        manager = static_cast<AnimationManager*>(Object::Produce(AnimationManager::kClassID));
        SetManagerPtrInContext(kAnimationManagerSlot, manager);
        SetManagerPtrInContext(kNotificationManagerSlot,
                               static_cast<GameManager*>(Object::Produce(NotificationManager::kClassID)));
        clip = MakeClip();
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
            animation->SetClips({PPtr<AnimationClip>(clip)});
            animation->SetClip(PPtr<AnimationClip>(clip));
            root->AddComponentInternal(animation);
            animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        }
    }

    bool registerNeeded = false;
    TimeManager* time = nullptr;
    AnimationManager* manager = nullptr;
    AnimationClip* clip = nullptr;
    std::vector<Transform*> bones;
};

void BM_ManagerUpdateOf100AnimationsOf20Transforms(benchmark::State& state)
{
    static Scene scene;
    double now = 0.0;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        now += 1.0 / 60.0;
        scene.time->SetTime(now);
        scene.manager->Update();
    }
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

} // namespace
} // namespace Mirel
