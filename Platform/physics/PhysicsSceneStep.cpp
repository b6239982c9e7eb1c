// Stepping a scene: kinematic targets, joint forces, per-contact materials,
// the Bullet step and the reports that follow it.

#include "Platform/physics/PhysicsContactReport.h"
#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsJointBreakReport.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"
#include "Platform/physics/PhysicsTriggerReport.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{
// Below this slip speed a contact holds with its static friction.
constexpr float kStaticSlipSpeed = 0.02f;
// Contact points closer than this count as touching.
constexpr float kTouchDistance = 0.005f;
} // namespace

// For 0.2 and 0.6 the modes give 0.4 (average), 0.2 (minimum), 0.12 (multiply) and 0.6 (maximum).
// A value outside the enum is averaged.
float PhysicsScene::Impl::CombineValues(float a, float b, PhysicsCombineMode mode) const
{
    switch (mode)
    {
    case PhysicsCombineMode::Average:
        return 0.5f * (a + b);
    case PhysicsCombineMode::Minimum:
        return std::min(a, b);
    case PhysicsCombineMode::Multiply:
        return a * b;
    case PhysicsCombineMode::Maximum:
        return std::max(a, b);
    }
    return 0.5f * (a + b);
}

// Always finds a material: no shape, an index out of range or a released material all lead to
// material 0, which therefore must exist.
const PhysicsMaterialDesc& PhysicsScene::Impl::MaterialOf(int shapeSlot) const
{
    if (shapeSlot < 0)
        return materials[0].desc;
    const int index = shapes[size_t(shapeSlot)].desc.material;
    if (index < 0 || size_t(index) >= materials.size() || !materials[size_t(index)].alive)
        return materials[0].desc;
    return materials[size_t(index)].desc;
}

// One friction per contact point: the two materials' values combined by the
// higher of their two modes, static while the point barely slips.
void PhysicsScene::Impl::CombineMaterials()
{
    const int count = dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        // Only pairs of two actors are solved with friction here. For other objects the user index
        // need not be an actor slot, so this check must come before the lookups below.
        if (a->getUserIndex2() != kPhysicsObjectActor || b->getUserIndex2() != kPhysicsObjectActor)
            continue;
        const PhysicsActorRecord& actorA = actors[size_t(a->getUserIndex())];
        const PhysicsActorRecord& actorB = actors[size_t(b->getUserIndex())];
        const btRigidBody* bodyA = actorA.body.get();
        const btRigidBody* bodyB = actorB.body.get();
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            btManifoldPoint& point = manifold->getContactPoint(p);
            // The contact's index names the child of a compound, so two shapes on one actor can
            // bring different materials to the same manifold.
            const PhysicsMaterialDesc& ma = MaterialOf(ShapeOfChild(actorA, point.m_index0));
            const PhysicsMaterialDesc& mb = MaterialOf(ShapeOfChild(actorB, point.m_index1));
            // Velocity at the contact point, spin included. Bullet expects the point relative to
            // the centre of mass, hence the subtraction.
            const btVector3 va =
                bodyA->getVelocityInLocalPoint(point.getPositionWorldOnA() - bodyA->getCenterOfMassPosition());
            const btVector3 vb =
                bodyB->getVelocityInLocalPoint(point.getPositionWorldOnB() - bodyB->getCenterOfMassPosition());
            const btVector3 relative = va - vb;
            const btVector3& n = point.m_normalWorldOnB;
            // Takes out the part along the normal, so that only sliding counts: a relative
            // velocity of (3,-2,0) on a normal of (0,1,0) leaves a slip of (3,0,0).
            const btVector3 slip = relative - n * n.dot(relative);
            // The modes are compared by their enum values, so the order of the enumerators decides
            // which one wins. Reordering them would change how mixed materials behave.
            const PhysicsCombineMode frictionMode = std::max(ma.frictionCombineMode, mb.frictionCombineMode);
            const PhysicsCombineMode bounceMode = std::max(ma.restitutionCombineMode, mb.restitutionCombineMode);
            // Compares squares to save a square root.
            if (slip.length2() < kStaticSlipSpeed * kStaticSlipSpeed)
                point.m_combinedFriction = CombineValues(ma.staticFriction, mb.staticFriction, frictionMode);
            else
                point.m_combinedFriction = CombineValues(ma.dynamicFriction, mb.dynamicFriction, frictionMode);
            point.m_combinedRestitution =
                std::min(1.0f, std::max(0.0f, CombineValues(ma.restitution, mb.restitution, bounceMode)));
        }
    }
}

