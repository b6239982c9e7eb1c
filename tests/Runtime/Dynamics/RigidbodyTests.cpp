/*
 * Changes bodies through their setters, their transforms, activation and loading, and compares
 * what the component, the transform and the kit's scene then say. Most tests hold a single box.
 * Gravity is switched off where only a given velocity may move it, and the expected positions
 * follow from the fixed step of 0.02 seconds. A first frame at time 0 already runs one step, and
 * later frames run the steps that have come due since.
 */
#include "PhysicsTestFixture.h"

#include "Runtime/Dynamics/InterpolationRecord.h"
#include "support/MathMatchers.h"

namespace MirelTest
{
namespace
{

typedef PhysicsTest RigidbodyTest;

TEST_F(RigidbodyTest, ATeleportSkipsInterpolationForThatFrameOnly)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Body(box)->SetUseGravity(false);
    Body(box)->SetVelocity(Vector3f(1, 0, 0));
    Body(box)->SetInterpolation(Rigidbody::kInterpolate);
    Frame(0.0);
    // Runs the steps for 0.02 and 0.04 and leaves 0.01 over, so the pose shown lies between two
    // steps.
    Frame(0.05);
    ASSERT_FALSE(Body(box)->GetInterpolationRecord()->skip);

    TransformOf(box)->SetPosition(Vector3f(10, 0, 0));
    EXPECT_TRUE(Body(box)->GetInterpolationRecord()->skip) << "moving the transform teleports the body";
    EXPECT_NEAR(10.0f, Body(box)->GetPosition().x, 1e-5f);
    // Only the after phase, with no step before it: the write-back must show the teleported pose,
    // not a blend of the old place and the new.
    m_Physics->AfterFixedSteps();
    EXPECT_NEAR(10.0f, TransformOf(box)->GetPosition().x, 1e-5f) << "not interpolated in that frame";

    // The step for 0.06 moves the body from 10 to 10.02. Time 0.07 is halfway to the next step, so
    // the transform shows 10.01.
    Frame(0.07);
    EXPECT_NEAR(10.01f, TransformOf(box)->GetPosition().x, 1e-4f) << "interpolated again after the next step";

    Body(box)->SetPosition(Vector3f(20, 0, 0));
    EXPECT_TRUE(Body(box)->GetInterpolationRecord()->skip) << "so does the body's own position setter";
}

TEST_F(RigidbodyTest, CentreOfMassAndInertiaSettersSwitchAutomaticMassPropertiesOffForGood)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(2, 1, 1), true);
    ASSERT_TRUE(Body(box)->HasAutomaticMassProperties());
    Body(box)->SetCenterOfMass(Vector3f(0.5f, 0, 0));
    // A mass set after the centre must not bring back a centre worked out from the shape, which
    // would be 0 here.
    Body(box)->SetMass(4.0f);
    EXPECT_FALSE(Body(box)->HasAutomaticMassProperties());
    EXPECT_TRUE(Near(Vector3f(0.5f, 0, 0), Body(box)->GetCenterOfMass())) << "the mass keeps the centre";
    EXPECT_FLOAT_EQ(4.0f, Body(box)->GetMass());

    Body(box)->SetInertiaTensor(Vector3f(1, 2, 3));
    // A resized shape would give a new tensor if mass properties were still automatic.
    Box(box)->SetSize(Vector3f(4, 4, 4));
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), Body(box)->GetInertiaTensor())) << "a new shape size keeps it too";

    // The first box already lost its automatic properties through the centre of mass, so the
    // inertia setter needs a new body to be tested alone.
    GameObject* other = NewBox("Other", Vector3f(5, 0, 0), Vector3f(2, 1, 1), true);
    Body(other)->SetInertiaTensor(Vector3f(1, 1, 1));
    EXPECT_FALSE(Body(other)->HasAutomaticMassProperties()) << "the inertia setter alone is enough";
}

