/*
 * Runs small scenes through the physics kit and compares the outcome with values worked out by
 * hand: resting heights, speeds after a push, ray distances, joint angles and inertia. The fixture
 * owns the error capture, the kit and a scene, and its helpers create actors and step time. The
 * recorders are handed to the scene as its report receivers, and the scene calls them as it steps,
 * so a test sets the receiver and the flags first, steps, then reads what was gathered. Refused
 * calls are told by the error count, which tests clear before the calls they count.
 */
#include "Platform/physics/PhysicsContactReport.h"
#include "Platform/physics/PhysicsJointBreakReport.h"
#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsTriggerReport.h"
#include "support/MathMatchers.h"
#include "support/PhysicsErrorCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Mirel;

namespace
{

// Fifty steps make a second. The step counts in the tests and several expected speeds follow from
// this value, so changing it means working them out again.
constexpr float kDt = 0.02f;

// Each test gets a new kit and scene, so materials, group flags and gravity set by one test don't
// reach the next.
class PhysicsSceneTest : public ::testing::Test
{
protected:
    PhysicsSceneTest()
        : kit(&errors)
        , scene(kit.CreateScene())
    {
    }

    // A static floor whose top face lies at y = 0.
    PhysicsActorHandle Ground(int group = 0, PhysicsMaterialIndex material = 0, void* userData = nullptr)
    {
        PhysicsActorDesc desc;
        desc.globalPose.position = Vector3f(0, -0.5f, 0);
        PhysicsShapeDesc shape;
        shape.boxHalfExtents = Vector3f(50, 0.5f, 50);
        shape.group = group;
        shape.material = material;
        shape.userData = userData;
        desc.shapes.push_back(shape);
        // The actor and its shape carry the same pointer, so a contact report can be checked
        // through either one's user data.
        desc.userData = userData;
        return scene->CreateActor(desc);
    }

    // Makes a dynamic box of 1 kg. With the default half size its centre rests at 0.49 over the
    // floor: 0.5 less the skin width of 0.01. Tests that want a box already at rest create it at
    // that height.
    PhysicsActorHandle Box(const Vector3f& position, const Vector3f& half = Vector3f(0.5f, 0.5f, 0.5f),
                           PhysicsMaterialIndex material = 0, int group = 0, void* userData = nullptr)
    {
        PhysicsActorDesc desc;
        desc.globalPose.position = position;
        desc.hasBody = true;
        desc.body.mass = 1.0f;
        desc.userData = userData;
        PhysicsShapeDesc shape;
        shape.boxHalfExtents = half;
        shape.material = material;
        shape.group = group;
        shape.userData = userData;
        desc.shapes.push_back(shape);
        const PhysicsActorHandle actor = scene->CreateActor(desc);
        // A density of 0 with a total of 1 sets the mass by the total, and the inertia is then
        // worked out from the box's shape.
        scene->UpdateMassFromShapes(actor, 0.0f, 1.0f);
        return actor;
    }

    void Steps(int n, float dt = kDt)
    {
        for (int i = 0; i < n; ++i)
            scene->Step(dt);
    }