// Runs before every step, a zero step included. It sets kinematic bodies to their targets,
// refreshes sleep thresholds, limits spin and picks one iteration count for the whole world.
void PhysicsScene::Impl::PrepareStep(float dt)
{
    // The kit stores squared speeds, while Bullet takes plain ones and squares them itself.
    const float defaultLinear = std::sqrt(kit.GetParameter(PhysicsParameter::DefaultSleepLinearVelocity2));
    const float defaultAngular = std::sqrt(kit.GetParameter(PhysicsParameter::DefaultSleepAngularVelocity2));
    const float maxAngular = kit.GetParameter(PhysicsParameter::MaxAngularVelocity);
    int iterations = solverIterations;
    for (PhysicsActorRecord& actor : actors)
    {
        if (!actor.alive || !actor.dynamic)
            continue;
        btRigidBody* body = actor.body.get();
        if (actor.bodyFlags & kPhysicsBodyKinematic)
        {
            // The body starts the step at the target and Bullet gives it the
            // velocity of the move; without a target it stands still.
            btTransform from = body->getWorldTransform();
            // Bullet works out a kinematic body's velocity from the difference between this
            // transform and the world transform. Setting it to the current pose first makes the
            // difference exactly this step's move, or nothing without a target.
            body->setInterpolationWorldTransform(from);
            if (actor.hasTarget && dt > 0.0f)
            {
                // The target is the actor's pose, and massLocal carries it over to the body's own
                // frame. Clearing hasTarget makes each target count for one step only.
                body->setWorldTransform(actor.target * actor.massLocal);
                actor.hasTarget = false;
            }
            else if (actor.hasTarget)
            {
                body->setWorldTransform(actor.target * actor.massLocal);
                // With no time passing there can be no velocity, so both transforms are set to the
                // target and the move becomes a jump.
                body->setInterpolationWorldTransform(body->getWorldTransform());
                actor.hasTarget = false;
            }
            SyncTriggers(actor);
            continue;
        }
        // A negative threshold on the actor means that the scene's default applies.
        body->setSleepingThresholds(actor.sleepLinear >= 0.0f ? actor.sleepLinear : defaultLinear,
                                    actor.sleepAngular >= 0.0f ? actor.sleepAngular : defaultAngular);
        // Sleeping bodies do not move, so they need no spin limit or trigger update, and they do
        // not raise the iteration count either.
        if (!body->isActive())
            continue;
        // Bullet uses one count for the whole world, so the most demanding awake body decides: a
        // scene value of 4 with bodies asking for 8 and 16 gives 16.
        iterations = std::max(iterations, actor.solverIterations);
        const btVector3 w = body->getAngularVelocity();
        // Scales the vector and so keeps the axis: a spin of 14 with a limit of 7 is multiplied by
        // 0.5.
        if (w.length2() > maxAngular * maxAngular)
            body->setAngularVelocity(w * (maxAngular / w.length()));
        SyncTriggers(actor);
    }
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = iterations;
    // The kit's threshold is a negative approach velocity and Bullet wants a positive speed, so -2
    // becomes 2.
    info.m_restitutionVelocityThreshold = -kit.GetParameter(PhysicsParameter::BounceThreshold);
}

