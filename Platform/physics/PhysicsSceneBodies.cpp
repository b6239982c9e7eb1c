// Bodies: mass, centre of mass, inertia, damping, velocities, forces and sleep
// of dynamic actors.

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirel
{

// Each setter here works the same way: look up the record, refuse bad input before any write so a
// rejected call leaves the old state, store the value in the record, then bring the Bullet body in
// line where it holds a copy. Here only the mass changes. The stored inertia stays as it was,
// whereas UpdateMassFromShapes derives both together.
void PhysicsScene::SetMass(PhysicsActorHandle h, float mass)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetMass");
    if (!actor)
        return;
    if (!IsWithin(mass, kPhysicsMaxMass) || mass <= 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetMass: the mass must be above 0 and at most 1e12");
    actor->mass = mass;
    m_Impl->ApplyMassAndFlags(*actor);
}

// Reads the record, not the Bullet body, so the caller gets back the mass that was stored. A
// failed lookup or an actor that is not dynamic gives 0, a value SetMass never accepts.
float PhysicsScene::GetMass(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetMass");
    return actor && actor->dynamic ? actor->mass : 0.0f;
}

void PhysicsScene::SetCenterOfMassLocalPosition(PhysicsActorHandle h, const Vector3f& position)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetCenterOfMassLocalPosition");
    if (!actor)
        return;
    if (!IsFinite(position))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetCenterOfMassLocalPosition: the position is not finite");
    // Bullet places a body by its centre of mass, so the actor pose has to be read while the old
    // massLocal still applies. Writing it back after the change keeps the actor where it is and
    // moves the body origin instead: for an unrotated actor at x = 10, a centre moved from 0 to 1
    // shifts the body origin from 10 to 11.
    const btTransform actorPose = m_Impl->ActorTransform(*actor);
    actor->massLocal.setOrigin(ToBullet(position));
    m_Impl->SetActorTransform(*actor, actorPose, true);
    // Bullet collision geometry is expressed relative to the centre of mass, so the shapes must be
    // laid out again once that centre moves.
    m_Impl->RebuildCollision(*actor);
}

Vector3f PhysicsScene::GetCenterOfMassLocalPosition(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetCenterOfMassLocalPosition");
    return actor && actor->dynamic ? FromBullet(actor->massLocal.getOrigin()) : Vector3f();
}

// The three values are the diagonal of the tensor along the axes of massLocal, not along the actor
// axes. Zero is accepted. Bullet's convention for a zero component is an inverse of zero, meaning
// that torque cannot turn the body about that axis.
void PhysicsScene::SetMassSpaceInertiaTensor(PhysicsActorHandle h, const Vector3f& inertia)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetMassSpaceInertiaTensor");
    if (!actor)
        return;
    if (!IsFinite(inertia) || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetMassSpaceInertiaTensor: the inertia must be finite and not negative");
    actor->inertia = inertia;
    m_Impl->ApplyMassAndFlags(*actor);
}

Vector3f PhysicsScene::GetMassSpaceInertiaTensor(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetMassSpaceInertiaTensor");
    return actor && actor->dynamic ? actor->inertia : Vector3f();
}