    // The order of these members matters: the kit is built with the address of the error capture
    // and the scene comes from the kit, and they are destroyed the other way round, the scene
    // first.
    MirelTest::PhysicsErrorCapture errors;
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene;
};

// Holds the pair by value, so a report can be read after the step that delivered it.
struct RecordedContact
{
    uint32_t events;
    PhysicsContactPair pair;
};

// Gathers reports over as many steps as a test runs and doesn't empty itself. Tests clear the list
// between phases, so that a count belongs to one phase.
class ContactRecorder : public PhysicsContactReport
{
public:
    void OnContactNotify(const PhysicsContactPair& pair, uint32_t events) override
    {
        contacts.push_back(RecordedContact{events, pair});
    }
    std::vector<RecordedContact> contacts;
};

struct RecordedTrigger
{
    void* trigger;
    void* other;
    PhysicsTriggerStatus status;
};

// Keeps the user data of the two sides and drops the shape handles, so tests tell the trigger from
// the visitor by the tags they gave the shapes.
class TriggerRecorder : public PhysicsTriggerReport
{
public:
    void OnTrigger(PhysicsShapeHandle, void* triggerUserData, PhysicsShapeHandle, void* otherUserData,
                   PhysicsTriggerStatus status) override
    {
        triggers.push_back(RecordedTrigger{triggerUserData, otherUserData, status});
    }
    std::vector<RecordedTrigger> triggers;
};

// Stores the broken joint and its impulse under the same index, and gives the scene the answer
// that a test chose beforehand.
class BreakRecorder : public PhysicsJointBreakReport
{
public:
    bool OnJointBreak(float impulse, PhysicsJointHandle joint, void* userData) override
    {
        breaks.push_back(joint);
        impulses.push_back(impulse);
        return release;
    }
    // True lets the scene release the broken joint; with false the joint stays, in the Broken
    // state, until it is released by hand.
    bool release = true;
    std::vector<PhysicsJointHandle> breaks;
    std::vector<float> impulses;
};

TEST_F(PhysicsSceneTest, DroppedBoxComesToRestOnStaticBox)
{
    Ground();
    const PhysicsActorHandle box = Box(Vector3f(0, 3, 0));
    // The box's lower face has 2.5 m to fall, which takes about 0.71 s or 36 steps. The rest of
    // the 150 steps, 3 s in all, is for settling.
    Steps(150);
    const PhysicsPose pose = scene->GetGlobalPose(box);
    // Shapes rest the skin width (0.01) inside each other, as the kit promises.
    EXPECT_NEAR(pose.position.y, 0.5f - 0.01f, 0.004f) << "the box rests on the floor";
    EXPECT_LT(Magnitude(scene->GetLinearVelocity(box)), 0.01f);
    EXPECT_TRUE(SameRotation(Quaternionf::identity(), pose.rotation, 1e-3f));
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(PhysicsSceneTest, ContactReportsStartThenTouchEachStepThenEnd)
{
    ContactRecorder recorder;
    scene->SetContactReport(&recorder);
    // Reports are asked for by pairs of actor groups. Both actors are moved into group 1 below, so
    // the pair to flag is group 1 with itself.
    scene->SetActorGroupPairFlags(1, 1, kPhysicsContactStartTouch | kPhysicsContactTouch | kPhysicsContactEndTouch);
    int groundTag = 1, boxTag = 2;
    const PhysicsActorHandle ground = Ground(0, 0, &groundTag);
    scene->SetActorGroup(ground, 1);
    const PhysicsActorHandle box = Box(Vector3f(0, 0.6f, 0), Vector3f(0.5f, 0.5f, 0.5f), 0, 0, &boxTag);
    scene->SetActorGroup(box, 1);

    int landed = -1;
    // The box starts 0.1 m above the floor and falls for about 0.14 s, some 7 steps, so 40 are
    // ample. The loop stops at the first report, which leaves the list with what that one step
    // delivered: a start, with no touch beside it.
    for (int i = 0; i < 40 && landed < 0; ++i)
    {
        scene->Step(kDt);
        if (!recorder.contacts.empty())
            landed = i;
    }
    ASSERT_GE(landed, 0) << "the box lands";
    ASSERT_EQ(1u, recorder.contacts.size());
    const RecordedContact& start = recorder.contacts[0];
    EXPECT_EQ(uint32_t(kPhysicsContactStartTouch), start.events);
    ASSERT_FALSE(start.pair.points.empty());
    // Side 0 is the actor created first (the ground); normals point from side 1 to side 0.
    EXPECT_EQ(&groundTag, start.pair.actorUserData[0]);
    EXPECT_EQ(&boxTag, start.pair.actorUserData[1]);
    EXPECT_EQ(&groundTag, start.pair.firstShapeUserData[0]);
    EXPECT_FALSE(start.pair.actorIsDynamic[0]);
    EXPECT_TRUE(start.pair.actorIsDynamic[1]);
    for (const PhysicsContactPoint& p : start.pair.points)
    {
        EXPECT_TRUE(Near(Vector3f(0, -1, 0), p.normal, 1e-3f));
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_EQ(&boxTag, p.shapeUserData[1]);
    }

    // The start report has been checked and is dropped here, so the 30 steps that follow must give
    // 30 reports, each a touch and nothing else.
    recorder.contacts.clear();
    Steps(30);
    ASSERT_EQ(30u, recorder.contacts.size()) << "one touch report a step";
    Vector3f force;
    for (const RecordedContact& c : recorder.contacts)
    {
        EXPECT_EQ(uint32_t(kPhysicsContactTouch), c.events);
        // Overwritten on each pass, so the value checked below is that of the last step, when the
        // landing has died down and the 1 kg box presses with its weight alone.
        force = c.pair.sumNormalForce;
    }
    // The resting box pushes the ground down with its weight.
    EXPECT_NEAR(force.y, -9.81f, 0.5f);

    recorder.contacts.clear();
    // At 8 m/s the box rises about 0.16 m a step, so three steps carry it well clear of the floor.
    scene->SetLinearVelocity(box, Vector3f(0, 8, 0));
    Steps(3);
    ASSERT_FALSE(recorder.contacts.empty());
    EXPECT_EQ(uint32_t(kPhysicsContactEndTouch), recorder.contacts.back().events);
    EXPECT_TRUE(recorder.contacts.back().pair.points.empty());
    // The end must come once: steps after the parting have nothing more to say about this pair.
    size_t ends = 0;
    for (const RecordedContact& c : recorder.contacts)
        ends += c.events == kPhysicsContactEndTouch;
    EXPECT_EQ(1u, ends);
}

TEST_F(PhysicsSceneTest, ReportFlagsFollowTheActorGroups)
{
    ContactRecorder recorder;
    scene->SetContactReport(&recorder);
    // The floor stays in actor group 0, so this flags the floor with group 2. The box put in group
    // 1 has no flags with the floor and must stay unheard, though it rests there in the same way.
    scene->SetActorGroupPairFlags(0, 2, kPhysicsContactStartTouch | kPhysicsContactEndTouch);
    Ground();
    const PhysicsActorHandle quiet = Box(Vector3f(-3, 0.49f, 0));
    const PhysicsActorHandle heard = Box(Vector3f(3, 0.49f, 0));
    scene->SetActorGroup(quiet, 1);
    scene->SetActorGroup(heard, 2);
    Steps(10);
    ASSERT_EQ(1u, recorder.contacts.size()) << "only the group-2 pair asked for reports, and touch was not asked for";
    EXPECT_EQ(uint32_t(kPhysicsContactStartTouch), recorder.contacts[0].events);
    // The floor was created before the box, so the box is side 1 of the pair.
    EXPECT_EQ(heard, recorder.contacts[0].pair.actors[1]);
    // Set as (0, 2) and read as (2, 0): the flags belong to the pair, whichever group is named
    // first.
    EXPECT_EQ(uint32_t(kPhysicsContactStartTouch | kPhysicsContactEndTouch), scene->GetActorGroupPairFlags(2, 0));
}

TEST_F(PhysicsSceneTest, BodyCrossingTriggerReportsEnterStayLeave)
{
    TriggerRecorder recorder;
    scene->SetTriggerReport(&recorder);
    int triggerTag = 1, boxTag = 2;
    PhysicsActorDesc zone;
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(1, 1, 1);
    // This flag alone brings enter, stay and leave reports; the next test names the enter and
    // leave flags separately to be spared the stays.
    shape.flags = kPhysicsShapeTrigger;
    shape.userData = &triggerTag;
    zone.shapes.push_back(shape);
    zone.globalPose.position = Vector3f(0, 5, 0);
    scene->CreateActor(zone);
    const PhysicsActorHandle box = Box(Vector3f(-4, 5, 0), Vector3f(0.25f, 0.25f, 0.25f), 0, 0, &boxTag);
    scene->SetBodyFlags(box, kPhysicsBodyDisableGravity);
    scene->SetLinearVelocity(box, Vector3f(5, 0, 0));
    // The box covers 8 m in these 1.6 s, from x = -4 to 4. It touches the zone when its centre is
    // at -1.25, after about 28 steps, and leaves at 1.25, after about 53, so there are some 25
    // steps for stays.
    Steps(80);
    ASSERT_GE(recorder.triggers.size(), 3u);
    EXPECT_EQ(kPhysicsTriggerEnter, recorder.triggers.front().status);
    EXPECT_EQ(kPhysicsTriggerLeave, recorder.triggers.back().status);
    // Everything between the first and the last report must be a stay. The bound is written as i +
    // 1 < size because size() - 1 would wrap round for an empty list.
    for (size_t i = 1; i + 1 < recorder.triggers.size(); ++i)
        EXPECT_EQ(kPhysicsTriggerStay, recorder.triggers[i].status);
    for (const RecordedTrigger& t : recorder.triggers)
    {
        EXPECT_EQ(&triggerTag, t.trigger);
        EXPECT_EQ(&boxTag, t.other);
    }
    // The trigger does not stop the box.
    EXPECT_NEAR(5.0f, scene->GetLinearVelocity(box).x, 1e-3f);
}

TEST_F(PhysicsSceneTest, TriggerFlagsChooseWhatIsReported)
{
    TriggerRecorder recorder;
    scene->SetTriggerReport(&recorder);
    PhysicsActorDesc zone;
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(1, 1, 1);
    // The same crossing as in the test above, but with stay left out of the flags, so the whole
    // passage gives two reports.
    shape.flags = kPhysicsShapeTriggerOnEnter | kPhysicsShapeTriggerOnLeave;
    zone.shapes.push_back(shape);
    zone.globalPose.position = Vector3f(0, 5, 0);
    scene->CreateActor(zone);
    const PhysicsActorHandle box = Box(Vector3f(-4, 5, 0), Vector3f(0.25f, 0.25f, 0.25f));
    scene->SetBodyFlags(box, kPhysicsBodyDisableGravity);
    scene->SetLinearVelocity(box, Vector3f(5, 0, 0));
    Steps(80);
    ASSERT_EQ(2u, recorder.triggers.size()) << "no stay reports without the stay flag";
    EXPECT_EQ(kPhysicsTriggerEnter, recorder.triggers[0].status);
    EXPECT_EQ(kPhysicsTriggerLeave, recorder.triggers[1].status);
}

TEST_F(PhysicsSceneTest, RaycastsHonourGroupMasksAndSkipFlaggedTriggers)
{
    int nearTag = 1, farTag = 2, triggerTag = 3;
    PhysicsActorDesc wall;
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(0.5f, 2, 2);
    shape.group = 8;
    shape.userData = &nearTag;
    wall.globalPose.position = Vector3f(5, 0, 0);
    wall.shapes.push_back(shape);
    scene->CreateActor(wall);
    // The same two descriptors are filled again for each wall; a field that isn't set anew, such
    // as the size, carries over from the wall before.
    shape.group = 3;
    shape.userData = &farTag;
    wall.globalPose.position = Vector3f(10, 0, 0);
    wall.shapes[0] = shape;
    scene->CreateActor(wall);
    shape.group = 8;
    shape.userData = &triggerTag;
    shape.flags = kPhysicsShapeTrigger | kPhysicsShapeDisableRaycasting;
    wall.globalPose.position = Vector3f(2, 0, 0);
    wall.shapes[0] = shape;
    const PhysicsActorHandle trigger = scene->CreateActor(wall);
    Steps(1);

    // The direction is 2 long, yet the hit is expected at 4.5 and not at 2.25: distances are in
    // world units and don't scale with the direction's length.
    const PhysicsRay ray{Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
    PhysicsRaycastHit hit;
    ASSERT_TRUE(scene->RaycastClosestShape(ray, PhysicsShapesType::All, hit));
    EXPECT_EQ(&nearTag, hit.shapeUserData) << "the trigger without ray casts is passed through";
    EXPECT_NEAR(4.5f, hit.distance, 0.01f);
    EXPECT_TRUE(Near(Vector3f(4.5f, 0, 0), hit.point, 0.01f));
    EXPECT_TRUE(Near(Vector3f(-1, 0, 0), hit.normal, 1e-3f));

    // The last argument has one bit for each shape group. With bit 3 alone set, the nearer wall of
    // group 8 is passed and the wall behind it is hit.
    ASSERT_TRUE(scene->RaycastClosestShape(ray, PhysicsShapesType::All, hit, 1u << 3));
    EXPECT_EQ(&farTag, hit.shapeUserData) << "group 8 masked out";
    EXPECT_FALSE(scene->RaycastClosestShape(ray, PhysicsShapesType::All, hit, 1u << 5));
    // The walls were made without a body, so a cast for dynamic shapes finds nothing.
    EXPECT_FALSE(scene->RaycastClosestShape(ray, PhysicsShapesType::Dynamic, hit));
    // The nearest face that takes rays is at 4.5: a reach of 4.0 falls short of it and 4.6 just
    // gets there.
    EXPECT_FALSE(scene->RaycastAnyShape(ray, PhysicsShapesType::All, 0xFFFFFFFFu, 4.0f)) << "beyond reach";
    EXPECT_TRUE(scene->RaycastAnyShape(ray, PhysicsShapesType::All, 0xFFFFFFFFu, 4.6f));
    EXPECT_TRUE(scene->RaycastAnyShape(ray, PhysicsShapesType::All, 0xFFFFFFFFu, kPhysicsInfinity));

    // A trigger without the flag is hit.
    scene->SetShapeFlags(scene->GetShape(trigger, 0), kPhysicsShapeTrigger);
    // Setting the flags replaced the old ones, so the ban on ray casts is gone and the trigger,
    // nearest of the three, now stops the ray.
    ASSERT_TRUE(scene->RaycastClosestShape(ray, PhysicsShapesType::All, hit));
    EXPECT_EQ(&triggerTag, hit.shapeUserData);

    // One shape alone.
    ASSERT_TRUE(scene->RaycastShape(scene->GetShape(trigger, 0), ray, kPhysicsInfinity, hit));
    EXPECT_NEAR(1.5f, hit.distance, 0.01f);
    EXPECT_EQ(0u, errors.Count());
}

// One body carries two cubes, at z = -1 and z = 1, with a gap from -0.5 to 0.5 between them. Rays
// along x at either z can meet just one cube, so the tag in the hit tells whether the right child
// was named.
TEST_F(PhysicsSceneTest, RaycastFindsTheChildShapeOfACompoundBody)
{
    int leftTag = 1, rightTag = 2;
    PhysicsActorDesc desc;
    desc.hasBody = true;
    desc.body.flags = kPhysicsBodyDisableGravity;
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(0.5f, 0.5f, 0.5f);
    shape.localPose.position = Vector3f(0, 0, -1);
    shape.userData = &leftTag;
    shape.group = 4;
    desc.shapes.push_back(shape);
    shape.localPose.position = Vector3f(0, 0, 1);
    shape.userData = &rightTag;
    shape.group = 5;
    desc.shapes.push_back(shape);
    desc.globalPose.position = Vector3f(0, 0, 0);
    const PhysicsActorHandle body = scene->CreateActor(desc);
    scene->UpdateMassFromShapes(body, 0.0f, 2.0f);
    // Two equal cubes at equal distances balance at the actor's origin.
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), scene->GetCenterOfMassLocalPosition(body)));
    Steps(1);
    PhysicsRaycastHit hit;
    ASSERT_TRUE(scene->RaycastClosestShape({Vector3f(-5, 0, 1), Vector3f(1, 0, 0)}, PhysicsShapesType::All, hit));
    EXPECT_EQ(&rightTag, hit.shapeUserData);
    // The mask admits group 4, the other cube's group. Had the mask been held against the body as
    // a whole, this ray would still hit.
    EXPECT_FALSE(
        scene->RaycastClosestShape({Vector3f(-5, 0, 1), Vector3f(1, 0, 0)}, PhysicsShapesType::All, hit, 1u << 4))
        << "the child's own group counts";
    ASSERT_TRUE(
        scene->RaycastClosestShape({Vector3f(-5, 0, -1), Vector3f(1, 0, 0)}, PhysicsShapesType::Dynamic, hit, 1u << 4));
    EXPECT_EQ(&leftTag, hit.shapeUserData);
}