// Prepares the bodies, advances the world, cleans up broken joints and only then reports, so that
// callbacks see the finished state. Bad times and calls from inside a report are refused before
// anything has changed.
void PhysicsScene::Step(float dt)
{
    Impl& impl = *m_Impl;
    if (!std::isfinite(dt) || dt < 0.0f)
        return impl.Error(PhysicsErrorCode::InvalidParameter, "Step: the elapsed time must be finite and not negative",
                          __FILE__, __LINE__);
    if (impl.inReports)
        return impl.Error(PhysicsErrorCode::InvalidOperation, "Step: called from inside a report", __FILE__, __LINE__);
    impl.PrepareStep(dt);
    std::vector<uint32_t> broken;
    if (dt > 0.0f)
    {
        impl.lastDt = dt;
        impl.ApplyJointForces(dt, broken);
        // With 0 as the maximum of substeps Bullet takes a single step of the full dt, instead of
        // splitting it into fixed steps and carrying a remainder over.
        impl.world->stepSimulation(dt, 0, dt);
        // Joints Bullet broke during the step.
        for (uint32_t j = 0; j < impl.joints.size(); ++j)
        {
            PhysicsJointRecord& joint = impl.joints[j];
            // Bullet disables a constraint whose breaking limit was exceeded. A disabled
            // constraint on a joint still marked as simulating is therefore one that broke just
            // now.
            if (joint.alive && joint.state == PhysicsJointState::Simulating && joint.constraint &&
                !joint.constraint->isEnabled())
            {
                // Bullet keeps no impulse for a row that broke: the limit is what was exceeded.
                joint.lastForce = std::max(std::fabs(joint.constraint->getAppliedImpulse()) / dt,
                                           std::min(joint.desc.maxForce, joint.desc.maxTorque));
                broken.push_back(j);
            }
        }
        // Both sources add to the list, so it is sorted to have joints reported in slot order,
        // whichever way they broke.
        std::sort(broken.begin(), broken.end());
        for (uint32_t j : broken)
        {
            PhysicsJointRecord& joint = impl.joints[j];
            // Only the constraint goes. The record lives on as Broken, so its handle and user data
            // still work in the break report.
            impl.DropJointConstraint(joint);
            joint.state = PhysicsJointState::Broken;
            impl.RefilterJointedPair(joint);
        }
    }
    else
    {
        // A zero step detects collisions and reports, nothing moves.
        impl.world->updateAabbs();
        impl.world->computeOverlappingPairs();
        impl.world->getDispatcher()->dispatchAllCollisionPairs(impl.world->getPairCache(),
                                                               impl.world->getDispatchInfo(), impl.dispatcher.get());
    }
    impl.Report(dt, broken);
}

// Calls out in a fixed order: broken joints, triggers, contacts. While inReports is set, Step and
// ReleaseShape refuse to run.
void PhysicsScene::Impl::Report(float dt, const std::vector<uint32_t>& brokenJoints)
{
    inReports = true;
    std::vector<uint32_t> release;
    for (uint32_t j : brokenJoints)
    {
        PhysicsJointRecord& joint = joints[j];
        // The callback's return value decides whether the joint is released. Without a report,
        // broken joints stay in their slots.
        const bool letGo =
            jointBreakReport && jointBreakReport->OnJointBreak(joint.lastForce, JointHandle(j), joint.desc.userData);
        if (letGo)
            release.push_back(j);
    }
    ReportTriggers();
    ReportContacts(dt);
    inReports = false;
    // Released only after the last callback, so that joint handles stay usable through all the
    // reports of this step.
    for (uint32_t j : release)
        ReleaseJointSlot(j);
}

