// Actors: creation and release, groups, flags and poses, and the Bullet body
// and compound shape behind each.

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirel
{

// Bullet places a body at its centre of mass, while callers think in the actor's own frame. The
// body pose is the actor pose times massLocal, so the inverse leads back. With the mass centre at
// (0, 1, 0), no rotation and the body at (5, 3, 0), the actor is at (5, 2, 0).
btTransform PhysicsScene::Impl::ActorTransform(const PhysicsActorRecord& actor) const
{
    return actor.body->getWorldTransform() * actor.massLocal.inverse();
}

// The counterpart of ActorTransform: takes an actor pose and stores the body pose. Triggers and
// the broad-phase box follow at once, so queries made before the next step meet the new place.
void PhysicsScene::Impl::SetActorTransform(PhysicsActorRecord& actor, const btTransform& actorPose, bool teleport)
{
    const btTransform bodyPose = actorPose * actor.massLocal;
    actor.body->setWorldTransform(bodyPose);
    // Bullet derives a kinematic body's velocity from the gap between the interpolation transform
    // and the world transform. A teleport closes that gap so the jump creates no velocity; a move
    // towards a target leaves it open.
    if (teleport)
        actor.body->setInterpolationWorldTransform(bodyPose);
    SyncTriggers(actor);
    // Without a broad-phase handle the body is not in the world and has no box to update.
    if (actor.body->getBroadphaseHandle())
        world->updateSingleAabb(actor.body.get());
}

// Triggers are collision objects of their own, not children of the body's shape, so Bullet does
// not carry them along. Call this after the body's transform has been set, as SetActorTransform
// does.
void PhysicsScene::Impl::SyncTriggers(PhysicsActorRecord& actor)
{
    for (uint32_t s : actor.shapes)
    {
        PhysicsShapeRecord& shape = shapes[s];
        if (!shape.triggerObject)
            continue;
        shape.triggerObject->setWorldTransform(ShapeWorldTransform(shape));
        if (shape.triggerObject->getBroadphaseHandle())
            world->updateSingleAabb(shape.triggerObject.get());
    }
}

// Rebuilds what Bullet collides with from the actor's shape list: triggers get their own objects,
// solid shapes become the body's shape. It also refreshes children, child indices and solidGroups.
// It has to run again when a shape is added or removed, turns into a trigger or back, or moves
// within the actor, and when the mass frame changes, because child poses are stored relative to
// that frame.
void PhysicsScene::Impl::RebuildCollision(PhysicsActorRecord& actor)
{
    btRigidBody* body = actor.body.get();
    // A body that is in the world leaves it and returns below, which discards its old pairs. One
    // that is not, as during CreateActor, is left for the caller to add.
    const bool inWorld = body->getBroadphaseHandle() != nullptr;
    if (inWorld)
        world->removeRigidBody(body);
    actor.children.clear();
    actor.solidGroups = 0;
    for (uint32_t s : actor.shapes)
    {
        PhysicsShapeRecord& shape = shapes[s];
        if (IsTrigger(shape.desc))
        {
            // No place among the solid children.
            shape.child = -1;
            if (!shape.triggerObject)
            {
                shape.triggerObject = std::make_unique<btCollisionObject>();
                // Overlaps are found but push nothing. Bullet skips a pair when both sides are
                // inactive, so the trigger must never go to sleep or it would miss sleeping
                // bodies.
                shape.triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                                       btCollisionObject::CF_KINEMATIC_OBJECT);
                shape.triggerObject->setActivationState(DISABLE_DEACTIVATION);
                // The two user indices lead from a Bullet object back to its record: the slot, and
                // which kind of record the slot belongs to.
                shape.triggerObject->setUserIndex(int(s));
                shape.triggerObject->setUserIndex2(kPhysicsObjectTrigger);
            }
            shape.triggerObject->setCollisionShape(shape.shape.get());
            shape.triggerObject->setWorldTransform(ShapeWorldTransform(shape));
            // An object kept from an earlier rebuild is already in the world and has only had its
            // shape and pose refreshed. Bullet's group masks are left open because the pair filter
            // decides.
            if (!shape.triggerObject->getBroadphaseHandle())
                world->addCollisionObject(shape.triggerObject.get(), btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
            continue;
        }
        // The shape used to be a trigger and is now solid. The world must let go of the object
        // before it is destroyed.
        if (shape.triggerObject)
        {
            world->removeCollisionObject(shape.triggerObject.get());
            shape.triggerObject.reset();
        }
        // The index equals the position in the compound, because the children are added below in
        // this same order.
        shape.child = int(actor.children.size());
        actor.children.push_back(s);
        // Shapes in groups 2 and 5 together give 0x24.
        actor.solidGroups |= 1u << shape.desc.group;
    }
    // Local poses are given in the actor's frame, but the body's shape is centred on the mass
    // frame, so this is put in front of each one.
    const btTransform toMass = actor.massLocal.inverse();
    btCollisionShape* collision = nullptr;
    // The body still points at the old compound until setCollisionShape below, so nothing may use
    // its shape in between.
    actor.compound.reset();
    if (actor.children.size() == 1)
    {
        const PhysicsShapeRecord& only = shapes[actor.children[0]];
        const btTransform child = toMass * ToBulletNormalised(only.desc.localPose);
        // A lone shape that sits on the mass frame can serve directly, without a compound around
        // it. Squared length below 1e-12 means an offset under 1e-6, and w is compared by absolute
        // value because q and -q are the same rotation.
        const bool identity =
            child.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(child.getRotation().w()) - 1.0f) < 1e-7f;
        if (identity)
            collision = only.shape.get();
    }
    if (!collision && !actor.children.empty())
    {
        // The flag turns on the compound's bounding-box tree: 8 children are tested one by one, 9
        // get the tree. The compound only points at its child shapes; the shape records own them.
        actor.compound = std::make_unique<btCompoundShape>(actor.children.size() > 8);
        for (uint32_t s : actor.children)
            actor.compound->addChildShape(toMass * ToBulletNormalised(shapes[s].desc.localPose), shapes[s].shape.get());
        collision = actor.compound.get();
    }
    // An actor without solid shapes, for example one made of triggers alone, still needs a shape
    // for its body. The empty one collides with nothing.
    if (!collision)
    {
        if (!actor.emptyShape)
            actor.emptyShape = std::make_unique<btEmptyShape>();
        collision = actor.emptyShape.get();
    }
    body->setCollisionShape(collision);
    if (inWorld)
    {
        world->addRigidBody(body);
        // Adding a body makes Bullet set some of its state, such as gravity, so the record's
        // settings are applied again on top.
        ApplyMassAndFlags(actor);
    }
    // Bullet sets the continuous-collision sweep per body.
    bool ccd = false;
    // A start value larger than real sizes. It never reaches Bullet, because continuous collision
    // needs at least one solid child and each child lowers the value.
    float smallest = 1e30f;
    for (uint32_t s : actor.children)
    {
        // One solid shape asking for it turns the sweep on for the whole body.
        ccd = ccd || shapes[s].desc.continuousCollision;
        const PhysicsShapeDesc& d = shapes[s].desc;
        const float size = d.type == PhysicsShapeType::Box
                               ? std::min(d.boxHalfExtents.x, std::min(d.boxHalfExtents.y, d.boxHalfExtents.z))
                               : d.capsuleRadius;
        smallest = std::min(smallest, size);
    }
    // The thinnest shape sets the scale. A box with half extents 0.5, 0.2 and 1 beside a capsule
    // of radius 0.3 gives 0.2, so a body that moves more than 0.1 in a step is swept with a sphere
    // of radius 0.1. A threshold of 0 switches the sweep off.
    if (ccd && actor.dynamic)
    {
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.5f);
    }
    else
    {
        body->setCcdMotionThreshold(0.0f);
        body->setCcdSweptSphereRadius(0.0f);
    }
}

