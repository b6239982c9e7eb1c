/*
 * Pins down the order, type names and meta flags of the fields that the joints, the character
 * controller and the constant force serialize. A component is added to a new game object and
 * describes its fields into a type tree, which is flattened to "name:type:flags" strings and
 * compared with a literal list. A field that is renamed, moved or given other flags fails here.
 */
#include "PhysicsTestFixture.h"

#include "support/TransferRoundTrip.h"

namespace MirelTest
{
namespace
{

// The field lists the level files carry, in order, with their meta flags
// (0x800 = 2048; 0x4000 = 16384 marks the field an alignment follows).
class SerializedFieldTest : public PhysicsTest
{
protected:
    std::vector<std::string> Fields(int classID)
    {
        // The transfer fills the tree it was given, so the tree can be read only after the virtual
        // call.
        GameObject* gameObject = NewObject("Holder", Vector3f(0, 0, 0));
        Object* object = Add(gameObject, classID);
        TypeTree tree;
        TypeTreeTransfer transfer(tree);
        object->VirtualTransferTypeTree(transfer);
        return TypeTreeFields(tree);
    }
};

TEST_F(SerializedFieldTest, JointsControllersAndConstantForcesTransferTheirFieldsInOrder)
{
    // Shared by four of the five lists. The controller's entry is 82017 = 65633 + 16384, the same
    // flags plus the alignment.
    const std::string gameObject = "m_GameObject:PPtr<GameObject>:65633";
    // 10240 is 8192 + 2048, two flags on one field. Each bool carries 16384 because an alignment
    // follows it, before the struct it switches.
    EXPECT_EQ((std::vector<std::string>{gameObject, "m_ConnectedBody:PPtr<Rigidbody>:2048", "m_Anchor:Vector3f:10240",
                                        "m_Axis:Vector3f:10240", "m_UseSpring:bool:16384", "m_Spring:JointSpring:0",
                                        "m_UseMotor:bool:16384", "m_Motor:JointMotor:0", "m_UseLimits:bool:16384",
                                        "m_Limits:JointLimits:0", "m_BreakForce:float:0", "m_BreakTorque:float:0"}),
              Fields(HingeJoint::kClassID));
    EXPECT_EQ((std::vector<std::string>{gameObject, "m_ConnectedBody:PPtr<Rigidbody>:2048", "m_BreakForce:float:0",
                                        "m_BreakTorque:float:0"}),
              Fields(FixedJoint::kClassID));
    EXPECT_EQ((std::vector<std::string>{gameObject, "m_ConnectedBody:PPtr<Rigidbody>:2048", "m_Anchor:Vector3f:10240",
                                        "m_Spring:float:2048", "m_Damper:float:2048", "m_MinDistance:float:2048",
                                        "m_MaxDistance:float:2048", "m_BreakForce:float:0", "m_BreakTorque:float:0"}),
              Fields(SpringJoint::kClassID));
    // Only the component part of the collider: an alignment, then the capsule.
    EXPECT_EQ(
        (std::vector<std::string>{"m_GameObject:PPtr<GameObject>:82017", "m_Height:float:2048", "m_Radius:float:2048",
                                  "m_SlopeLimit:float:2048", "m_StepOffset:float:2048", "m_SkinWidth:float:2048",
                                  "m_MinMoveDistance:float:0", "m_Center:Vector3f:8192"}),
        Fields(CharacterController::kClassID));
    // 16641 is 16384 + 256 + 1, so m_Enabled is followed by an alignment too.
    EXPECT_EQ((std::vector<std::string>{gameObject, "m_Enabled:UInt8:16641", "m_Force:Vector3f:8192",
                                        "m_RelativeForce:Vector3f:8192", "m_Torque:Vector3f:8192",
                                        "m_RelativeTorque:Vector3f:8192"}),
              Fields(ConstantForce::kClassID));
}

} // namespace
} // namespace MirelTest