TEST_F(PhysicsSceneTest, KinematicTargetGivesItsVelocity)
{
    const PhysicsActorHandle handle = Box(Vector3f(0, 5, 0));
    scene->SetBodyFlags(handle, kPhysicsBodyKinematic);
    // The target is 0.1 m away and is reached in one step of 0.02 s, which makes the velocity 5
    // m/s.
    scene->MoveGlobalPosition(handle, Vector3f(0.1f, 5, 0));
    scene->Step(kDt);
    EXPECT_TRUE(Near(Vector3f(0.1f, 5, 0), scene->GetGlobalPose(handle).position, 1e-5f));
    EXPECT_TRUE(Near(Vector3f(5, 0, 0), scene->GetLinearVelocity(handle), 1e-3f));
    // The target is used up by the step that reached it. Without a new one the body must stand
    // still, so its velocity goes back to zero.
    scene->Step(kDt);
    EXPECT_TRUE(Near(Vector3f(0.1f, 5, 0), scene->GetGlobalPose(handle).position, 1e-5f)) << "no gravity, no drift";
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), scene->GetLinearVelocity(handle), 1e-5f)) << "no target, no velocity";

    // A kinematic body pushes a dynamic one and is not pushed back.
    Ground();
    const PhysicsActorHandle pusher = Box(Vector3f(-2, 0.49f, 0));
    scene->SetBodyFlags(pusher, kPhysicsBodyKinematic);
    const PhysicsActorHandle pushed = Box(Vector3f(0, 0.49f, 0));
    // The pusher advances 0.04 m a step, from x = -2 to 0. It meets the other box about halfway,
    // when its centre is near -1, and then drives it on. Two boxes 1 m wide must end about 1 m
    // apart, so the pushed one, which started at 0, has to pass 0.9.
    for (int i = 1; i <= 50; ++i)
    {
        scene->MoveGlobalPosition(pusher, Vector3f(-2 + 0.04f * i, 0.49f, 0));
        scene->Step(kDt);
    }
    EXPECT_TRUE(Near(Vector3f(0, 0.49f, 0), scene->GetGlobalPose(pusher).position, 1e-4f));
    EXPECT_GT(scene->GetGlobalPose(pushed).position.x, 0.9f);

    // Targets are for kinematic bodies only.
    errors.Clear();
    scene->MoveGlobalPosition(pushed, Vector3f(0, 0, 0));
    EXPECT_EQ(1u, errors.Count());
}