// Derives mass, centre of mass and principal inertia from the child shapes, treating them as one
// solid of uniform density. A total mass above 0 takes precedence and density is then ignored.
// Every child counts in full, so overlapping shapes contribute their common volume more than once.
void PhysicsScene::UpdateMassFromShapes(PhysicsActorHandle h, float density, float totalMass)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "UpdateMassFromShapes");
    if (!actor)
        return;
    if (!IsWithin(density, kPhysicsMaxMass) || !IsWithin(totalMass, kPhysicsMaxMass) || density < 0.0f ||
        totalMass < 0.0f || (density <= 0.0f && totalMass <= 0.0f))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "UpdateMassFromShapes: needs a density or a total mass above 0 and at most 1e12");
    Impl& impl = *m_Impl;
    // The shapes are measured once and kept, because the centre needs the total volume and the
    // tensor needs the finished centre, which takes separate passes.
    struct Part
    {
        // Pose of the part in actor space.
        btTransform pose;
        float volume;
        btVector3 unitInertia; // inertia of the part at mass 1, about its centre
    };
    std::vector<Part> parts;
    float volume = 0.0f;
    for (uint32_t s : actor->children)
    {
        const PhysicsShapeDesc& d = impl.shapes[s].desc;
        Part part;
        part.pose = ToBulletNormalised(d.localPose);
        // Any type other than Box is measured from its capsule fields.
        if (d.type == PhysicsShapeType::Box)
        {
            const Vector3f& e = d.boxHalfExtents;
            // The extents are halves, hence the factor 8 here and the division by 3 below instead
            // of the usual 12. Half extents (1, 2, 3) give a volume of 48 and a unit inertia about
            // x of (4 + 9) / 3 = 4.33.
            part.volume = 8.0f * e.x * e.y * e.z;
            part.unitInertia = btVector3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 3.0f;
        }
        else
        {
            // The height covers only the cylinder between the two caps, and the caps together add
            // one sphere. With r = 1 and l = 2 the volume is pi * (2 + 4/3), about 10.47.
            const float r = d.capsuleRadius, l = d.capsuleHeight;
            part.volume = float(M_PI) * r * r * (l + 4.0f / 3.0f * r);
            // A temporary Bullet shape supplies the inertia. Its long axis is local Y, so
            // unitInertia refers to that axis.
            btCapsuleShape capsule(r, l);
            capsule.calculateLocalInertia(1.0f, part.unitInertia);
        }
        volume += part.volume;
        parts.push_back(part);
    }
    // Both the mass shares and the centre divide by the volume or a mass derived from it, so an
    // actor without shapes has to stop here, before anything in the record has changed.
    if (parts.empty() || volume <= 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "UpdateMassFromShapes: the actor has no solid shape");
    const float mass = totalMass > 0.0f ? totalMass : density * volume;
    btVector3 centre(0, 0, 0);
    // Each part weighs in by its share of the volume. Volumes 1 and 3 at x = 0 and x = 4 with a
    // mass of 8 get 2 and 6, so the centre is 24 / 8 = 3.
    for (const Part& p : parts)
        centre += p.pose.getOrigin() * (mass * p.volume / volume);
    centre /= mass;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& p : parts)
    {
        const float m = mass * p.volume / volume;
        const btMatrix3x3& r = p.pose.getBasis();
        btMatrix3x3 local(m * p.unitInertia.x(), 0, 0, 0, m * p.unitInertia.y(), 0, 0, 0, m * p.unitInertia.z());
        // Turns the diagonal inertia from the part's own axes into actor axes. Only then can
        // tensors of differently rotated parts be added.
        btMatrix3x3 rotated = r * local * r.transpose();
        const btVector3 d = p.pose.getOrigin() - centre;
        const float d2 = d.length2();
        // Parallel axis theorem: moves the part's inertia from its own centre to the common one.
        // In the example above, mass 2 at distance 3 adds 18 about y and z, mass 6 at distance 1
        // adds 6, and neither adds anything about x.
        btMatrix3x3 shift(m * (d2 - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(), -m * d.y() * d.x(),
                          m * (d2 - d.y() * d.y()), -m * d.y() * d.z(), -m * d.z() * d.x(), -m * d.z() * d.y(),
                          m * (d2 - d.z() * d.z()));
        for (int i = 0; i < 3; ++i)
            tensor[i] = tensor[i] + rotated[i] + shift[i];
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Jacobi iteration leaves the principal moments on the diagonal of tensor and puts the
    // rotation from the principal axes to actor space into axes. It ends at the relative tolerance
    // or after 32 rounds.
    tensor.diagonalize(axes, 1e-6f, 32);
    // Must be read before massLocal is replaced, for the same reason as in
    // SetCenterOfMassLocalPosition.
    const btTransform actorPose = impl.ActorTransform(*actor);
    actor->mass = mass;
    // The moments are only meaningful along the axes stored in massLocal on the next line, so the
    // two have to be replaced together.
    actor->inertia = Vector3f(tensor[0][0], tensor[1][1], tensor[2][2]);
    actor->massLocal = btTransform(axes, centre);
    impl.SetActorTransform(*actor, actorPose, true);
    impl.RebuildCollision(*actor);
    impl.ApplyMassAndFlags(*actor);
}

void PhysicsScene::SetLinearDamping(PhysicsActorHandle h, float damping)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetLinearDamping");
    if (!actor)
        return;
    if (!IsFinite(damping) || damping < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetLinearDamping: the damping must be finite and not negative");
    actor->linearDamping = damping;
    // Bullet takes both damping values in one call, so the unchanged one is passed again. The
    // record keeps the value before BulletDamping converts it, and the getter returns that one.
    actor->body->setDamping(BulletDamping(actor->linearDamping), BulletDamping(actor->angularDamping));
}

float PhysicsScene::GetLinearDamping(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetLinearDamping");
    return actor && actor->dynamic ? actor->linearDamping : 0.0f;
}

void PhysicsScene::SetAngularDamping(PhysicsActorHandle h, float damping)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetAngularDamping");
    if (!actor)
        return;
    if (!IsFinite(damping) || damping < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetAngularDamping: the damping must be finite and not negative");
    actor->angularDamping = damping;
    actor->body->setDamping(BulletDamping(actor->linearDamping), BulletDamping(actor->angularDamping));
}

float PhysicsScene::GetAngularDamping(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetAngularDamping");
    return actor && actor->dynamic ? actor->angularDamping : 0.0f;
}

void PhysicsScene::SetLinearVelocity(PhysicsActorHandle h, const Vector3f& velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetLinearVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetLinearVelocity: the velocity is not finite");
    actor->body->setLinearVelocity(ToBullet(velocity));
    // Only a velocity other than zero wakes the body. Setting zero on a sleeping body leaves it
    // asleep.
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        actor->body->activate(true);
}

// Velocities are read from the live body, since the record holds no copy that the simulation would
// have to update.
Vector3f PhysicsScene::GetLinearVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetLinearVelocity");
    return actor && actor->dynamic ? FromBullet(actor->body->getLinearVelocity()) : Vector3f();
}

