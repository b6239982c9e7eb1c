/*
 * Backs the component test fixture: one process-wide event list, one switch that mutes the
 * components' optional actions, and the class and message registration that tests rely on. SetUp
 * registers, then resets the list and the switches, so each test starts from an empty log. Objects
 * made through the helpers are remembered by instance ID, and TearDown looks those IDs up again to
 * destroy what is still alive.
 */
#include "ComponentTestClasses.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/support/ClassRegistration.h"

namespace MirelTest
{

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

bool& ActionsSuspended()
{
    static bool suspended = false;
    return suspended;
}

namespace
{

void OnLevelWasLoaded(Object* receiver, int, MessageData&)
{
    RecordingComponent* component = static_cast<RecordingComponent*>(receiver);
    // GetName gives the game object's name here, so entries read like "D:OnLevelWasLoaded", while
    // Record prefixes the class name.
    Events().push_back(std::string(component->GetName()) + ":OnLevelWasLoaded");
    if (component->onMessage)
        component->onMessage();
}

void RegisterOnce()
{
    // A false result means an earlier test in this process has registered the classes, so the
    // message setup below is skipped as well.
    if (!RegisterClassesForTest<GameObject, Component, Transform, Rigidbody, HingeJoint, MeshCollider, BoxCollider,
                                SphereCollider, CapsuleCollider, Camera, GUILayer, AudioSource, AudioLowPassFilter,
                                MeshRenderer, MeshFilter, MonoBehaviour, MonoScript, Material, Mesh>(200))
        return;
    GameObject::InitializeMessageIdentifiers();
    // The handler is registered for the shared base class and sits between the setup of the
    // identifiers and the building of the handler tables.
    GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kOnLevelWasLoaded, OnLevelWasLoaded, 0);
    GameObject::InitializeMessageHandlers();
    TagManager::RegisterDefaultTagsAndLayers();
}

} // namespace

void GameObjectUtilityTest::SetUp()
{
    RegisterOnce();
    Events().clear();
    ActionsSuspended() = false;
    SetDisableImmediateDestruction(false);
}

void GameObjectUtilityTest::TearDown()
{
    // Actions often capture locals of the test body, which are gone by now, so they must not run
    // during the destruction below.
    ActionsSuspended() = true;
    // A test that stopped early may have left immediate destruction disabled.
    SetDisableImmediateDestruction(false);
    for (int instanceID : m_Tracked)
    {
        // Destroying one object can take other tracked ones along, so each ID is looked up anew
        // instead of keeping pointers.
        Object* object = Object::LookupInstanceIDNoLock(instanceID);
        if (!object)
            continue;
        if (GameObject* gameObject = ObjectCast<GameObject>(object))
        {
            if (Transform* transform = gameObject->QueryComponent<Transform>())
            {
                // Only roots: a child goes with its parent.
                if (transform->GetParent())
                    continue;
            }
            DestroyGameObjectImmediate(*gameObject);
        }
    }
    // Second pass for what the first one left alive, such as the scripts made by NewScript.
    for (int instanceID : m_Tracked)
    {
        if (Object* object = Object::LookupInstanceIDNoLock(instanceID))
            DestroySingleObject(object);
    }
    m_Tracked.clear();
    ActionsSuspended() = false;
}

GameObject* GameObjectUtilityTest::NewGameObject(const char* name, bool active)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    if (active)
        gameObject->Activate();
    Track(gameObject);
    return gameObject;
}

GameObject* GameObjectUtilityTest::NewHierarchyObject(const char* name, GameObject* parent)
{
    GameObject* gameObject = NewGameObject(name, true);
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
    if (parent)
        transform->SetParent(parent->QueryComponent<Transform>(), 0);
    return gameObject;
}

Object* GameObjectUtilityTest::NewScript(const char* name, const FakeManagedClass* managedClass, int typeState)
{
    Object* script = Object::Produce(MonoScript::kClassID);
    script->SetName(name);
    // The description is keyed by the script's instance ID, so the script has to exist before its
    // entry is filled.
    ScriptDescription& description = m_Bridge.scripts[script->GetInstanceID()];
    description.name = name;
    description.managedClass = ToManagedClass(managedClass);
    description.typeState = typeState;
    Track(script);
    return script;
}

std::vector<std::string> GameObjectUtilityTest::ComponentNames(GameObject& gameObject)
{
    std::vector<std::string> names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        names.push_back(Object::ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
    return names;
}

} // namespace MirelTest