TEST_F(PhysicsSceneTest, ForceImpulseAndVelocityChangeDiffer)
{
    struct Case
    {
        PhysicsForceMode mode;
        float mass;
        float expected; // velocity after one step of 0.02 s from a push of 10 along x
    };
    // For a push of 10 on 2 kg: a force gives 10 / 2 x 0.02 = 0.1 m/s, an acceleration 10 x 0.02 =
    // 0.2, an impulse 10 / 2 = 5 and a velocity change the full 10. The smooth modes are held to
    // the same results as their plain ones.
    const Case cases[] = {
        {PhysicsForceMode::Force, 2.0f, 10.0f / 2.0f * kDt},   {PhysicsForceMode::Acceleration, 2.0f, 10.0f * kDt},
        {PhysicsForceMode::Impulse, 2.0f, 10.0f / 2.0f},       {PhysicsForceMode::VelocityChange, 2.0f, 10.0f},
        {PhysicsForceMode::SmoothImpulse, 2.0f, 10.0f / 2.0f}, {PhysicsForceMode::SmoothVelocityChange, 2.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        const PhysicsActorHandle body = Box(Vector3f(0, 10, 0));
        scene->SetBodyFlags(body, kPhysicsBodyDisableGravity);
        scene->SetMass(body, c.mass);
        scene->Step(kDt);
        scene->AddForce(body, Vector3f(10, 0, 0), c.mode);
        scene->Step(kDt);
        EXPECT_NEAR(c.expected, scene->GetLinearVelocity(body).x, 1e-3f) << "force mode " << int(c.mode);
        // A second step without a push: had the force been kept, the speed would grow by the same
        // amount again.
        scene->Step(kDt);
        EXPECT_NEAR(c.expected, scene->GetLinearVelocity(body).x, 1e-3f)
            << "force mode " << int(c.mode) << ": forces last one step";
        // The next case puts its body in the same place, so this one has to go first or the two
        // would overlap and push each other.
        scene->ReleaseActor(body);
    }
    // Local forces turn with the body; torques spin it.
    const PhysicsActorHandle body = Box(Vector3f(0, 10, 0));
    scene->SetBodyFlags(body, kPhysicsBodyDisableGravity);
    // A quarter turn about y takes the body's own x axis to the world's -z, which is where the
    // local push must send it.
    scene->SetGlobalOrientation(body, AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) / 2));
    scene->AddLocalForce(body, Vector3f(1, 0, 0), PhysicsForceMode::VelocityChange);
    // Read without a step in between: a velocity change takes effect at once.
    EXPECT_TRUE(Near(Vector3f(0, 0, -1), scene->GetLinearVelocity(body), 1e-4f));
    scene->AddTorque(body, Vector3f(0, 2, 0), PhysicsForceMode::VelocityChange);
    EXPECT_TRUE(Near(Vector3f(0, 2, 0), scene->GetAngularVelocity(body), 1e-4f));
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(PhysicsSceneTest, SleepAndWake)
{
    Ground();
    const PhysicsActorHandle box = Box(Vector3f(0, 0.49f, 0));
    EXPECT_FALSE(scene->IsSleeping(box));
    Steps(200); // a still body falls asleep after two seconds
    EXPECT_TRUE(scene->IsSleeping(box));
    scene->WakeUp(box);
    EXPECT_FALSE(scene->IsSleeping(box));
    scene->PutToSleep(box);
    EXPECT_TRUE(scene->IsSleeping(box));
    scene->AddForce(box, Vector3f(0, 100, 0));
    EXPECT_FALSE(scene->IsSleeping(box)) << "a force wakes the body";

    // A body that must not sleep stays awake.
    const PhysicsActorHandle restless = Box(Vector3f(3, 0.49f, 0));
    // No speed is below a threshold of zero, so the box can't count as still, even when it lies at
    // rest for these 6 s.
    scene->SetSleepLinearVelocity(restless, 0.0f);
    scene->SetSleepAngularVelocity(restless, 0.0f);
    Steps(300);
    EXPECT_FALSE(scene->IsSleeping(restless));

    // Turning gravity back on wakes a sleeping body.
    const PhysicsActorHandle floating = Box(Vector3f(-3, 4, 0));
    // The order matters: the body is put to sleep while it floats, so that clearing the flag is
    // what has to wake it. A body left asleep would hang in the air.
    scene->SetBodyFlags(floating, kPhysicsBodyDisableGravity);
    scene->PutToSleep(floating);
    scene->SetBodyFlags(floating, 0);
    EXPECT_FALSE(scene->IsSleeping(floating));
    // Ten steps are 0.2 s of falling, about 0.2 m, which takes the box from 4 to near 3.8.
    Steps(10);
    EXPECT_LT(scene->GetGlobalPose(floating).position.y, 3.9f);
}

// A box given a push slides over the floor; the farther it slides, the less
// the combined friction.
float SlideDistance(PhysicsCombineMode mode)
{
    // Each run has its own kit and scene, so the four slides start alike and differ in the combine
    // mode alone.
    PhysicsKit kit;
    std::unique_ptr<PhysicsScene> scene = kit.CreateScene();
    PhysicsMaterialDesc floorMaterial;
    floorMaterial.staticFriction = floorMaterial.dynamicFriction = 0.2f;
    // The mode is set on the floor's material; the box's material keeps the default one.
    floorMaterial.frictionCombineMode = mode;
    PhysicsMaterialDesc boxMaterial;
    boxMaterial.staticFriction = boxMaterial.dynamicFriction = 0.6f;
    const PhysicsMaterialIndex floor = scene->CreateMaterial(floorMaterial);
    const PhysicsMaterialIndex box = scene->CreateMaterial(boxMaterial);
    PhysicsActorDesc ground;
    ground.globalPose.position = Vector3f(0, -0.5f, 0);
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(100, 0.5f, 100);
    shape.material = floor;
    ground.shapes.push_back(shape);
    scene->CreateActor(ground);
    PhysicsActorDesc body;
    body.hasBody = true;
    body.globalPose.position = Vector3f(0, 0.49f, 0);
    shape.boxHalfExtents = Vector3f(0.5f, 0.5f, 0.5f);
    shape.material = box;
    body.shapes.push_back(shape);
    const PhysicsActorHandle actor = scene->CreateActor(body);
    scene->UpdateMassFromShapes(actor, 0.0f, 1.0f);
    // The box starts at its resting height. One step lets the contact with the floor form before
    // the push is given.
    scene->Step(kDt);
    scene->SetLinearVelocity(actor, Vector3f(4, 0, 0));
    // The longest slide, with friction 0.12, slows by 0.12 x 9.81 = 1.18 m/s² and takes about 3.4
    // s to stop from 4 m/s, within the 6 s given here.
    for (int i = 0; i < 300; ++i)
        scene->Step(kDt);
    return scene->GetGlobalPose(actor).position.x;
}

TEST(PhysicsMaterialCombine, FourModesOrderTheSlideDistances)
{
    // Friction 0.2 against 0.6: multiply 0.12 < minimum 0.2 < average 0.4 < maximum 0.6.
    const float multiply = SlideDistance(PhysicsCombineMode::Multiply);
    // By v² / (2 µ g) the expected slides are about 6.8 m for multiply, 4.1 for minimum, 2.0 for
    // average and 1.4 for maximum, far enough apart for plain comparisons.
    const float minimum = SlideDistance(PhysicsCombineMode::Minimum);
    const float average = SlideDistance(PhysicsCombineMode::Average);
    const float maximum = SlideDistance(PhysicsCombineMode::Maximum);
    EXPECT_GT(multiply, minimum);
    EXPECT_GT(minimum, average);
    EXPECT_GT(average, maximum);
    // v² / (2 µ g) for the average.
    EXPECT_NEAR(16.0f / (2 * 0.4f * 9.81f), average, 0.15f);
}