// Static actors are left alone. The Bullet flag matters as much as the zero vector: without it,
// adding the body to the world or changing the world's gravity would overwrite the zero.
void PhysicsScene::Impl::ApplyGravity(PhysicsActorRecord& actor)
{
    if (!actor.dynamic)
        return;
    btRigidBody* body = actor.body.get();
    if (actor.bodyFlags & kPhysicsBodyDisableGravity)
    {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBullet(gravity));
    }
}

// Carries the record's mass, flags and damping over to the Bullet body. It may be called
// repeatedly, since it works from the record and not from what the body holds. A kinematic body
// has zero mass in Bullet but keeps its real mass in the record, so clearing the flag restores it.
void PhysicsScene::Impl::ApplyMassAndFlags(PhysicsActorRecord& actor)
{
    btRigidBody* body = actor.body.get();
    if (!actor.dynamic)
        return;
    const bool kinematic = (actor.bodyFlags & kPhysicsBodyKinematic) != 0;
    // Read before setMassProps, which changes the static flag itself, and written back afterwards,
    // so the value worked out here wins.
    int flags = body->getCollisionFlags();
    if (kinematic)
    {
        // The solver must see a kinematic body as immovable.
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // The forced call is needed in both branches, because the ordinary setter does not leave
        // the state that forbids sleep.
        body->forceActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        body->setMassProps(actor.mass, ToBullet(actor.inertia));
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        // Only the leftover kinematic state is reset, so a sleeping body stays asleep through this
        // call.
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
    }
    // Bullet marks a body with zero mass as static, which applies to a freshly constructed body
    // and to a kinematic one. With the mark left on, the world would not list it among its moving
    // bodies.
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    // Asks Bullet to run its contact-added callback for this body's contacts.
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    body->setCollisionFlags(flags);
    // The world-space inertia depends on the new inertia and the current rotation, so it is worked
    // out again after setMassProps.
    body->updateInertiaTensor();
    const uint32_t f = actor.bodyFlags;
    // A factor of 0 removes motion along that axis: freezing Y alone gives (1, 0, 1).
    body->setLinearFactor(btVector3((f & kPhysicsBodyFrozenPositionX) ? 0.0f : 1.0f,
                                    (f & kPhysicsBodyFrozenPositionY) ? 0.0f : 1.0f,
                                    (f & kPhysicsBodyFrozenPositionZ) ? 0.0f : 1.0f));
    body->setAngularFactor(btVector3((f & kPhysicsBodyFrozenRotationX) ? 0.0f : 1.0f,
                                     (f & kPhysicsBodyFrozenRotationY) ? 0.0f : 1.0f,
                                     (f & kPhysicsBodyFrozenRotationZ) ? 0.0f : 1.0f));
    ApplyGravity(actor);
    // Bullet expects the fraction of velocity lost in a second, not the decay rate kept in the
    // record, hence the conversion.
    body->setDamping(BulletDamping(actor.linearDamping), BulletDamping(actor.angularDamping));
}

