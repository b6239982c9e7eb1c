/*
 * Starts the kit and registers the classes once per process, then gives each test its own time
 * manager and physics manager in their slots. Messages sent to a probe reach one of three handlers
 * here, which copy what they carry into a single static list and then run the probe's action, if
 * it has one. Tests move time on with Frame and read that list afterwards. SetUp clears the list,
 * and TearDown destroys the objects and checks that nothing of theirs stays in the scene.
 */
#include "PhysicsTestFixture.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Dynamics/Collider.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"

namespace MirelTest
{

namespace
{

// An object that is not a component, or a component without a game object, gives "null", so a
// record can be made and compared in those cases too.
std::string NameOf(Object* object)
{
    Component* component = ObjectCast<Component>(object);
    return component && component->GetGameObjectPtr() ? component->GetGameObject().GetName() : std::string("null");
}

// One record describes the collision for both parties, and receivingSide tells which of the two
// entries is the receiver's. The other party is then at 1 - side.
void RecordCollision(Object* receiver, int messageID, MessageData& data)
{
    PhysicsMessageProbe* probe = static_cast<PhysicsMessageProbe*>(receiver);
    const CollisionRecord& record = *static_cast<const CollisionRecord*>(data.GetRecord());
    const int side = record.receivingSide;
    ReceivedMessage received;
    received.receiver = probe->GetGameObject().GetName();
    received.message = GetMessageHandler().GetMessageName(messageID);
    // A static collider has no body, so the collider itself stands for the other party.
    Object* other = record.body[1 - side] ? static_cast<Object*>(record.body[1 - side])
                                          : static_cast<Object*>(record.collider[1 - side]);
    received.other = NameOf(other);
    // The signs are turned to the receiver's view, and velocity and normal go opposite ways. A
    // stored velocity of (0, -3, 0) is (0, 3, 0) for side 0 and unchanged for side 1, while the
    // normal is unchanged for side 0 and negated for side 1.
    received.relativeVelocity = side == 0 ? -1.0f * record.relativeVelocity : record.relativeVelocity;
    // Without contacts, the normal and the receiver's own collider name are left as they were
    // made.
    if (!record.contacts.empty())
    {
        const ContactPointRecord& contact = record.contacts[0];
        received.firstNormal = side == 0 ? contact.normal : -1.0f * contact.normal;
        received.ownCollider = NameOf(contact.collider[side]);
    }
    // Stored before the action runs, so the message is in the list whatever the action does, and
    // nothing of the probe is touched after it.
    PhysicsMessageProbe::Received().push_back(received);
    if (probe->onMessage)
        probe->onMessage();
}

void RecordTrigger(Object* receiver, int messageID, MessageData& data)
{
    PhysicsMessageProbe* probe = static_cast<PhysicsMessageProbe*>(receiver);
    ReceivedMessage received;
    received.receiver = probe->GetGameObject().GetName();
    received.message = GetMessageHandler().GetMessageName(messageID);
    received.other = NameOf(data.GetObject());
    PhysicsMessageProbe::Received().push_back(received);
    if (probe->onMessage)
        probe->onMessage();
}

// The message carries one float and no object, so the names of the other party and of the own
// collider stay empty.
void RecordJointBreak(Object* receiver, int messageID, MessageData& data)
{
    PhysicsMessageProbe* probe = static_cast<PhysicsMessageProbe*>(receiver);
    ReceivedMessage received;
    received.receiver = probe->GetGameObject().GetName();
    received.message = GetMessageHandler().GetMessageName(messageID);
    received.relativeVelocity = Vector3f(data.GetFloat(), 0, 0);
    PhysicsMessageProbe::Received().push_back(received);
    if (probe->onMessage)
        probe->onMessage();
}

void RegisterOnce()
{
    // A false answer ends the function, so the steps below run only with the first registration.
    if (!RegisterClassesForTest<GameObject, Component, Transform, Rigidbody, Collider, BoxCollider, PhysicMaterial,
                                PhysicsManager, TimeManager, PhysicsMessageProbe, Joint, FixedJoint, HingeJoint,
                                SpringJoint, Behaviour, ConstantForce, CharacterController, Mesh, MeshFilter>(200))
        return;
    // The order matters: message identifiers come first, then the classes that attach handlers to
    // them, and InitializeMessageHandlers after the last of these. A new class with handlers
    // belongs between the two.
    GameObject::InitializeMessageIdentifiers();
    Behaviour::InitializeClass();
    MeshFilter::InitializeClass();
    Rigidbody::InitializeClass();
    Collider::InitializeClass();
    PhysicsMessageProbe::InitializeClass();
    GameObject::InitializeMessageHandlers();
    TagManager::RegisterDefaultTagsAndLayers();
    PhysicsManager::InitializePhysics();
}

} // namespace

void PhysicsMessageProbe::InitializeClass()
{
    // The last argument of each registration must match what its handler takes out of the message
    // data: a collision record here, a collider for triggers and a float for a joint break.
    for (MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay})
        GameObject::RegisterMessageHandler(kClassID, *message, RecordCollision, kCollisionMessageParameter);
    for (MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay})
        GameObject::RegisterMessageHandler(kClassID, *message, RecordTrigger, Collider::kClassID);
    GameObject::RegisterMessageHandler(kClassID, kOnJointBreak, RecordJointBreak, kFloatMessageParameter);
}

