/*
 * Checks what a frame does around its fixed steps: how many steps run, which pose the transform
 * shows afterwards, and which messages objects receive. Most tests place bodies so that positions
 * can be worked out by hand, advance time with Frame, whose argument is the absolute time and
 * whose result is the number of fixed steps run, and then read transforms or the list kept by
 * PhysicsMessageProbe. Zero steps are run through TimeScaleZeroFrame; what they find waits in
 * queues until the next fixed step delivers it. That list is shared by all probes, so a test that
 * runs several cases has to clear it between them.
 */
#include "PhysicsTestFixture.h"

#include "Runtime/Dynamics/InterpolationRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "support/MathMatchers.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

// The tests without special setup use the fixture as it is, and the alias only gives them their
// suite name.
typedef PhysicsTest FixedStepTest;

// A body without gravity moving at a constant velocity.
GameObject* Drifting(PhysicsTest& test, GameObject* box, const Vector3f& velocity)
{
    (void)test;
    // The object must already have a rigidbody, because the result of this lookup is used without
    // a check. The object itself is returned, so a call can be wrapped around NewBox.
    Rigidbody* body = box->QueryComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity(velocity);
    return box;
}

TEST_F(FixedStepTest, AFrameWithThreeFixedStepsAndInterpolationAtHalfAStepGivesTheHalfPose)
{
    GameObject* box = Drifting(*this, NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true), Vector3f(1, 0, 0));
    // With interpolation on, body and transform differ on purpose after a frame: the body holds
    // the simulated pose and the transform a pose between the last two steps.
    Body(box)->SetInterpolation(Rigidbody::kInterpolate);
    ASSERT_EQ(1, Frame(0.0)) << "the first fixed step runs at time 0";
    EXPECT_NEAR(0.0f, TransformOf(box)->GetPosition().x, 1e-5f) << "a new record skips interpolation";
    // 0.07 s: fixed steps at 0.02, 0.04 and 0.06 are due; 0.01 s (half a
    // step) remains.
    ASSERT_EQ(3, Frame(0.07));
    // Four steps of 0.02 s at 1 m/s make 0.08. The last one went from 0.06 to 0.08, and the
    // remaining half step puts the transform at 0.07.
    EXPECT_NEAR(0.08f, Body(box)->GetPosition().x, 1e-4f) << "the body advanced four steps in all";
    EXPECT_NEAR(0.07f, TransformOf(box)->GetPosition().x, 1e-4f)
        << "the transform shows half way between the last two steps";

    // The same time again leaves nothing to simulate, so the pose must be worked out from the
    // stored steps without moving on.
    Frame(0.07);
    EXPECT_NEAR(0.07f, TransformOf(box)->GetPosition().x, 1e-4f) << "no step: the same half pose";
    // A step is due exactly at 0.08 and takes the body to 0.10. No time remains after it, so the
    // transform shows the start of that step, 0.08.
    ASSERT_EQ(1, Frame(0.08));
    EXPECT_NEAR(0.10f, Body(box)->GetPosition().x, 1e-4f);
    EXPECT_NEAR(0.08f, TransformOf(box)->GetPosition().x, 1e-4f)
        << "right at a step the transform shows the pose the step started from";
}

TEST_F(FixedStepTest, BeforeTheStepsInterpolatedBodiesStandOnTheirTruePoses)
{
    GameObject* box = Drifting(*this, NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true), Vector3f(1, 0, 0));
    Body(box)->SetInterpolation(Rigidbody::kInterpolate);
    Frame(0.0);
    // The steps at 0 and 0.02 bring the body to 0.04. Half a step remains, so the transform stands
    // at 0.03, between 0.02 and 0.04.
    Frame(0.03);
    ASSERT_NEAR(0.03f, TransformOf(box)->GetPosition().x, 1e-4f);
    // This call takes the smoothed pose off again and puts the transform back on the body.
    // Otherwise whatever runs in the fixed steps would start from a place the body is not in.
    m_Physics->BeforeFixedSteps();
    EXPECT_NEAR(0.04f, TransformOf(box)->GetPosition().x, 1e-4f);
}