// Gathers which shapes overlap which triggers now, compares that with the list from the previous
// step and reports the differences as enter, stay and leave.
void PhysicsScene::Impl::ReportTriggers()
{
    std::vector<uint64_t> now;
    const int count = dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
        // Bullet may put the trigger on either side of the manifold. With t as the trigger's side,
        // 1 - t is the other object.
        const int t = objects[0]->getUserIndex2() == kPhysicsObjectTrigger   ? 0
                      : objects[1]->getUserIndex2() == kPhysicsObjectTrigger ? 1
                                                                             : -1;
        if (t < 0)
            continue;
        const btCollisionObject* other = objects[1 - t];
        // Drops pairs of two triggers as well as ghosts, so triggers react to actors' solid shapes
        // only.
        if (other->getUserIndex2() != kPhysicsObjectActor)
            continue;
        const PhysicsActorRecord& otherActor = actors[size_t(other->getUserIndex())];
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Bullet keeps points for shapes that are merely close. A trigger needs real contact,
            // so a positive distance does not count.
            if (point.getDistance() > 0.0f)
                continue;
            const int shape = ShapeOfChild(otherActor, t == 0 ? point.m_index1 : point.m_index0);
            if (shape < 0)
                continue;
            // The trigger's shape slot fills the upper 32 bits and the other shape's slot the
            // lower ones, so sorting groups the pairs by trigger. RemoveShape takes the key apart
            // the same way.
            now.push_back(uint64_t(uint32_t(objects[t]->getUserIndex())) << 32 | uint32_t(shape));
        }
    }
    // Several contact points of one pair give the same key, and sorting brings them together for
    // unique to drop. The merge below also needs the order.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    if (triggerReport)
    {
        auto deliver = [this](uint64_t key, PhysicsTriggerStatus status)
        {
            const uint32_t trigger = uint32_t(key >> 32), other = uint32_t(key);
            // The trigger's own flags choose which of the three events it wants to hear about.
            if (!(shapes[trigger].desc.flags & status))
                return;
            triggerReport->OnTrigger(ShapeHandle(trigger), shapes[trigger].desc.userData, ShapeHandle(other),
                                     shapes[other].desc.userData, status);
        };
        size_t i = 0, j = 0;
        // Walks two sorted lists side by side. If the old list holds A and B and the new one B and
        // C, then A leaves, B stays and C enters. Both stay sorted because the old list is the
        // previous step's new one.
        while (i < now.size() || j < overlappingTriggers.size())
        {
            if (j == overlappingTriggers.size() || (i < now.size() && now[i] < overlappingTriggers[j]))
                deliver(now[i++], kPhysicsTriggerEnter);
            else if (i == now.size() || overlappingTriggers[j] < now[i])
                deliver(overlappingTriggers[j++], kPhysicsTriggerLeave);
            else
            {
                deliver(now[i], kPhysicsTriggerStay);
                ++i;
                ++j;
            }
        }
    }
    // Happens even without a report set, so that one set later starts from the true state and does
    // not get an enter for every old overlap.
    overlappingTriggers.swap(now);
}

