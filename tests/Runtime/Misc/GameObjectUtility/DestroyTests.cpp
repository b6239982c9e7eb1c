/*
 * Tests for destroying objects and for finding, describing and messaging game objects. Most
 * destruction tests build a small hierarchy, clear the event list, destroy something and compare
 * the recorded calls, the captured log and the instance IDs still alive. Handlers set on recording
 * components let a test step in halfway, for instance to destroy an object that is already being
 * destroyed. IDs that are checked after a destruction are read before it, because the pointers are
 * no longer valid by then. Building a hierarchy records calls too, so the event list is cleared
 * just before the step under test.
 */
#include "ComponentTestClasses.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/support/SmallStack.h"

#include <algorithm>

namespace MirelTest
{
namespace
{

// Two names for one fixture: the tests are reported as two suites but share the same setup and
// tear-down.
typedef GameObjectUtilityTest DestroyObjectTest;
typedef GameObjectUtilityTest GameObjectQueryTest;

typedef std::vector<std::string> Names;

// Works from the ID alone, so it can be asked after the object's pointer has become invalid.
bool Alive(int instanceID)
{
    return Object::LookupInstanceIDNoLock(instanceID) != nullptr;
}

// Adds without a script and puts the error text into the failure message. The check is not fatal,
// so a failed add still returns null to the caller.
Component* Add(GameObject& gameObject, int classID)
{
    std::string error;
    Component* component = AddComponentByClassID(gameObject, classID, nullptr, &error);
    EXPECT_NE(nullptr, component) << error;
    return component;
}

TEST_F(DestroyObjectTest, TransformIsRefusedAndTheGameObjectTakesItsWholeSubtree)
{
    GameObject* root = NewHierarchyObject("Root");
    GameObject* parent = NewHierarchyObject("Parent", root);
    GameObject* child = NewHierarchyObject("Child", parent);
    GameObject* grandchild = NewHierarchyObject("Grandchild", child);
    GameObject* sibling = NewHierarchyObject("Sibling", root);
    Add(*child, Rigidbody::kClassID);

    Transform* transform = parent->QueryComponent<Transform>();
    // The refusal must leave both the transform and its game object in place, since the second
    // half of the test destroys that same game object.
    DestroyObjectHighLevel(transform);
    const std::vector<CapturedLogMessage> logs = m_Log.Messages();
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ("Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the "
              "game object instead. Destroying the transform component is not allowed.",
              logs[0].message);
    EXPECT_EQ(916, logs[0].line);
    EXPECT_EQ(transform->GetInstanceID(), logs[0].instanceID);
    EXPECT_EQ(transform, parent->QueryComponent<Transform>()) << "the refused transform stays";

    // Collected while everything is alive. Index 1 of the child is its Rigidbody, because the
    // Transform was added first and holds index 0.
    const int ids[] = {parent->GetInstanceID(), child->GetInstanceID(), grandchild->GetInstanceID(),
                       transform->GetInstanceID(), child->GetComponentPtrAtIndex(1)->GetInstanceID()};
    Events().clear();
    DestroyObjectHighLevel(parent);
    for (int id : ids)
        EXPECT_FALSE(Alive(id)) << "every object of the subtree is destroyed: " << id;
    EXPECT_TRUE(Alive(sibling->GetInstanceID()));
    Transform* rootTransform = root->QueryComponent<Transform>();
    ASSERT_EQ(1, rootTransform->GetChildrenCount()) << "the subtree left its parent's child list";
    EXPECT_EQ(sibling->QueryComponent<Transform>(), rootTransform->GetChild(0));
    // Only the one Rigidbody records calls, as Transform is not a recording class. Deactivate gets
    // 3 when the whole game object goes; the tests that destroy a single component expect 2.
    EXPECT_EQ((Names{"Rigidbody:Deactivate(3)", "Rigidbody:WillDestroyComponent", "Rigidbody:Destroyed"}), Events())
        << "the components of the subtree are told before they are destroyed";
}

TEST_F(DestroyObjectTest, EveryGameObjectOfTheSubtreeIsToldBeforeAnyIsDestroyed)
{
    GameObject* parent = NewHierarchyObject("Parent");
    GameObject* first = NewHierarchyObject("First", parent);
    GameObject* inner = NewHierarchyObject("Inner", first);
    GameObject* second = NewHierarchyObject("Second", parent);
    for (GameObject* gameObject : {parent, first, inner, second})
        Add(*gameObject, Rigidbody::kClassID);
    Events().clear();
    // Called directly on the top object; the three objects below it are reached through the
    // hierarchy.
    DestroyGameObjectImmediate(*parent);
    const Names events = Events();
    size_t told = 0;
    size_t lastTold = 0;
    // The list's size stands for "not found yet", so only the first "Destroyed" entry is stored,
    // while lastTold keeps moving to the latest call.
    size_t firstDestroyed = events.size();
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (events[i] == "Rigidbody:WillDestroyComponent")
        {
            ++told;
            lastTold = i;
        }
        else if (events[i] == "Rigidbody:Destroyed" && firstDestroyed == events.size())
            firstDestroyed = i;
    }
    // Parent, First, Inner and Second have one Rigidbody each, hence four calls.
    EXPECT_EQ(4u, told) << "each game object of the subtree tells its components";
    EXPECT_LT(lastTold, firstDestroyed) << "no component is destroyed before every one was told";
}

// A chain far deeper than a small native stack could take one call per
// level (1 MB: 20,000 levels have 52 bytes each): deactivating and
// activating its top reaches every level, and destroying it tells every
// level, top down, before it destroys any.
TEST_F(DestroyObjectTest, ATwentyThousandLevelChainIsDeactivatedActivatedAndDestroyed)
{
    const int kDepth = 20000;
    std::vector<GameObject*> chain;
    std::vector<int> ids;
    std::vector<int> told;
    for (int i = 0; i < kDepth; ++i)
    {
        // The parent argument is read before the new object is appended, so each object hangs
        // below the previous one and the first has no parent.
        chain.push_back(NewHierarchyObject("Level", chain.empty() ? nullptr : chain.back()));
        ids.push_back(chain.back()->GetInstanceID());
        RecordingComponent* body = static_cast<RecordingComponent*>(Add(*chain.back(), Rigidbody::kClassID));
        // The level is captured by value and the list by reference, so each body appends its own
        // index when it is told.
        body->onWillDestroy = [&told, i] { told.push_back(i); };
    }
    Transform* top = chain.front()->QueryComponent<Transform>();
    Transform* leaf = chain.back()->QueryComponent<Transform>();
    // The top has depth 0, so the last of 20,000 levels has depth 19,999.
    EXPECT_EQ(kDepth - 1, leaf->GetDepth());

    const size_t kStackBytes = 1 << 20;
    // Only these calls run on the small stack; building the chain and checking the results happen
    // outside it.
    RunOnSmallStack(kStackBytes,
                    [&]
                    {
                        chain.front()->Deactivate();
                        chain.front()->Activate();
                        // No other level was moved, so the leaf's world x should become exactly
                        // the top's 1, give or take the tolerance.
                        top->SetLocalPosition(Vector3f(1, 2, 3));
                    });
    EXPECT_TRUE(chain.front()->IsActive());
    EXPECT_NEAR(1.0f, leaf->GetPosition().x, 1e-3f) << "the top's move reaches the deepest level";

    Events().clear();
    RunOnSmallStack(kStackBytes, [&] { DestroyObjectHighLevel(chain.front()); });
    ASSERT_EQ(size_t(kDepth), told.size());
    // Index i must hold level i: a child told before its parent, or a level told twice, would
    // break the match.
    for (int i = 0; i < kDepth; ++i)
        ASSERT_EQ(i, told[i]) << "told top down, in chain order";
    const Names events = Events();
    // If nothing had been destroyed, this would be the end of the list and the next check would
    // pass on an empty range; the count below rules that out.
    const auto firstDestroyed = std::find(events.begin(), events.end(), "Rigidbody:Destroyed");
    EXPECT_EQ(events.end(), std::find(firstDestroyed, events.end(), "Rigidbody:WillDestroyComponent"))
        << "none destroyed before every level was told";
    EXPECT_EQ(kDepth, std::count(events.begin(), events.end(), "Rigidbody:Destroyed"));
    for (int id : ids)
        ASSERT_FALSE(Alive(id)) << "every level is destroyed";
}

TEST_F(DestroyObjectTest, ARequiredComponentIsRefusedUnlessTheCheckIsSkipped)
{
    GameObject* gameObject = NewHierarchyObject("Door");
    // The joint brings the Rigidbody it requires. The list becomes Transform, Rigidbody,
    // HingeJoint, which is why index 1 is the Rigidbody.
    Add(*gameObject, HingeJoint::kClassID);
    Component* rigidbody = gameObject->GetComponentPtrAtIndex(1);

    std::string text;
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &text));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depends on it", text);

    // The second joint uses the Rigidbody already present, so the list only grows by one
    // HingeJoint.
    Add(*gameObject, HingeJoint::kClassID);
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &text));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint, HingeJoint depends on it", text)
        << "every dependent is named, joined with a comma";

    // Without the skip flag the refusal is logged with the same text that CanRemoveComponent
    // returned, and the component stays.
    DestroyObjectHighLevel(rigidbody);
    ASSERT_EQ(1u, m_Log.Messages().size());
    EXPECT_EQ(text, m_Log.Messages()[0].message);
    EXPECT_EQ(916, m_Log.Messages()[0].line);
    EXPECT_EQ(rigidbody->GetInstanceID(), m_Log.Messages()[0].instanceID);

    // Read now, since the next destruction invalidates the pointer.
    const int id = rigidbody->GetInstanceID();
    Events().clear();
    DestroyObjectHighLevel(rigidbody, true);
    EXPECT_FALSE(Alive(id)) << "the skip flag destroys it anyway";
    EXPECT_EQ((Names{"Transform", "HingeJoint", "HingeJoint"}), ComponentNames(*gameObject));
    EXPECT_EQ((Names{"Rigidbody:Deactivate(2)", "Rigidbody:WillDestroyComponent", "Rigidbody:Destroyed"}), Events());

    // With the Rigidbody gone, index 1 is the first joint. Nothing requires it, and the text left
    // over from the earlier refusal must be emptied.
    Component* joint = gameObject->GetComponentPtrAtIndex(1);
    EXPECT_TRUE(CanRemoveComponent(*joint, &text));
    EXPECT_EQ("", text);
}

