#pragma once

// The physics components on the real kit: the classes registered once per
// process with their message handlers, a time manager and a physics manager
// in their slots for each test, and small scenes of boxes. Meshes and mesh
// filters are registered too, for the components that fit themselves to a
// mesh.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsMessageRecords.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "support/LogCapture.h"

#include "Platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// One message a probe received.
struct ReceivedMessage
{
    std::string receiver; // the receiving game object's name
    std::string message;
    std::string other;         // the other party's game object (collider for triggers)
    Vector3f relativeVelocity; // x: the breaking impulse of OnJointBreak
    Vector3f firstNormal;
    std::string ownCollider; // of the first contact point, as the receiver reads it
};

// Records the physics messages its game object receives; an action may run
// inside the handler.
class PhysicsMessageProbe : public Component
{
    MIREL_DECLARE_OBJECT(PhysicsMessageProbe, Component, 160)
    PhysicsMessageProbe(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    // Asks for start, end and touching reports.
    uint32_t GetSupportedMessages() override { return 3u; }

    static void InitializeClass();
    static std::vector<ReceivedMessage>& Received();
    std::function<void()> onMessage;
};

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* NewObject(const char* name, const Vector3f& position, GameObject* parent = nullptr);
    // A box of the given size, with a body unless static.
    GameObject* NewBox(const char* name, const Vector3f& position, const Vector3f& size, bool withBody,
                       GameObject* parent = nullptr);
    static Rigidbody* Body(GameObject* gameObject) { return gameObject->QueryComponent<Rigidbody>(); }
    static BoxCollider* Box(GameObject* gameObject) { return gameObject->QueryComponent<BoxCollider>(); }
    static Transform* TransformOf(GameObject* gameObject) { return gameObject->QueryComponent<Transform>(); }
    PhysicsMessageProbe* AddProbe(GameObject* gameObject);
    Component* Add(GameObject* gameObject, int classID);

    // One frame of the player as far as physics goes: game time moves to
    // time, the due fixed steps run between the before and after phases.
    // Answers the number of fixed steps.
    int Frame(double time);
    PhysicsScene& Scene() { return *GetPhysicsScene(); }

    LogCapture m_Log;
    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
};

} // namespace MirelTest