TEST_F(FixedStepTest, ExtrapolationMovesOnByTheVelocities)
{
    GameObject* box = Drifting(*this, NewBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true), Vector3f(0, 2, 0));
    Body(box)->SetInterpolation(Rigidbody::kExtrapolate);
    Body(box)->SetAngularVelocity(Vector3f(0, 0, 1));
    Frame(0.0);
    Frame(0.03);
    // Two steps (at 0.00 and 0.02) and 0.01 s beyond the last.
    EXPECT_NEAR(0.08f + 0.02f, TransformOf(box)->GetPosition().y, 1e-4f) << "0.01 s on at 2 m/s";
    // For a turn about z the quaternion's z is the sine of half the angle, hence the arcsine
    // doubled. Two steps turn the body by 0.04 rad and the 0.01 s beyond them adds another 0.01.
    EXPECT_NEAR(0.05f, 2.0f * std::asin(TransformOf(box)->GetRotation().z), 2e-4f) << "turned 0.05 rad in all";
}

TEST_F(FixedStepTest, AChildBodyIsWrittenBackAfterItsParent)
{
    GameObject* parent =
        Drifting(*this, NewBox("Parent", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true), Vector3f(1, 0, 0));
    GameObject* child =
        Drifting(*this, NewBox("Child", Vector3f(0, 3, 0), Vector3f(1, 1, 1), true, parent), Vector3f(0, 0, 1));
    Frame(0.0);
    // Steps at 0, 0.02 and so on up to 0.1 make six in all, so each body has moved 0.12 along its
    // own axis.
    Frame(0.1);
    // Written before its parent, the child would be carried off by the
    // parent's move.
    EXPECT_TRUE(Near(Body(child)->GetPosition(), TransformOf(child)->GetPosition(), 1e-5f));
    EXPECT_TRUE(Near(Body(parent)->GetPosition(), TransformOf(parent)->GetPosition(), 1e-5f));
    // The child moved along z only. Its x must still be 0 in the world although its parent has
    // moved 0.12 along x.
    EXPECT_NEAR(0.12f, TransformOf(child)->GetPosition().z, 1e-4f);
    EXPECT_NEAR(0.0f, TransformOf(child)->GetPosition().x, 1e-4f);
}

// Two blocks sliding into each other without gravity.
class TouchingBlocksTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The base setup has to run first, since NewBox and AddProbe rely on the fixture.
        PhysicsTest::SetUp();
        // The blocks are 1 wide, so their facing sides are at x = -0.1 and 0.1. They close the gap
        // of 0.2 at 2 m/s, which takes about 0.1 s, far less than the time RunUntilMessages
        // allows.
        left = Drifting(*this, NewBox("Left", Vector3f(-0.6f, 0, 0), Vector3f(1, 1, 1), true), Vector3f(1, 0, 0));
        right = Drifting(*this, NewBox("Right", Vector3f(0.6f, 0, 0), Vector3f(1, 1, 1), true), Vector3f(-1, 0, 0));
        AddProbe(left);
        AddProbe(right);
    }
    // Frames until the first message arrives (at most a second).
    void RunUntilMessages()
    {
        // The loop ends with the first frame that delivers anything, so the list then holds the
        // messages of that one frame only.
        for (int frame = 0; frame < 50 && PhysicsMessageProbe::Received().empty(); ++frame)
            Frame(frame * 0.02);
    }
    GameObject* left = nullptr;
    GameObject* right = nullptr;
};

TEST_F(TouchingBlocksTest, EachBlockReceivesOneCollisionEnterNamingTheOther)
{
    RunUntilMessages();
    const std::vector<ReceivedMessage> received = PhysicsMessageProbe::Received();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("OnCollisionEnter", received[0].message);
    EXPECT_EQ("OnCollisionEnter", received[1].message);
    // Which block hears first is left open, so the two messages are told apart by their receiver.
    const ReceivedMessage& toLeft = received[0].receiver == "Left" ? received[0] : received[1];
    const ReceivedMessage& toRight = received[0].receiver == "Left" ? received[1] : received[0];
    EXPECT_EQ("Right", toLeft.other);
    EXPECT_EQ("Left", toRight.other);
    EXPECT_EQ("Left", toLeft.ownCollider) << "the receiver's own collider heads its contact points";
    EXPECT_EQ("Right", toRight.ownCollider);
    EXPECT_TRUE(Near(-1.0f * toRight.relativeVelocity, toLeft.relativeVelocity, 1e-5f))
        << "relative velocities of opposite sign";
    EXPECT_GT(Magnitude(toLeft.relativeVelocity), 0.01f);
    EXPECT_TRUE(Near(-1.0f * toRight.firstNormal, toLeft.firstNormal, 1e-5f)) << "normals of opposite sign";
    EXPECT_GT(Magnitude(toLeft.firstNormal), 0.5f);
}

