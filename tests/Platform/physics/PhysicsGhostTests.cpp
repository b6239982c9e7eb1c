/*
 * Places capsule ghosts beside box actors in a scene, steps it, and checks how many actors each
 * ghost overlaps. The fixture's Box and Ghost build the parts through the scene, and the tests
 * change a ghost by its handle, then step once more before they read the count again. The kit
 * reports refused input to the shared error capture, so a test can tell a silent success from a
 * refusal by the number of errors.
 */
#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"
#include "support/MathMatchers.h"
#include "support/PhysicsErrorCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Mirel;

namespace
{

class PhysicsGhostTest : public ::testing::Test
{
protected:
    // The members are built in the order they are declared, so the kit gets an error capture that
    // already exists, and they are destroyed in reverse, the scene before the kit.
    PhysicsGhostTest()
        : kit(&errors)
        , scene(kit.CreateScene())
    {
    }

    PhysicsActorHandle Box(const Vector3f& position, bool dynamic, int group = 0)
    {
        PhysicsActorDesc desc;
        desc.globalPose.position = position;
        desc.hasBody = dynamic;
        PhysicsShapeDesc shape;
        shape.boxHalfExtents = Vector3f(0.5f, 0.5f, 0.5f);
        shape.group = group;
        desc.shapes.push_back(shape);
        return scene->CreateActor(desc);
    }

    PhysicsGhostHandle Ghost(const Vector3f& position, int group = 0)
    {
        PhysicsGhostDesc desc;
        desc.position = position;
        desc.radius = 0.3f;
        desc.height = 1.4f;
        desc.group = group;
        return scene->CreateGhost(desc);
    }

    MirelTest::PhysicsErrorCapture errors;
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene;
};

TEST_F(PhysicsGhostTest, AGhostMeetsActorsWithoutPushingThemAndRaysPassThroughIt)
{
    // Without gravity the dynamic box has no reason to move but a push from the ghost.
    scene->SetGravity(Vector3f(0, 0, 0));
    const PhysicsActorHandle box = Box(Vector3f(0, 0, 0), true);
    // With a radius of 0.3 the ghost spans x from 0.2 to 0.8, which cuts into the box's 0.5 face.
    const PhysicsGhostHandle ghost = Ghost(Vector3f(0.5f, 0, 0));
    ASSERT_TRUE(ghost);
    scene->Step(0.02f);
    EXPECT_EQ(1u, scene->GetGhostOverlapCount(ghost));
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), scene->GetGlobalPose(box).position)) << "the ghost pushes nothing";

    PhysicsRaycastHit hit;
    ASSERT_TRUE(
        scene->RaycastClosestShape(PhysicsRay{Vector3f(5, 0, 0), Vector3f(-1, 0, 0)}, PhysicsShapesType::All, hit));
    // From x = 5 the box face is 4.5 away; a hit on the ghost's side at 0.8 would read 4.2.
    EXPECT_NEAR(4.5f, hit.distance, 0.02f) << "the ray passes the ghost and stops at the box";

    scene->SetGhostPosition(ghost, Vector3f(5, 0, 0));
    scene->Step(0.02f);
    EXPECT_EQ(0u, scene->GetGhostOverlapCount(ghost));
    EXPECT_TRUE(Near(Vector3f(5, 0, 0), scene->GetGhostPosition(ghost)));
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(PhysicsGhostTest, GroupsAndTheCollisionSwitchDecideWhatAGhostMeets)
{
    Box(Vector3f(0, 0, 0), false, 3);
    const PhysicsGhostHandle ghost = Ghost(Vector3f(0.5f, 0, 0), 5);
    scene->SetGroupCollisionFlag(3, 5, false);
    scene->Step(0.02f);
    EXPECT_EQ(0u, scene->GetGhostOverlapCount(ghost)) << "groups 3 and 5 do not collide";

    // Only the pair of groups 3 and 5 was switched off, so moving the ghost to group 4 lets it
    // meet the box again.
    scene->SetGhostGroup(ghost, 4);
    scene->Step(0.02f);
    EXPECT_EQ(1u, scene->GetGhostOverlapCount(ghost)) << "a static actor counts too";

    scene->SetGhostCollisions(ghost, false);
    scene->Step(0.02f);
    EXPECT_EQ(0u, scene->GetGhostOverlapCount(ghost));
}

TEST_F(PhysicsGhostTest, BadCapsulesAndReleasedHandlesAreRefused)
{
    const PhysicsGhostHandle ghost = Ghost(Vector3f(0, 0, 0));
    scene->SetGhostCapsule(ghost, 0.0f, 1.0f);
    EXPECT_EQ(1u, errors.Count());
    EXPECT_FLOAT_EQ(0.3f, scene->GetGhostRadius(ghost)) << "the old capsule is kept";
    scene->SetGhostCapsule(ghost, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(2.0f, scene->GetGhostHeight(ghost));
    EXPECT_EQ(1u, scene->GetGhostCount());
    scene->ReleaseGhost(ghost);
    EXPECT_FALSE(scene->IsGhost(ghost));
    EXPECT_EQ(0u, scene->GetGhostCount());
    scene->SetGhostPosition(ghost, Vector3f(1, 0, 0));
    PhysicsGhostDesc bad;
    bad.height = std::nanf("");
    EXPECT_FALSE(scene->CreateGhost(bad));
}

} // namespace
