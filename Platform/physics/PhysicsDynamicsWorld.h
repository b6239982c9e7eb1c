#pragma once

// Bullet's world with the kit's two hooks: materials are combined per contact
// point after the narrow phase and before the solver, and broad-phase pairs
// are filtered by the kit's groups, triggers and actor flags. Private to the kit.

#include "Platform/physics/PhysicsSceneImpl.h"

namespace Mirel
{

class PhysicsDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
    PhysicsDynamicsWorld(PhysicsScene::Impl& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
        , m_Scene(scene)
    {
    }

protected:
    void solveConstraints(btContactSolverInfo& solverInfo) override
    {
        m_Scene.CombineMaterials();
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    }

private:
    PhysicsScene::Impl& m_Scene;
};

class PhysicsPairFilter : public btOverlapFilterCallback
{
public:
    explicit PhysicsPairFilter(const PhysicsScene::Impl& scene)
        : m_Scene(scene)
    {
    }

    // Wanted, while the scene holds fewer than kMaxPhysicsPairs pairs.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    // Whether the kit's rules let the pair collide (groups, triggers, flags, joints).
    bool Wanted(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const;

private:
    const PhysicsScene::Impl& m_Scene;
};

} // namespace Mirel