void PhysicsScene::SetAngularVelocity(PhysicsActorHandle h, const Vector3f& velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetAngularVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetAngularVelocity: the velocity is not finite");
    actor->body->setAngularVelocity(ToBullet(velocity));
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        actor->body->activate(true);
}

Vector3f PhysicsScene::GetAngularVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetAngularVelocity");
    return actor && actor->dynamic ? FromBullet(actor->body->getAngularVelocity()) : Vector3f();
}

namespace
{
bool ValidForceMode(PhysicsForceMode mode)
{
    // An enum can carry any integer cast to it, and the switches below have no default branch. The
    // upper bound is a literal, so a mode with a higher value is refused until it is raised.
    return int(mode) >= 0 && int(mode) <= 5;
}
} // namespace

// AddForce and AddLocalForce end up here too, which makes this the one place where linear force
// modes are checked and applied. A kinematic body ignores the call without an error.
void PhysicsScene::AddForceAtPosition(PhysicsActorHandle h, const Vector3f& force, const Vector3f& worldPosition,
                                      PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddForce");
    if (!actor)
        return;
    if (!IsFinite(force) || !IsFinite(worldPosition) || !ValidForceMode(mode))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "AddForce: the force is not finite or the mode unknown");
    if (actor->bodyFlags & kPhysicsBodyKinematic)
        return;
    btRigidBody* body = actor->body.get();
    const btVector3 f = ToBullet(force);
    // Bullet expects the point of attack as an offset from the centre of mass in world axes. An
    // offset off the line of the force also produces torque.
    const btVector3 arm = ToBullet(worldPosition) - body->getCenterOfMassPosition();
    // The smooth modes need a step length. Until a positive one has been recorded, 0.02 s stands
    // in and avoids a division by zero.
    const float dt = m_Impl->lastDt > 0.0f ? m_Impl->lastDt : 0.02f;
    switch (mode)
    {
    case PhysicsForceMode::Force:
        body->applyForce(f, arm);
        break;
    case PhysicsForceMode::Acceleration:
        // Multiplying by the mass cancels Bullet's division by it: an acceleration of 3 on a mass
        // of 4 becomes a force of 12. This holds for the linear part only, as the turning caused
        // by the arm still depends on the inertia.
        body->applyForce(f * actor->mass, arm);
        break;
    case PhysicsForceMode::Impulse:
        body->applyImpulse(f, arm);
        break;
    case PhysicsForceMode::VelocityChange:
        body->applyImpulse(f * actor->mass, arm);
        break;
    case PhysicsForceMode::SmoothImpulse:
        // Spreads the impulse over a step as a constant force. An impulse of 10 at dt = 0.02
        // becomes a force of 500, which integrates back to 10 over a step of that length.
        body->applyForce(f / dt, arm);
        break;
    case PhysicsForceMode::SmoothVelocityChange:
        body->applyForce(f * actor->mass / dt, arm);
        break;
    }
    // A sleeping body would not be integrated, so it is woken for the force to act. Unlike the
    // velocity setters, this happens for a zero force as well.
    body->activate(true);
}

