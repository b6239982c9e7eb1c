// One step of the game's tower in the physics kit, beside the same scene
// stepped by plain Bullet with the same settings in the same run: the ratio is
// the kit's overhead (per-contact materials, reports, kinematic targets,
// joints and the bookkeeping around them).

#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/TowerScene.h"

#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

// The tower in a bare Bullet world: the kit's solver settings and shapes
// (the skin width taken off every box), frictions chosen so that Bullet's
// product of two bodies' frictions gives the kit's averaged static values.
class PlainBulletTower
{
public:
    // Builds the static ground first, then the blocks: one body per placement, or one body per
    // layer of three when merged is set.
    explicit PlainBulletTower(const std::vector<TowerBlockPlacement>& layout, bool merged)
        : m_Dispatcher(&m_Configuration)
        , m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        m_World.setGravity(btVector3(0, -9.81f, 0));
        btContactSolverInfo& info = m_World.getSolverInfo();
        info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS |
                            SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_RANDMIZE_ORDER;
        info.m_numIterations = 20;
        const float skin = 0.005f;
        // Bullet multiplies the two bodies' frictions, so block on block gives the square of this
        // root, kTowerTopStaticFriction itself.
        const float blockFriction = std::sqrt(kTowerTopStaticFriction);
        // Mass 0 makes the ground static. Dividing by blockFriction cancels the block's factor in
        // the product, leaving the average of 0.6 and the top value: were that 0.4, the ground
        // would get 0.5 / 0.632 = 0.791, and 0.791 * 0.632 = 0.5.
        AddBody(std::make_unique<btBoxShape>(btVector3(30 - skin, 1 - skin, 30 - skin)), btTransform::getIdentity(),
                btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)), 0.0f, btVector3(0, 0, 0),
                0.5f * (0.6f + kTowerTopStaticFriction) / blockFriction);
        const btVector3 half(kTowerBlockLength / 2 - skin, kTowerBlockHeight / 2 - skin, kTowerBlockWidth / 2 - skin);
        if (!merged)
        {
            for (const TowerBlockPlacement& b : layout)
                AddBody(std::make_unique<btBoxShape>(half), btTransform::getIdentity(),
                        btTransform(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                                    btVector3(b.position.x, b.position.y, b.position.z)),
                        kTowerBlockMass, btVector3(0.7f, 6.65f, 6.3f), blockFriction);
            return;
        }
        // The layout must list three blocks a layer, layer after layer, with the middle one
        // second: layer 2 reads entries 6 to 8 and takes 7 as its centre.
        for (int layer = 0; layer < kTowerLayers; ++layer)
        {
            const TowerBlockPlacement& centre = layout[size_t(layer * 3 + 1)];
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f offset = layout[size_t(layer * 3 + k)].position - centre.position;
                // Odd layers spread their blocks along world z, even ones along x.
                const float across = (layer % 2 == 1) ? offset.z : offset.x;
                lo = std::fmin(lo, across - kTowerBlockWidth / 2);
                hi = std::fmax(hi, across + kTowerBlockWidth / 2);
            }
            const float a = 1.5f, b = kTowerBlockHeight / 2, c = 1.5f, mass = 3 * kTowerBlockMass, scale = mass * 3.5f;
            // The box spans the layer's real extent while the body's origin stays on the middle
            // block. With width 1 and offsets -1, 0 and 1.1, lo is -1.5 and hi 1.6: the half
            // extent is 1.55 less the skin, the shift 0.05. The inertia is that of a solid box
            // with half sides a, b and c, times 3.5, whatever the measured extent.
            AddBody(
                std::make_unique<btBoxShape>(btVector3(half.x(), half.y(), (hi - lo) / 2 - skin)),
                btTransform(btQuaternion::getIdentity(), btVector3(0, 0, (hi + lo) / 2)),
                btTransform(btQuaternion(centre.rotation.x, centre.rotation.y, centre.rotation.z, centre.rotation.w),
                            btVector3(centre.position.x, centre.position.y, centre.position.z)),
                mass, btVector3((b * b + c * c) / 3 * scale, (a * a + c * c) / 3 * scale, (a * a + b * b) / 3 * scale),
                blockFriction);
        }
    }

    // The bodies leave the world while both still exist; the members' own destruction frees the
    // bodies before the world.
    ~PlainBulletTower()
    {
        for (auto& body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }

    // With 0 substeps Bullet advances by exactly the time given, in one step, and carries no
    // remainder over to the next call.
    void Step() { m_World.stepSimulation(kTowerStep, 0, kTowerStep); }

private:
    void AddBody(std::unique_ptr<btBoxShape> box, const btTransform& child, const btTransform& pose, float mass,
                 const btVector3& inertia, float friction)
    {
        // Taken before the move below empties the pointer.
        btCollisionShape* shape = box.get();
        m_Shapes.push_back(std::move(box));
        // Only a shifted box needs a compound around it. The test looks at the offset alone, which
        // suffices because the callers pass no child rotation.
        if (!(child.getOrigin().length2() == 0.0f))
        {
            auto compound = std::make_unique<btCompoundShape>(false);
            compound->addChildShape(child, shape);
            shape = compound.get();
            m_Compounds.push_back(std::move(compound));
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        // Without a motion state, the body takes its starting pose from here.
        info.m_startWorldTransform = pose;
        info.m_friction = friction;
        info.m_restitution = 0.0f;
        info.m_linearDamping = 0.0f;
        // Bullet scales the spin by (1 - damping) to the power of the time step, which makes this
        // exp(-0.05 * step): about 4.9% lost in a second.
        info.m_angularDamping = 1.0f - std::exp(-0.05f);
        auto body = std::make_unique<btRigidBody>(info);
        // Speeds are never below zero, so no block falls asleep and each step solves the whole
        // tower.
        body->setSleepingThresholds(0.0f, 0.0f);
        m_World.addRigidBody(body.get());
        m_Bodies.push_back(std::move(body));
    }

    // The world is built on the four members above it, so they must be declared first. Compounds
    // follow the shapes they point to, and bodies come last, so that each is destroyed before what
    // it uses.
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::vector<std::unique_ptr<btBoxShape>> m_Shapes;
    std::vector<std::unique_ptr<btCompoundShape>> m_Compounds;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
};

void StepTower(benchmark::State& state, bool merged)
{
    const std::vector<TowerBlockPlacement> layout = MakeTowerLayout(1);
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    const KitTower tower = merged ? BuildKitMergedTower(*scene, layout) : BuildKitTower(*scene, layout);
    PlainBulletTower plain(layout, merged);
    // Both settle for a second before timing.
    for (int i = 0; i < 50; ++i)
    {
        scene->Step(kTowerStep);
        plain.Step();
    }
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        scene->Step(kTowerStep);
    // The plain tower steps only here and while settling, so it has not moved on with the timed
    // loop.
    ratio.Report(state, [&plain] { plain.Step(); });
    state.counters["bodies"] = double(tower.bodies.size());
}

void BM_TowerStep54AwakeBlocks(benchmark::State& state)
{
    StepTower(state, false);
}
BENCHMARK(BM_TowerStep54AwakeBlocks)->Unit(benchmark::kMillisecond);

void BM_TowerStepMergedLayerBodies(benchmark::State& state)
{
    StepTower(state, true);
}
BENCHMARK(BM_TowerStepMergedLayerBodies)->Unit(benchmark::kMillisecond);

} // namespace
