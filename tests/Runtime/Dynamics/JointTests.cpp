/*
 * Checks how joint components turn their settings into kit joints and when a kit joint is kept,
 * rebuilt or released. Tests set values on the component and read them back with Saved, which
 * fetches the description the scene holds, so a value that never got past the component is
 * noticed. Comparing handles before and after a call tells whether a setter changed the live joint
 * or made a new one. A joint needs a rigidbody on its own object, while the connected body may be
 * null, which ties it to the world.
 */
#include "PhysicsTestFixture.h"

#include "support/MathMatchers.h"

#include <cfloat>
#include <cmath>

namespace MirelTest
{
namespace
{

constexpr float kPi = 3.14159265358979323846f;

class JointTest : public PhysicsTest
{
protected:
    template <class T>
    T* AddJoint(GameObject* gameObject)
    {
        // The cast relies on the class ID belonging to T, so T has to be a concrete joint class.
        return static_cast<T*>(Add(gameObject, T::kClassID));
    }
    PhysicsJointDesc Saved(const Joint& joint)
    {
        PhysicsJointDesc desc;
        // A failed save is reported but does not end the test, so the caller then goes on with a
        // description that was not filled in.
        EXPECT_TRUE(Scene().SaveJoint(joint.GetKitJoint(), desc)) << "the joint has a kit joint";
        return desc;
    }
};

TEST_F(JointTest, AHingeGivenItsLimitsTheWrongWayRoundSwapsThemWithTheirBounces)
{
    GameObject* door = NewBox("Door", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    HingeJoint* hinge = AddJoint<HingeJoint>(door);
    JointLimits limits;
    // The lower limit is deliberately given the larger angle. The two bounces differ, so swapping
    // the angles alone would be noticed.
    limits.min = 90.0f;
    limits.minBounce = 0.25f;
    limits.max = -90.0f;
    limits.maxBounce = 0.75f;
    hinge->SetLimits(limits);
    hinge->SetUseLimits(true);
    JointMotor motor;
    motor.targetVelocity = 180.0f;
    motor.force = 5.0f;
    hinge->SetMotor(motor);
    hinge->SetUseMotor(true);
    hinge->Create();

    const PhysicsJointDesc desc = Saved(*hinge);
    EXPECT_EQ(PhysicsJointType::Hinge, desc.type);
    // The value given as max, -90 degrees, becomes the low limit of -pi/2 and brings its bounce of
    // 0.75 along.
    EXPECT_NEAR(-kPi / 2, desc.limitLow.value, 1e-5f);
    EXPECT_FLOAT_EQ(0.75f, desc.limitLow.restitution) << "the bounce travels with its limit";
    EXPECT_NEAR(kPi / 2, desc.limitHigh.value, 1e-5f);
    EXPECT_FLOAT_EQ(0.25f, desc.limitHigh.restitution);
    EXPECT_NEAR(kPi, desc.motor.velocityTarget, 1e-5f) << "degrees per second become radians";
    EXPECT_EQ(kPhysicsHingeLimitEnabled | kPhysicsHingeMotorEnabled, desc.flags);
}

TEST_F(JointTest, ASpringJointOrdersItsDistancesAndItsSettersReloadTheSameKitJoint)
{
    GameObject* block = NewBox("Block", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    SpringJoint* spring = AddJoint<SpringJoint>(block);
    EXPECT_FLOAT_EQ(2.0f, spring->GetSpring()) << "reset";
    EXPECT_FLOAT_EQ(0.2f, spring->GetDamper());
    EXPECT_FLOAT_EQ(0.5f, spring->GetMaxDistance());
    // Set the wrong way round as well: the kit must get 1 as the minimum and 2 as the maximum.
    spring->SetMinDistance(2.0f);
    spring->SetMaxDistance(1.0f);
    const PhysicsJointHandle handle = spring->GetKitJoint();
    ASSERT_TRUE(handle) << "a joint with a body of its own has a kit joint from its awake";

    PhysicsJointDesc desc = Saved(*spring);
    EXPECT_EQ(PhysicsJointType::Distance, desc.type);
    EXPECT_FLOAT_EQ(1.0f, desc.minDistance);
    EXPECT_FLOAT_EQ(2.0f, desc.maxDistance);
    EXPECT_EQ(7u, desc.flags);

    // The handle was taken before these two calls, so the comparison below shows that they changed
    // the existing kit joint in place.
    spring->SetSpring(50.0f);
    spring->SetDamper(3.0f);
    desc = Saved(*spring);
    EXPECT_TRUE(handle == spring->GetKitJoint()) << "the setters keep the kit joint";
    EXPECT_FLOAT_EQ(50.0f, desc.spring.spring);
    EXPECT_FLOAT_EQ(3.0f, desc.spring.damper);
    EXPECT_FLOAT_EQ(1.0f, desc.minDistance) << "the other values are kept";
    EXPECT_EQ(FLT_MAX, desc.maxForce) << "an infinite break force reaches the kit as its largest float";
    EXPECT_EQ(FLT_MAX, desc.maxTorque);
}

TEST_F(JointTest, ChangingTheConnectedBodyMakesANewKitJointAndTheSameBodyKeepsIt)
{
    GameObject* block = NewBox("Block", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    GameObject* first = NewBox("First", Vector3f(2, 0, 0), Vector3f(1, 1, 1), true);
    GameObject* second = NewBox("Second", Vector3f(0, 3, 0), Vector3f(1, 1, 1), true);
    SpringJoint* spring = AddJoint<SpringJoint>(block);
    spring->SetConnectedBody(Body(first));
    const PhysicsJointHandle toFirst = spring->GetKitJoint();
    // The anchor is at the block's origin, and the first body stands at x = 2, so in that body's
    // space it is at -2.
    ASSERT_TRUE(toFirst);
    EXPECT_TRUE(Near(Vector3f(-2, 0, 0), Saved(*spring).localAnchor[1], 1e-5f))
        << "the anchor in the first body's space";

    spring->SetConnectedBody(Body(first));
    EXPECT_TRUE(toFirst == spring->GetKitJoint()) << "the same body keeps the kit joint";

    // Moving the first body does not move frames of a kit joint that lives on.
    TransformOf(first)->SetPosition(Vector3f(5, 0, 0));
    // A rebuild at this point would measure from x = 5 and give -5, so the unchanged -2 shows that
    // nothing was recomputed.
    spring->SetConnectedBody(Body(first));
    EXPECT_TRUE(Near(Vector3f(-2, 0, 0), Saved(*spring).localAnchor[1], 1e-5f));

    spring->SetConnectedBody(Body(second));
    EXPECT_FALSE(Scene().IsJoint(toFirst)) << "the old kit joint is released";
    ASSERT_TRUE(spring->GetKitJoint());
    const PhysicsJointDesc desc = Saved(*spring);
    EXPECT_TRUE(desc.actors[1] == Body(second)->GetActor());
    EXPECT_TRUE(Near(Vector3f(0, -3, 0), desc.localAnchor[1], 1e-5f)) << "frames recomputed";
    // Counting the joints shows that the old one did not stay behind beside the new one.
    EXPECT_EQ(1u, Scene().GetJointCount());

    spring->SetConnectedBody(PPtr<Rigidbody>());
    ASSERT_TRUE(spring->GetKitJoint());
    EXPECT_TRUE(Saved(*spring).actors[1].IsNull()) << "null ties the body to the world";
    EXPECT_EQ(1u, Scene().GetJointCount());
}

TEST_F(JointTest, ABodyConnectedToItselfIsClearedOnLoad)
{
    GameObject* block = NewBox("Block", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    FixedJoint* joint = AddJoint<FixedJoint>(block);
    joint->SetConnectedBody(Body(block));
    // The setter accepts the joint's own body. It is this check that clears the reference, leaving
    // an instance ID of 0.
    joint->CheckConsistency();
    EXPECT_EQ(0, joint->GetConnectedBody().GetInstanceID());
}

TEST_F(JointTest, AJointWithoutABodyOfItsOwnMakesNoKitJoint)
{
    GameObject* other = NewBox("Other", Vector3f(0, 2, 0), Vector3f(1, 1, 1), true);
    GameObject* bare = NewBox("Bare", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    SpringJoint* spring = AddJoint<SpringJoint>(bare);
    // Having a connected body is not enough. Each setter from here on must store its value without
    // making a kit joint or reaching for one.
    spring->SetConnectedBody(Body(other));
    spring->SetSpring(10.0f);
    spring->SetMaxDistance(1.0f);
    spring->SetAnchor(Vector3f(0, 1, 0));
    EXPECT_FALSE(spring->GetKitJoint());
    EXPECT_EQ(0u, Scene().GetJointCount());
    Frame(0.02);
}

TEST_F(JointTest, AnAnchorMovedOnALiveJointRecomputesOnlyTheAnchors)
{
    GameObject* block = NewBox("Block", Vector3f(1, 0, 0), Vector3f(1, 1, 1), true);
    HingeJoint* hinge = AddJoint<HingeJoint>(block);
    const PhysicsJointHandle handle = hinge->GetKitJoint();
    ASSERT_TRUE(handle);
    hinge->SetAnchor(Vector3f(0, 0.5f, 0));
    const PhysicsJointDesc desc = Saved(*hinge);
    EXPECT_TRUE(handle == hinge->GetKitJoint());
    EXPECT_TRUE(Near(Vector3f(0, 0.5f, 0), desc.localAnchor[0], 1e-5f));
    // The second actor is the world, so its anchor is in world space: the block's x = 1 plus the
    // local (0, 0.5, 0). The axis must come through the change untouched.
    EXPECT_TRUE(Near(Vector3f(1, 0.5f, 0), desc.localAnchor[1], 1e-5f)) << "the world anchor";
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), desc.localAxis[1], 1e-5f));
}

TEST_F(JointTest, AKitJointReleasedWithItsActorIsForgottenQuietly)
{
    GameObject* block = NewBox("Block", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    GameObject* other = NewBox("Other", Vector3f(2, 0, 0), Vector3f(1, 1, 1), true);
    SpringJoint* spring = AddJoint<SpringJoint>(block);
    spring->SetConnectedBody(Body(other));
    ASSERT_TRUE(spring->GetKitJoint());
    // The connected body's actor moves to the inactive scene; its joints go.
    other->Deactivate(0);
    // Cleared so that the count below covers only the calls made while the component's kit joint
    // is already gone.
    m_Log.Clear();
    spring->SetSpring(5.0f);
    spring->SetAnchor(Vector3f(0, 1, 0));
    spring->Create();
    EXPECT_EQ(0, m_Log.CountContaining("handle")) << "no stale handle reaches the kit";
    ASSERT_TRUE(spring->GetKitJoint()) << "a new kit joint ties the block to the world";
    EXPECT_TRUE(Saved(*spring).actors[1].IsNull());
    // The value was set while there was no kit joint, so the component has to keep it and pass it
    // on to the new one.
    EXPECT_FLOAT_EQ(5.0f, Saved(*spring).spring.spring);
    EXPECT_EQ(1u, Scene().GetJointCount());
}

TEST_F(JointTest, InfiniteBreakLimitsNeverBreak)
{
    GameObject* heavy = NewBox("Heavy", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    // The heavy body puts a large load on the joint, whose break limits are left at their
    // defaults.
    Body(heavy)->SetMass(1000.0f);
    AddProbe(heavy);
    FixedJoint* joint = AddJoint<FixedJoint>(heavy);
    for (int frame = 1; frame <= 50; ++frame)
        Frame(frame * 0.02);
    EXPECT_TRUE(PhysicsMessageProbe::Received().empty());
    EXPECT_TRUE(Scene().IsJoint(joint->GetKitJoint()));
    // A body falling freely for this one second would drop almost 5 m, so staying within 0.01
    // shows that the joint held it throughout.
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), TransformOf(heavy)->GetPosition(), 1e-2f));
}

} // namespace
} // namespace MirelTest