// The door is 2 m wide with its centre at x = 1, so its edge lies on the hinge line at x = 0. The
// motor turns it freely first, then the limits are added through SaveJoint and LoadJoint and the
// door is driven into each of them.
TEST_F(PhysicsSceneTest, HingeLimitsAndMotor)
{
    // A door on a vertical hinge at the world, driven by its motor.
    PhysicsActorDesc desc;
    desc.hasBody = true;
    desc.body.flags = kPhysicsBodyDisableGravity;
    desc.globalPose.position = Vector3f(1, 5, 0);
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(1, 1, 0.05f);
    desc.shapes.push_back(shape);
    const PhysicsActorHandle door = scene->CreateActor(desc);
    scene->UpdateMassFromShapes(door, 0.0f, 5.0f);

    PhysicsJointDesc hinge;
    hinge.type = PhysicsJointType::Hinge;
    hinge.actors[0] = door;
    // Anchor, axis and normal 0 are in the door's own frame. Side 1 has no actor, so its values
    // are world coordinates. The two anchors name the same point, (0, 5, 0), and the two normals
    // agree at the start, which makes the opening angle zero.
    hinge.localAnchor[0] = Vector3f(-1, 0, 0);
    hinge.localAxis[0] = Vector3f(0, 1, 0);
    hinge.localNormal[0] = Vector3f(1, 0, 0);
    hinge.localAnchor[1] = Vector3f(0, 5, 0);
    hinge.localAxis[1] = Vector3f(0, 1, 0);
    hinge.localNormal[1] = Vector3f(1, 0, 0);
    hinge.flags = kPhysicsHingeMotorEnabled;
    hinge.motor.velocityTarget = 1.0f;
    hinge.motor.maxForce = 100.0f;
    const PhysicsJointHandle joint = scene->CreateJoint(hinge);
    ASSERT_EQ(PhysicsJointState::Simulating, scene->GetJointState(joint));
    Steps(50);
    EXPECT_NEAR(1.0f, scene->GetAngularVelocity(door).y, 0.05f) << "the motor reaches its speed";
    EXPECT_NEAR(1.0f, scene->GetJointValue(joint), 0.1f) << "one second at one radian a second";
    // The anchor stays on the hinge line.
    const PhysicsPose pose = scene->GetGlobalPose(door);
    // Turns the door's anchor by its present pose. If the joint had let the edge drift, the result
    // would leave (0, 5, 0).
    const Vector3f anchor = pose.position + RotateVectorByQuat(pose.rotation, Vector3f(-1, 0, 0));
    EXPECT_TRUE(Near(Vector3f(0, 5, 0), anchor, 0.01f));

    // Limits hold the motor back.
    PhysicsJointDesc saved;
    // Takes the joint's settings as they stand, so the load below changes the limits and leaves
    // the anchors and the motor alone.
    ASSERT_TRUE(scene->SaveJoint(joint, saved));
    saved.flags |= kPhysicsHingeLimitEnabled;
    saved.limitLow.value = -0.5f;
    saved.limitHigh.value = 1.5f;
    scene->LoadJoint(joint, saved);
    // From about 1 radian the motor needs half a second to reach 1.5. The rest of the 3 s shows
    // that the limit holds against a motor that is still driving.
    Steps(150);
    EXPECT_NEAR(1.5f, scene->GetJointValue(joint), 0.05f) << "stopped at the upper limit";
    // The limits are still in the saved settings. At 2 radians a second the way back from 1.5 to
    // -0.5 takes about one second of the three.
    saved.motor.velocityTarget = -2.0f;
    scene->LoadJoint(joint, saved);
    Steps(150);
    EXPECT_NEAR(-0.5f, scene->GetJointValue(joint), 0.05f) << "stopped at the lower limit";
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(PhysicsSceneTest, HingeSpringTurnsTowardsItsTarget)
{
    PhysicsActorDesc desc;
    desc.hasBody = true;
    desc.body.flags = kPhysicsBodyDisableGravity;
    desc.globalPose.position = Vector3f(1, 5, 0);
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(1, 1, 0.05f);
    desc.shapes.push_back(shape);
    const PhysicsActorHandle door = scene->CreateActor(desc);
    scene->UpdateMassFromShapes(door, 0.0f, 5.0f);
    PhysicsJointDesc hinge;
    hinge.type = PhysicsJointType::Hinge;
    hinge.actors[0] = door;
    hinge.localAnchor[0] = Vector3f(-1, 0, 0);
    // With the same axis and normal on both sides the joint starts at angle zero, so the spring
    // has the whole 0.8 radians to turn.
    hinge.localAxis[0] = hinge.localAxis[1] = Vector3f(0, 1, 0);
    hinge.localNormal[0] = hinge.localNormal[1] = Vector3f(1, 0, 0);
    hinge.localAnchor[1] = Vector3f(0, 5, 0);
    hinge.flags = kPhysicsHingeSpringEnabled;
    hinge.spring.spring = 50.0f;
    hinge.spring.damper = 15.0f;
    hinge.spring.targetValue = 0.8f;
    const PhysicsJointHandle joint = scene->CreateJoint(hinge);
    // Six seconds leave the damper time to take out the swing past the target, since the final
    // angle is checked to 0.02.
    Steps(300);
    EXPECT_NEAR(0.8f, scene->GetJointValue(joint), 0.02f);
}

TEST_F(PhysicsSceneTest, TwoBodiesSeeOppositeNormalsAndAZeroStepMovesNothing)
{
    ContactRecorder recorder;
    scene->SetContactReport(&recorder);
    scene->SetActorGroupPairFlags(0, 0, kPhysicsContactStartTouch);
    Ground();
    const PhysicsActorHandle lower = Box(Vector3f(0, 0.49f, 0));
    // The lower box's top is at 0.99 and the upper box's underside at 0.98, so the two already
    // overlap by the skin width and touch without any motion.
    const PhysicsActorHandle upper = Box(Vector3f(0, 1.48f, 0));
    const PhysicsPose before = scene->GetGlobalPose(upper);
    scene->Step(0.0f);
    // The tolerance is zero: the position must be exactly the one read before the step.
    EXPECT_TRUE(Near(before.position, scene->GetGlobalPose(upper).position, 0.0f)) << "a zero step moves nothing";
    bool sawPair = false;
    // The lower box also touches the floor, and that pair may be reported too, so the list is
    // searched for the pair wanted here. The lower box was created first and is therefore side 0.
    for (const RecordedContact& c : recorder.contacts)
        if (c.pair.actors[0] == lower && c.pair.actors[1] == upper)
        {
            sawPair = true;
            ASSERT_FALSE(c.pair.points.empty());
            // From the upper block (side 1) towards the lower one (side 0): down.
            EXPECT_TRUE(Near(Vector3f(0, -1, 0), c.pair.points[0].normal, 1e-3f));
        }
    EXPECT_TRUE(sawPair) << "the zero step reports the touching pair";
}

TEST_F(PhysicsSceneTest, JointOverItsBreakForceReportsExactlyOneBreak)
{
    BreakRecorder recorder;
    scene->SetJointBreakReport(&recorder);
    int tag = 7;
    for (PhysicsJointType type : {PhysicsJointType::Fixed, PhysicsJointType::Hinge, PhysicsJointType::Distance})
    {
        recorder.breaks.clear();
        // A 10 kg weight hangs from the world by a joint that holds 50 N.
        const PhysicsActorHandle weight = Box(Vector3f(0, 10, 0));
        scene->SetMass(weight, 10.0f);
        PhysicsJointDesc desc;
        desc.type = type;
        desc.actors[0] = weight;
        desc.localAnchor[1] = Vector3f(0, 10, 0);
        // The weight pulls with 10 x 9.81 = 98.1 N, about twice what the joint may bear.
        desc.maxForce = 50.0f;
        desc.userData = &tag;
        // A distance joint needs its maximum and spring switched on to carry the weight. The
        // spring alone reaches 50 N at 0.05 m past the maximum, short of the 0.098 m at which it
        // could hold the weight up.
        desc.flags =
            type == PhysicsJointType::Distance ? kPhysicsDistanceMaxEnabled | kPhysicsDistanceSpringEnabled : 0;
        desc.spring.spring = 1000.0f;
        desc.spring.damper = 10.0f;
        const PhysicsJointHandle joint = scene->CreateJoint(desc);
        Steps(30);
        // One report over 30 steps: the joint is gone after the first, so it can't break a second
        // time.
        ASSERT_EQ(1u, recorder.breaks.size()) << "joint type " << int(type);
        EXPECT_EQ(joint, recorder.breaks[0]);
        EXPECT_GE(recorder.impulses[0], 50.0f);
        EXPECT_FALSE(scene->IsJoint(joint)) << "answering true releases the joint";
        errors.Clear();
        scene->ReleaseJoint(joint);
        EXPECT_EQ(1u, errors.Count()) << "the released handle is refused";
        errors.Clear();
        // The next joint type hangs its weight at the same point, so this one is cleared away
        // first.
        scene->ReleaseActor(weight);
    }
    // A joint within its limits, or without any, never breaks.
    recorder.breaks.clear();
    const PhysicsActorHandle light = Box(Vector3f(0, 10, 0));
    // A new descriptor with maxForce left at its default, to hold a 1 kg box by a joint without a
    // break force.
    PhysicsJointDesc desc;
    desc.actors[0] = light;
    desc.localAnchor[1] = Vector3f(0, 10, 0);
    const PhysicsJointHandle joint = scene->CreateJoint(desc);
    Steps(30);
    EXPECT_TRUE(recorder.breaks.empty());
    EXPECT_EQ(PhysicsJointState::Simulating, scene->GetJointState(joint));
    EXPECT_NEAR(10.0f, scene->GetGlobalPose(light).position.y, 0.01f);

    // Answering false keeps the broken joint until the engine releases it.
    recorder.release = false;
    const PhysicsActorHandle heavy = Box(Vector3f(5, 10, 0));
    scene->SetMass(heavy, 10.0f);
    // The descriptor of the joint that held is used again, now with a heavy body and a break
    // force. The anchor moves along with the body, so the joint starts unstretched.
    desc.actors[0] = heavy;
    desc.localAnchor[1] = Vector3f(5, 10, 0);
    desc.maxForce = 50.0f;
    const PhysicsJointHandle kept = scene->CreateJoint(desc);
    Steps(30);
    // The joint still exists through the rest of the 30 steps, yet its break is reported just
    // once.
    ASSERT_EQ(1u, recorder.breaks.size());
    EXPECT_EQ(PhysicsJointState::Broken, scene->GetJointState(kept));
    scene->ReleaseJoint(kept);
    EXPECT_FALSE(scene->IsJoint(kept));
}

// The boxes are 1 m wide and 0.5 m apart, so they overlap by half. While the joint exists the
// contact between them must be ignored, even though the pair was already found, and it must come
// back when the joint is released.
TEST_F(PhysicsSceneTest, JointedBodiesDoNotCollideUntilTheJointGoes)
{
    // Two overlapping boxes held together by a fixed joint stay overlapped.
    const PhysicsActorHandle a = Box(Vector3f(0, 5, 0));
    const PhysicsActorHandle b = Box(Vector3f(0.5f, 5, 0));
    scene->SetBodyFlags(a, kPhysicsBodyDisableGravity);
    scene->SetBodyFlags(b, kPhysicsBodyDisableGravity);
    Steps(1); // the pair is found before the joint exists
    PhysicsJointDesc desc;
    desc.actors[0] = a;
    desc.actors[1] = b;
    // The anchors at 0.25 and -0.25 both lie at x = 0.25 in the world, halfway between the
    // centres, so the joint itself asks for no movement.
    desc.localAnchor[0] = Vector3f(0.25f, 0, 0);
    desc.localAnchor[1] = Vector3f(-0.25f, 0, 0);
    const PhysicsJointHandle joint = scene->CreateJoint(desc);
    // The step before the joint was made may have driven the overlapping boxes apart. Poses and
    // velocities are put back, so that a change in the distance can't come from that step.
    scene->SetGlobalPosition(a, Vector3f(0, 5, 0));
    scene->SetGlobalPosition(b, Vector3f(0.5f, 5, 0));
    scene->SetLinearVelocity(a, Vector3f());
    scene->SetLinearVelocity(b, Vector3f());
    Steps(20);
    EXPECT_NEAR(0.5f, scene->GetGlobalPose(b).position.x - scene->GetGlobalPose(a).position.x, 0.01f);
    scene->ReleaseJoint(joint);
    Steps(20);
    // Fully parted, the centres would be 1 m apart less the skin width, so 0.9 shows that the
    // contact is solved again.
    EXPECT_GT(scene->GetGlobalPose(b).position.x - scene->GetGlobalPose(a).position.x, 0.9f)
        << "without the joint the boxes push apart";
}

TEST_F(PhysicsSceneTest, DistanceSpringPullsOnlyBeyondTheMaximum)
{
    const PhysicsActorHandle handle = Box(Vector3f(0, 5, 0));
    // Kinematic, so the spring can't drag the handle along and the block's motion alone changes
    // the distance.
    scene->SetBodyFlags(handle, kPhysicsBodyKinematic | kPhysicsBodyDisableGravity);
    const PhysicsActorHandle block = Box(Vector3f(0.1f, 5, 0));
    scene->SetBodyFlags(block, kPhysicsBodyDisableGravity);
    scene->SetMass(block, 2.0f);
    PhysicsJointDesc desc;
    desc.type = PhysicsJointType::Distance;
    desc.actors[0] = handle;
    desc.actors[1] = block;
    desc.flags = kPhysicsDistanceMaxEnabled | kPhysicsDistanceMinEnabled | kPhysicsDistanceSpringEnabled;
    desc.spring.spring = 7.0f;
    desc.spring.damper = 2.7f;
    desc.maxDistance = 0.2f;
    const PhysicsJointHandle joint = scene->CreateJoint(desc);
    Steps(5);
    // The block starts 0.1 from the handle with a maximum of 0.2, so the spring must not act on it
    // at all.
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), scene->GetLinearVelocity(block), 1e-5f)) << "slack within the maximum";
    scene->SetGlobalPosition(block, Vector3f(1.2f, 5, 0));
    // The block now stands 1.0 past the maximum. That gives 3.5 m/s², or 0.07 m/s after one step;
    // with the block at rest the damper adds nothing yet.
    scene->Step(kDt);
    // k (d - max) / m = 7 x 1 / 2 towards the handle.
    EXPECT_NEAR(-3.5f * kDt, scene->GetLinearVelocity(block).x, 1e-3f);
    EXPECT_NEAR(1.2f, scene->GetJointValue(joint), 0.01f);
    // With the dragged block's damping it comes to rest within the slack.
    scene->SetLinearDamping(block, 2.0f);
    // The spring lets go at 0.2 and the block coasts on inwards, slowed by its damping. After 8 s
    // it must have stopped at the edge or a little inside, not have run on to the handle.
    Steps(400);
    EXPECT_LE(scene->GetJointValue(joint), 0.21f);
    EXPECT_GT(scene->GetJointValue(joint), 0.1f);
    EXPECT_LT(Magnitude(scene->GetLinearVelocity(block)), 1e-3f);
}