TEST_F(TouchingBlocksTest, DestroyImmediateInsideAHandlerIsRefusedWithItsText)
{
    // The handler keeps the ID and not the pointer, so looking it up tells whether the block is
    // still there, both inside the handler and after the frame.
    int victim = right->GetInstanceID();
    left->QueryComponent<PhysicsMessageProbe>()->onMessage = [victim]()
    { DestroyObjectHighLevel(Object::LookupInstanceIDNoLock(victim)); };
    RunUntilMessages();
    EXPECT_EQ(1, m_Log.Count("Destroying object immediately is not permitted during physics trigger and contact "
                             "callbacks. You must use Destroy instead."));
    EXPECT_NE(nullptr, Object::LookupInstanceIDNoLock(victim)) << "the other block lives on";
    // The refused call must not disturb the delivery of the same contact to the second block.
    EXPECT_EQ(2u, PhysicsMessageProbe::Received().size()) << "and still gets its message";
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "the lock is lifted after the messages";
}

// Whichever block hears of the touch first takes the other out of the scene:
// the other's side of the same record is not delivered.
TEST_F(TouchingBlocksTest, ABlockDeactivatedByTheOthersHandlerHearsNothingMore)
{
    left->QueryComponent<PhysicsMessageProbe>()->onMessage = [this]() { right->Deactivate(); };
    // Both blocks get a handler because the test does not depend on which one is told first.
    right->QueryComponent<PhysicsMessageProbe>()->onMessage = [this]() { left->Deactivate(); };
    RunUntilMessages();
    EXPECT_EQ(1u, PhysicsMessageProbe::Received().size());
}

TEST_F(TouchingBlocksTest, WhileTimeStandsStillZeroStepsSendNothingUntilTheNextFixedStep)
{
    // After this one step the sides are still about 0.16 apart: 0.2 less 0.02 s at 2 m/s.
    Frame(0.0);
    for (int i = 0; i < 30; ++i)
        m_Physics->TimeScaleZeroFrame();
    EXPECT_TRUE(PhysicsMessageProbe::Received().empty());
    RunUntilMessages();
    // The thirty zero steps must not add to the messages either: each block hears of the touch
    // once.
    EXPECT_EQ(2u, PhysicsMessageProbe::Received().size());
}

TEST_F(FixedStepTest, AStaticCollidersSideIsReceivedByTheColliderItself)
{
    // The top of the ground is at y = 0 and the block's underside starts at 0.2. A fall that short
    // takes about 0.2 s, well within the 50 frames.
    GameObject* ground = NewBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), false);
    AddProbe(ground);
    GameObject* block = NewBox("Block", Vector3f(0, 0.7f, 0), Vector3f(1, 1, 1), true);
    AddProbe(block);
    for (int frame = 0; frame < 50 && PhysicsMessageProbe::Received().empty(); ++frame)
        Frame(frame * 0.02);
    const std::vector<ReceivedMessage> received = PhysicsMessageProbe::Received();
    ASSERT_EQ(2u, received.size());
    const ReceivedMessage& toGround = received[0].receiver == "Ground" ? received[0] : received[1];
    // The ground has no rigidbody to take the message, so it goes to the object of the collider.
    // Checking the receiver also rules out that both messages went to the block.
    EXPECT_EQ("Ground", toGround.receiver);
    EXPECT_EQ("Block", toGround.other);
    EXPECT_EQ("Ground", toGround.ownCollider);
}

