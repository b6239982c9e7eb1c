// The physics members of the engine as scripts use them.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Platform/physics/PhysicsScene.h"

namespace MirelTest
{
namespace
{

class PhysicsCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
        SetManagerPtrInContext(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeObject(0);
    }
    void TearDown() override
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &objects);
        for (Object* object : objects)
            if (static_cast<GameObject*>(object)->GetName() == std::string("Handle"))
                DestroyGameObjectImmediate(*static_cast<GameObject*>(object));
        ScriptTest::TearDown();
        SetManagerPtrInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Physics);
    }

    GameObject* Box(const char* name, const Vector3f& position, bool withBody)
    {
        GameObject* box = NewGameObject(name);
        box->QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
        box->QueryComponent<Transform>()->SetPosition(position);
        if (withBody)
        {
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*box, Rigidbody::kClassID, nullptr, nullptr));
            body->SetUseGravity(false);
        }
        AddComponent(*box, BoxCollider::kClassID, nullptr, nullptr);
        return box;
    }

    PhysicsManager* m_Physics = nullptr;
};

TEST_F(PhysicsCallTest, AScriptCastsRaysReadsAndSetsBodiesAndTiesASpringJoint)
{
    GameObject* block = Box("Block", Vector3f(0, 0, 0), true);
    GameObject* hidden = Box("Hidden", Vector3f(0, 0, -3), false);
    hidden->SetLayer(2);
    GameObject* probe = NewGameObject("Probe");
    AddScript(*probe, Script("PhysicsCalls"));
    Drain();
    Events events;
    for (const std::string& event : Frame())
        events.push_back(event.substr(event.find(':') + 1));
    // Rays stop at the kit's shapes, which stand the skin width (0.01) inside
    // the boxes.
    EXPECT_EQ(Events({
                  "zero direction False null",
                  "default mask True Block 9.51 Block",
                  "all layers True Hidden 6.51 null",
                  "too short False",
                  "body 3.00 0.50 0.25 (1.00,2.00,3.00) (0.00,1.00,0.00) (0.00,0.10,0.00) (0.00,0.00,0.50) True "
                  "True True",
                  "collider Block (0.00,0.50,0.50) True 10.01 True",
                  "box (1.00,2.00,1.00) (0.00,0.00,0.00)",
                  "material Default (Instance) 0.70 True",
                  "spring before null",
                  "spring Block",
                  "doomed True Doomed",
              }),
              events);

    // The joint the script made ties the kinematic handle to the block.
    std::vector<Object*> joints;
    Object::FindAllDerivedObjectPointers(SpringJoint::kClassID, &joints);
    ASSERT_EQ(1u, joints.size());
    SpringJoint* spring = static_cast<SpringJoint*>(joints[0]);
    ASSERT_TRUE(spring->GetKitJoint());
    PhysicsJointDesc desc;
    ASSERT_TRUE(GetPhysicsScene()->SaveJoint(spring->GetKitJoint(), desc));
    EXPECT_TRUE(desc.actors[1] == block->QueryComponent<Rigidbody>()->GetActor());
    EXPECT_FLOAT_EQ(50.0f, desc.spring.spring);
    EXPECT_FLOAT_EQ(5.0f, desc.spring.damper);
    EXPECT_FLOAT_EQ(0.25f, desc.maxDistance);
    EXPECT_FLOAT_EQ(0.0f, desc.minDistance);

    // A destroyed body raises; a hit on a destroyed collider has no body.
    Events second;
    for (const std::string& event : Frame())
        second.push_back(event.substr(event.find(':') + 1));
    EXPECT_EQ(Events({"dead hit rigidbody null", "dead body raises ''", "dead ray False"}), second);
}

} // namespace
} // namespace MirelTest
