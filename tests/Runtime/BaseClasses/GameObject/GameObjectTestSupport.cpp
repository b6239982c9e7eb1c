/*
 * Gives the game object tests their fixture and the message handlers of their recorder classes.
 * Handlers turn each message they receive into a line of text, so that a test can compare the
 * sequence of events with the one it expects. SetUp registers the classes once, rebuilds the
 * message tables and then empties the records. Objects made through the fixture's helpers are kept
 * in m_Objects, from which TearDown destroys them along with components found on their game
 * objects.
 */
#include "GameObjectTestSupport.h"
#include "tests/support/ClassRegistration.h"

#include <algorithm>

namespace MirelTest
{

// The list is a local static, made on first use, so it exists however early another source file
// asks for it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

namespace
{

// The cast is unchecked: a handler that goes through here may be registered only for RecorderA or
// a class derived from it.
void RecordMessage(Object* receiver, const char* what)
{
    static_cast<RecorderA*>(receiver)->Record(what);
}

void OnLayersChangedA(Object* receiver, int, MessageData&)
{
    RecordMessage(receiver, "OnLayersChanged");
}

void OnTransformChangedA(Object* receiver, int, MessageData& data)
{
    RecordMessage(receiver, Format("OnTransformChanged(%d)", data.GetInt()).c_str());
}

void ForceRecreateColliderA(Object* receiver, int, MessageData&)
{
    RecordMessage(receiver, "ForceRecreateCollider");
}

// The "Own" prefix tells RecorderC's handler apart from RecorderA's for the same message in the
// recorded events.
void OnTransformChangedC(Object* receiver, int, MessageData& data)
{
    RecordMessage(receiver, Format("OwnOnTransformChanged(%d)", data.GetInt()).c_str());
}

// Records the class of the added object and the type number carried by the message, so a test can
// check both.
void OnDidAddComponentA(Object* receiver, int, MessageData& data)
{
    Object* added = data.GetObject();
    RecordMessage(receiver, Format("OnDidAddComponent(%s,%d)", Object::GetClassName(added).c_str(), data.type).c_str());
}

// One function receives every message of the class, so the text is looked up from the message ID.
void ScriptGeneralHandler(Object* receiver, int messageID, MessageData&)
{
    Events().push_back(std::string("Script:") + GetMessageHandler().GetMessageName(messageID));
}

// The query is recorded before it is answered, so a refusal leaves a trace too. The receiver's
// accepts field decides the answer.
bool ScriptCanHandle(Object* receiver, int messageID, MessageData& data)
{
    Events().push_back(
        Format("Script:CanHandle(%s,%d,%d)", GetMessageHandler().GetMessageName(messageID), data.type, int(data.data)));
    return static_cast<ScriptLikeRecorder*>(receiver)->accepts;
}

// Writes to Events() itself and does not touch the receiver, so it needs no RecorderA.
void HighAbstractHandler(Object*, int, MessageData&)
{
    Events().push_back("HighAbstract:OnLayersChanged");
}

void RegisterClassesOnce()
{
    if (!RegisterClassesForTest<GameObject, Component, Transform, RecorderA, RecorderB, RecorderC, MismatchedRecorder,
                                ScriptLikeRecorder, HighAbstractComponent, BelowHighAbstract, NotificationManager,
                                TagManager>())
        return;
    GameObject::InitializeMessageIdentifiers();
}

} // namespace

// Runs before each test. The handlers must all be registered before the closing
// InitializeMessageHandlers call, which builds the tables from them.
void GameObjectTest::BuildMessageTables()
{
    GameObject::RegisterMessageHandler(RecorderA::kClassID, kOnLayersChanged, OnLayersChangedA, 0);
    GameObject::RegisterMessageHandler(RecorderA::kClassID, kOnTransformChanged, OnTransformChangedA,
                                       kIntMessageParameter);
    // The parameter type may be a class ID instead of one of the basic kinds; this message carries
    // a Component.
    GameObject::RegisterMessageHandler(RecorderA::kClassID, kOnDidAddComponent, OnDidAddComponentA,
                                       Component::kClassID);
    GameObject::RegisterMessageHandler(RecorderA::kClassID, kForceRecreateCollider, ForceRecreateColliderA, 0);
    GameObject::RegisterMessageHandler(RecorderC::kClassID, kOnTransformChanged, OnTransformChangedC,
                                       kIntMessageParameter);
    // Declares a float parameter for a message that the other recorders register with an int.
    GameObject::RegisterMessageHandler(MismatchedRecorder::kClassID, kOnTransformChanged, OnTransformChangedA,
                                       kFloatMessageParameter);
    GameObject::RegisterAllMessagesHandler(ScriptLikeRecorder::kClassID, ScriptGeneralHandler, ScriptCanHandle);
    GameObject::RegisterMessageHandler(HighAbstractComponent::kClassID, kOnLayersChanged, HighAbstractHandler, 0);
    GameObject::InitializeMessageHandlers();
}

void GameObjectTest::SetUp()
{
    RegisterClassesOnce();
    BuildMessageTables();
    TagManager::RegisterDefaultTagsAndLayers();
    // Emptied last, so that nothing recorded or logged during set-up shows in the test.
    Events().clear();
    m_Log.Clear();
}

void GameObjectTest::TearDown()
{
    // Components a test made through its game objects are destroyed too.
    const std::vector<Object*> tracked = m_Objects;
    // Walks a copy, because the body appends to m_Objects and growth would invalidate the
    // iterators.
    for (Object* object : tracked)
    {
        GameObject* gameObject = ObjectCast<GameObject>(object);
        if (!gameObject)
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            // Skips empty slots, and components already in the list, which would otherwise be
            // destroyed twice.
            if (component && std::find(m_Objects.begin(), m_Objects.end(), component) == m_Objects.end())
                m_Objects.push_back(component);
        }
    }
    // Components first, so that no game object is left holding them.
    std::stable_partition(m_Objects.begin(), m_Objects.end(),
                          [](Object* object) { return object->IsDerivedFrom(Component::kClassID); });
    for (Object* object : m_Objects)
        DestroySingleObject(object);
    m_Objects.clear();
}

// The object is returned inactive unless Reset activates it, and TearDown will destroy it.
GameObject* GameObjectTest::NewGameObject(const char* name)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    m_Objects.push_back(gameObject);
    return gameObject;
}

// Needed when a test destroys a tracked object itself; otherwise TearDown would destroy it again.
void GameObjectTest::Forget(Object* object)
{
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
}

NotificationManager* GameObjectTest::CreateNotificationManager()
{
    NotificationManager* manager = static_cast<NotificationManager*>(Object::Produce(NotificationManager::kClassID));
    SetManagerInContext(kNotificationManagerSlot, manager);
    // Destroyed last: components post to it from their destructors.
    m_Objects.push_back(manager);
    return manager;
}

} // namespace MirelTest