// Undoes an actor from the outside in: joint constraints, then the body, then the shapes, and the
// record last. The slot must be alive.
void PhysicsScene::Impl::ReleaseActorSlot(uint32_t slot)
{
    PhysicsActorRecord& actor = actors[slot];
    // Joints of the actor stay, unbound, until the engine releases them.
    for (uint32_t j : actor.joints)
    {
        PhysicsJointRecord& joint = joints[j];
        // The constraint refers to the body, so it goes before the body leaves the world.
        DropJointConstraint(joint);
        joint.state = PhysicsJointState::Unbound;
        // Only this actor's side of the joint is cleared; the handle of the other actor stays.
        for (PhysicsActorHandle& h : joint.desc.actors)
            if (h.index == slot && h.generation == actor.generation)
                h = PhysicsActorHandle();
    }
    actor.joints.clear();
    world->removeRigidBody(actor.body.get());
    for (uint32_t s : std::vector<uint32_t>(actor.shapes))
    {
        PhysicsShapeRecord& shape = shapes[s];
        if (shape.triggerObject)
            world->removeCollisionObject(shape.triggerObject.get());
        shape.triggerObject.reset();
        shape.shape.reset();
        shape.alive = false;
        shape.desc = PhysicsShapeDesc();
        freeShapes.push_back(s);
        // A key holds two shape slots, one in each 32-bit half, so 0x0000000700000003 pairs slots
        // 7 and 3 and goes when either is released. A key left behind would be taken for an
        // overlap of the slot's next shape.
        overlappingTriggers.erase(std::remove_if(overlappingTriggers.begin(), overlappingTriggers.end(),
                                                 [s](uint64_t key)
                                                 { return uint32_t(key >> 32) == s || uint32_t(key) == s; }),
                                  overlappingTriggers.end());
    }
    // Pairs of a released actor end without a report.
    touchingPairs.erase(std::remove_if(touchingPairs.begin(), touchingPairs.end(),
                                       [slot](const ContactPairState& p)
                                       { return uint32_t(p.key >> 32) == slot || uint32_t(p.key) == slot; }),
                        touchingPairs.end());
    // Resetting the record destroys the body, which has left the world by now. The generation is
    // carried across, otherwise the next actor in this slot could match an old handle.
    const uint32_t generation = actor.generation;
    actor = PhysicsActorRecord();
    actor.generation = generation;
    freeActors.push_back(slot);
}

