/*
 * Checks that a constant force component pushes its body by the same amount in every fixed step,
 * and that it does nothing to a kinematic body, when disabled, or without a body. Pushed makes the
 * floating body with its force, and Steps advances time by hand, without the frame loop. In each
 * step the fixed behaviours must run before the simulation, since a force added afterwards would
 * only count in the next one.
 */
#include "PhysicsTestFixture.h"

#include "support/MathMatchers.h"

namespace MirelTest
{
namespace
{

class ConstantForceTest : public PhysicsTest
{
protected:
    // A body floating without gravity, pushed by a constant force.
    GameObject* Pushed(const char* name, const Vector3f& position, ConstantForce*& force)
    {
        GameObject* gameObject = NewBox(name, position, Vector3f(1, 1, 1), true);
        Body(gameObject)->SetUseGravity(false);
        // The component is handed back through the reference parameter, because the return value
        // is the game object.
        force = static_cast<ConstantForce*>(Add(gameObject, ConstantForce::kClassID));
        return gameObject;
    }
    // Fixed steps as the player runs them: the fixed behaviours, then the simulation.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            m_Physics->FixedStep();
        }
    }
};

TEST_F(ConstantForceTest, ARelativeForceOnATurnedBodyPushesAlongItsTurnedAxisEveryStep)
{
    ConstantForce* force = nullptr;
    GameObject* turned = Pushed("Turned", Vector3f(0, 5, 0), force);
    // Only the relative force has to follow this turn: local (0, 0, 10) then points along world x.
    TransformOf(turned)->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2));
    force->SetRelativeForce(Vector3f(0, 0, 10));
    Steps(1);
    const Vector3f first = Body(turned)->GetVelocity();
    Steps(9);
    const Vector3f velocity = Body(turned)->GetVelocity();
    EXPECT_GT(first.x, 0.0f) << "local z is world x after a quarter turn about y";
    // Without gravity the speed grows evenly, so ten steps give ten times the speed of the first.
    EXPECT_TRUE(Near(Vector3f(10 * first.x, 0, 0), velocity, 1e-3f)) << "the push is the same every step";
}

TEST_F(ConstantForceTest, AKinematicBodyIsNotMovedAndADisabledForceDoesNothing)
{
    ConstantForce* kinematicForce = nullptr;
    GameObject* kinematic = Pushed("Kinematic", Vector3f(0, 5, 0), kinematicForce);
    Body(kinematic)->SetIsKinematic(true);
    kinematicForce->SetForce(Vector3f(100, 0, 0));
    kinematicForce->SetTorque(Vector3f(0, 100, 0));

    ConstantForce* disabledForce = nullptr;
    GameObject* disabled = Pushed("Disabled", Vector3f(5, 5, 0), disabledForce);
    disabledForce->SetForce(Vector3f(100, 0, 0));
    disabledForce->SetEnabled(false);

    Steps(10);
    EXPECT_TRUE(Near(Vector3f(0, 5, 0), TransformOf(kinematic)->GetPosition()));
    EXPECT_TRUE(SameRotation(Quaternionf::identity(), TransformOf(kinematic)->GetRotation()));
    EXPECT_TRUE(Near(Vector3f(5, 5, 0), TransformOf(disabled)->GetPosition()));
}

TEST_F(ConstantForceTest, AForceOnAGameObjectWithoutABodyDoesNothing)
{
    // The object has a collider but no rigidbody, so the component has nothing to push and must
    // cope with that in each step.
    GameObject* bare = NewBox("Bare", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    ConstantForce* force = static_cast<ConstantForce*>(Add(bare, ConstantForce::kClassID));
    force->SetForce(Vector3f(100, 0, 0));
    Steps(2);
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), TransformOf(bare)->GetPosition()));
}

} // namespace
} // namespace MirelTest