TEST_F(FixedStepTest, ATriggerAndTheBodyOfTheChildColliderEnteringItBothHearOfIt)
{
    GameObject* trigger = NewBox("Trigger", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
    Box(trigger)->SetIsTrigger(true);
    AddProbe(trigger);
    GameObject* body = NewObject("Body", Vector3f(-3, 0, 0));
    // The body object has no collider of its own. The collider is on a child without a probe,
    // which separates the collider that touches from the object that is told.
    Add(body, Rigidbody::kClassID);
    AddProbe(body);
    NewBox("ChildCollider", Vector3f(-3, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), false, body);
    Drifting(*this, body, Vector3f(5, 0, 0));
    // The trigger's side is at x = -1 and the child's leading side starts at -2.75, so at 5 m/s
    // they meet after 0.35 s. The loop waits for two messages and not just for the first.
    for (int frame = 0; frame < 50 && PhysicsMessageProbe::Received().size() < 2; ++frame)
        Frame(frame * 0.02);
    const std::vector<ReceivedMessage> received = PhysicsMessageProbe::Received();
    // More than two messages may have come in, and only the first two are looked at. Their order
    // matters here: the trigger's side is expected first.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ("Trigger", received[0].receiver);
    EXPECT_EQ("OnTriggerEnter", received[0].message);
    EXPECT_EQ("ChildCollider", received[0].other) << "the trigger hears of the child collider";
    EXPECT_EQ("Body", received[1].receiver) << "the child's body hears of the trigger";
    EXPECT_EQ("OnTriggerEnter", received[1].message);
    EXPECT_EQ("Trigger", received[1].other);
}

TEST_F(FixedStepTest, ABrokenJointsComponentHearsOfItAndIsDestroyedAfterwards)
{
    GameObject* hanging = NewBox("Hanging", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    PhysicsMessageProbe* probe = AddProbe(hanging);
    FixedJoint* joint = static_cast<FixedJoint*>(Add(hanging, FixedJoint::kClassID));
    // The component is gone by the end of the test, so it is looked up by ID from here on and the
    // pointer is not used after the frames.
    const int jointID = joint->GetInstanceID();
    joint->SetBreakForce(1.0f); // gravity pulls with 9.81
    // The break force is set before this call, so the kit joint is there with the low limit when
    // the first step runs.
    joint->Create();
    ASSERT_TRUE(joint->GetKitJoint());
    bool aliveWithoutKitJoint = false;
    // The handler looks at the component in the middle of the callback. The flag can only become
    // true if the message arrives, the component is still alive and its kit joint is already
    // forgotten.
    probe->onMessage = [&]
    {
        Joint* during = static_cast<Joint*>(Object::LookupInstanceIDNoLock(jointID));
        aliveWithoutKitJoint = during && !during->GetKitJoint();
    };
    for (int frame = 0; frame < 10 && PhysicsMessageProbe::Received().empty(); ++frame)
        Frame(frame * 0.02);
    const std::vector<ReceivedMessage> received = PhysicsMessageProbe::Received();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("OnJointBreak", received[0].message);
    EXPECT_EQ("Hanging", received[0].receiver);
    // For this message the probe's relativeVelocity field carries the impulse in x, not a
    // velocity.
    EXPECT_GT(received[0].relativeVelocity.x, 0.0f) << "the breaking impulse";
    EXPECT_TRUE(aliveWithoutKitJoint) << "OnJointBreak reaches a live component that forgot its kit joint";
    // The component goes after its handlers have run, and the lock on immediate destruction must
    // be lifted again by then.
    EXPECT_EQ(nullptr, Object::LookupInstanceIDNoLock(jointID)) << "the joint's component is destroyed after it";
    EXPECT_FALSE(GetDisableImmediateDestruction());
    EXPECT_EQ(0u, Scene().GetJointCount());
}

// Zero steps (time standing still) queue what they find until the next fixed
// step. A body or collider that leaves the scene in between takes its queued
// reports with it: none reaches anybody afterwards, and none names the
// component that went.
TEST_F(FixedStepTest, QueuedContactsOfABlockThatLeftTheSceneAreDropped)
{
    // Each case takes something away from the right block while a touch is queued. A null message
    // means that neither block may hear anything afterwards.
    const struct
    {
        const char* change;
        std::function<void(GameObject*)> apply;
        // What each block hears in the next frame: only what that step finds.
        const char* messageAfter;
    } cases[] = {
        {"game object destroyed", [](GameObject* right) { DestroyObjectHighLevel(right); }, nullptr},
        {"deactivated", [](GameObject* right) { right->Deactivate(); }, nullptr},
        // Both bodies stay: their touch ends.
        {"collider destroyed", [](GameObject* right) { DestroyObjectHighLevel(Box(right)); }, "OnCollisionExit"},
        // The collider stays, as a static one: the blocks touch anew.
        {"body destroyed", [](GameObject* right) { DestroyObjectHighLevel(Body(right)); }, "OnCollisionEnter"},
    };
    for (const auto& c : cases)
    {
        // Names the case in any failure, since all of them run through the same expectations.
        SCOPED_TRACE(c.change);
        // The centres are 0.9 apart and the blocks 1 wide, so they overlap by 0.1 from the start.
        // A zero step can find the touch without anything moving.
        GameObject* left = NewBox("Left", Vector3f(-0.45f, 0, 0), Vector3f(1, 1, 1), true);
        GameObject* right = NewBox("Right", Vector3f(0.45f, 0, 0), Vector3f(1, 1, 1), true);
        for (GameObject* block : {left, right})
        {
            Body(block)->SetUseGravity(false);
            AddProbe(block);
        }
        m_Physics->TimeScaleZeroFrame();
        ASSERT_EQ(1u, m_Physics->GetContactQueue().size()) << "the touch, queued";
        // These pointers are kept only to compare addresses with those in the queue. After the
        // change they may point to destroyed components and must not be followed.
        const Rigidbody* body = Body(right);
        const Collider* collider = Box(right);
        // Taken before the change, because the game object itself is destroyed in the first case.
        const int rightID = right->GetInstanceID();

        c.apply(right);
        // Checked before the next step, so the reports have to go at the moment of the change and
        // not at delivery. An empty queue passes as well.
        for (const CollisionRecord& record : m_Physics->GetContactQueue())
        {
            for (int side = 0; side < 2; ++side)
            {
                EXPECT_NE(body, record.body[side]);
                EXPECT_NE(collider, record.collider[side]);
            }
            for (const ContactPointRecord& point : record.contacts)
                EXPECT_TRUE(point.collider[0] != collider && point.collider[1] != collider);
        }
        // One step further than the current time, so that whatever is left in the queues would be
        // delivered now.
        Frame(m_Time->GetCurTime() + 0.02);
        std::vector<std::string> heard;
        for (const ReceivedMessage& message : PhysicsMessageProbe::Received())
            heard.push_back(message.receiver + " " + message.message + " " + message.other);
        // Sorted because the order of delivery is left open; the expected list below is already in
        // that order, Left before Right.
        std::sort(heard.begin(), heard.end());
        std::vector<std::string> expected;
        if (c.messageAfter)
            expected = {std::string("Left ") + c.messageAfter + " Right",
                        std::string("Right ") + c.messageAfter + " Left"};
        EXPECT_EQ(expected, heard);

        // The next case needs an empty message list and an empty scene, or the old blocks would
        // touch the new ones.
        PhysicsMessageProbe::Received().clear();
        // In the first case the right block no longer exists and its lookup gives null, so
        // destroying has to accept that.
        for (int id : {left->GetInstanceID(), rightID})
            DestroyObjectHighLevel(Object::LookupInstanceIDNoLock(id));
    }
}

TEST_F(FixedStepTest, QueuedTriggerReportsOfADestroyedBodyAreDropped)
{
    GameObject* trigger = NewBox("Trigger", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
    Box(trigger)->SetIsTrigger(true);
    AddProbe(trigger);
    // The visitor reaches from x = 0 to 1 and lies within the trigger's -1 to 1, so the zero step
    // reports its entry without any movement.
    GameObject* visitor = NewBox("Visitor", Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1), true);
    Body(visitor)->SetUseGravity(false);
    AddProbe(visitor);
    m_Physics->TimeScaleZeroFrame();
    ASSERT_EQ(1u, m_Physics->GetTriggerQueue().size()) << "the entry, queued";

    DestroyObjectHighLevel(visitor);
    // The report must go as soon as the visitor is destroyed. The frame that follows confirms that
    // the trigger hears nothing of it either.
    EXPECT_TRUE(m_Physics->GetTriggerQueue().empty());
    Frame(m_Time->GetCurTime() + 0.02);
    EXPECT_TRUE(PhysicsMessageProbe::Received().empty());
}

} // namespace
} // namespace MirelTest