namespace
{
// Returns the first problem as text, or null when the description can be used. The finite checks
// are needed beside the comparisons because a NaN fails every < and <= test and would slip
// through. An inertia component of 0 is allowed; Bullet then does not let torque turn the body
// about that axis.
const char* CheckBodyDesc(const PhysicsBodyDesc& b)
{
    if (!IsWithin(b.mass, kPhysicsMaxMass) || b.mass <= 0.0f)
        return "the body's mass must be above 0 and at most 1e12";
    if (!IsFinite(b.massSpaceInertia) || b.massSpaceInertia.x < 0.0f || b.massSpaceInertia.y < 0.0f ||
        b.massSpaceInertia.z < 0.0f)
        return "the body's inertia must be finite and not negative";
    if (!IsUsablePose(b.massLocalPose) || !IsFinite(b.linearVelocity) || !IsFinite(b.angularVelocity))
        return "the body's mass frame or velocities are not finite";
    if (!IsFinite(b.linearDamping) || !IsFinite(b.angularDamping) || b.linearDamping < 0.0f || b.angularDamping < 0.0f)
        return "the body's damping must be finite and not negative";
    // Only finiteness matters here: a sleep velocity below 0 selects the default, and a wake-up
    // counter of 0 or less starts the body asleep.
    if (!IsFinite(b.sleepLinearVelocity) || !IsFinite(b.sleepAngularVelocity) || !IsFinite(b.wakeUpCounter))
        return "the body's sleep settings are not finite";
    if (b.solverIterationCount < 1 || b.solverIterationCount > 255)
        return "the body's solver iteration count is outside 1..255";
    return nullptr;
}
} // namespace