void PhysicsScene::AddForce(PhysicsActorHandle h, const Vector3f& force, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddForce");
    if (!actor)
        return;
    // Aiming at the centre of mass makes the arm zero, so no torque arises. The mode and kinematic
    // checks are left to the callee.
    AddForceAtPosition(h, force, FromBullet(actor->body->getCenterOfMassPosition()), mode);
}

void PhysicsScene::AddLocalForce(PhysicsActorHandle h, const Vector3f& force, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddLocalForce");
    if (!actor)
        return;
    if (!IsFinite(force))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "AddLocalForce: the force is not finite");
    // Only the rotation of the actor is applied, since a force is a direction and not a point. The
    // basis is that of the actor, not of the mass axes.
    const btVector3 world = m_Impl->ActorTransform(*actor).getBasis() * ToBullet(force);
    AddForce(h, FromBullet(world), mode);
}

void PhysicsScene::AddTorque(PhysicsActorHandle h, const Vector3f& torque, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddTorque");
    if (!actor)
        return;
    if (!IsFinite(torque) || !ValidForceMode(mode))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "AddTorque: the torque is not finite or the mode unknown");
    if (actor->bodyFlags & kPhysicsBodyKinematic)
        return;
    btRigidBody* body = actor->body.get();
    const btVector3 t = ToBullet(torque);
    const float dt = m_Impl->lastDt > 0.0f ? m_Impl->lastDt : 0.02f;
    // The world inertia tensor turns an angular acceleration into a torque.
    auto inertiaTimes = [body](const btVector3& a)
    {
        const btMatrix3x3& r = body->getWorldTransform().getBasis();
        const btVector3 local = r.transpose() * a;
        // Bullet keeps the inverse inertia as a diagonal in body axes. The vector is therefore
        // rotated into that frame, divided per axis and rotated back: 3 about an axis with inverse
        // 0.5 gives 6. An axis with inverse 0 gets no torque, which also avoids dividing by zero.
        const btVector3& inv = body->getInvInertiaDiagLocal();
        const btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0.0f, inv.y() > 0 ? local.y() / inv.y() : 0.0f,
                               inv.z() > 0 ? local.z() / inv.z() : 0.0f);
        return r * scaled;
    };
    switch (mode)
    {
    case PhysicsForceMode::Force:
        body->applyTorque(t);
        break;
    case PhysicsForceMode::Acceleration:
        // The acceleration and velocity modes scale by the inertia about each axis, where the
        // linear versions scale by the mass.
        body->applyTorque(inertiaTimes(t));
        break;
    case PhysicsForceMode::Impulse:
        body->applyTorqueImpulse(t);
        break;
    case PhysicsForceMode::VelocityChange:
        body->applyTorqueImpulse(inertiaTimes(t));
        break;
    case PhysicsForceMode::SmoothImpulse:
        body->applyTorque(t / dt);
        break;
    case PhysicsForceMode::SmoothVelocityChange:
        body->applyTorque(inertiaTimes(t) / dt);
        break;
    }
    body->activate(true);
}

void PhysicsScene::AddLocalTorque(PhysicsActorHandle h, const Vector3f& torque, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddLocalTorque");
    if (!actor)
        return;
    if (!IsFinite(torque))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "AddLocalTorque: the torque is not finite");
    const btVector3 world = m_Impl->ActorTransform(*actor).getBasis() * ToBullet(torque);
    AddTorque(h, FromBullet(world), mode);
}

// Only ISLAND_SLEEPING counts. A body that Bullet merely considers ready for deactivation still
// reports as awake.
bool PhysicsScene::IsSleeping(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "IsSleeping");
    return actor && actor->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsScene::WakeUp(PhysicsActorHandle h, float wakeCounter)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "WakeUp");
    if (!actor)
        return;
    if (!IsFinite(wakeCounter))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "WakeUp: the wake counter is not finite");
    if (actor->bodyFlags & kPhysicsBodyKinematic)
        return;
    // Besides setting the active state, this resets Bullet's deactivation timer, so the body does
    // not drop off again at once.
    actor->body->activate(true);
}

void PhysicsScene::PutToSleep(PhysicsActorHandle h)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "PutToSleep");
    if (!actor || (actor->bodyFlags & kPhysicsBodyKinematic))
        return;
    // The velocities are cleared first so that the body does not resume its old motion when
    // something wakes it later.
    actor->body->setLinearVelocity(btVector3(0, 0, 0));
    actor->body->setAngularVelocity(btVector3(0, 0, 0));
    actor->body->setActivationState(ISLAND_SLEEPING);
}