TEST_F(RigidbodyTest, AMassNotAboveZeroIsRefusedAndTheOldMassKept)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Body(box)->SetMass(3.0f);
    // NaN is in the list because each ordered comparison with it is false: a check for "zero or
    // less" would let it through, while "not above zero" refuses it.
    for (float bad : {-1.0f, 0.0f, std::nanf("")})
    {
        Body(box)->SetMass(bad);
        EXPECT_FLOAT_EQ(3.0f, Body(box)->GetMass()) << bad;
    }
    // One message for each of the three refused values.
    EXPECT_EQ(3, m_Log.Count("The mass of a rigidbody must be above 0; the old mass is kept."));
    // The actor is set up again from the component's fields, so a refused value stored there would
    // show now even though the kit had kept 3.
    Body(box)->Create(false);
    Body(box)->Create(true);
    EXPECT_FLOAT_EQ(3.0f, Body(box)->GetMass()) << "the kept mass is the component's own";
}

TEST_F(RigidbodyTest, ConstraintsFreezeTheirAxesOnly)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    // 0x7E covers bits 1 to 6, so bits 0 and 7 of 0xFF are dropped. The kit's body flags use the
    // same six bits, which is why the mask serves for both.
    Body(box)->SetConstraints(0xFF);
    EXPECT_EQ(0x7E, Body(box)->GetConstraints()) << "only the six freeze bits";
    EXPECT_EQ(0x7Eu, Scene().GetBodyFlags(Body(box)->GetActor()) & 0x7Eu);
    Body(box)->SetConstraints(4); // freeze position y
    EXPECT_EQ(4u, Scene().GetBodyFlags(Body(box)->GetActor()) & 0x7Eu);
    for (int frame = 0; frame < 10; ++frame)
        Frame(frame * 0.02);
    EXPECT_NEAR(0.0f, TransformOf(box)->GetPosition().y, 1e-5f) << "gravity cannot move a frozen axis";
    // The same body falls once the freeze is lifted, so it was the constraint that held it.
    Body(box)->SetConstraints(0);
    Frame(0.2);
    EXPECT_LT(TransformOf(box)->GetPosition().y, 0.0f);
}

TEST_F(RigidbodyTest, SwitchingGravityBackOnWakesASleepingBody)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Body(box)->SetUseGravity(false);
    Body(box)->Sleep();
    ASSERT_TRUE(Body(box)->IsSleeping());
    // A sleeping body is not simulated, so if the setter did not wake it, it would hang in the air
    // with gravity on.
    Body(box)->SetUseGravity(true);
    EXPECT_FALSE(Body(box)->IsSleeping());
    Frame(0.0);
    Frame(0.1);
    EXPECT_LT(TransformOf(box)->GetPosition().y, 0.0f) << "and it falls";
}

TEST_F(RigidbodyTest, ABodyWhoseOnlyColliderIsATriggerHasTheDefaultMassProperties)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(4, 1, 1), true);
    Body(box)->SetMass(2.0f);
    Box(box)->SetCenter(Vector3f(1, 0, 0));
    // With the solid 4 by 1 by 1 box and mass 2, the inertia about y is 2 / 12 * (16 + 1), about
    // 2.83. That is well away from the default of 1, so the change below can be seen.
    ASSERT_GT(Body(box)->GetInertiaTensor().y, 1.5f);
    // A trigger adds nothing to the mass properties. With no other collider the centre goes back
    // to the origin and the tensor to 1 on each axis, while the mass stays as set.
    Box(box)->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(2.0f, Body(box)->GetMass());
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), Body(box)->GetCenterOfMass()));
    EXPECT_TRUE(Near(Vector3f(1, 1, 1), Body(box)->GetInertiaTensor()));
}