TEST_F(PhysicsSceneTest, CompoundBodyMassFromShapes)
{
    PhysicsActorDesc desc;
    desc.hasBody = true;
    PhysicsShapeDesc shape;
    shape.boxHalfExtents = Vector3f(1.5f, 0.3f, 0.5f);
    shape.localPose.position = Vector3f(0, 0, 0);
    desc.shapes.push_back(shape);
    shape.localPose.position = Vector3f(0, 0, 2);
    desc.shapes.push_back(shape);
    shape.flags = kPhysicsShapeTrigger; // triggers carry no mass
    // Placed far off so that a mistake shows: if the trigger weighed as much as a block, the
    // centre of mass would move from z = 1 to 52 / 3, about 17.3.
    shape.localPose.position = Vector3f(0, 0, 50);
    desc.shapes.push_back(shape);
    const PhysicsActorHandle body = scene->CreateActor(desc);
    scene->UpdateMassFromShapes(body, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(4.0f, scene->GetMass(body));
    EXPECT_TRUE(Near(Vector3f(0, 0, 1), scene->GetCenterOfMassLocalPosition(body), 1e-5f));
    // Two 2 kg blocks 1 m either side of the centre along z.
    const Vector3f inertia = scene->GetMassSpaceInertiaTensor(body);
    // Each block gives m / 3 x (b² + c²) from its half extents, plus its mass times the squared
    // distance from the common centre. About x that is 4 / 3 x 0.34 + 4 = 4.45, and about y 4 / 3
    // x 2.5 + 4 = 7.33. Both blocks lie on the z axis, so iz has no distance term and comes to
    // 3.12.
    const float ix = 2 * 2.0f / 3 * (0.09f + 0.25f) + 4.0f * 1.0f;
    const float iy = 2 * 2.0f / 3 * (2.25f + 0.25f) + 4.0f * 1.0f;
    const float iz = 2 * 2.0f / 3 * (2.25f + 0.09f);
    EXPECT_NEAR(ix, inertia.x, 1e-3f);
    EXPECT_NEAR(iy, inertia.y, 1e-3f);
    EXPECT_NEAR(iz, inertia.z, 1e-3f);
    // The actor pose stays where it was given; the body turns about its centre of mass.
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), scene->GetGlobalPose(body).position, 1e-5f));
}

