// The kit's broad-phase filter: groups, triggers, actor flags and joints
// decide which pairs Bullet looks at.

#include "Platform/physics/PhysicsDynamicsWorld.h"

#include <string>

namespace Mirel
{

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    // Bodies piled into one place would make a pair of every two of them
    // (12 million for 5,000), each with its contacts to solve, and no step
    // would end: beyond the cap new pairs wait until others part. The count
    // is looked at first; once this has said so, the broad phase offers no
    // more pairs at the cap.
    btOverlappingPairCache* cache = m_Scene.world->getPairCache();
    if (cache->getNumOverlappingPairs() < kMaxPhysicsPairs)
        return Wanted(proxy0, proxy1);
    m_Scene.ReportPairCap();
    // A pair already found stays: the cache keeps it whatever this says.
    return false;
}

void PhysicsScene::Impl::ReportPairCap() const
{
    if (pairCapReported)
        return;
    pairCapReported = true;
    const std::string message = "Physics: more than " + std::to_string(kMaxPhysicsPairs) +
                                " pairs of bodies touch or nearly touch at once; the pairs beyond are left out "
                                "of the simulation until others part";
    kit.ReportError(PhysicsErrorCode::Internal, message.c_str(), __FILE__, __LINE__);
}

bool PhysicsPairFilter::Wanted(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const PhysicsScene::Impl& scene = m_Scene;
    if (a->getUserIndex2() == kPhysicsObjectGhost)
        return scene.GhostPairWanted(a, b);
    if (b->getUserIndex2() == kPhysicsObjectGhost)
        return scene.GhostPairWanted(b, a);
    auto describe =
        [&scene](const btCollisionObject* o, const PhysicsActorRecord*& actor, uint32_t& groups, bool& trigger)
    {
        if (o->getUserIndex2() == kPhysicsObjectTrigger)
        {
            const PhysicsShapeRecord& shape = scene.shapes[size_t(o->getUserIndex())];
            actor = &scene.actors[shape.actor];
            groups = 1u << shape.desc.group;
            trigger = true;
        }
        else
        {
            actor = &scene.actors[size_t(o->getUserIndex())];
            groups = actor->solidGroups;
            trigger = false;
        }
    };
    const PhysicsActorRecord* actorA;
    const PhysicsActorRecord* actorB;
    uint32_t groupsA, groupsB;
    bool triggerA, triggerB;
    describe(a, actorA, groupsA, triggerA);
    describe(b, actorB, groupsB, triggerB);
    if (actorA == actorB || (triggerA && triggerB))
        return false;
    if (!actorA->dynamic && !actorB->dynamic)
        return false;
    if ((actorA->actorFlags | actorB->actorFlags) & kPhysicsActorDisableCollision)
        return false;
    // Jointed actors do not collide with each other.
    for (uint32_t j : actorA->joints)
    {
        const PhysicsJointDesc& joint = scene.joints[j].desc;
        for (const PhysicsActorHandle& h : joint.actors)
            if (!h.IsNull() && &scene.actors[h.index] == actorB &&
                scene.joints[j].state == PhysicsJointState::Simulating)
                return false;
    }
    for (uint32_t g = groupsA; g != 0; g &= g - 1)
    {
        const int group = __builtin_ctz(g);
        if (scene.groupCollision[group] & groupsB)
        {
            // The matrix is kept symmetric by SetGroupCollisionFlag.
            return true;
        }
    }
    return false;
}

} // namespace Mirel