TEST_F(DestroyObjectTest, AnotherComponentOfTheSameKindLetsOneGo)
{
    GameObject* gameObject = NewHierarchyObject("Speaker");
    Component* first = Add(*gameObject, AudioSource::kClassID);
    Component* second = Add(*gameObject, AudioSource::kClassID);
    Add(*gameObject, AudioLowPassFilter::kClassID);

    // Starts non-empty to show that a successful check clears the text.
    std::string text = "stale";
    EXPECT_TRUE(CanRemoveComponent(*first, &text));
    EXPECT_EQ("", text);
    // Goes through without a log entry. The names checked below also show that adding the filter
    // brought no further audio component, as an AudioSource was there already.
    DestroyObjectHighLevel(first);
    EXPECT_TRUE(m_Log.Empty());
    EXPECT_EQ((Names{"Transform", "AudioSource", "AudioLowPassFilter"}), ComponentNames(*gameObject));

    // Now it is the last AudioSource beside the filter, and it may still go.
    EXPECT_TRUE(CanRemoveComponent(*second, &text))
        << "the filter requires the abstract audio behaviour: only an exact class ID makes a dependent";
}

TEST_F(DestroyObjectTest, AScriptsRequirementIsNamedByItsClass)
{
    // Held by reference because the requirement below stores the address of this very entry, which
    // ties the managed class to the native class ID.
    FakeManagedClass& engineRigidbody = m_Bridge.engineClasses[Rigidbody::kClassID];
    engineRigidbody = FakeManagedClass("MirelEngine", "Rigidbody");
    FakeManagedClass mover("Game", "Mover");
    mover.requires = {&engineRigidbody};
    Object* script = NewScript("MoverScript", &mover);

    GameObject* gameObject = NewHierarchyObject("Hero");
    Component* behaviour = AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, script, nullptr);
    ASSERT_NE(nullptr, behaviour);
    // The test did not add this one itself: it came along with the script component, from the
    // script's requirement.
    Component* rigidbody = gameObject->QueryComponent<Rigidbody>();
    ASSERT_NE(nullptr, rigidbody);

    std::string text;
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &text));
    // The dependent is named by its managed class, Mover, not by its script's name, MoverScript.
    EXPECT_EQ("Can't remove Rigidbody because Mover (Script) depends on it", text);
    EXPECT_TRUE(CanRemoveComponent(*behaviour, &text)) << "nothing depends on the script";

    // A second script of the class that requires something of the first
    // script's class: removing one of two is allowed, the last is not.
    FakeManagedClass follower("Game", "Follower");
    follower.requires = {&mover};
    Object* followerScript = NewScript("FollowerScript", &follower);
    ASSERT_NE(nullptr, AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, followerScript, nullptr));
    EXPECT_FALSE(CanRemoveComponent(*behaviour, &text));
    // Both namings meet here: the component to remove goes by its script's name, the dependent by
    // its class name.
    EXPECT_EQ("Can't remove MoverScript (Script) because Follower (Script) depends on it", text)
        << "the component is described by its script's name";
    // Made from the same script, so Follower's requirement is still met once the first component
    // is gone.
    Component* secondMover = AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, script, nullptr);
    ASSERT_NE(nullptr, secondMover);
    EXPECT_TRUE(CanRemoveComponent(*behaviour, &text)) << "another component of the same script stays";
}

