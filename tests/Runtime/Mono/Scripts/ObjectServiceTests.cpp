// Script-facing object services: messages by name up and down the hierarchy,
// engine messages to scripts, and components by managed type or name.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace MirelTest
{
namespace
{

// Drives the object services that scripts rely on from native code and checks the results through
// the events the fixture scripts log. The message tests attach scripts, call Drain() to throw away
// what attaching logged, trigger a service and compare the next Drain() with an expected list.
// Drain() empties the log as it returns it, so its position decides which events a comparison
// sees. The lookup tests compare managed instances or array lengths instead, and refused requests
// are checked by counting exact log texts.
class ObjectServiceTest : public ScriptTest
{
protected:
    // Children given the same parent become siblings in call order, and the broadcast test depends
    // on that order.
    GameObject* Child(const char* name, GameObject& parent)
    {
        GameObject* child = NewGameObject(name);
        child->QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
        return child;
    }
};

TEST_F(ObjectServiceTest, SendMessageReachesEveryScriptOfAnActiveGameObject)
{
    GameObject* p = NewGameObject("P");
    AddScript(*p, Script("Receiver"));
    AddScript(*p, Script("OtherScript"));
    // Disabled before the Drain() below, so whatever the switch logs is thrown away. The component
    // keeps its third place, which is why its P.Hello is expected after P.OtherHello.
    AddScript(*p, Script("Receiver"))->SetEnabled(false);
    AddScript(*p, Script("Ordered"));
    Drain();
    // Four components give three events, because Ordered logs nothing for Hello. The result is
    // true once a script has taken the message and false when none did, as the two later calls
    // show.
    EXPECT_TRUE(SendMessageToScripts(*p, "Hello", nullptr));
    EXPECT_EQ(Events({"P.Hello", "P.OtherHello", "P.Hello"}), Drain())
        << "component order, disabled components included";
    EXPECT_FALSE(SendMessageToScripts(*p, "NobodyHasThis", nullptr)) << "no receiver is no error";

    p->Deactivate();
    EXPECT_FALSE(SendMessageToScripts(*p, "Hello", nullptr));
    EXPECT_TRUE(Drain().empty()) << "an inactive game object's scripts get nothing";
}

TEST_F(ObjectServiceTest, UpwardsAndBroadcastWalkTheHierarchy)
{
    // Root has the children First and Second, and Grandchild sits below First. This shape tells
    // the two walks apart: depth first reaches Grandchild before Second, while level by level
    // would reach Second first.
    GameObject* root = NewGameObject("Root");
    GameObject* first = Child("First", *root);
    GameObject* grandchild = Child("Grandchild", *first);
    GameObject* second = Child("Second", *root);
    for (GameObject* gameObject : {root, first, grandchild, second})
        AddScript(*gameObject, Script("Receiver"));
    Drain();

    EXPECT_TRUE(BroadcastMessageToScripts(*root, "Hello", nullptr));
    EXPECT_EQ(Events({"Root.Hello", "First.Hello", "Grandchild.Hello", "Second.Hello"}), Drain())
        << "root first, then children depth first in child order";
    // The walk starts with the object itself and then follows the parents, so Second, on another
    // branch, must not appear.
    EXPECT_TRUE(SendMessageUpwardsToScripts(*grandchild, "Hello", nullptr));
    EXPECT_EQ(Events({"Grandchild.Hello", "First.Hello", "Root.Hello"}), Drain());
    EXPECT_TRUE(SendMessageWithManagedName(*second, CreateManagedString("Greet"), nullptr));
    EXPECT_EQ(Events({"Second.Greet"}), Drain()) << "the managed-name form";
}

TEST_F(ObjectServiceTest, ArgumentsAreConvertedToTheParameter)
{
    GameObject* p = NewGameObject("P");
    AddScript(*p, Script("Receiver"));
    Drain();
    int five = 5;
    // 2.9 separates truncation from rounding: cutting toward zero gives 2, rounding would give 3.
    double almostThree = 2.9;
    SendMessageToScripts(*p, "HelloWith", Box("BoxInt", &five));
    SendMessageToScripts(*p, "HelloWith", Box("BoxDouble", &almostThree));
    SendMessageToScripts(*p, "HelloFloat", Box("BoxInt", &five));
    // A managed string is already an object, so it needs a pointer cast and no boxing.
    SendMessageToScripts(*p, "HelloString", reinterpret_cast<MonoObject*>(CreateManagedString("text")));
    SendMessageToScripts(*p, "Hello", Box("BoxInt", &five));
    EXPECT_EQ(Events({"P.HelloWith(5)", "P.HelloWith(2)", "P.HelloFloat(5)", "P.HelloString(text)", "P.Hello"}),
              Drain())
        << "numbers convert toward zero; a parameterless method ignores the argument";

    ScriptLogCapture log;
    // A null argument counts as no argument. Hello accepts that in the tests above, but HelloWith
    // needs one parameter, so the call is logged and the method does not run.
    SendMessageToScripts(*p, "HelloWith", nullptr);
    EXPECT_EQ(1, log.Count("Failed to call function HelloWith of class Receiver\nCalling function HelloWith with no "
                           "parameters but the function requires 1."));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(ObjectServiceTest, EngineMessagesReachTheirScriptMethods)
{
    GameObject* p = NewGameObject("P");
    AddScript(*p, Script("Receiver"));
    // Two copies of one script, the second disabled, turn the number of events into the answer:
    // two when disabled components are reached, one when they are skipped.
    AddScript(*p, Script("Receiver"))->SetEnabled(false);
    Drain();
    MessageData level;
    level.SetInt(5);
    p->SendMessageAny(kOnLevelWasLoaded, level);
    EXPECT_EQ(Events({"P.OnLevelWasLoaded(5)", "P.OnLevelWasLoaded(5)"}), Drain());
    MessageData none;
    p->SendMessageAny(kOnApplicationQuit, none);
    EXPECT_EQ(Events({"P.OnApplicationQuit", "P.OnApplicationQuit"}), Drain())
        << "a disabled component still gets ordinary messages";
    p->SendMessageAny(kOnPreCull, none);
    EXPECT_EQ(Events({"P.OnPreCull"}), Drain()) << "but not those meant for enabled components only";

    // The two Receivers are still attached, so the empty log after the pause message also shows
    // that they log nothing for it.
    AddScript(*p, Script("BadSignatures"));
    Drain();
    MessageData pause;
    pause.SetBool(true);
    p->SendMessageAny(kOnApplicationPause, pause);
    EXPECT_TRUE(Drain().empty()) << "a method left out of the cache is never called";
}

TEST_F(ObjectServiceTest, ValueMessagesReachObjectParametersBoxed)
{
    GameObject* p = NewGameObject("P");
    AddScript(*p, Script("BoxedReceiver"));
    Drain();
    MessageData level;
    // Each of the three messages is filled by a different setter, and the script logs the type of
    // the object it gets. An int has to arrive as Int32, a bool as Boolean and a float as Single.
    level.SetInt(3);
    p->SendMessageAny(kOnLevelWasLoaded, level);
    MessageData pause;
    pause.SetBool(true);
    p->SendMessageAny(kOnApplicationPause, pause);
    MessageData force;
    // 2.5 has an exact binary form, so the logged text does not depend on rounding.
    force.SetFloat(2.5f);
    p->SendMessageAny(kOnJointBreak, force);
    EXPECT_EQ(Events({"OnLevelWasLoaded(Int32 3)", "OnApplicationPause(Boolean True)", "OnJointBreak(Single 2.5)"}),
              Drain())
        << "the data word holds a value, not the address of a managed object";
}

TEST_F(ObjectServiceTest, SessionMessagesReachNetworkPlayerParametersByValue)
{
    GameObject* p = NewGameObject("P");
    AddScript(*p, Script("SessionReceiver"));
    Drain();
    MessageData player;
    player.SetInt(1);
    p->SendMessageAny(kOnPlayerConnected, player);
    // The same MessageData is filled again for each send. The numbers 1, -2 and 0 cover both signs
    // and zero, which has to arrive as a value like the others.
    player.SetInt(-2);
    p->SendMessageAny(kOnPlayerDisconnected, player);
    player.SetInt(0);
    p->SendMessageAny(kOnServerInitialized, player);
    EXPECT_EQ(Events({"OnPlayerConnected(1)", "OnPlayerDisconnected(-2)", "OnServerInitialized(0)"}), Drain())
        << "a NetworkPlayer parameter gets the player's number, as an int parameter does";
}

TEST_F(ObjectServiceTest, ComponentsByManagedTypeAndName)
{
    GameObject* p = NewGameObject("P");
    // The order of adding matters: the lookup for MonoBehaviour must give Ordered because it comes
    // first, and the one for IGreeter must pass over it to reach Receiver.
    MonoBehaviour* ordered = AddScript(*p, Script("Ordered"));
    MonoBehaviour* receiver = AddScript(*p, Script("Receiver"));
    MonoBehaviour* other = AddScript(*p, Script("OtherScript"));

    EXPECT_EQ(ordered->GetInstance(), GetComponentOfManagedType(*p, ManagedType("MonoBehaviour")))
        << "MonoBehaviour itself gives the first script component";
    EXPECT_EQ(receiver->GetInstance(), GetComponentOfManagedType(*p, ManagedType("IGreeter")))
        << "an interface gives the first script that implements it";
    EXPECT_EQ(other->GetInstance(), GetComponentOfManagedType(*p, ManagedType("OtherScript")));
    // LifeCycle is a script class that this object does not carry, so the single lookup gives
    // null. The array form further down gives an empty array in the same situation.
    EXPECT_EQ(nullptr, GetComponentOfManagedType(*p, ManagedType("LifeCycle")));
    EXPECT_EQ(3, GetManagedArrayLength(GetComponentsOfManagedType(*p, ManagedType("MonoBehaviour"), true)));
    EXPECT_EQ(0, GetManagedArrayLength(GetComponentsOfManagedType(*p, ManagedType("Texture"), false)))
        << "an engine class with no component of it gives an empty array";
    EXPECT_EQ(other->GetInstance(), GetComponentByScriptName(*p, "OtherScript"));
    EXPECT_EQ(nullptr, GetComponentByScriptName(*p, "NoSuchScript"));
}

TEST_F(ObjectServiceTest, AddingByManagedTypeMakesAScriptForAClassWithout)
{
    GameObject* p = NewGameObject("P");
    // Shows that no script for LifeCycle is registered yet. Without this check, finding one later
    // would not prove that adding the component made it.
    EXPECT_EQ(nullptr, m_Manager->FindScriptByClassName("LifeCycle"));
    MonoObject* instance = AddComponentByManagedType(*p, ManagedType("LifeCycle"));
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(Events({"P.Awake", "P.OnEnable"}), Drain()) << "the new component awakes at once";
    MonoScript* script = m_Manager->FindScriptByClassName("LifeCycle");
    ASSERT_NE(nullptr, script) << "a script was made and registered for the class";
    // The same type goes onto the same object twice, which is allowed: the last check counts two
    // components sharing one script.
    AddComponentByManagedType(*p, ManagedType("LifeCycle"));
    Drain();
    EXPECT_EQ(script, m_Manager->FindScriptByClassName("LifeCycle")) << "the second add reuses it";
    EXPECT_EQ(2, GetManagedArrayLength(GetComponentsOfManagedType(*p, ManagedType("LifeCycle"), true)));
}

TEST_F(ObjectServiceTest, FindAllObjectsOfTypeKeepsObjectsInUseInIDOrder)
{
    GameObject* a = NewGameObject("A");
    GameObject* b = NewGameObject("B");
    MonoBehaviour* first = AddScript(*a, Script("Receiver"));
    MonoBehaviour* second = AddScript(*b, Script("Receiver"));
    // B carries a second script of another class, which the search for Receiver must leave out.
    AddScript(*b, Script("OtherScript"));
    // Hidden is made inactive, and its Receiver is the whole difference between the two searches
    // below: 2 results with the argument 1, and 3 with the argument 0.
    GameObject* hidden = NewGameObject("Hidden", false);
    LoadScript(*hidden, Script("Receiver"));

    MonoArray* found = FindAllObjectsOfType(ManagedType("Receiver"), 1);
    ASSERT_EQ(2, GetManagedArrayLength(found)) << "the inactive one is not in use";
    // Run-time instance IDs count down: the later object has the lower ID.
    ASSERT_LT(second->GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(second->GetInstance(), mono_array_get(found, MonoObject*, 0)) << "ascending instance IDs";
    EXPECT_EQ(first->GetInstance(), mono_array_get(found, MonoObject*, 1));
    EXPECT_EQ(3, GetManagedArrayLength(FindAllObjectsOfType(ManagedType("Receiver"), 0)));

    ScriptLogCapture log;
    // Both refused types give null and not an empty array. Each check counts its own text, so one
    // capture serves the two errors.
    EXPECT_EQ(nullptr, FindAllObjectsOfType(nullptr, 1));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: Invalid Type"));
    EXPECT_EQ(nullptr, FindAllObjectsOfType(ManagedType("NotAScript"), 1));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from MirelEngine.Object. Type is "
                           "NotAScript."));
}

TEST_F(ObjectServiceTest, ScriptObjectMadeWithNewIsWarnedAboutAndStillWorks)
{
    // The result is not used; the call makes a script for AnAsset available, which the binding
    // below needs. OtherScript at the end gets no such call and is refused for that reason.
    Script("AnAsset");
    // Makes the managed object alone, as a plain new in a script would, with no native object
    // behind it yet.
    MonoObject* made = CreateManagedObject(ScriptClass("Behaviours", "AnAsset"));
    ScriptLogCapture log;
    CreateScriptableObjectFromManaged(made);
    EXPECT_EQ(1, log.Count("Behaviours.AnAsset must be instantiated using the ScriptableObject.CreateInstance method "
                           "instead of new AnAsset."));
    // OnEnable comes before Awake here, the reverse of the order that a component added to a game
    // object logs in the test above.
    EXPECT_EQ(Events({"AnAsset.OnEnable", "AnAsset.Awake"}), Drain()) << "it became a working script object";
    // The binding is checked in both directions: from the managed object to its native one, and
    // from there back to the same managed object.
    MonoBehaviour* native = static_cast<MonoBehaviour*>(GetScriptingObjectNative(made));
    ASSERT_NE(nullptr, native) << "the managed object is bound to a new script component";
    EXPECT_EQ(made, native->GetInstance()) << "the existing managed object is the instance";

    // The capture has been running since before the first call, so a second warning would raise
    // the count to 2. It must stay at 1.
    CreateScriptableObjectFromManaged(made);
    EXPECT_EQ(1, log.Count("Behaviours.AnAsset must be instantiated using the ScriptableObject.CreateInstance method "
                           "instead of new AnAsset."))
        << "an object the engine already knows is left alone";
    // This script object belongs to no game object, so the test destroys it itself.
    DestroySingleObject(native);

    EXPECT_EQ(nullptr, FindScriptForCreateInstance(nullptr));
    EXPECT_EQ(1, log.Count("Instance couldn't be created because type was null."));
    // With a script for LifeCycle available, the request gets past the search by name and fails on
    // the base class instead.
    Script("LifeCycle");
    EXPECT_EQ(nullptr, FindScriptForCreateInstance(ScriptClass("Behaviours", "LifeCycle")));
    EXPECT_EQ(1, log.Count("Instance of LifeCycle couldn't be created. The the script class needs to derive from "
                           "ScriptableObject."));
    EXPECT_EQ(nullptr, FindScriptForCreateInstance(ScriptClass("Behaviours", "OtherScript")));
    EXPECT_EQ(1, log.Count("Instance of OtherScript couldn't be created because there is no script with that name."));
}

} // namespace
} // namespace MirelTest
