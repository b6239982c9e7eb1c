// The physics members of the engine as scripts use them.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include "Platform/physics/PhysicsScene.h"

#include <sstream>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

// Runs the physics calls of a fixture script against a real PhysicsManager and compares the text
// the script reports with expected values. One test lets a script work over two frames, first with
// live objects and then with destroyed ones; the others invoke static methods of the same script
// class directly. Native state is read back where a script's change has to arrive in the engine.
// The fixture keeps the manager in its context slot for as long as physics objects may exist.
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
        // The script makes Handle itself, so the test holds no pointer to it and finds it by name.
        // The search has filled its list before the first object is destroyed, so destroying does
        // not disturb it.
        for (Object* object : objects)
            if (static_cast<GameObject*>(object)->GetName() == std::string("Handle"))
                DestroyGameObjectImmediate(*static_cast<GameObject*>(object));
        // The manager is still in its slot while the base fixture tears down; only then is the
        // slot emptied and the manager destroyed.
        ScriptTest::TearDown();
        SetManagerPtrInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Physics);
    }

    // A unit cube around the position. Without a body it is a bare collider, and a ray that hits
    // it reports null in place of a body, as Hidden does below.
    GameObject* Box(const char* name, const Vector3f& position, bool withBody)
    {
        GameObject* box = NewGameObject(name);
        box->QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
        box->QueryComponent<Transform>()->SetPosition(position);
        if (withBody)
        {
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*box, Rigidbody::kClassID, nullptr, nullptr));
            // Without gravity the box stays where it was put, so the expected distances hold.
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
    // Hidden stands in front of Block, but the default mask skips layer 2. Block's near face is at
    // -0.5, or -0.49 after the skin, and Hidden's at -3.5, or -3.49. From a start at z = -10 that
    // gives the 9.51 and 6.51 below.
    hidden->SetLayer(2);
    GameObject* probe = NewGameObject("Probe");
    AddScript(*probe, Script("PhysicsCalls"));
    Drain();
    Events events;
    // Cuts the prefix up to the first colon. A text without a colon stays whole, because npos + 1
    // wraps round to 0.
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
    // Reads the joint back from the physics scene, so the checks below see the values that reached
    // the simulation and not just the component's own fields.
    ASSERT_TRUE(GetPhysicsScene()->SaveJoint(spring->GetKitJoint(), desc));
    EXPECT_TRUE(desc.actors[1] == block->QueryComponent<Rigidbody>()->GetActor());
    EXPECT_FLOAT_EQ(50.0f, desc.spring.spring);
    EXPECT_FLOAT_EQ(5.0f, desc.spring.damper);
    EXPECT_FLOAT_EQ(0.25f, desc.maxDistance);
    EXPECT_FLOAT_EQ(0.0f, desc.minDistance);

    // A destroyed body raises; a hit on a destroyed collider has no body.
    Events second;
    // The script reports on Doomed alive in the first frame and destroyed in this one, so a second
    // frame is needed.
    for (const std::string& event : Frame())
        second.push_back(event.substr(event.find(':') + 1));
    EXPECT_EQ(Events({"dead hit rigidbody null", "dead body raises ''", "dead ray False"}), second);
}

TEST_F(PhysicsCallTest, EveryKindOfPlainCallOnADestroyedBodyRaisesNullReference)
{
    GameObject* doomed = Box("Doomed", Vector3f(0, 0, 0), true);
    // The wrappers are fetched while the components still exist. They outlive them, and the script
    // then makes its calls through wrappers whose native side is gone.
    MonoObject* body = GetManagedWrapper(doomed->QueryComponent<Rigidbody>());
    MonoObject* collider = GetManagedWrapper(doomed->QueryComponent<BoxCollider>());
    DestroyGameObject(doomed);

    MonoMethod* method = ScriptMethod("Behaviours", "PhysicsCalls", "DeadBodyCalls", 2);
    ASSERT_NE(nullptr, method);
    // Managed objects are passed to mono_runtime_invoke as they are, whereas a value type such as
    // the float in the next test is passed by its address.
    void* arguments[] = {body, collider};
    std::istringstream text(ToStd(mono_runtime_invoke(method, nullptr, arguments, nullptr)));
    std::vector<std::string> outcomes;
    for (std::string line; std::getline(text, line);)
        outcomes.push_back(line);
    // The script returns one line for each call: the exception class, a bar and the message, which
    // is empty here. Comparing with eight equal entries also catches a missing or an extra line.
    EXPECT_EQ(std::vector<std::string>(8, "System.NullReferenceException|"), outcomes);
}

TEST_F(PhysicsCallTest, GravityCrossesToTheManagerAndIsZeroWithoutOne)
{
    MonoMethod* method = ScriptMethod("Behaviours", "PhysicsCalls", "Gravity", 1);
    ASSERT_NE(nullptr, method);
    float y = -4.5f;
    void* arguments[] = {&y};
    EXPECT_EQ("(0.00,-4.50,0.00)", ToStd(mono_runtime_invoke(method, nullptr, arguments, nullptr)));
    EXPECT_FLOAT_EQ(-4.5f, m_Physics->GetGravity().y);

    // Only the slot is emptied; the manager lives on in m_Physics, so its gravity can be checked
    // after it is put back.
    SetManagerPtrInContext(kPhysicsManagerSlot, nullptr);
    // The argument array still points at y, so the new number is what the second call passes.
    y = -2.0f;
    EXPECT_EQ("(0.00,0.00,0.00)", ToStd(mono_runtime_invoke(method, nullptr, arguments, nullptr)));
    SetManagerPtrInContext(kPhysicsManagerSlot, m_Physics);
    EXPECT_FLOAT_EQ(-4.5f, m_Physics->GetGravity().y) << "the value set without a manager went nowhere";
}

} // namespace
} // namespace MirelTest
