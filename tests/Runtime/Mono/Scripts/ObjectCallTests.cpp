// The internal calls of MirelEngine.Object, Component, Behaviour and
// MonoBehaviour as scripts reach them: names and texts, copies, keep-alive,
// the type search, component accessors and the enabled switch.

#include "ScriptTestSupport.h"

#include "Runtime/ExportGenerated/MirelEngineComponent.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "support/FixtureCall.h"

#include <cmath>

namespace MirelTest
{
namespace
{

// Runs static methods of the managed class ObjectCalls, which use the engine from script code and
// record the outcome as text that the tests compare. Recorded drops older events, makes the call
// and returns the one new event, while Call is used directly where the returned object matters.
// Arguments are raw pointers: wrappers and managed strings are passed as they are, values such as
// a Vector3f or a MonoBoolean by address. Exceptions are recorded as well, as type, colon and
// message, so this text is a null reference with an empty message, the answer to most calls on a
// destroyed object.
const char* const kNullObject = "System.NullReferenceException: ";

class ObjectCallTest : public ScriptTest
{
protected:
    // A static method of the fixture class ObjectCalls; what it recorded is
    // read with Drain().
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        // The number of arguments is part of the method lookup, so the list must be exactly as
        // long as the fixture method's parameter list.
        return CallFixture(ScriptMethod("Behaviours", "ObjectCalls", method, int(arguments.size())),
                           std::string("ObjectCalls.") + method, arguments);
    }
    // The one event a call recorded.
    std::string Recorded(const char* method, std::vector<void*> arguments)
    {
        // Adding scripts or running frames may have left events behind; they would break the count
        // of one.
        Drain();
        Call(method, arguments);
        const Events events = Drain();
        EXPECT_EQ(1u, events.size()) << "ObjectCalls." << method << " records one outcome";
        // EXPECT does not stop the helper, so a call that recorded nothing must not get to front()
        // on an empty list.
        return events.empty() ? std::string() : events.front();
    }
    // A wrapper whose engine object is gone.
    MonoObject* DeadGameObjectWrapper()
    {
        GameObject* doomed = NewGameObject("Doomed");
        // The wrapper is fetched while the object is alive. It outlives the object and then stands
        // for a destroyed one, which is a different case from passing null.
        MonoObject* wrapper = GetManagedWrapper(doomed);
        DestroyGameObject(doomed);
        return wrapper;
    }
    // A game object a script made, kept for the clean-up.
    GameObject* Adopt(Object* object)
    {
        // Gives null for an object of another class. Nothing is then added to the clean-up list,
        // and the caller's ASSERT on the result stops the test.
        GameObject* gameObject = ObjectCast<GameObject>(object);
        if (gameObject)
            m_GameObjects.push_back(gameObject);
        return gameObject;
    }
};

TEST_F(ObjectCallTest, NamesAndTextsOfObjects)
{
    GameObject* block = NewGameObject("Block");
    MonoBehaviour* receiver = AddScript(*block, Script("Receiver"));
    MonoObject* component = receiver->GetInstance();
    MonoObject* transform = GetManagedWrapper(block->QueryComponent<Transform>());
    MonoObject* dead = DeadGameObjectWrapper();

    EXPECT_EQ("Block", Recorded("NameOf", {component})) << "a component answers with its game object's name";
    EXPECT_EQ("renamed", Recorded("Rename", {component, CreateManagedString("Brick")}));
    EXPECT_STREQ("Brick", block->GetName()) << "renaming a component renames its game object";
    EXPECT_EQ(kNullObject, Recorded("NameOf", {dead}));
    EXPECT_EQ(kNullObject, Recorded("Rename", {dead, CreateManagedString("x")}));

    struct Case
    {
        MonoObject* object;
        const char* text;
    };
    // The text is the object's name followed by its class in parentheses. The game object was
    // renamed above, so its components say "Brick" as well. The destroyed object gives "null"
    // here, where asking for its name raised an exception.
    const Case cases[] = {
        {GetManagedWrapper(block), "Brick (MirelEngine.GameObject)"},
        {component, "Brick (Behaviours.Receiver)"},
        {transform, "Brick (MirelEngine.Transform)"},
        {dead, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Recorded("TextOf", {c.object})) << "the engine's text of the object";
}

TEST_F(ObjectCallTest, InstantiatePlacesACopyAndChecksItsSource)
{
    GameObject* block = NewGameObject("Block");
    AddScript(*block, Script("Receiver"));
    // The source stands away from both the origin and the target position, so the checks can tell
    // a placed copy (1, 2, 3) from a clone that kept its place (5, 5, 5).
    block->QueryComponent<Transform>()->SetPosition(Vector3f(5.0f, 5.0f, 5.0f));
    Vector3f position(1.0f, 2.0f, 3.0f);
    // A quarter turn about the y axis: sine and cosine of 45 degrees in y and w.
    Quaternionf rotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);

    Drain();
    // Uses Call instead of Recorded because the returned wrapper is needed to get at the native
    // copy.
    GameObject* placed =
        Adopt(GetScriptingObjectNative(Call("InstantiateAt", {GetManagedWrapper(block), &position, &rotation})));
    EXPECT_EQ(Events({"copy Block(Clone) (MirelEngine.GameObject)"}), Drain());
    ASSERT_NE(nullptr, placed) << "the copy comes back as its wrapper";
    ASSERT_NE(block, placed);
    Transform* placedTransform = placed->QueryComponent<Transform>();
    ASSERT_NE(nullptr, placedTransform);
    const Vector3f placedAt = placedTransform->GetPosition();
    EXPECT_NEAR(1.0f, placedAt.x, 1e-5f);
    EXPECT_NEAR(2.0f, placedAt.y, 1e-5f);
    EXPECT_NEAR(3.0f, placedAt.z, 1e-5f);
    const Quaternionf turned = placedTransform->GetRotation();
    // The dot product of two unit quaternions is 1 or -1 when they are the same rotation, hence
    // the fabs. The x and z of the given rotation are 0, so y and w are enough: 0.7071 * 0.7071
    // twice gives 1.
    EXPECT_NEAR(1.0f, std::fabs(turned.y * rotation.y + turned.w * rotation.w), 1e-5f)
        << "the copy has the given rotation";
    EXPECT_NE(nullptr, placed->QueryComponentByClassID(MonoBehaviour::kClassID)) << "the script came along";

    GameObject* cloned = Adopt(GetScriptingObjectNative(Call("Clone", {GetManagedWrapper(block)})));
    EXPECT_EQ(Events({"copy Block(Clone) (MirelEngine.GameObject)"}), Drain());
    ASSERT_NE(nullptr, cloned);
    EXPECT_NEAR(5.0f, cloned->QueryComponent<Transform>()->GetPosition().x, 1e-5f) << "a clone stays where it was";

    MonoObject* dead = DeadGameObjectWrapper();
    // Null is stopped by the check on the managed side, with a message of its own for each of the
    // two methods. The destroyed object below gets past that check.
    EXPECT_EQ("System.ArgumentException: Instantiate: the object to copy to a position is null.",
              Recorded("InstantiateAt", {nullptr, &position, &rotation}));
    EXPECT_EQ("System.ArgumentException: Instantiate: the object to copy is null.", Recorded("Clone", {nullptr}));
    EXPECT_EQ(kNullObject, Recorded("InstantiateAt", {dead, &position, &rotation}))
        << "a destroyed object passes the managed check and fails in the engine";
    EXPECT_EQ(kNullObject, Recorded("Clone", {dead}));
}

TEST_F(ObjectCallTest, DontDestroyOnLoadKeepsLiveObjectsAndIgnoresTheRest)
{
    GameObject* keeper = NewGameObject("Keeper");
    MonoBehaviour* script = AddScript(*keeper, Script("Receiver"));
    // The set may already hold other objects, so the test compares against its size at this point
    // and not against a fixed number.
    const size_t keptBefore = GetKeptObjects().size();

    EXPECT_EQ("kept", Recorded("KeepOnLoad", {script->GetInstance()}));
    // What gets recorded is the ID of the object passed in, here the script component.
    EXPECT_EQ(1u, GetKeptObjects().count(script->GetInstanceID()));
    EXPECT_EQ("kept", Recorded("KeepOnLoad", {nullptr})) << "no exception for null";
    EXPECT_EQ("kept", Recorded("KeepOnLoad", {DeadGameObjectWrapper()})) << "no exception for a destroyed object";
    EXPECT_EQ(keptBefore + 1, GetKeptObjects().size()) << "null and destroyed objects are not recorded";
}

TEST_F(ObjectCallTest, FindObjectsOfTypeGivesTheObjectsInUse)
{
    GameObject* a = NewGameObject("A");
    GameObject* b = NewGameObject("B");
    AddScript(*a, Script("Receiver"));
    AddScript(*b, Script("Receiver"));
    AddScript(*b, Script("OtherScript"));
    LoadScript(*NewGameObject("Hidden", false), Script("Receiver"));

    // A was made first but comes second: the list is ordered by instance ID, and the object made
    // later has the lower one. OtherScript on B is left out because its class does not match.
    EXPECT_EQ("Receiver:B (Behaviours.Receiver),A (Behaviours.Receiver)",
              Recorded("FindAll", {ManagedType("Receiver")}))
        << "an array of the requested class, by instance ID, without the inactive object's script";
    // Starts after the valid search, so the one entry counted below belongs to the rejected type.
    // That search gives no array at all, not an empty one.
    ScriptLogCapture log;
    EXPECT_EQ("no array", Recorded("FindAll", {ManagedType("NotAScript")}));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from MirelEngine.Object. Type is "
                           "NotAScript."));
}