// Checks the whole description before a slot is taken, so a refusal leaves the scene as it was.
// Then it fills the record, places the body, adds the shapes and puts the result into the world.
PhysicsActorHandle PhysicsScene::CreateActor(const PhysicsActorDesc& desc)
{
    const char* problem = nullptr;
    if (!IsUsablePose(desc.globalPose))
        problem = "the pose is not finite";
    else if (desc.group < 0 || desc.group >= kPhysicsGroupCount)
        problem = "the actor group is outside 0..31";
    else if (desc.hasBody)
        problem = CheckBodyDesc(desc.body);
    // The first problem found is the one reported; later shapes are then not checked.
    for (const PhysicsShapeDesc& shape : desc.shapes)
        if (!problem)
            problem = CheckShapeDesc(shape, *this);
    if (problem)
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, (std::string("CreateActor: ") + problem).c_str(), __FILE__,
                      __LINE__);
        return PhysicsActorHandle();
    }
    Impl& impl = *m_Impl;
    uint32_t slot;
    if (!impl.freeActors.empty())
    {
        slot = impl.freeActors.back();
        impl.freeActors.pop_back();
    }
    else
    {
        slot = uint32_t(impl.actors.size());
        impl.actors.emplace_back();
    }
    PhysicsActorRecord& actor = impl.actors[slot];
    // Marks the slot's new user, so handles to its former one stop matching. The count skips 0 on
    // wrapping, 0xFFFFFFFF being followed by 1, because 0 means a null handle.
    actor.generation = actor.generation + 1 == 0 ? 1 : actor.generation + 1;
    actor.alive = true;
    actor.dynamic = desc.hasBody;
    actor.group = desc.group;
    actor.actorFlags = desc.flags;
    actor.userData = desc.userData;
    // A placeholder until RebuildCollision chooses the real shape. Mass starts at 0 and is set by
    // ApplyMassAndFlags, and with no motion state the body's own transform is the only pose.
    actor.emptyShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, actor.emptyShape.get());
    actor.body = std::make_unique<btRigidBody>(info);
    actor.body->setUserIndex(int(slot));
    actor.body->setUserIndex2(kPhysicsObjectActor);
    actor.body->setRestitution(0.0f);
    actor.body->setFriction(0.5f);
    if (desc.hasBody)
    {
        const PhysicsBodyDesc& b = desc.body;
        actor.mass = b.mass;
        actor.inertia = b.massSpaceInertia;
        actor.massLocal = ToBulletNormalised(b.massLocalPose);
        actor.linearDamping = b.linearDamping;
        actor.angularDamping = b.angularDamping;
        // Flag bits other than these are dropped.
        actor.bodyFlags = b.flags & (kPhysicsBodyFrozen | kPhysicsBodyDisableGravity | kPhysicsBodyKinematic);
        actor.sleepLinear = b.sleepLinearVelocity;
        actor.sleepAngular = b.sleepAngularVelocity;
        actor.solverIterations = b.solverIterationCount;
        actor.body->setLinearVelocity(ToBullet(b.linearVelocity));
        actor.body->setAngularVelocity(ToBullet(b.angularVelocity));
    }
    else
    {
        // ApplyMassAndFlags returns early for static actors, so their flags are set here.
        actor.body->setCollisionFlags(actor.body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                                      btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
    // Needs massLocal from the block above. The pose must also be in place before
    // RebuildCollision, which positions the triggers.
    const btTransform pose = ToBulletNormalised(desc.globalPose) * actor.massLocal;
    actor.body->setWorldTransform(pose);
    actor.body->setInterpolationWorldTransform(pose);
    for (const PhysicsShapeDesc& shape : desc.shapes)
        impl.AddShape(slot, shape);
    impl.RebuildCollision(actor);
    // A body must not look static when it enters the world, or Bullet never moves it.
    impl.ApplyMassAndFlags(actor);
    impl.world->addRigidBody(actor.body.get());
    // Adding the body lets Bullet alter its state, so the settings are applied a second time.
    impl.ApplyMassAndFlags(actor);
    // Comes last, once the body is in the world. A kinematic body is left out because it must not
    // sleep.
    if (desc.hasBody && desc.body.wakeUpCounter <= 0.0f && !(actor.bodyFlags & kPhysicsBodyKinematic))
        actor.body->setActivationState(ISLAND_SLEEPING);
    return impl.ActorHandle(slot);
}

void PhysicsScene::ReleaseActor(PhysicsActorHandle h)
{
    if (!m_Impl->Actor(h, "ReleaseActor"))
        return;
    // A release erases entries from the touching pairs and overlapping triggers, so it has to wait
    // until the reports are done.
    if (m_Impl->inReports)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "ReleaseActor: the scene cannot change inside a report");
    m_Impl->ReleaseActorSlot(h.index);
}

// Makes the same test as Impl::Actor but reports nothing, so asking about a dead handle is not an
// error.
bool PhysicsScene::IsActor(PhysicsActorHandle h) const
{
    return h.generation != 0 && h.index < m_Impl->actors.size() && m_Impl->actors[h.index].alive &&
           m_Impl->actors[h.index].generation == h.generation;
}

bool PhysicsScene::IsDynamic(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "IsDynamic");
    return actor && actor->dynamic;
}

void PhysicsScene::SetActorUserData(PhysicsActorHandle h, void* userData)
{
    if (PhysicsActorRecord* actor = m_Impl->Actor(h, "SetActorUserData"))
        actor->userData = userData;
}

void* PhysicsScene::GetActorUserData(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetActorUserData");
    return actor ? actor->userData : nullptr;
}

void PhysicsScene::SetActorGroup(PhysicsActorHandle h, int group)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetActorGroup");
    if (!actor)
        return;
    if (!ValidGroup(group))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetActorGroup: group above 31");
    // This group only selects contact-report events. Collision goes by the groups of the shapes,
    // so nothing needs rebuilding.
    actor->group = group;
}

int PhysicsScene::GetActorGroup(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetActorGroup");
    return actor ? actor->group : 0;
}