TEST_F(RigidbodyTest, DeactivatingAndReactivatingAMovingBlockKeepsItsVelocityAndSettings)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Body(box)->SetUseGravity(false);
    Body(box)->SetVelocity(Vector3f(0, 0, 3));
    Body(box)->SetSolverIterationCount(18);
    // Velocity, shape and solver iterations must all survive the way out of the main scene and
    // back. The box is the only actor, so the main scene's count drops to 0.
    box->Deactivate();
    EXPECT_FALSE(Body(box)->IsInMainScene()) << "the actor waits in the inactive scene";
    EXPECT_EQ(0u, Scene().GetActorCount());
    box->Activate();
    EXPECT_TRUE(Body(box)->IsInMainScene());
    EXPECT_TRUE(Near(Vector3f(0, 0, 3), Body(box)->GetVelocity()));
    EXPECT_NE(0u, Scene().GetShapeCount(Body(box)->GetActor())) << "its collider came back onto it";
    EXPECT_EQ(18, Scene().GetSolverIterationCount(Body(box)->GetActor()))
        << "its own solver iterations, not the default";
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformAndMovePositionFollowsTheKit)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Body(box)->SetIsKinematic(true);
    Frame(0.0);
    // For a kinematic body the transform leads: the pose set here goes to the body, and the step
    // must not write an older one back.
    TransformOf(box)->SetPosition(Vector3f(1, 0, 0));
    Frame(0.02);
    EXPECT_NEAR(1.0f, TransformOf(box)->GetPosition().x, 1e-5f) << "the transform keeps its pose";
    EXPECT_NEAR(1.0f, Body(box)->GetPosition().x, 1e-5f);
    // Here the kit leads: the target is reached in the next step, and the transform takes its pose
    // from the body afterwards.
    Body(box)->MovePosition(Vector3f(2, 0, 0));
    Frame(0.04);
    EXPECT_NEAR(2.0f, TransformOf(box)->GetPosition().x, 1e-5f) << "the kit's pose after the step";
}

TEST_F(RigidbodyTest, CollisionDetectionSetTwiceToTheSameModeRecreatesNothing)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    Body(box)->SetCollisionDetectionMode(1);
    // The handle identifies the shape in the kit, so an equal handle later means that the shape
    // was not made again.
    const PhysicsShapeHandle shape = Box(box)->GetShapeIfExists();
    Body(box)->SetCollisionDetectionMode(1);
    EXPECT_TRUE(shape == Box(box)->GetShapeIfExists());
    Body(box)->SetCollisionDetectionMode(2);
    EXPECT_FALSE(shape == Box(box)->GetShapeIfExists()) << "a new mode rebuilds the shape";
    // The rebuilt shape must also carry the flag of the new mode; the mask leaves the shape's
    // other flags out of the comparison.
    EXPECT_EQ(uint32_t(kPhysicsShapeDynamicDynamicCCD),
              Scene().GetShapeFlags(Box(box)->GetShapeIfExists()) & kPhysicsShapeDynamicDynamicCCD);
}

TEST_F(RigidbodyTest, ABodyReadFromAFileStartsAwake)
{
    GameObject* box = NewObject("Loaded", Vector3f(0, 5, 0));
    // Put together by hand, because NewBox calls setters that could wake the body and hide the
    // fault this test looks for.
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(Rigidbody::kClassID));
    BoxCollider* collider = static_cast<BoxCollider*>(Object::Produce(BoxCollider::kClassID));
    box->AddComponentInternal(body);
    box->AddComponentInternal(collider);
    // The level loader awakes what it read; no setter runs on this path.
    body->AwakeObject(kDidLoadThreaded);
    collider->AwakeObject(kDidLoadThreaded);
    ASSERT_TRUE(body->IsInMainScene());
    // Checked before the first frame, so it is awaking the component that leaves the body awake
    // and not a step.
    EXPECT_FALSE(body->IsSleeping());
    Frame(0.0);
    Frame(0.1);
    EXPECT_LT(TransformOf(box)->GetPosition().y, 5.0f) << "it falls";
}

} // namespace
} // namespace MirelTest