TEST_F(DestroyObjectTest, RefusalsLeaveTheObjectAsItWas)
{
    GameObject* gameObject = NewHierarchyObject("Thing");
    Component* rigidbody = Add(*gameObject, Rigidbody::kClassID);

    // Inside physics callbacks.
    SetDisableImmediateDestruction(true);
    DestroyObjectHighLevel(rigidbody);
    DestroyObjectHighLevel(gameObject);
    DestroyObjectHighLevel(nullptr);
    SetDisableImmediateDestruction(false);
    const std::vector<CapturedLogMessage> logs = m_Log.Messages();
    ASSERT_EQ(3u, logs.size());
    for (const CapturedLogMessage& log : logs)
    {
        EXPECT_EQ("Destroying object immediately is not permitted during physics trigger and contact callbacks. You "
                  "must use Destroy instead.",
                  log.message);
        EXPECT_EQ(885, log.line);
        EXPECT_EQ(kLogModeError, log.mode);
    }
    EXPECT_EQ(rigidbody->GetInstanceID(), logs[0].instanceID);
    EXPECT_EQ(0, logs[2].instanceID) << "null has instance ID 0";
    // The Transform and the Rigidbody are both still there.
    EXPECT_EQ(2, gameObject->GetComponentCount());

    // A script component already being destroyed.
    m_Log.Clear();
    FakeManagedClass usable("", "Usable");
    Component* behaviour =
        AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, NewScript("U", &usable), nullptr);
    // Sets the state by hand in the bridge double, so the refusal can be seen without a real
    // destruction under way.
    m_Bridge.behaviours[behaviour->GetInstanceID()].beingDestroyed = true;
    DestroyObjectHighLevel(behaviour);
    ASSERT_EQ(1u, m_Log.Messages().size());
    EXPECT_EQ("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
              "OnDestroy.",
              m_Log.Messages()[0].message);
    EXPECT_EQ(899, m_Log.Messages()[0].line);
    // Put back so that the mark does not carry over into the destruction of the whole game object
    // below.
    m_Bridge.behaviours[behaviour->GetInstanceID()].beingDestroyed = false;

    // From a handler while the game object is being destroyed: its
    // components and the game object itself are refused.
    m_Log.Clear();
    // Runs while the Rigidbody is being told of its end, before it is destroyed, so both captured
    // pointers are still valid.
    static_cast<RecordingComponent*>(rigidbody)->onWillDestroy = [rigidbody, gameObject]()
    {
        DestroyObjectHighLevel(rigidbody);
        DestroyObjectHighLevel(gameObject);
    };
    const int gameObjectID = gameObject->GetInstanceID();
    DestroyObjectHighLevel(gameObject);
    EXPECT_FALSE(Alive(gameObjectID));
    std::vector<int> lines;
    for (const CapturedLogMessage& log : m_Log.Messages())
        lines.push_back(log.line);
    // One entry for each call in the handler, in call order: first the component, then the game
    // object. The message is the same, and the logged line tells the two refusals apart.
    EXPECT_EQ((std::vector<int>{909, 969}), lines);
    EXPECT_EQ(2, m_Log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                             "OnDisable or OnDestroy."));
}