TEST_F(PhysicsSceneTest, GroupCollisionFlagsLetShapesPass)
{
    const PhysicsActorHandle ground = Ground(2);
    (void)ground;
    const PhysicsActorHandle passes = Box(Vector3f(-2, 1, 0), Vector3f(0.5f, 0.5f, 0.5f), 0, 5);
    const PhysicsActorHandle lands = Box(Vector3f(2, 1, 0), Vector3f(0.5f, 0.5f, 0.5f), 0, 6);
    scene->SetGroupCollisionFlag(5, 2, false);
    // Switched off as (5, 2) and read as (2, 5): the order of the groups doesn't matter.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(2, 5));
    // In 1.2 s the box without a floor falls about 7 m, far below the -1 asked for, while the
    // other is stopped at its resting height.
    Steps(60);
    EXPECT_LT(scene->GetGlobalPose(passes).position.y, -1.0f);
    EXPECT_NEAR(0.49f, scene->GetGlobalPose(lands).position.y, 0.01f);
}

// Each bad call must raise one InvalidParameter error and leave the value as it was. The cases
// share one box and run in order, so a value let through by one would also upset later checks. No
// valid step is taken, which is why the box can be expected at y = 5 although gravity is on.
TEST_F(PhysicsSceneTest, BadInputIsRefusedAndTheOldValueKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const PhysicsActorHandle box = Box(Vector3f(0, 5, 0));
    const PhysicsShapeHandle shape = scene->GetShape(box, 0);
    // A value unlike the one the box had, so that keeping the old damping can be told from falling
    // back to a default.
    scene->SetLinearDamping(box, 0.5f);
    PhysicsPose nanPose;
    nanPose.position = Vector3f(nan, 0, 0);
    PhysicsPose infPose;
    infPose.rotation = Quaternionf(inf, 0, 0, 1);

    // A name for the messages, the bad call, and a check that the old value still stands. The
    // functions capture the test's locals by reference and are run before the test returns.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::function<bool()> unchanged;
    };
    // The groups 32, 40 and -1 lie outside the range of 0 to 31. The sizes and masses near 3e38
    // are still finite, since a float reaches about 3.4e38, so a test for NaN and infinity alone
    // would let them pass.
    const std::vector<Case> cases = {
        {"NaN pose", [&] { scene->SetGlobalPose(box, nanPose); },
         [&] { return Near(Vector3f(0, 5, 0), scene->GetGlobalPose(box).position); }},
        {"infinite rotation", [&] { scene->SetGlobalPose(box, infPose); },
         [&] { return Near(Vector3f(0, 5, 0), scene->GetGlobalPose(box).position); }},
        {"NaN position", [&] { scene->SetGlobalPosition(box, Vector3f(0, nan, 0)); },
         [&] { return Near(Vector3f(0, 5, 0), scene->GetGlobalPose(box).position); }},
        {"negative mass", [&] { scene->SetMass(box, -1.0f); }, [&] { return scene->GetMass(box) == 1.0f; }},
        {"zero mass", [&] { scene->SetMass(box, 0.0f); }, [&] { return scene->GetMass(box) == 1.0f; }},
        {"negative damping", [&] { scene->SetLinearDamping(box, -0.1f); },
         [&] { return scene->GetLinearDamping(box) == 0.5f; }},
        {"negative angular damping", [&] { scene->SetAngularDamping(box, -2.0f); },
         [&] { return scene->GetAngularDamping(box) == 0.05f; }},
        {"NaN velocity", [&] { scene->SetLinearVelocity(box, Vector3f(nan, 0, 0)); },
         [&] { return Near(Vector3f(0, 0, 0), scene->GetLinearVelocity(box)); }},
        {"infinite force", [&] { scene->AddForce(box, Vector3f(inf, 0, 0), PhysicsForceMode::VelocityChange); },
         [&] { return Near(Vector3f(0, 0, 0), scene->GetLinearVelocity(box)); }},
        {"negative inertia", [&] { scene->SetMassSpaceInertiaTensor(box, Vector3f(-1, 1, 1)); },
         [&] { return scene->GetMassSpaceInertiaTensor(box).x > 0.0f; }},
        {"shape group 32", [&] { scene->SetShapeGroup(shape, 32); }, [&] { return scene->GetShapeGroup(shape) == 0; }},
        {"actor group -1", [&] { scene->SetActorGroup(box, -1); }, [&] { return scene->GetActorGroup(box) == 0; }},
        {"collision group 40", [&] { scene->SetGroupCollisionFlag(40, 1, false); },
         [&] { return scene->GetGroupCollisionFlag(1, 1); }},
        {"box of negative size", [&] { scene->SetBoxDimensions(shape, Vector3f(-1, 1, 1)); },
         [&] { return Near(Vector3f(0.5f, 0.5f, 0.5f), scene->GetBoxDimensions(shape)); }},
        // Finite but absurd values overflow Bullet's arithmetic into NaN.
        {"box of 3e38", [&] { scene->SetBoxDimensions(shape, Vector3f(1, 1.5e38f, 1)); },
         [&] { return Near(Vector3f(0.5f, 0.5f, 0.5f), scene->GetBoxDimensions(shape)); }},
        {"mass of 3e38", [&] { scene->SetMass(box, 3e38f); }, [&] { return scene->GetMass(box) == 1.0f; }},
        {"gravity of -3e38", [&] { scene->SetGravity(Vector3f(0, -3e38f, 0)); },
         [&] { return scene->GetGravity().y == -9.81f; }},
        {"unknown material", [&] { scene->SetShapeMaterial(shape, 99); },
         [&] { return scene->GetShapeMaterial(shape) == 0; }},
        {"NaN step", [&] { scene->Step(nan); },
         [&] { return Near(Vector3f(0, 5, 0), scene->GetGlobalPose(box).position); }},
        {"negative skin width", [&] { kit.SetParameter(PhysicsParameter::SkinWidth, -1.0f); },
         [&] { return kit.GetParameter(PhysicsParameter::SkinWidth) == 0.01f; }},
    };
    for (const Case& c : cases)
    {
        errors.Clear();
        c.call();
        EXPECT_EQ(1u, errors.Count()) << c.what << " is reported once";
        // The count above doesn't end the test when it fails, so the first report is read only if
        // there is one.
        if (!errors.reports.empty())
        {
            EXPECT_EQ(PhysicsErrorCode::InvalidParameter, errors.reports[0].code) << c.what;
        }
        EXPECT_TRUE(c.unchanged()) << c.what << " keeps the old value";
    }

    // Creation with bad descriptors gives null handles.
    errors.Clear();
    PhysicsActorDesc desc;
    desc.hasBody = true;
    desc.body.mass = -2.0f;
    EXPECT_TRUE(scene->CreateActor(desc).IsNull());
    // Each fault is put right before the next is brought in, so every refusal has one cause.
    desc.body.mass = 1.0f;
    desc.body.linearDamping = -1.0f;
    EXPECT_TRUE(scene->CreateActor(desc).IsNull());
    desc.body.linearDamping = 0.0f;
    desc.body.mass = 3e38f;
    EXPECT_TRUE(scene->CreateActor(desc).IsNull());
    desc.body.mass = 1.0f;
    PhysicsShapeDesc hugeBox;
    // Half of 3e38, so the full width is still a finite float.
    hugeBox.boxHalfExtents = Vector3f(1.5e38f, 1, 1);
    desc.shapes.push_back(hugeBox);
    EXPECT_TRUE(scene->CreateActor(desc).IsNull());
    desc.shapes.clear();
    PhysicsShapeDesc badShape;
    badShape.group = 33;
    desc.shapes.push_back(badShape);
    EXPECT_TRUE(scene->CreateActor(desc).IsNull());
    PhysicsMaterialDesc badMaterial;
    badMaterial.staticFriction = -0.5f;
    // Materials are named by an index, not a handle, and -1 is the answer to a refused one.
    EXPECT_EQ(-1, scene->CreateMaterial(badMaterial));
    // Five refused actors and one refused material, each reported once.
    EXPECT_EQ(6u, errors.Count());
}

