// The kit's solver against Bullet's own: a heap of boxes dropped at one
// spot (thousands of contact rows in its first steps) settles to the same
// poses, bit for bit, and once the heap has spread the kit's solver holds
// no more than a few steps' rows, where Bullet's keeps the first step's; a
// standing tower's rows are kept from step to step.

#include "Platform/physics/PhysicsConstraintSolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Mirel;

namespace
{

// Reads the row pools' room of either solver.
template <class Solver>
class Measured : public Solver
{
public:
    int ContactRoom() const { return this->m_tmpSolverContactConstraintPool.capacity(); }
    int FrictionRoom() const { return this->m_tmpSolverContactFrictionConstraintPool.capacity(); }
};

// Boxes the size of the tower's blocks over a floor, stepped with the
// tower's solver settings: 54 all at the origin, or stacked as a tower of
// the given layers of three, turned alternately; the boxes' poses after
// each step.
template <class Solver>
struct Heap
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    Measured<Solver> solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape box{btVector3(1.475f, 0.295f, 0.49f)};
    btStaticPlaneShape floor{btVector3(0, 1, 0), 0};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit Heap(int towerLayers = 0)
    {
        world.getSolverInfo().m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS |
                                             SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_RANDMIZE_ORDER;
        bodies.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, &floor));
        btVector3 inertia;
        box.calculateLocalInertia(2.0f, inertia);
        for (int i = 0; i < (towerLayers ? 3 * towerLayers : 54); ++i)
        {
            btTransform pose = btTransform::getIdentity();
            pose.setOrigin(btVector3(0, 0.3f + 0.01f * float(i), 0));
            if (towerLayers)
            {
                const int layer = i / 3, slot = i % 3 - 1;
                if (layer % 2)
                    pose.setRotation(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
                pose.setOrigin(btVector3(layer % 2 ? 0.0f : float(slot), 0.295f + 0.59f * float(layer),
                                         layer % 2 ? float(slot) : 0.0f));
            }
            bodies.push_back(std::make_unique<btRigidBody>(2.0f, nullptr, &box, inertia));
            bodies.back()->setWorldTransform(pose);
        }
        for (auto& body : bodies)
            world.addRigidBody(body.get());
    }
    ~Heap()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
    std::vector<btScalar> Poses() const
    {
        std::vector<btScalar> poses;
        for (const auto& body : bodies)
        {
            const btTransform& pose = body->getWorldTransform();
            for (int i = 0; i < 3; ++i)
                poses.push_back(pose.getOrigin()[i]);
            const btQuaternion rotation = pose.getRotation();
            for (int i = 0; i < 4; ++i)
                poses.push_back(rotation[i]);
        }
        return poses;
    }
};

TEST(PhysicsConstraintSolver, SolvesAsBulletDoesAndLetsGoOfACrowdedStepsRows)
{
    Heap<btSequentialImpulseConstraintSolver> bullet;
    Heap<PhysicsConstraintSolver> kit;
    int crowdedRows = 0;
    for (int step = 0; step < 240; ++step)
    {
        bullet.world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
        kit.world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
        ASSERT_EQ(bullet.Poses(), kit.Poses()) << "the poses after step " << step;
        crowdedRows = std::max(crowdedRows, bullet.solver.ContactRoom());
    }
    ASSERT_GT(crowdedRows, 4 * PhysicsConstraintSolver::kKeptRows) << "the heap's first steps are crowded";
    EXPECT_EQ(crowdedRows, bullet.solver.ContactRoom()) << "Bullet's solver keeps the crowded step's rows";
    EXPECT_LE(kit.solver.ContactRoom(), crowdedRows / 4) << "the kit's lets them go once the heap has spread";
    EXPECT_LE(kit.solver.FrictionRoom(), bullet.solver.FrictionRoom() / 4);
}

// Bullet ends every step with a group of no rows: a standing tower's rows
// (30 layers: more than the pools keep whatever they held) stay from step
// to step, neither released there nor grown again in the next step.
TEST(PhysicsConstraintSolver, KeepsAStandingTowersRowsFromStepToStep)
{
    Heap<PhysicsConstraintSolver> kit(30);
    for (int step = 0; step < 30; ++step)
        kit.world.stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f);
    const int room = kit.solver.FrictionRoom();
    ASSERT_GT(room, PhysicsConstraintSolver::kKeptRows) << "the tower's friction rows";
    for (int step = 0; step < 30; ++step)
    {
        kit.world.stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f);
        ASSERT_EQ(room, kit.solver.FrictionRoom()) << "after step " << step;
    }
}

} // namespace