TEST_F(ObjectCallTest, ComponentsReachTheirGameObjectAndItsComponents)
{
    GameObject* p = NewGameObject("P");
    MonoObject* receiver = AddScript(*p, Script("Receiver"))->GetInstance();
    AddScript(*p, Script("OtherScript"));

    EXPECT_EQ("P (MirelEngine.GameObject)", Recorded("GameObjectOf", {receiver}));
    EXPECT_EQ("P (Behaviours.OtherScript)", Recorded("ComponentOf", {receiver, ManagedType("OtherScript")}));
    EXPECT_EQ("P (Behaviours.Receiver)", Recorded("ComponentOf", {receiver, ManagedType("IGreeter")}))
        << "an interface finds the script that implements it";
    EXPECT_EQ("null", Recorded("ComponentOf", {receiver, ManagedType("LifeCycle")}));
    EXPECT_EQ("null", Recorded("CameraOf", {receiver}));
    // The same question is asked before and after the camera is added, so the earlier "null" is
    // shown to mean a missing component and not a failed call.
    p->AddComponentInternal(static_cast<Component*>(Object::Produce(ScriptTestCamera::kClassID)));
    EXPECT_EQ("P (MirelEngine.Camera)", Recorded("CameraOf", {receiver}));

    EXPECT_EQ("P (MirelEngine.Transform)", Recorded("TransformOf", {receiver}));

    Drain();
    // These two accessors are called directly from native code, not through the fixture class. A
    // missing sibling gives null.
    EXPECT_EQ(nullptr, Component_SiblingOfClass<kRigidbodyClassID>(receiver)) << "no rigid body on the game object";
    EXPECT_EQ(nullptr, Component_SiblingOfClass<kRendererClassID>(receiver)) << "no renderer on the game object";

    // A component that stands on no game object, and one whose game object
    // has no transform.
    Component* loose = static_cast<Component*>(Object::Produce(Transform::kClassID));
    MonoObject* looseWrapper = GetManagedWrapper(loose);
    const char* const kNotAttached = "MirelEngine.MirelException: The component is not attached to any game object!";
    // Asking a loose component for its game object is allowed and gives null. The calls below need
    // the game object to search it for something else, so they raise an exception.
    EXPECT_EQ("null", Recorded("GameObjectOf", {looseWrapper}));
    EXPECT_EQ(kNotAttached, Recorded("CameraOf", {looseWrapper}));
    EXPECT_EQ(kNotAttached, Recorded("TransformOf", {looseWrapper}));
    EXPECT_EQ(kNotAttached, Recorded("ComponentOf", {looseWrapper, ManagedType("Receiver")}));
    // Made by hand and not with NewGameObject, since it must have no transform. For the same
    // reason it has to be put on the clean-up list here.
    GameObject* bare = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    bare->Reset();
    m_GameObjects.push_back(bare);
    Component* camera = static_cast<Component*>(Object::Produce(ScriptTestCamera::kClassID));
    bare->AddComponentInternal(camera);
    EXPECT_EQ("null", Recorded("TransformOf", {GetManagedWrapper(camera)})) << "no transform is no error";

    // Destroying the component changes the answers of the same wrapper: "null" and "not attached"
    // both turn into a null reference, so a destroyed component is told apart from a loose one.
    DestroySingleObject(loose);
    EXPECT_EQ(kNullObject, Recorded("GameObjectOf", {looseWrapper}));
    EXPECT_EQ(kNullObject, Recorded("CameraOf", {looseWrapper}));
    EXPECT_EQ(kNullObject, Recorded("ComponentOf", {looseWrapper, ManagedType("Receiver")}));
}

