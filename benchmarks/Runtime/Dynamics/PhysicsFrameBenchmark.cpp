// The physics part of a player frame for the game's tower while every block
// is awake: the fixed step (simulation, pose write-back to 54 transforms, the
// collision messages of blocks whose scripts ask for none) and the
// interpolation, beside the kit's own step of the same scene in the same run
// (the ratio is what the engine components add to the kit).
//
// RelWithDebInfo build on the development machine (8 cores shared by other
// builds): about 570 us a frame against 460 us for the kit's step alone
// (ratio 1.23). The headless player's frame without physics work (the same
// level asleep, no cameras yet) takes about 120 us, so the awake tower's
// physics is about four fifths of such a frame.

#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/TowerScene.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include "Platform/physics/PhysicsScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace Mirel;

struct EngineTower
{
    PhysicsManager* physics = nullptr;
    TimeManager* time = nullptr;
    std::vector<Rigidbody*> bodies;
};

GameObject* NewBox(const char* name, const Vector3f& position, const Quaternionf& rotation, const Vector3f& size,
                   bool withBody)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->Activate();
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    if (withBody)
        AddComponent(*gameObject, Rigidbody::kClassID, nullptr, nullptr);
    static_cast<BoxCollider*>(AddComponent(*gameObject, BoxCollider::kClassID, nullptr, nullptr))->SetSize(size);
    return gameObject;
}

EngineTower& GetTower()
{
    static EngineTower tower = []
    {
        EngineTower made;
        RegisterClassesForTest<GameObject, Component, Transform, Rigidbody, Collider, BoxCollider, PhysicMaterial,
                               PhysicsManager, TimeManager>(200);
        GameObject::InitializeMessageIdentifiers();
        Rigidbody::InitializeClass();
        Collider::InitializeClass();
        GameObject::InitializeMessageHandlers();
        TagManager::RegisterDefaultTagsAndLayers();
        PhysicsManager::InitializePhysics();
        made.time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
        made.time->SetFixedDeltaTime(MirelTest::kTowerStep);
        made.time->AwakeObject(0);
        SetManagerPtrInContext(kTimeManagerSlot, made.time);
        made.physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
        made.physics->Reset();
        SetManagerPtrInContext(kPhysicsManagerSlot, made.physics);
        made.physics->AwakeObject(0);

        NewBox("Ground", Vector3f(0, -1.0f, 0), Quaternionf::identity(), Vector3f(60, 2, 60), false);
        const Vector3f size(MirelTest::kTowerBlockLength, MirelTest::kTowerBlockHeight, MirelTest::kTowerBlockWidth);
        for (const MirelTest::TowerBlockPlacement& block : MirelTest::MakeTowerLayout(1))
        {
            // The layout's blocks lie along z; the engine's along x.
            const Quaternionf alongX = AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) / 2);
            GameObject* gameObject = NewBox("Block", block.position, block.rotation * alongX, size, true);
            Rigidbody* body = gameObject->QueryComponent<Rigidbody>();
            body->SetMass(MirelTest::kTowerBlockMass);
            made.bodies.push_back(body);
        }
        return made;
    }();
    return tower;
}

void WakeAll(EngineTower& tower)
{
    for (Rigidbody* body : tower.bodies)
        body->WakeUp();
}

void BM_AwakeTowerPhysicsFrame(benchmark::State& state)
{
    EngineTower& tower = GetTower();
    double time = tower.time->GetCurTime();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        WakeAll(tower);
        // One fixed step a frame, as at 50 frames a second.
        time += MirelTest::kTowerStep;
        tower.time->SetTime(time);
        tower.physics->BeforeFixedSteps();
        while (tower.time->StepFixedTime())
            tower.physics->FixedStep();
        tower.physics->AfterFixedSteps();
    }
    ratio.Report(state,
                 [&tower]
                 {
                     WakeAll(tower);
                     GetPhysicsScene()->Step(MirelTest::kTowerStep);
                 });
}
BENCHMARK(BM_AwakeTowerPhysicsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
