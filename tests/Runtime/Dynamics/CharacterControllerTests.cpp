/*
 * Checks that a character controller keeps a ghost capsule in the physics scene in step with its
 * game object. Scale, radius, height, centre, slope limit and layer are set on the controller or
 * its object and read back from the ghost or the controller. Position goes both ways: moving the
 * transform moves the capsule, and AfterBehaviourUpdate moves the transform to the capsule. The
 * last test runs physics frames to show that the ghost detects a block without pushing it.
 */
#include "PhysicsTestFixture.h"

#include "support/MathMatchers.h"

namespace MirelTest
{
namespace
{

class CharacterControllerTest : public PhysicsTest
{
protected:
    // The cast is unchecked and relies on the class ID passed to Add.
    CharacterController* Controller(GameObject* gameObject)
    {
        return static_cast<CharacterController*>(Add(gameObject, CharacterController::kClassID));
    }
};

TEST_F(CharacterControllerTest, TheCapsuleSizeFollowsTheWorldScaleAndIsNeverZero)
{
    GameObject* walker = NewObject("Walker", Vector3f(0, 0, 0));
    CharacterController* controller = Controller(walker);
    ASSERT_TRUE(controller->GetGhost()) << "an active controller has its capsule from its awake";
    struct Case
    {
        float radius, height;
        Vector3f scale;
        float kitRadius, kitHeight;
    };
    // The radius grows with the larger of the x and z scales, sign dropped, and the height with
    // the y scale. The kit's height leaves out the two round caps: 2 * 3 - 2 * 0.5 = 5 in the last
    // case. In the third the radius is 0.3 * 2 = 0.6 and the height 2 * 0.5 - 1.2 = -0.2, which is
    // raised to 0.00001.
    const Case cases[] = {
        {0.5f, 0.6f, Vector3f(1, 1, 1), 0.5f, 1e-5f}, // 0.6 - 1.0, clamped
        {0.3f, 2.0f, Vector3f(1, 1, 1), 0.3f, 1.4f},
        {0.3f, 2.0f, Vector3f(-2, 0.5f, 1), 0.6f, 1e-5f},
        {0.5f, 2.0f, Vector3f(1, 3, 1), 0.5f, 5.0f},
    };
    for (const Case& c : cases)
    {
        TransformOf(walker)->SetLocalScale(c.scale);
        controller->SetRadius(c.radius);
        controller->SetHeight(c.height);
        float radius = 0, height = 0;
        controller->GetCapsuleSize(radius, height);
        EXPECT_FLOAT_EQ(c.kitRadius, radius);
        EXPECT_NEAR(c.kitHeight, height, 1e-6f);
        EXPECT_FLOAT_EQ(c.kitRadius, Scene().GetGhostRadius(controller->GetGhost())) << "the capsule follows";
        EXPECT_NEAR(c.kitHeight, Scene().GetGhostHeight(controller->GetGhost()), 1e-6f);
    }
}

TEST_F(CharacterControllerTest, TheSlopeLimitReachesTheKitAsItsCosineAtLeastZero)
{
    CharacterController* controller = Controller(NewObject("Walker", Vector3f(0, 0, 0)));
    EXPECT_NEAR(std::cos(45.0f * 3.14159265f / 180.0f), controller->GetKitSlopeLimit(), 1e-6f) << "reset";
    // The cosine of 120 degrees is -0.5, which is raised to 0.
    controller->SetSlopeLimit(120.0f);
    EXPECT_EQ(0.0f, controller->GetKitSlopeLimit());
}

TEST_F(CharacterControllerTest, TheCapsuleFollowsItsTransformAndTheTransformFollowsTheCapsule)
{
    GameObject* walker = NewObject("Walker", Vector3f(0, 0, 0));
    CharacterController* controller = Controller(walker);
    controller->SetCenter(Vector3f(0, 1, 0));
    TransformOf(walker)->SetPosition(Vector3f(3, 0, 2));
    EXPECT_TRUE(Near(Vector3f(3, 1, 2), Scene().GetGhostPosition(controller->GetGhost())))
        << "the capsule's centre stays on the transform's centre point";

    // After Update the transform is put under the capsule.
    Scene().SetGhostPosition(controller->GetGhost(), Vector3f(-1, 4, 0));
    m_Physics->AfterBehaviourUpdate();
    EXPECT_TRUE(Near(Vector3f(-1, 3, 0), TransformOf(walker)->GetPosition()));
    // Moving the transform normally moves the capsule too, so this makes sure the write-back
    // leaves the capsule where it was.
    EXPECT_TRUE(Near(Vector3f(-1, 4, 0), Scene().GetGhostPosition(controller->GetGhost())));
}

TEST_F(CharacterControllerTest, TheCapsuleIsAGhostThatMeetsBlocksWithoutMovingThem)
{
    GameObject* block = NewBox("Block", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), true);
    // Without gravity the block has no reason to move except a push from the capsule.
    Body(block)->SetUseGravity(false);
    GameObject* walker = NewObject("Walker", Vector3f(0.5f, 0.5f, 0));
    CharacterController* controller = Controller(walker);
    Frame(0.02);
    EXPECT_EQ(2u, Scene().GetActorCount() + Scene().GetGhostCount()) << "the capsule is no actor";
    EXPECT_EQ(1u, Scene().GetGhostOverlapCount(controller->GetGhost()));
    Frame(0.04);
    EXPECT_TRUE(Near(Vector3f(0, 0.5f, 0), TransformOf(block)->GetPosition(), 1e-3f)) << "nothing is pushed";

    walker->SetLayer(7);
    EXPECT_EQ(7, Scene().GetGhostGroup(controller->GetGhost())) << "the capsule's group is the layer";

    // The ghost stays in the scene but stops reporting overlaps, as the next frame shows.
    controller->SetDetectCollisions(false);
    Frame(0.06);
    EXPECT_EQ(0u, Scene().GetGhostOverlapCount(controller->GetGhost()));

    walker->Deactivate(0);
    EXPECT_EQ(0u, Scene().GetGhostCount()) << "deactivation releases the capsule";
    walker->Activate();
    EXPECT_EQ(1u, Scene().GetGhostCount());
}

} // namespace
} // namespace MirelTest