TEST_F(ObjectCallTest, TheEnabledSwitchJoinsAndLeavesTheUpdates)
{
    GameObject* s = NewGameObject("S");
    MonoBehaviour* switcher = AddScript(*s, Script("SwitchesOff"));
    MonoObject* instance = switcher->GetInstance();
    Drain();

    // The event still says True because the script records it before it switches itself off in
    // that same update.
    EXPECT_EQ(Events({"update:S.Update enabled=True"}), Frame()) << "the script switches itself off";
    EXPECT_FALSE(switcher->GetEnabled());
    EXPECT_EQ("enabled=False", Recorded("EnabledOf", {instance}));
    EXPECT_TRUE(Frame().empty()) << "a disabled behaviour left the update list";
    // Passed by address as a MonoBoolean, the type Mono uses for a managed bool.
    MonoBoolean on = 1;
    EXPECT_EQ("set True", Recorded("Enable", {instance, &on}));
    // The script runs once more and switches itself off again, so the event is the same as in the
    // first frame.
    EXPECT_EQ(Events({"update:S.Update enabled=True"}), Frame()) << "enabling joins the list again";

    GameObject* hidden = NewGameObject("Hidden", false);
    // The script sits on an inactive game object, so it does not run although its switch is on.
    // That separates the stored switch from the running state.
    MonoBehaviour* sleeping = LoadScript(*hidden, Script("LifeCycle"));
    EXPECT_EQ("enabled=True", Recorded("EnabledOf", {sleeping->GetInstance()}))
        << "the stored switch, not whether the behaviour runs";
    MonoBoolean off = 0;
    EXPECT_EQ("set False", Recorded("Enable", {sleeping->GetInstance(), &off}));
    EXPECT_FALSE(sleeping->GetEnabled());

    // Taken before the game object is destroyed, because the native behaviour cannot be asked for
    // its instance afterwards.
    MonoObject* dead = switcher->GetInstance();
    DestroyGameObject(s);
    EXPECT_EQ(kNullObject, Recorded("EnabledOf", {dead}));
    EXPECT_EQ(kNullObject, Recorded("Enable", {dead, &on}));
}

} // namespace
} // namespace MirelTest