std::vector<ReceivedMessage>& PhysicsMessageProbe::Received()
{
    // One list for all probes, so the order of messages between different objects is kept. It
    // outlives a test.
    static std::vector<ReceivedMessage> received;
    return received;
}

void PhysicsTest::SetUp()
{
    RegisterOnce();
    PhysicsMessageProbe::Received().clear();
    SetDisableImmediateDestruction(false);
    // The time manager, with its step of 0.02 seconds, is in its slot before the physics manager
    // is made and awoken.
    m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    m_Time->SetFixedDeltaTime(0.02f);
    m_Time->AwakeObject(0);
    m_Time->ResetTime();
    SetManagerPtrInContext(kTimeManagerSlot, m_Time);
    m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
    m_Physics->Reset();
    SetManagerPtrInContext(kPhysicsManagerSlot, m_Physics);
    m_Physics->AwakeObject(0);
}

void PhysicsTest::TearDown()
{
    // The objects are collected first and deactivated while all of them still exist; only then is
    // anything destroyed.
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
    for (Object* object : gameObjects)
        if (GameObject* gameObject = static_cast<GameObject*>(object); gameObject->IsActive())
            gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
    DestroyAllObjectsForTest();
    EXPECT_EQ(0u, Scene().GetActorCount()) << "every actor goes with its component";
    EXPECT_EQ(0u, Scene().GetGhostCount()) << "every controller's capsule goes with its component";
}

GameObject* PhysicsTest::NewObject(const char* name, const Vector3f& position, GameObject* parent)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->Activate();
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
    if (parent)
        transform->SetParent(TransformOf(parent), 0);
    // Set after the parent, so the position is applied to a transform that already hangs in its
    // hierarchy.
    transform->SetPosition(position);
    return gameObject;
}

Component* PhysicsTest::Add(GameObject* gameObject, int classID)
{
    std::string error;
    Component* component = AddComponent(*gameObject, classID, nullptr, &error);
    EXPECT_NE(nullptr, component) << error;
    return component;
}

GameObject* PhysicsTest::NewBox(const char* name, const Vector3f& position, const Vector3f& size, bool withBody,
                                GameObject* parent)
{
    GameObject* gameObject = NewObject(name, position, parent);
    // The body is added before the box, so the shape is made on an object that already has one.
    // Without a body the box is static.
    if (withBody)
        Add(gameObject, Rigidbody::kClassID);
    BoxCollider* box = static_cast<BoxCollider*>(Add(gameObject, BoxCollider::kClassID));
    box->SetSize(size);
    box->ReCreate();
    return gameObject;
}

PhysicsMessageProbe* PhysicsTest::AddProbe(GameObject* gameObject)
{
    return static_cast<PhysicsMessageProbe*>(Add(gameObject, PhysicsMessageProbe::kClassID));
}

int PhysicsTest::Frame(double time)
{
    m_Time->SetTime(time);
    int steps = 0;
    // The before phase runs only if a step is due, and only once however many follow. The after
    // phase runs in each frame, even one without steps, as interpolated poses change between
    // steps. With steps of 0.02, going from time 0 to 0.05 runs two steps, for 0.02 and 0.04.
    while (m_Time->StepFixedTime())
    {
        if (steps++ == 0)
            m_Physics->BeforeFixedSteps();
        m_Physics->FixedStep();
    }
    m_Physics->AfterFixedSteps();
    return steps;
}

} // namespace MirelTest