void PhysicsScene::SetActorFlags(PhysicsActorHandle h, uint32_t flags)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetActorFlags");
    if (!actor)
        return;
    // The exclusive or below keeps the bits that changed, so setting the same collision flag again
    // does not cost a rebuild.
    const uint32_t old = actor->actorFlags;
    actor->actorFlags = flags & (kPhysicsActorDisableCollision | kPhysicsActorForceConeFriction);
    if ((old ^ actor->actorFlags) & kPhysicsActorDisableCollision)
        m_Impl->RebuildCollision(*actor); // re-enters the broad phase, filtered anew
}

uint32_t PhysicsScene::GetActorFlags(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetActorFlags");
    return actor ? actor->actorFlags : 0;
}

size_t PhysicsScene::GetShapeCount(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetShapeCount");
    return actor ? actor->shapes.size() : 0;
}

// An index past the end gives a null handle without an error.
PhysicsShapeHandle PhysicsScene::GetShape(PhysicsActorHandle h, size_t i) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetShape");
    if (!actor || i >= actor->shapes.size())
        return PhysicsShapeHandle();
    return m_Impl->ShapeHandle(actor->shapes[i]);
}

void PhysicsScene::SetGlobalPose(PhysicsActorHandle h, const PhysicsPose& pose)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetGlobalPose");
    if (!actor)
        return;
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetGlobalPose: the pose is not finite");
    m_Impl->SetActorTransform(*actor, ToBulletNormalised(pose), true);
    // A pending kinematic target is dropped, otherwise the next step would carry the body away
    // from the pose just set.
    if (actor->dynamic)
        actor->hasTarget = false;
}

void PhysicsScene::SetGlobalPosition(PhysicsActorHandle h, const Vector3f& position)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetGlobalPosition");
    if (!actor)
        return;
    if (!IsFinite(position))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetGlobalPosition: the position is not finite");
    // Works on the actor's pose, not the body's, so the given position is that of the actor's
    // origin and the rotation is kept.
    btTransform t = m_Impl->ActorTransform(*actor);
    t.setOrigin(ToBullet(position));
    m_Impl->SetActorTransform(*actor, t, true);
}

void PhysicsScene::SetGlobalOrientation(PhysicsActorHandle h, const Quaternionf& rotation)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetGlobalOrientation");
    if (!actor)
        return;
    if (!IsUsableRotation(rotation))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetGlobalOrientation: the rotation is not finite");
    btTransform t = m_Impl->ActorTransform(*actor);
    // The rotation need not have unit length; it is scaled here, because Bullet's transforms
    // expect a pure rotation.
    btQuaternion q = ToBullet(rotation);
    q.normalize();
    t.setRotation(q);
    m_Impl->SetActorTransform(*actor, t, true);
}

PhysicsPose PhysicsScene::GetGlobalPose(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetGlobalPose");
    if (!actor)
        return PhysicsPose();
    return FromBullet(m_Impl->ActorTransform(*actor));
}

// Only notes the target; the pose does not change until the scene steps. A later call before the
// step replaces the earlier target.
void PhysicsScene::MoveGlobalPose(PhysicsActorHandle h, const PhysicsPose& pose)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "MoveGlobalPose");
    if (!actor)
        return;
    if (!(actor->bodyFlags & kPhysicsBodyKinematic))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "MoveGlobalPose: the body is not kinematic");
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "MoveGlobalPose: the pose is not finite");
    actor->target = ToBulletNormalised(pose);
    actor->hasTarget = true;
}

void PhysicsScene::MoveGlobalPosition(PhysicsActorHandle h, const Vector3f& position)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "MoveGlobalPosition");
    if (!actor)
        return;
    // Starts from a target already waiting, so a position and an orientation set one after the
    // other both take effect in the same step. MoveGlobalPose then checks that the body is
    // kinematic and the values are finite, and reports under its own name.
    PhysicsPose pose = FromBullet(actor->hasTarget ? actor->target : m_Impl->ActorTransform(*actor));
    pose.position = position;
    MoveGlobalPose(h, pose);
}

void PhysicsScene::MoveGlobalOrientation(PhysicsActorHandle h, const Quaternionf& rotation)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "MoveGlobalOrientation");
    if (!actor)
        return;
    // Keeps the position of a waiting target, or the current one when there is none.
    PhysicsPose pose = FromBullet(actor->hasTarget ? actor->target : m_Impl->ActorTransform(*actor));
    pose.rotation = rotation;
    MoveGlobalPose(h, pose);
}

} // namespace Mirel
