// 5,000 boxes made at one point and the first step, the way the engine sets
// a body up (a collider's static actor, then the body: made without shapes,
// its box added, its mass taken from the box, the collider's actor
// released), beside plain Bullet making the same pile and stepping once in
// the same run, its pair cache held to the kit's cap of pairs by a filter
// (without a cap every box touches every other: 12.5 million pairs). Bullet's tree of boxes is a chain when every box
// has the same centre, so each body entering the world walks all the others, once per change of the body: the ratio
// shows whether the kit's entries beside the chain's last leaf keep that walk out of the set-up (about 2 with the
// walks, about 1 without them).

#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"
#include "benchmarks/support/BaselineRatio.h"

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Mirel;

namespace
{

const float kPileStep = 0.02f;
const int kPairCap = 16384; // the kit's cap of pairs a scene

// Bullet's own group test, and no pair past the cap.
struct CappedPairs : btOverlapFilterCallback
{
    btOverlappingPairCache* cache = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
               (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0 &&
               cache->getNumOverlappingPairs() < kPairCap;
    }
};

void KitPile(int count)
{
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    PhysicsShapeDesc box;
    box.boxHalfExtents = Vector3f(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < count; ++i)
    {
        PhysicsActorDesc collider;
        collider.shapes.push_back(box);
        const PhysicsActorHandle staticActor = scene->CreateActor(collider);
        PhysicsActorDesc bodyDesc;
        bodyDesc.hasBody = true;
        const PhysicsActorHandle body = scene->CreateActor(bodyDesc);
        scene->ReleaseActor(staticActor);
        scene->CreateShape(body, box);
        scene->UpdateMassFromShapes(body, 0.0f, 1.0f);
    }
    scene->Step(kPileStep);
}

void BulletPile(int count)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    CappedPairs cap;
    cap.cache = world.getPairCache();
    cap.cache->setOverlapFilterCallback(&cap);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    bodies.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    world.stepSimulation(kPileStep, 0, kPileStep);
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}

void BM_PileOfBoxesMadeAndStepped(benchmark::State& state)
{
    const int count = int(state.range(0));
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        KitPile(count);
    ratio.Report(state, [count] { BulletPile(count); });
    state.counters["bodies"] = double(count);
}
BENCHMARK(BM_PileOfBoxesMadeAndStepped)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
