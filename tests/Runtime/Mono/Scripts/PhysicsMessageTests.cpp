// Collision messages reach scripts as managed Collision values.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace MirelTest
{
namespace
{

// Lets two blocks collide in a real physics scene and checks the text that each block's script
// logs from the Collision it receives. The fixture puts a PhysicsManager in its context slot
// before a test adds bodies, and removes it after the base fixture has torn down. The test steps
// the simulation by hand.
class PhysicsMessageTest : public ScriptTest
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
        ScriptTest::TearDown();
        SetManagerPtrInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Physics);
    }

    // A unit block drifting without gravity, with the collision logger.
    GameObject* Block(const char* name, float x, float velocity)
    {
        GameObject* block = NewGameObject(name);
        block->QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
        block->QueryComponent<Transform>()->SetPosition(Vector3f(x, 0, 0));
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*block, Rigidbody::kClassID, nullptr, nullptr));
        AddComponent(*block, BoxCollider::kClassID, nullptr, nullptr);
        body->SetUseGravity(false);
        body->SetVelocity(Vector3f(velocity, 0, 0));
        AddScript(*block, Script("CollisionLogger"));
        return block;
    }

    PhysicsManager* m_Physics = nullptr;
};

TEST_F(PhysicsMessageTest, TwoTouchingBlocksEachReceiveOnCollisionEnterAsAManagedValue)
{
    // The centres are 1.2 apart and each block reaches 0.5 from its centre, which leaves a gap of
    // 0.2. Closing at a speed of 2, they touch after about 0.1 seconds.
    Block("Left", -0.6f, 1.0f);
    Block("Right", 0.6f, -1.0f);
    Drain();
    Events received;
    // Stops at the first step that logs anything, so both messages must come from the same step.
    // The limit of 50 ends the loop if the blocks never meet.
    for (int step = 0; step < 50 && received.empty(); ++step)
    {
        m_Physics->FixedStep();
        received = Drain();
    }
    // Sorting makes the comparison independent of which block is told first.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(Events({"Left.OnCollisionEnter other=Right body=Right this=Left otherCollider=Right normal=-x "
                      "approaching=no",
                      "Right.OnCollisionEnter other=Left body=Left this=Right otherCollider=Left normal=+x "
                      "approaching=no"}),
              received);
}

} // namespace
} // namespace MirelTest
