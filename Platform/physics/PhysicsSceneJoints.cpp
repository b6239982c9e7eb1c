// Joints: fixed and hinge joints are Bullet constraints; the distance joint
// (the finger's drag spring) is the kit's own force element.

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirel
{

namespace
{
// A joint frame: origin at the anchor, z along the axis, x along the normal.
btTransform JointFrame(const Vector3f& anchor, const Vector3f& axis, const Vector3f& normal)
{
    // An axis of almost no length cannot be normalized, so the z axis stands in for it.
    btVector3 z = ToBullet(axis);
    if (z.length2() < 1e-12f)
        z = btVector3(0, 0, 1);
    z.normalize();
    btVector3 x = ToBullet(normal);
    // Takes out the part of the normal that lies along the axis, which makes x perpendicular to z:
    // with z = (0, 0, 1) and normal (1, 0, 1), x becomes (1, 0, 0).
    x -= z * z.dot(x);
    // Nothing is left when the normal is zero or parallel to the axis. Any perpendicular will do
    // then; btPlaneSpace1 supplies one, and its second vector is dropped.
    if (x.length2() < 1e-12f)
    {
        btVector3 y;
        btPlaneSpace1(z, x, y);
    }
    x.normalize();
    const btVector3 y = z.cross(x);
    // btMatrix3x3 takes its values row by row, so this order puts x, y and z into the columns.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBullet(anchor));
}

// Bullet has a single breaking threshold per constraint, given as an impulse, so the smaller of
// the two limits is taken and multiplied by the step length: a limit of 500 at dt 0.02 gives 10.
// An infinite limit becomes SIMD_INFINITY, which stands for unbreakable.
float BreakImpulse(const PhysicsJointDesc& desc, float dt)
{
    const float limit = std::min(desc.maxForce, desc.maxTorque);
    return limit >= kPhysicsInfinity ? SIMD_INFINITY : limit * dt;
}

// Returns the reason for a refusal, which callers put after their own name, or null when the
// description can be used. The actor handles are not looked at here; CreateJoint and LoadJoint
// check them.
const char* CheckJointDesc(const PhysicsJointDesc& d)
{
    if (int(d.type) < 0 || int(d.type) > 2)
        return "unknown joint type";
    for (int i = 0; i < 2; ++i)
        if (!IsFinite(d.localAnchor[i]) || !IsFinite(d.localAxis[i]) || !IsFinite(d.localNormal[i]))
            return "anchors, axes and normals must be finite";
    // The break limits may be infinite, so they are tested for NaN alone and not with IsFinite.
    // NaN needs its own test because it compares false with everything.
    if (std::isnan(d.maxForce) || std::isnan(d.maxTorque) || d.maxForce < 0.0f || d.maxTorque < 0.0f)
        return "break limits must not be negative";
    if (!IsFinite(d.limitLow.value) || !IsFinite(d.limitHigh.value) || !IsFinite(d.motor.velocityTarget) ||
        !IsFinite(d.motor.maxForce) || !IsFinite(d.spring.spring) || !IsFinite(d.spring.damper) ||
        !IsFinite(d.spring.targetValue) || !IsFinite(d.minDistance) || !IsFinite(d.maxDistance))
        return "limits, motor, spring and distances must be finite";
    if (d.limitLow.restitution < 0.0f || d.limitLow.restitution > 1.0f || d.limitHigh.restitution < 0.0f ||
        d.limitHigh.restitution > 1.0f)
        return "limit restitution must lie in 0..1";
    if (d.motor.maxForce < 0.0f || d.spring.spring < 0.0f || d.spring.damper < 0.0f || d.minDistance < 0.0f ||
        d.maxDistance < 0.0f)
        return "motor force, spring, damper and distances must not be negative";
    return nullptr;
}
} // namespace

// The world holds a plain pointer to the constraint, so it is removed there before it is
// destroyed. Distance joints have no constraint, and for them nothing happens.
void PhysicsScene::Impl::DropJointConstraint(PhysicsJointRecord& joint)
{
    if (joint.constraint)
    {
        world->removeConstraint(joint.constraint.get());
        joint.constraint.reset();
    }
}

// Remaking the proxy of the first actor is enough, as the pair of the two actors goes with it. The
// handle is checked in full because the actor may have been released before the joint.
void PhysicsScene::Impl::RefilterJointedPair(const PhysicsJointRecord& joint)
{
    const PhysicsActorHandle& h = joint.desc.actors[0];
    if (h.IsNull() || h.index >= actors.size() || !actors[h.index].alive || actors[h.index].generation != h.generation)
        return;
    btRigidBody* body = actors[h.index].body.get();
    // A body without a proxy is not in the broad phase and has no pairs to find again.
    if (body->getBroadphaseHandle())
        world->refreshBroadphaseProxy(body);
}

// Expects a checked description and live actors, which CreateJoint and LoadJoint see to. It may
// run again on the same slot, so it first drops the constraint built before.
void PhysicsScene::Impl::BuildJoint(uint32_t slot)
{
    PhysicsJointRecord& joint = joints[slot];
    DropJointConstraint(joint);
    const PhysicsJointDesc& d = joint.desc;
    PhysicsActorRecord& a = actors[d.actors[0].index];
    PhysicsActorRecord* b = d.actors[1].IsNull() ? nullptr : &actors[d.actors[1].index];
    joint.state = PhysicsJointState::Simulating;
    RefilterJointedPair(joint);
    // Distance joints get no Bullet constraint; ApplyJointForces works out their force in each
    // step.
    if (d.type == PhysicsJointType::Distance)
        return;
    // Descriptions give anchors in actor space, while Bullet's body frame sits at the centre of
    // mass. With the centre at (0, 1, 0) and no rotation, an anchor at (0, 3, 0) becomes (0, 2,
    // 0).
    const btTransform frameA = a.massLocal.inverse() * JointFrame(d.localAnchor[0], d.localAxis[0], d.localNormal[0]);
    btTransform frameB = JointFrame(d.localAnchor[1], d.localAxis[1], d.localNormal[1]);
    if (b)
        frameB = b->massLocal.inverse() * frameB;
    // Without a second actor the joint is tied to Bullet's fixed body, and the second anchor is
    // read as a point in the world.
    btRigidBody& rbB = b ? *b->body : btTypedConstraint::getFixedBody();
    if (d.type == PhysicsJointType::Fixed)
        joint.constraint = std::make_unique<btFixedConstraint>(*a.body, rbB, frameA, frameB);
    else
    {
        auto hinge = std::make_unique<btHingeConstraint>(*a.body, rbB, frameA, frameB, false);
        // The three constants are Bullet's softness, bias and relaxation for the limit. In the
        // other branch the low bound lies above the high one, which Bullet takes as no limit at
        // all.
        if (d.flags & kPhysicsHingeLimitEnabled)
            hinge->setLimit(d.limitLow.value, d.limitHigh.value, 0.9f, 0.3f, 1.0f);
        else
            hinge->setLimit(1.0f, -1.0f);
        joint.constraint = std::move(hinge);
    }
    joint.constraint->enableFeedback(true);
    // The length of the coming step is not known yet, so the last one is used; ApplyJointForces
    // sets the threshold again with the real dt.
    joint.constraint->setBreakingImpulseThreshold(BreakImpulse(d, lastDt));
    // The second argument switches off collisions between the two joined bodies.
    world->addConstraint(joint.constraint.get(), true);
}

void PhysicsScene::Impl::ReleaseJointSlot(uint32_t slot)
{
    PhysicsJointRecord& joint = joints[slot];
    DropJointConstraint(joint);
    // Read before the state is overwritten. The refilter below needs the state already changed but
    // the description still whole, so it runs before the record is cleared.
    const bool wasJoining = joint.state == PhysicsJointState::Simulating;
    joint.state = PhysicsJointState::Unbound;
    if (wasJoining)
        RefilterJointedPair(joint);
    // Actors released earlier, or whose slot now belongs to another actor, are passed over by the
    // generation test.
    for (const PhysicsActorHandle& h : joint.desc.actors)
        if (!h.IsNull() && h.index < actors.size() && actors[h.index].alive &&
            actors[h.index].generation == h.generation)
        {
            std::vector<uint32_t>& list = actors[h.index].joints;
            list.erase(std::remove(list.begin(), list.end(), slot), list.end());
        }
    // The generation outlives the reset, so the next joint in this slot gets a higher one and old
    // handles stay invalid.
    const uint32_t generation = joint.generation;
    joint = PhysicsJointRecord();
    joint.generation = generation;
    freeJoints.push_back(slot);
}

// Sets up hinge motors and springs and applies the forces of distance joints for a step of length
// dt. Slots of distance joints that give way are added to broken; fixed and hinge joints break
// through Bullet's own threshold and are not added here.
void PhysicsScene::Impl::ApplyJointForces(float dt, std::vector<uint32_t>& broken)
{
    for (uint32_t slot = 0; slot < joints.size(); ++slot)
    {
        PhysicsJointRecord& joint = joints[slot];
        if (!joint.alive || joint.state != PhysicsJointState::Simulating)
            continue;
        const PhysicsJointDesc& d = joint.desc;
        PhysicsActorRecord& a = actors[d.actors[0].index];
        PhysicsActorRecord* b = d.actors[1].IsNull() ? nullptr : &actors[d.actors[1].index];
        if (joint.constraint)
        {
            // The threshold is an impulse, so it has to follow dt for the joint to break at the
            // same force whatever the step length.
            joint.constraint->setBreakingImpulseThreshold(BreakImpulse(d, dt));
            if (d.type != PhysicsJointType::Hinge)
                continue;
            auto* hinge = static_cast<btHingeConstraint*>(joint.constraint.get());
            // The hinge turns about the z axis of its frame, which is stored relative to the
            // body's centre of mass; the body's rotation takes it into the world.
            const btVector3 axis = a.body->getWorldTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
            const btVector3 wb = b ? b->body->getAngularVelocity() : btVector3(0, 0, 0);
            const float relative = (a.body->getAngularVelocity() - wb).dot(axis);
            if (d.flags & kPhysicsHingeMotorEnabled)
            {
                const float target = d.motor.velocityTarget;
                // With freeSpin the motor never brakes a hinge that is already faster in the
                // wanted direction. For a target of 5, a speed of 7 coasts, while 3 or -7 keeps
                // the motor on.
                const bool coasting =
                    d.motor.freeSpin && relative * target > 0.0f && std::fabs(relative) > std::fabs(target);
                // Bullet wants the motor's strength as an impulse per step: a maxForce of 100 at
                // dt 0.02 gives 2.
                hinge->enableAngularMotor(!coasting, target, d.motor.maxForce * dt);
                // A sleeping body would not answer the motor, so it is woken in every step the
                // motor is enabled.
                a.body->activate(true);
            }
            else
                hinge->enableAngularMotor(false, 0.0f, 0.0f);
            if (d.flags & kPhysicsHingeSpringEnabled)
            {
                const float angle = hinge->getHingeAngle();
                // Pulls the angle back to the target and damps the turning speed: spring 10, angle
                // 0.5, target 0.2 and no damper give a torque of -3 on the first body. The second
                // body gets the opposite torque if it is dynamic and not kinematic.
                const float torque = -d.spring.spring * (angle - d.spring.targetValue) - d.spring.damper * relative;
                if (!(a.bodyFlags & kPhysicsBodyKinematic))
                    a.body->applyTorque(axis * torque);
                if (b && b->dynamic && !(b->bodyFlags & kPhysicsBodyKinematic))
                    b->body->applyTorque(axis * -torque);
                a.body->activate(true);
            }
            continue;
        }
        // Distance joint: a force along the anchor line while the anchors are
        // farther apart than the maximum (or closer than the minimum).
        const btVector3 pa = ActorTransform(a) * ToBullet(d.localAnchor[0]);
        const btVector3 pb = b ? ActorTransform(*b) * ToBullet(d.localAnchor[1]) : ToBullet(d.localAnchor[1]);
        const btVector3 delta = pb - pa;
        const float distance = delta.length();
        // Cleared first, so a joint within its distances reports no force from an earlier step.
        joint.lastForce = 0.0f;
        // Anchors that coincide give no direction to push along, and the division below would
        // fail.
        if (distance < 1e-6f)
            continue;
        const btVector3 n = delta / distance;
        // Velocity of the anchor point itself, with the body's spin included; Bullet wants the
        // offset from the centre of mass.
        const btVector3 va = a.body->getVelocityInLocalPoint(pa - a.body->getCenterOfMassPosition());
        const btVector3 vb =
            b ? b->body->getVelocityInLocalPoint(pb - b->body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        const float approach = (vb - va).dot(n); // positive while the anchors separate
        float k = d.spring.spring, c = d.spring.damper;
        if (!(d.flags & kPhysicsDistanceSpringEnabled))
        {
            // Without a spring the limits are held by a stiff one.
            const float invA = a.body->getInvMass(), invB = b ? b->body->getInvMass() : 0.0f;
            // The mass the two bodies show together along the line, or 0 if neither can move. Two
            // bodies of mass 1 give 0.5, and at dt 0.02 that makes k = 250 and c = 12.5. Scaling
            // by mass and dt keeps the stiffness in proportion to the bodies and the step.
            const float mass = invA + invB > 0.0f ? 1.0f / (invA + invB) : 0.0f;
            k = 0.2f * mass / (dt * dt);
            c = 0.5f * mass / dt;
        }
        float force = 0.0f;
        // A positive force draws the anchors together and a negative one drives them apart. With k
        // = 100 and the anchors at rest, distance 2.5 against a maximum of 2 gives 50, and
        // distance 1 against a minimum of 1.5 gives -50.
        if ((d.flags & kPhysicsDistanceMaxEnabled) && distance > d.maxDistance)
            force = k * (distance - d.maxDistance) + c * approach;
        else if ((d.flags & kPhysicsDistanceMinEnabled) && distance < d.minDistance)
            force = k * (distance - d.minDistance) + c * approach;
        // Leaves before the bodies are activated, so a slack joint does not keep them awake.
        if (force == 0.0f)
            continue;
        joint.lastForce = std::fabs(force);
        // A force equal to the limit still holds. A joint that breaks applies nothing in this
        // step, and its new state makes the loop pass over it from then on.
        if (joint.lastForce > d.maxForce)
        {
            joint.state = PhysicsJointState::Broken;
            broken.push_back(slot);
            continue;
        }
        if (!(a.bodyFlags & kPhysicsBodyKinematic))
        {
            a.body->applyForce(n * force, pa - a.body->getCenterOfMassPosition());
            a.body->activate(true);
        }
        // The second actor may be static or kinematic; the force then acts on the first body
        // alone.
        if (b && b->dynamic && !(b->bodyFlags & kPhysicsBodyKinematic))
        {
            b->body->applyForce(n * -force, pb - b->body->getCenterOfMassPosition());
            b->body->activate(true);
        }
    }
}

// ---------------------------------------------------------------------------

PhysicsJointHandle PhysicsScene::CreateJoint(const PhysicsJointDesc& desc)
{
    Impl& impl = *m_Impl;
    const char* problem = CheckJointDesc(desc);
    if (problem)
    {
        impl.Error(PhysicsErrorCode::InvalidParameter, (std::string("CreateJoint: ") + problem).c_str(), __FILE__,
                   __LINE__);
        return PhysicsJointHandle();
    }
    // The first side must be a dynamic actor, while the second may be any live actor or null for
    // the world. Both are checked before a slot is taken, so a refusal changes nothing.
    PhysicsActorRecord* a = impl.Body(desc.actors[0], "CreateJoint");
    if (!a)
        return PhysicsJointHandle();
    if (!desc.actors[1].IsNull() && !impl.Actor(desc.actors[1], "CreateJoint"))
        return PhysicsJointHandle();
    if (desc.actors[0] == desc.actors[1])
    {
        impl.Error(PhysicsErrorCode::InvalidParameter, "CreateJoint: both sides name the same actor", __FILE__,
                   __LINE__);
        return PhysicsJointHandle();
    }
    uint32_t slot;
    if (!impl.freeJoints.empty())
    {
        slot = impl.freeJoints.back();
        impl.freeJoints.pop_back();
    }
    else
    {
        slot = uint32_t(impl.joints.size());
        impl.joints.emplace_back();
    }
    PhysicsJointRecord& joint = impl.joints[slot];
    // Generation 0 marks a null handle, so a count that wraps round starts again at 1.
    joint.generation = joint.generation + 1 == 0 ? 1 : joint.generation + 1;
    joint.alive = true;
    joint.desc = desc;
    // Both actors list the slot; ReleaseJointSlot and LoadJoint take it out again.
    a->joints.push_back(slot);
    if (!desc.actors[1].IsNull())
        impl.actors[desc.actors[1].index].joints.push_back(slot);
    impl.BuildJoint(slot);
    return impl.JointHandle(slot);
}

void PhysicsScene::ReleaseJoint(PhysicsJointHandle h)
{
    if (!m_Impl->Joint(h, "ReleaseJoint"))
        return;
    // Inside a report the scene must stay unchanged, so the call is refused with an error and the
    // joint lives on.
    if (m_Impl->inReports)
        return m_Impl->Error(PhysicsErrorCode::InvalidOperation,
                             "ReleaseJoint: the scene cannot change inside a report", __FILE__, __LINE__);
    m_Impl->ReleaseJointSlot(h.index);
}

bool PhysicsScene::IsJoint(PhysicsJointHandle h) const
{
    // Reports no error, unlike Impl::Joint, so it can be used to test a handle that may be stale.
    return h.generation != 0 && h.index < m_Impl->joints.size() && m_Impl->joints[h.index].alive &&
           m_Impl->joints[h.index].generation == h.generation;
}

PhysicsJointState PhysicsScene::GetJointState(PhysicsJointHandle h) const
{
    const PhysicsJointRecord* joint = m_Impl->Joint(h, "GetJointState");
    return joint ? joint->state : PhysicsJointState::Unbound;
}

bool PhysicsScene::SaveJoint(PhysicsJointHandle h, PhysicsJointDesc& desc) const
{
    const PhysicsJointRecord* joint = m_Impl->Joint(h, "SaveJoint");
    if (!joint)
        return false;
    // Copies the description alone, not whether the joint is broken. On a bad handle the caller's
    // desc is left as it was.
    desc = joint->desc;
    return true;
}

void PhysicsScene::LoadJoint(PhysicsJointHandle h, const PhysicsJointDesc& desc)
{
    Impl& impl = *m_Impl;
    PhysicsJointRecord* joint = impl.Joint(h, "LoadJoint");
    if (!joint)
        return;
    // The kind is fixed when the joint is created. This and the checks below come before any
    // change, so a refused load leaves the joint working with its old description.
    if (desc.type != joint->desc.type)
        return impl.Error(PhysicsErrorCode::InvalidOperation, "LoadJoint: the descriptor is of another joint kind",
                          __FILE__, __LINE__);
    if (const char* problem = CheckJointDesc(desc))
        return impl.Error(PhysicsErrorCode::InvalidParameter, (std::string("LoadJoint: ") + problem).c_str(), __FILE__,
                          __LINE__);
    if (!impl.Body(desc.actors[0], "LoadJoint"))
        return;
    if (!desc.actors[1].IsNull() && !impl.Actor(desc.actors[1], "LoadJoint"))
        return;
    if (desc.actors[0] == desc.actors[1])
        return impl.Error(PhysicsErrorCode::InvalidParameter, "LoadJoint: both sides name the same actor", __FILE__,
                          __LINE__);
    // The joint may move to other actors, so it leaves the old lists before it enters the new
    // ones. The old handles can be stale and are checked; the new ones have just been validated.
    for (const PhysicsActorHandle& old : joint->desc.actors)
        if (!old.IsNull() && impl.actors[old.index].alive && impl.actors[old.index].generation == old.generation)
        {
            std::vector<uint32_t>& list = impl.actors[old.index].joints;
            list.erase(std::remove(list.begin(), list.end(), h.index), list.end());
        }
    joint->desc = desc;
    for (const PhysicsActorHandle& now : desc.actors)
        if (!now.IsNull())
            impl.actors[now.index].joints.push_back(h.index);
    // A broken joint takes the new description but stays broken.
    if (joint->state != PhysicsJointState::Broken)
        impl.BuildJoint(h.index);
}

void PhysicsScene::SetJointUserData(PhysicsJointHandle h, void* userData)
{
    if (PhysicsJointRecord* joint = m_Impl->Joint(h, "SetJointUserData"))
        joint->desc.userData = userData;
}

void* PhysicsScene::GetJointUserData(PhysicsJointHandle h) const
{
    const PhysicsJointRecord* joint = m_Impl->Joint(h, "GetJointUserData");
    return joint ? joint->desc.userData : nullptr;
}

// The hinge angle in radians or the present distance between the anchors; 0 for fixed joints, for
// joints not simulating and for bad handles.
float PhysicsScene::GetJointValue(PhysicsJointHandle h) const
{
    const PhysicsJointRecord* joint = m_Impl->Joint(h, "GetJointValue");
    if (!joint || joint->state != PhysicsJointState::Simulating)
        return 0.0f;
    const PhysicsJointDesc& d = joint->desc;
    if (d.type == PhysicsJointType::Hinge && joint->constraint)
        return static_cast<btHingeConstraint*>(joint->constraint.get())->getHingeAngle();
    if (d.type == PhysicsJointType::Distance)
    {
        // Measured from the actors' current poses, so it follows an actor that was moved since the
        // last step.
        const PhysicsActorRecord& a = m_Impl->actors[d.actors[0].index];
        const btVector3 pa = m_Impl->ActorTransform(a) * ToBullet(d.localAnchor[0]);
        const btVector3 pb = d.actors[1].IsNull() ? ToBullet(d.localAnchor[1])
                                                  : m_Impl->ActorTransform(m_Impl->actors[d.actors[1].index]) *
                                                        ToBullet(d.localAnchor[1]);
        return (pb - pa).length();
    }
    return 0.0f;
}

} // namespace Mirel