// The threshold goes into the record only and is not passed to the Bullet body here. Only
// finiteness is tested, so a negative value is stored as given.
void PhysicsScene::SetSleepLinearVelocity(PhysicsActorHandle h, float velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetSleepLinearVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetSleepLinearVelocity: the velocity is not finite");
    actor->sleepLinear = velocity;
}

float PhysicsScene::GetSleepLinearVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetSleepLinearVelocity");
    return actor ? actor->sleepLinear : 0.0f;
}

void PhysicsScene::SetSleepAngularVelocity(PhysicsActorHandle h, float velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetSleepAngularVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetSleepAngularVelocity: the velocity is not finite");
    actor->sleepAngular = velocity;
}

float PhysicsScene::GetSleepAngularVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetSleepAngularVelocity");
    return actor ? actor->sleepAngular : 0.0f;
}

void PhysicsScene::SetBodyFlags(PhysicsActorHandle h, uint32_t flags)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetBodyFlags");
    if (!actor)
        return;
    const uint32_t old = actor->bodyFlags;
    // Replaces the whole set instead of merging, so a caller changing one flag has to pass the
    // others too. Bits outside these three are dropped and do not come back from GetBodyFlags.
    actor->bodyFlags = flags & (kPhysicsBodyFrozen | kPhysicsBodyDisableGravity | kPhysicsBodyKinematic);
    // The exclusive or is set only if the kinematic bit differs between old and new, so repeating
    // the same flags keeps the pending target and the velocities.
    if ((old ^ actor->bodyFlags) & kPhysicsBodyKinematic)
    {
        actor->hasTarget = false;
        // A body that stops being kinematic starts from rest where it is.
        actor->body->setInterpolationWorldTransform(actor->body->getWorldTransform());
        if (!(actor->bodyFlags & kPhysicsBodyKinematic))
        {
            actor->body->setLinearVelocity(btVector3(0, 0, 0));
            actor->body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    // Runs after the new flags are in the record, because the record is all it is given to work
    // from.
    m_Impl->ApplyMassAndFlags(*actor);
    // A body may have gone to sleep floating. Without waking it, gravity would have no effect
    // until something else disturbed it.
    if ((old & kPhysicsBodyDisableGravity) && !(actor->bodyFlags & kPhysicsBodyDisableGravity))
        actor->body->activate(true);
}

uint32_t PhysicsScene::GetBodyFlags(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetBodyFlags");
    return actor ? actor->bodyFlags : 0;
}

void PhysicsScene::SetSolverIterationCount(PhysicsActorHandle h, int count)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetSolverIterationCount");
    if (!actor)
        return;
    if (count < 1 || count > 255)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetSolverIterationCount: outside 1..255");
    // Kept in the record; this call does not touch the Bullet body.
    actor->solverIterations = count;
}

int PhysicsScene::GetSolverIterationCount(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetSolverIterationCount");
    return actor ? actor->solverIterations : 0;
}

// Fills the description from two sources: settings come from the record, velocities and sleep
// state from the live body. On a failed lookup it returns false and leaves desc as it was.
bool PhysicsScene::SaveBody(PhysicsActorHandle h, PhysicsBodyDesc& desc) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "SaveBody");
    if (!actor)
        return false;
    desc.mass = actor->mass;
    desc.massSpaceInertia = actor->inertia;
    // The inertia above is given along the axes of this pose, so anyone restoring the body needs
    // both.
    desc.massLocalPose = FromBullet(actor->massLocal);
    desc.linearVelocity = FromBullet(actor->body->getLinearVelocity());
    desc.angularVelocity = FromBullet(actor->body->getAngularVelocity());
    desc.linearDamping = actor->linearDamping;
    desc.angularDamping = actor->angularDamping;
    desc.flags = actor->bodyFlags;
    desc.sleepLinearVelocity = actor->sleepLinear;
    desc.sleepAngularVelocity = actor->sleepAngular;
    desc.solverIterationCount = actor->solverIterations;
    // The counter is a marker with two values, 0 for asleep and 0.4 for awake, not a measured
    // remaining time.
    desc.wakeUpCounter = actor->body->getActivationState() == ISLAND_SLEEPING ? 0.0f : 0.4f;
    return true;
}

} // namespace Mirel