// Sums up all touching points of each pair of actors, then merges the pairs with those of the
// previous step to send start, touch and end events. Pairs are per actor, not per shape, so a
// compound gives one event however many of its shapes touch.
void PhysicsScene::Impl::ReportContacts(float dt)
{
    struct Gathered
    {
        uint64_t key;
        uint32_t flags;
        PhysicsContactPair pair;
    };
    std::vector<Gathered> now;
    std::unordered_map<uint64_t, size_t> index;
    // Turns impulses into forces: an impulse of 0.5 over 0.02 seconds is a force of 25. In a zero
    // step the forces are reported as 0 instead of dividing by zero.
    const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    const int count = dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a->getUserIndex2() != kPhysicsObjectActor || b->getUserIndex2() != kPhysicsObjectActor)
            continue;
        uint32_t slotA = uint32_t(a->getUserIndex()), slotB = uint32_t(b->getUserIndex());
        // The actors' groups decide which events are wanted. With no flags at all, the pair is not
        // tracked either.
        const uint32_t flags = actorGroupPairFlags[actors[slotA].group][actors[slotB].group];
        if (flags == 0)
            continue;
        // Side 0 is the actor with the lower slot, so that a pair keeps its sides.
        const bool swap = slotB < slotA;
        if (swap)
            std::swap(slotA, slotB);
        Gathered* gathered = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > kTouchDistance)
                continue;
            // The entry is created at the first point close enough, so a manifold whose points are
            // all too far apart leaves no pair behind. The pointer is looked up anew for each
            // manifold, since a later push_back can move the entries.
            if (!gathered)
            {
                const uint64_t key = uint64_t(slotA) << 32 | slotB;
                auto found = index.find(key);
                // Two actors can share more than one manifold, and the map leads them all to the
                // same entry.
                if (found == index.end())
                {
                    found = index.emplace(key, now.size()).first;
                    now.push_back(Gathered{key, flags, PhysicsContactPair()});
                }
                gathered = &now[found->second];
            }
            const PhysicsActorRecord& actor0 = actors[slotA];
            const PhysicsActorRecord& actor1 = actors[slotB];
            // Follows the swapped sides, since m_index0 belongs to Bullet's first body and not to
            // side 0.
            const int child0 = swap ? point.m_index1 : point.m_index0;
            const int child1 = swap ? point.m_index0 : point.m_index1;
            const int shape0 = ShapeOfChild(actor0, child0);
            const int shape1 = ShapeOfChild(actor1, child1);
            // Bullet's normal points from its second body to its first. Flipping it when the sides
            // are swapped makes it point from side 1 to side 0 in every case, and the forces
            // follow.
            const float sign = swap ? -1.0f : 1.0f;
            PhysicsContactPoint out;
            if (shape0 >= 0)
            {
                out.shapes[0] = ShapeHandle(uint32_t(shape0));
                out.shapeUserData[0] = shapes[size_t(shape0)].desc.userData;
            }
            if (shape1 >= 0)
            {
                out.shapes[1] = ShapeHandle(uint32_t(shape1));
                out.shapeUserData[1] = shapes[size_t(shape1)].desc.userData;
            }
            out.point = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            out.normal = FromBullet(point.m_normalWorldOnB * sign);
            out.separation = point.getDistance();
            gathered->pair.points.push_back(out);
            gathered->pair.sumNormalForce =
                gathered->pair.sumNormalForce +
                FromBullet(point.m_normalWorldOnB * (sign * point.m_appliedImpulse * invDt));
            // Bullet keeps friction as two impulses along two directions across the normal, and
            // their sum is the whole friction impulse.
            const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                       point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            gathered->pair.sumFrictionForce = gathered->pair.sumFrictionForce + FromBullet(friction * (sign * invDt));
        }
    }
    std::sort(now.begin(), now.end(), [](const Gathered& x, const Gathered& y) { return x.key < y.key; });
    // Completes a pair from its key alone. It therefore also serves ended pairs, which have no
    // contact points left to take anything from.
    auto fill = [this](PhysicsContactPair& pair, uint64_t key)
    {
        const uint32_t slots[2] = {uint32_t(key >> 32), uint32_t(key)};
        for (int side = 0; side < 2; ++side)
        {
            const PhysicsActorRecord& actor = actors[slots[side]];
            pair.actors[side] = ActorHandle(slots[side]);
            pair.actorUserData[side] = actor.userData;
            pair.actorIsDynamic[side] = actor.dynamic;
            // An actor without shapes leaves the first-shape fields at their defaults.
            if (!actor.shapes.empty())
            {
                pair.firstShapes[side] = ShapeHandle(actor.shapes[0]);
                pair.firstShapeUserData[side] = shapes[actor.shapes[0]].desc.userData;
            }
        }
    };
    std::vector<ContactPairState> touching;
    touching.reserve(now.size());
    size_t j = 0;
    for (Gathered& g : now)
    {
        // Old pairs with smaller keys are missing from the current list, so they have ended. This
        // needs both lists sorted by key.
        while (j < touchingPairs.size() && touchingPairs[j].key < g.key)
        {
            // Uses the flags stored while the pair was touching, so a group change since then does
            // not affect its end event.
            if (contactReport && (touchingPairs[j].flags & kPhysicsContactEndTouch))
            {
                PhysicsContactPair ended;
                fill(ended, touchingPairs[j].key);
                contactReport->OnContactNotify(ended, kPhysicsContactEndTouch);
            }
            ++j;
        }
        const bool wasTouching = j < touchingPairs.size() && touchingPairs[j].key == g.key;
        if (wasTouching)
            ++j;
        // A pair that goes on touching gets the touch event and a new one the start event, each
        // only if its groups ask for it.
        const uint32_t events = wasTouching ? (g.flags & kPhysicsContactTouch) : (g.flags & kPhysicsContactStartTouch);
        // Stored whether or not an event is wanted, otherwise the pair would look new again in the
        // next step.
        touching.push_back(ContactPairState{g.key, g.flags});
        if (contactReport && events)
        {
            fill(g.pair, g.key);
            contactReport->OnContactNotify(g.pair, events);
        }
    }
    // What remains lies behind the last current key, so these pairs have ended too. With no
    // contacts at all, every old pair ends here.
    for (; j < touchingPairs.size(); ++j)
        if (contactReport && (touchingPairs[j].flags & kPhysicsContactEndTouch))
        {
            PhysicsContactPair ended;
            fill(ended, touchingPairs[j].key);
            contactReport->OnContactNotify(ended, kPhysicsContactEndTouch);
        }
    // The new list is in key order already, as the next merge expects. Like the trigger list, it
    // is kept up to date without a report.
    touchingPairs.swap(touching);
}

} // namespace Mirel