TEST_F(DestroyObjectTest, AComponentItsOwnHandlersDestroyIsNotTouchedAgain)
{
    // Each round builds a fresh object and lets the component destroy itself from one of its two
    // callbacks.
    for (bool inDeactivate : {true, false})
    {
        GameObject* gameObject = NewHierarchyObject("Thing");
        RecordingComponent* rigidbody = static_cast<RecordingComponent*>(Add(*gameObject, Rigidbody::kClassID));
        std::function<void()> destroySelf = [rigidbody, gameObject]()
        {
            // The component leaves the game object's list first, so the list does not keep a
            // pointer to a destroyed object.
            gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(rigidbody));
            // Has to be the last step: the running function is stored in the component itself, so
            // its captures are gone afterwards.
            DestroySingleObject(rigidbody);
        };
        (inDeactivate ? rigidbody->onDeactivate : rigidbody->onWillDestroy) = destroySelf;
        Events().clear();
        DestroyObjectHighLevel(rigidbody);
        // When the component is gone after Deactivate, WillDestroyComponent must not follow. In
        // both rounds "Destroyed" appears once, so the outer call does not destroy it again.
        const Names expected =
            inDeactivate ? Names{"Rigidbody:Deactivate(2)", "Rigidbody:Destroyed"}
                         : Names{"Rigidbody:Deactivate(2)", "Rigidbody:WillDestroyComponent", "Rigidbody:Destroyed"};
        EXPECT_EQ(expected, Events()) << (inDeactivate ? "in Deactivate" : "in WillDestroyComponent");
        EXPECT_TRUE(m_Log.Empty());
    }
}