TEST_F(PhysicsSceneTest, ReleasedHandlesAreRefused)
{
    const PhysicsActorHandle box = Box(Vector3f(0, 5, 0));
    const PhysicsShapeHandle shape = scene->GetShape(box, 0);
    scene->ReleaseActor(box);
    EXPECT_FALSE(scene->IsActor(box));
    EXPECT_FALSE(scene->IsShape(shape));
    // A new actor takes the slot; the old handle still names nothing.
    const PhysicsActorHandle other = Box(Vector3f(3, 5, 0));
    // The two handles share an index, so the calls below would reach the new box if a handle were
    // told by its index alone.
    EXPECT_EQ(box.index, other.index);
    errors.Clear();
    scene->SetGlobalPosition(box, Vector3f(0, 0, 0));
    scene->SetMass(box, 3.0f);
    scene->SetShapeGroup(shape, 3);
    scene->ReleaseActor(box);
    // Four calls, four errors. A handle that names nothing gives InvalidOperation, where a bad
    // value gives InvalidParameter.
    EXPECT_EQ(4u, errors.Count());
    for (const auto& report : errors.reports)
        EXPECT_EQ(PhysicsErrorCode::InvalidOperation, report.code);
    // Position, mass and group are read from the new box, to show that no call through the old
    // handles landed on it.
    EXPECT_TRUE(Near(Vector3f(3, 5, 0), scene->GetGlobalPose(other).position));
    EXPECT_EQ(1.0f, scene->GetMass(other));
    EXPECT_EQ(0, scene->GetShapeGroup(scene->GetShape(other, 0)));
    EXPECT_EQ(1u, scene->GetActorCount());
}

TEST_F(PhysicsSceneTest, StaticActorsRefuseBodyOperations)
{
    const PhysicsActorHandle ground = Ground();
    errors.Clear();
    scene->SetMass(ground, 3.0f);
    scene->AddForce(ground, Vector3f(1, 0, 0));
    EXPECT_EQ(2u, errors.Count());
    EXPECT_FALSE(scene->IsDynamic(ground));
    // The floor is one actor with one shape, and both refused calls have left it static.
    EXPECT_EQ(1u, scene->GetStaticShapeCount());
}

} // namespace

TEST_F(PhysicsSceneTest, BodiesPiledAtOnePointAreCappedInPairsAndSaySoOnce)
{
    // 600 boxes in one place would make 179,700 pairs; the scene keeps the
    // cap and goes on stepping, the bodies flying apart.
    ContactRecorder recorder;
    scene->SetContactReport(&recorder);
    // Start or touch is asked for within group 0, where the boxes are left, so a pair in contact
    // gives a report whether it is new or old, and the number of reports in a step measures the
    // pairs simulated.
    scene->SetActorGroupPairFlags(0, 0, kPhysicsContactTouch | kPhysicsContactStartTouch);
    std::vector<PhysicsActorHandle> boxes;
    for (int i = 0; i < 600; ++i)
        boxes.push_back(Box(Vector3f(0, 0, 0)));
    for (int step = 0; step < 3; ++step)
    {
        // Emptied before each step, so the cap is held against one step's pairs. After the loop
        // the list has the third step's reports.
        recorder.contacts.clear();
        scene->Step(kDt);
        EXPECT_LE(recorder.contacts.size(), size_t(kMaxPhysicsPairs));
    }
    EXPECT_GT(recorder.contacts.size(), 1000u) << "the pairs within the cap are still simulated";
    // The cap is overrun from the start, but the warning must come once over all three steps and
    // not with each one.
    ASSERT_EQ(1u, errors.Count());
    EXPECT_EQ(PhysicsErrorCode::Internal, errors.reports[0].code);
    // The message spells the cap out as a number, so this text has to follow if kMaxPhysicsPairs
    // is changed.
    EXPECT_EQ("Physics: more than 16384 pairs of bodies touch or nearly touch at once; the pairs beyond are left out "
              "of the simulation until others part",
              errors.reports[0].message);
    for (const PhysicsActorHandle& box : boxes)
        EXPECT_TRUE(std::isfinite(scene->GetGlobalPose(box).position.y));
}