TEST_F(DestroyObjectTest, DetachedAndInactiveComponentsAndOtherObjects)
{
    // Belongs to no game object, so there is nothing to deactivate it from, and only the last two
    // calls are recorded. It is not tracked, as the test destroys it itself.
    RecordingComponent* detached = static_cast<RecordingComponent*>(Object::Produce(Rigidbody::kClassID));
    const int detachedID = detached->GetInstanceID();
    Events().clear();
    DestroyObjectHighLevel(detached);
    EXPECT_EQ((Names{"Rigidbody:WillDestroyComponent", "Rigidbody:Destroyed"}), Events());
    EXPECT_FALSE(Alive(detachedID));

    GameObject* inactive = NewGameObject("Inactive");
    Component* rigidbody = Add(*inactive, Rigidbody::kClassID);
    Events().clear();
    DestroyObjectHighLevel(rigidbody);
    EXPECT_EQ((Names{"Rigidbody:WillDestroyComponent", "Rigidbody:Destroyed"}), Events())
        << "a component of an inactive game object is not deactivated";

    // Neither a component nor a game object: it is destroyed without any refusal being logged.
    Object* material = Object::Produce(Material::kClassID);
    const int materialID = material->GetInstanceID();
    DestroyObjectHighLevel(material);
    EXPECT_FALSE(Alive(materialID));
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(GameObjectQueryTest, BroadcastGoesInAscendingIDAndSkipsWhatReceiversTookAway)
{
    // Run-time objects get falling negative IDs: the later, the earlier delivered.
    GameObject* a = NewHierarchyObject("A");
    GameObject* b = NewHierarchyObject("B");
    GameObject* c = NewHierarchyObject("C");
    GameObject* d = NewHierarchyObject("D");
    GameObject* inactive = NewGameObject("Inactive");
    // Made with an explicit positive ID, which sorts after the negative run-time IDs. It bypasses
    // the fixture's helper, so it is reset, named, activated and tracked by hand.
    GameObject* loaded = static_cast<GameObject*>(Object::Produce(GameObject::kClassID, 20000));
    loaded->Reset();
    loaded->SetName("Loaded");
    loaded->Activate();
    Track(loaded);
    for (GameObject* gameObject : {a, b, c, d, inactive, loaded})
        Add(*gameObject, Rigidbody::kClassID);

    // D was made after A, B and C, so its ID is the lowest of the active objects and it receives
    // the message first. The inactive object's ID is lower still, but it gets nothing.
    RecordingComponent* first = static_cast<RecordingComponent*>(d->QueryComponent<Rigidbody>());
    // B and C both come after D in the order, so neither has had the message when D's handler
    // destroys one and deactivates the other.
    first->onMessage = [b, c]()
    {
        DestroyGameObjectImmediate(*c);
        b->Deactivate();
    };
    Events().clear();
    MessageData data;
    SendMessageToAllGameObjects(kOnLevelWasLoaded, data);
    std::vector<std::string> received;
    // The handler's destruction and deactivation record calls of their own, which are filtered out
    // here.
    for (const std::string& event : Events())
    {
        if (event.find("OnLevelWasLoaded") != std::string::npos)
            received.push_back(event);
    }
    EXPECT_EQ((Names{"D:OnLevelWasLoaded", "A:OnLevelWasLoaded", "Loaded:OnLevelWasLoaded"}), received)
        << "ascending instance ID; the destroyed and the deactivated game object are skipped";
}

TEST_F(GameObjectQueryTest, TagsAndTheMainCamera)
{
    GameObject* untagged = NewHierarchyObject("Untagged");
    GameObject* player1 = NewHierarchyObject("Player1");
    GameObject* player2 = NewHierarchyObject("Player2");
    GameObject* hidden = NewGameObject("Hidden");
    player1->SetTag(kPlayerTag);
    player2->SetTag(kPlayerTag);
    // Carries the tag but is inactive, so neither search may return it.
    hidden->SetTag(kPlayerTag);

    EXPECT_EQ(player1, FindGameObjectWithTag(kPlayerTag));
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(kPlayerTag, found);
    EXPECT_EQ((std::vector<GameObject*>{player1, player2}), found) << "active game objects only, in list order";
    // The object is active and was given no tag, yet searching for the untagged value must not
    // return it.
    EXPECT_EQ(nullptr, FindGameObjectWithTag(kUntagged)) << "tag 0 finds nothing, " << untagged->GetName();
    found.clear();
    FindGameObjectsWithTag(kUntagged, found);
    EXPECT_TRUE(found.empty());

    // No camera has been made yet, so there is nothing to find.
    EXPECT_EQ(nullptr, FindMainCamera());
    GameObject* disabledCamera = NewHierarchyObject("Off");
    Component* off = Add(*disabledCamera, Camera::kClassID);
    disabledCamera->SetTag(kMainCameraTag);
    GameObject* mainCamera = NewHierarchyObject("Main");
    Component* on = Add(*mainCamera, Camera::kClassID);
    mainCamera->SetTag(kMainCameraTag);
    // Both cameras carry the main camera tag, and the one made first wins.
    EXPECT_EQ(off, FindMainCamera()) << "every camera counts as enabled until the enabled query is installed";
    // Static storage lets the function below read it without a capture.
    static Component* disabled = nullptr;
    disabled = off;
    SetIsComponentEnabledFunction([](Component& component) { return &component != disabled; });
    EXPECT_EQ(on, FindMainCamera()) << "the first enabled camera";
    // TearDown does not reset this query, so the test removes it itself; otherwise it would stay
    // installed for later tests.
    SetIsComponentEnabledFunction(nullptr);
}

TEST_F(GameObjectQueryTest, DescriptionsAndScriptComponentsByClass)
{
    FakeManagedClass baseClass("Game", "Actor");
    // The third argument makes Actor the base class of Player, which the lookup through
    // actorScript relies on.
    FakeManagedClass derivedClass("Game", "Player", &baseClass);
    FakeManagedClass otherClass("", "Other");
    Object* actorScript = NewScript("ActorScript", &baseClass);
    Object* playerScript = NewScript("PlayerScript", &derivedClass);
    Object* otherScript = NewScript("OtherScript", &otherClass);
    // A script without a managed class, for the lookup that must match nothing.
    Object* classless = NewScript("Classless", nullptr);

    GameObject* gameObject = NewHierarchyObject("Main");
    Component* camera = Add(*gameObject, Camera::kClassID);
    Component* player = AddComponentByClassID(*gameObject, MonoBehaviour::kClassID, playerScript, nullptr);
    ASSERT_NE(nullptr, player);

    EXPECT_EQ("null", GetObjectDescription(nullptr));
    // The object description is the game object's name followed by the namespace and class in
    // brackets.
    EXPECT_EQ("Main (MirelEngine.Camera)", GetObjectDescription(camera));
    EXPECT_EQ("Main (MirelEngine.GameObject)", GetObjectDescription(gameObject));
    // A script component shows its managed class here, while its component description further
    // down uses the script's name.
    EXPECT_EQ("Main (Game.Player)", GetObjectDescription(player));
    EXPECT_EQ("Camera", GetComponentDescription(*camera));
    EXPECT_EQ("PlayerScript (Script)", GetComponentDescription(*player));

    // For a native class the ID alone decides, so no script is needed.
    EXPECT_EQ(camera, FindScriptComponentByClass(*gameObject, Camera::kClassID, nullptr));
    EXPECT_EQ(player, FindScriptComponentByClass(*gameObject, MonoBehaviour::kClassID, actorScript))
        << "an instance of a class derived from the script's class counts";
    EXPECT_EQ(player, FindScriptComponentByClass(*gameObject, MonoBehaviour::kClassID, playerScript));
    // A script component is present, but its class neither is nor derives from Other, so sharing
    // the class ID is not enough.
    EXPECT_EQ(nullptr, FindScriptComponentByClass(*gameObject, MonoBehaviour::kClassID, otherScript));
    EXPECT_EQ(nullptr, FindScriptComponentByClass(*gameObject, MonoBehaviour::kClassID, classless));
    // Without a script there is no class to compare with, so the script component that does exist
    // is not returned.
    EXPECT_EQ(nullptr, FindScriptComponentByClass(*gameObject, MonoBehaviour::kClassID, nullptr));
}

} // namespace
} // namespace MirelTest
