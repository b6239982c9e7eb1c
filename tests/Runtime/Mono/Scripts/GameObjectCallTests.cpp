// The internal calls of MirelEngine.GameObject and the managed members over
// them, as scripts reach them: finding by path and tag, the active flag,
// layer and tag, component queries and messages by name.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "support/FixtureCall.h"
#include "support/TestParticleEmitter.h"

namespace MirelTest
{
namespace
{

// The text ends after the colon and space, so it equals the record of an exception with an empty
// message and is a prefix of one with a message.
const char* const kNull = "System.NullReferenceException: ";
const char* const kLayerError = "A game object can only be in one layer. The layer needs to be in the range [0...31]";
const int kBlockTag = 20000;

// Base for the tests below. They call static methods of a script class, which record outcomes as
// text events, and compare those events with the expected text.
class GameObjectCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The base sets up first; the tags are added on top of it.
        ScriptTest::SetUp();
        TagManager::RegisterDefaultTagsAndLayers();
        // Gives the tests a defined tag of their own. Names that are not registered, such as
        // "Nope", must raise.
        TagManager::RegisterTag(kBlockTag, "Block");
    }

    // A static method of the fixture class GameObjectCalls; what it recorded
    // is read with Drain().
    void Call(const char* method, std::vector<void*> arguments)
    {
        // The script method is looked up by name and argument count, so the list must hold one
        // entry for each parameter, and a null argument still needs its place.
        CallFixture(ScriptMethod("Behaviours", "GameObjectCalls", method, int(arguments.size())),
                    std::string("GameObjectCalls.") + method, arguments);
    }
    // The one event a call recorded.
    std::string Recorded(const char* method, std::vector<void*> arguments)
    {
        // Drops events left from earlier steps, which would otherwise be counted as this call's
        // outcome.
        Drain();
        Call(method, arguments);
        const Events events = Drain();
        // A wrong count fails the test but does not stop it, which is why the return below still
        // has to handle an empty list.
        EXPECT_EQ(1u, events.size()) << "GameObjectCalls." << method << " records one outcome";
        return events.empty() ? std::string() : events.front();
    }

    static MonoString* S(const char* text) { return CreateManagedString(text); }
    static MonoObject* W(Object* object) { return GetManagedWrapper(object); }

    GameObject* Child(const char* name, GameObject* parent, bool active = true)
    {
        GameObject* child = NewGameObject(name, active);
        // Parenting goes through the transforms, so the child exists as a root object, with its
        // active flag already set, before it is attached.
        child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(), 0);
        return child;
    }

    std::string Find(const char* path) { return Recorded("Find", {S(path)}); }

    // Sends a message by kind ("send", "up" or "broadcast") and returns what was recorded as one
    // string. The receivers' events come first and the sender's own "sent" last, as in
    // "Middle.Hello|sent".
    std::string Message(GameObject* target, const char* kind, const char* method, int options)
    {
        Drain();
        // Mono takes reference arguments as object pointers and value types by address, hence the
        // & on the integer alone.
        Call("Message", {W(target), S(kind), S(method), &options});
        std::string joined;
        for (const std::string& event : Drain())
            joined += (joined.empty() ? "" : "|") + event;
        return joined;
    }
};

// Two objects share the name Level, one under World and one at the root, and each has a child the
// other lacks. Door or Window in a result therefore tells which Level the path went through.
TEST_F(GameObjectCallTest, FindFollowsTheNamePathAmongActiveObjects)
{
    GameObject* world = NewGameObject("World");
    GameObject* nested = Child("Level", world);
    Child("Door", nested);
    GameObject* rootLevel = NewGameObject("Level");
    GameObject* window = Child("Window", rootLevel);
    // Differs from Window in its active flag alone, so the null expected for its path is due to
    // that flag.
    Child("Shutter", rootLevel, false);
    NewGameObject("Hidden", false);

    EXPECT_EQ("World (MirelEngine.GameObject)", Find("World"));
    EXPECT_EQ("Door (MirelEngine.GameObject)", Find("World/Level/Door"));
    EXPECT_EQ("Door (MirelEngine.GameObject)", Find("Level/Door"))
        << "without a leading '/' a candidate with a parent counts";
    EXPECT_EQ("null", Find("/Level/Door")) << "with a leading '/' only the root Level is searched";
    EXPECT_EQ("Window (MirelEngine.GameObject)", Find("/Level/Window"));
    EXPECT_EQ("null", Find("/Level/Shutter")) << "an inactive child is not found";
    EXPECT_EQ("null", Find("Hidden")) << "an inactive object is not found";
    EXPECT_EQ("null", Find(""));
    EXPECT_EQ("null", Find("/"));
    EXPECT_EQ("null", Find("Nowhere"));

    // The same path found Window a few lines above, so the flag is looked at on each search.
    window->Deactivate();
    EXPECT_EQ("null", Find("/Level/Window"));
}

TEST_F(GameObjectCallTest, FindWithTagSearchesOnlyTaggedObjects)
{
    GameObject* block = NewGameObject("Block");
    block->SetTag(kBlockTag);
    NewGameObject("Plain");
    EXPECT_EQ("Block (MirelEngine.GameObject)", Recorded("FindWithTag", {S("Block")}));
    // "Untagged" is a defined name, so the search runs and finds nothing; the undefined name in
    // the next check raises instead.
    EXPECT_EQ("null", Recorded("FindWithTag", {S("Untagged")})) << "untagged objects are not in the tagged list";
    EXPECT_EQ("MirelEngine.MirelException: Tag: Nope is not defined!", Recorded("FindWithTag", {S("Nope")}));
}

// SetActive changes one object and SetActiveInHierarchy the whole branch below it. The scripts'
// events show which objects changed and in what order.
TEST_F(GameObjectCallTest, ActiveFlagRunsTheScriptsActivationInOrder)
{
    GameObject* parent = NewGameObject("Parent");
    GameObject* child = Child("Child", parent);
    GameObject* leaf = Child("Leaf", child);
    for (GameObject* gameObject : {parent, child, leaf})
        AddScript(*gameObject, Script("ActivationLog"));
    // Adding the scripts to active objects may already have recorded events, and these are not
    // part of the test.
    Drain();

    // The flags are variables because the call takes their addresses.
    bool off = false;
    bool on = true;
    // Leaf carries the same script, yet no event of its own is expected: switching Child off does
    // not reach it.
    Call("SetActive", {W(child), &off});
    EXPECT_EQ((Events{"Child.OnDisable", "active=False"}), Drain())
        << "scripts see OnDisable before the setter returns";
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(leaf->IsActive()) << "the flag is the object's own";
    EXPECT_EQ("active=False", Recorded("GetActive", {W(child)}));
    Call("SetActive", {W(child), &on});
    EXPECT_EQ((Events{"Child.OnEnable", "active=True"}), Drain());

    Call("SetActiveInHierarchy", {W(parent), &off});
    EXPECT_EQ((Events{"Leaf.OnDisable", "Child.OnDisable", "Parent.OnDisable", "hierarchy active=False"}), Drain())
        << "the deepest objects change first, the root last";
    // Switching on runs in the same order as switching off, so Leaf and Child get OnEnable while
    // Parent's turn is still to come.
    Call("SetActiveInHierarchy", {W(parent), &on});
    EXPECT_EQ((Events{"Leaf.OnEnable", "Child.OnEnable", "Parent.OnEnable", "hierarchy active=True"}), Drain());
}

TEST_F(GameObjectCallTest, LayersOutsideTheRangeAreRefusedWithAnError)
{
    GameObject* target = NewGameObject("Target");
    // The highest layer allowed. It also serves as the old value that the refused calls must leave
    // in place.
    int layer = 31;
    EXPECT_EQ("layer=31", Recorded("SetLayer", {W(target), &layer}));
    // The values next to the range's upper end and lower end. Both are refused by a logged error
    // and not by an exception, so the fixture still gets to record the layer.
    for (int refused : {32, -1})
    {
        // A new capture for each value keeps the count at one per refused call.
        ScriptLogCapture log;
        EXPECT_EQ("layer=31", Recorded("SetLayer", {W(target), &refused})) << "layer " << refused << " is refused";
        EXPECT_EQ(1, log.Count(kLayerError)) << "layer " << refused;
    }
}

TEST_F(GameObjectCallTest, TagsAreSetReadAndComparedByDefinedNames)
{
    GameObject* target = NewGameObject("Target");
    EXPECT_EQ("Untagged", Recorded("GetTag", {W(target)}));
    EXPECT_EQ("tagged", Recorded("SetTag", {W(target), S("Block")}));
    // Reads the tag on the native side too, so the check does not rest on the script's getter
    // alone.
    EXPECT_EQ(kBlockTag, target->GetTag());
    EXPECT_EQ("Block", Recorded("GetTag", {W(target)}));
    EXPECT_EQ("True", Recorded("CompareTag", {W(target), S("Block")}));
    // "Player" is a defined tag, so a mismatch gives False; a name that is not defined raises, as
    // the check with "Nope" below shows.
    EXPECT_EQ("False", Recorded("CompareTag", {W(target), S("Player")}));

    EXPECT_EQ("MirelEngine.MirelException: Tag: Nope is not defined!", Recorded("SetTag", {W(target), S("Nope")}));
    EXPECT_EQ(kBlockTag, target->GetTag()) << "a refused tag leaves the old one";
    EXPECT_EQ("MirelEngine.MirelException: Tag: Nope is not defined!", Recorded("CompareTag", {W(target), S("Nope")}));

    // The native setter takes a number that no tag was registered for. The trouble shows when a
    // script asks for its name.
    target->SetTag(12345);
    EXPECT_EQ("MirelEngine.MirelException: GameObject has undefined tag!", Recorded("GetTag", {W(target)}));

    GameObject* doomed = NewGameObject("Doomed");
    // The wrapper is taken while the object is alive. It stays a valid managed object after the
    // native one is destroyed, which is how a script comes to hold a dead reference.
    MonoObject* dead = W(doomed);
    DestroyGameObject(doomed);
    EXPECT_EQ("MirelEngine.MirelException: Tag: Nope is not defined!", Recorded("CompareTag", {dead, S("Nope")}))
        << "the tag name is checked before the object";
    // With a defined name the tag check passes, and the dead object is what raises.
    EXPECT_EQ(kNull, Recorded("CompareTag", {dead, S("Block")}));
    // The same dead object and undefined name as in CompareTag above give the other exception,
    // because the two calls check in opposite order.
    EXPECT_EQ(kNull, Recorded("SetTag", {dead, S("Nope")})) << "the object is resolved before the tag name";
}

TEST_F(GameObjectCallTest, StaticFlagUnknownPrimitivesAndStopAnimationChangeNothing)
{
    GameObject* target = NewGameObject("Target");
    bool on = true;
    // The flag is set to true and still reads False afterwards.
    EXPECT_EQ("static=False", Recorded("SetStatic", {W(target), &on}));
    int primitive = 5;
    EXPECT_EQ("null", Recorded("Primitive", {&primitive}));

    // The capture starts here so that the log holds what StopAnimation wrote and nothing from the
    // calls above.
    ScriptLogCapture log;
    EXPECT_EQ("stopped", Recorded("StopAnimation", {W(target)}));
    // Stops the test when the count is wrong, since the next lines index the first entry.
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", log.Entries()[0].message);
    EXPECT_EQ(kLogTypeError, log.Entries()[0].logType) << "logged as an error";
}

// Two Receivers with another script between them let one object show single lookups, array lookups
// and lookups that find nothing.
TEST_F(GameObjectCallTest, ComponentsAreFoundByTypeAndByName)
{
    GameObject* target = NewGameObject("P");
    AddScript(*target, Script("Receiver"));
    AddScript(*target, Script("OtherScript"));
    AddScript(*target, Script("Receiver"));

    EXPECT_EQ("P (MirelEngine.Transform)", Recorded("ComponentOfType", {W(target), ManagedType("Transform")}));
    // The type asked for is not the component's own class; a component that fits the type is
    // enough.
    EXPECT_EQ("P (Behaviours.Receiver)", Recorded("ComponentOfType", {W(target), ManagedType("IGreeter")}));
    // No LifeCycle was added, and a lookup without a match gives null, not an exception.
    EXPECT_EQ("null", Recorded("ComponentOfType", {W(target), ManagedType("LifeCycle")}));
    EXPECT_EQ("P (MirelEngine.Transform)", Recorded("ComponentNamed", {W(target), S("Transform")}));
    EXPECT_EQ("P (Behaviours.OtherScript)", Recorded("ComponentNamed", {W(target), S("OtherScript")}));
    EXPECT_EQ("null", Recorded("ComponentNamed", {W(target), S("Nothing")}));
    EXPECT_EQ("null P (Behaviours.Receiver) P (MirelEngine.Transform) null", Recorded("TypedComponents", {W(target)}))
        << "a missing typed component is null, not an exception";

    EXPECT_EQ("Component:P (Behaviours.Receiver),P (Behaviours.Receiver)",
              Recorded("ComponentsOfType", {W(target), ManagedType("Receiver")}))
        << "the untyped form gives a Component array";
    EXPECT_EQ("Receiver:P (Behaviours.Receiver),P (Behaviours.Receiver)", Recorded("ReceiversOf", {W(target)}))
        << "the typed form gives an array of the type";
    // Nothing after the colon: an array query without a match gives an empty array, not null.
    EXPECT_EQ("Component:", Recorded("ComponentsOfType", {W(target), ManagedType("LifeCycle")}));
}

TEST_F(GameObjectCallTest, TheParticleEmitterShortcutFindsAnyConcreteEmitter)
{
    GameObject* plain = NewGameObject("Plain");
    // The null case comes first, so the emitter found below must be the component added to Sparks.
    EXPECT_EQ("null", Recorded("ParticleEmitterOf", {W(plain)}));
    GameObject* sparks = NewGameObject("Sparks");
    std::string error;
    // The component is added by its native class ID, without a script class. A failure stops the
    // test and prints the reason.
    ASSERT_NE(nullptr, AddComponent(*sparks, TestParticleEmitter::kClassID, nullptr, &error)) << error;
    EXPECT_EQ("Sparks (MirelEngine.TestParticleEmitter) ParticleEmitter", Recorded("ParticleEmitterOf", {W(sparks)}))
        << "an emitter of a class the scripts do not know shows as the engine's emitter";
}

// Root is inactive and has a Receiver, A is active and has none, and A1 and B are active and have
// one each. A result thus shows whether a search skipped an object, its children, or neither.
TEST_F(GameObjectCallTest, HierarchySearchesSkipInactiveObjectsButVisitTheirChildren)
{
    GameObject* root = NewGameObject("Root", false);
    AddScript(*root, Script("Receiver"));
    GameObject* a = Child("A", root);
    GameObject* b = Child("B", root);
    AddScript(*Child("A1", a), Script("Receiver"));
    AddScript(*b, Script("Receiver"));
    bool includeInactive = false;
    // The record holds the single search first and the array search after it. Root is left out by
    // both, but its children are still reached, with A's branch before B.
    EXPECT_EQ("A1 (Behaviours.Receiver) Component:A1 (Behaviours.Receiver),B (Behaviours.Receiver)",
              Recorded("InHierarchy", {W(root), ManagedType("Receiver"), &includeInactive}));
    includeInactive = true;
    // The flag changes the array, which now starts with Root. The single search at the front of
    // the record still gives A1.
    EXPECT_EQ("A1 (Behaviours.Receiver) "
              "Component:Root (Behaviours.Receiver),A1 (Behaviours.Receiver),B (Behaviours.Receiver)",
              Recorded("InHierarchy", {W(root), ManagedType("Receiver"), &includeInactive}));
}

TEST_F(GameObjectCallTest, MessagesReachScriptsAndReportAMissingReceiver)
{
    GameObject* top = NewGameObject("Top");
    GameObject* middle = Child("Middle", top);
    GameObject* first = Child("First", middle);
    GameObject* second = Child("Second", middle);
    GameObject* asleep = Child("Asleep", middle, false);
    // Each object gets the same script, so an object missing from a result was skipped by the
    // delivery and not for want of a receiver.
    for (GameObject* gameObject : {top, middle, first, second, asleep})
        AddScript(*gameObject, Script("Receiver"));
    Drain();

    // With -1 the missing-receiver cases below expect the same error as with 0; with 1 they expect
    // no error.
    const int kDefault = -1;
    const int kRequire = 0;
    const int kDontRequire = 1;
    EXPECT_EQ("Middle.Hello|sent", Message(middle, "send", "Hello", kDefault));
    // Delivery starts at the object itself and then climbs, so First comes before its parents.
    EXPECT_EQ("First.Hello|Middle.Hello|Top.Hello|sent", Message(first, "up", "Hello", kDefault));
    EXPECT_EQ("Middle.Hello|First.Hello|Second.Hello|sent", Message(middle, "broadcast", "Hello", kDefault))
        << "depth first in child order; the inactive child gets nothing";
    // The option keeps a missing receiver from being an error, so "sent" alone means that the
    // script on the inactive object was not called.
    EXPECT_EQ("sent", Message(asleep, "send", "Hello", kDontRequire)) << "an inactive object delivers no message";

    struct Case
    {
        const char* kind;
        int options;
        // The error expected in the log, or nullptr when the log must stay empty.
        const char* error;
    };
    const Case cases[] = {
        {"send", kDefault, "SendMessage Missing has no receiver!"},
        {"send", kRequire, "SendMessage Missing has no receiver!"},
        {"send", kDontRequire, nullptr},
        {"up", kDefault, "SendMessageUpwards Missing has no receiver!"},
        {"up", kDontRequire, nullptr},
        {"broadcast", kRequire, "BroadcastMessage Missing has no receiver!"},
        {"broadcast", kDontRequire, nullptr},
    };
    for (const Case& c : cases)
    {
        // Each case has its own capture, or an error logged by an earlier case would break the
        // empty-log checks.
        ScriptLogCapture log;
        EXPECT_EQ("sent", Message(middle, c.kind, "Missing", c.options))
            << c.kind << " " << c.options << ": a missing receiver raises nothing";
        if (c.error)
            EXPECT_EQ(1, log.Count(c.error)) << c.kind << " " << c.options << " requires a receiver";
        else
            EXPECT_TRUE(log.Entries().empty()) << c.kind << " " << c.options << " requires no receiver";
    }

    int value = 7;
    Drain();
    // The message takes its value as an object, so the integer is boxed first; the 7 in the
    // receiver's record shows that it arrived.
    Call("MessageWithValue", {W(middle), S("HelloWith"), Box("BoxInt", &value)});
    EXPECT_EQ((Events{"Middle.HelloWith(7)", "sent"}), Drain());
}

// A script that sends itself its own message would run the native stack
// out; at a bounded depth the send raises a managed exception instead.
TEST_F(GameObjectCallTest, AScriptSendingItselfItsMessageGetsAnExceptionAtABoundedDepth)
{
    GameObject* loop = NewGameObject("Loop");
    AddScript(*loop, Script("Receiver"));
    Drain();
    // One refusal is recorded although 256 sends are nested, so the exception is met at the
    // innermost level and the outer sends return normally, ending with "sent".
    EXPECT_EQ("Loop.Recurse refused at depth 256: The message 'Recurse' was not sent: messages sent from scripts are "
              "nested 256 deep|sent",
              Message(loop, "send", "Recurse", -1));
    // Had the refused send left the depth at its limit, this ordinary message would be refused as
    // well.
    EXPECT_EQ("Loop.Hello|sent", Message(loop, "send", "Hello", -1)) << "the depth is counted down again";
}

TEST_F(GameObjectCallTest, DeadAndNullGameObjectsRaiseNullReference)
{
    GameObject* doomed = NewGameObject("Doomed");
    // Taken before the object is destroyed, as a script's own reference would be.
    MonoObject* dead = W(doomed);
    DestroyGameObject(doomed);
    Drain();
    Call("EveryMember", {dead});
    const Events events = Drain();
    // The count catches a member that records nothing, which the loop over the events alone would
    // miss.
    EXPECT_EQ(21u, events.size()) << "one record per member";
    // The whole text is compared here, so an exception that carries a message would fail. The null
    // case further down compares just the start and allows a message.
    for (const std::string& event : events)
        EXPECT_EQ(kNull, event) << "a dead game object raises with an empty message";

    // Here the script receives a real null, not a wrapper whose native object is gone.
    Call("EveryMember", {nullptr});
    for (const std::string& event : Drain())
        EXPECT_EQ(0u, event.find(kNull)) << "a null game object raises NullReferenceException: " << event;
}

} // namespace
} // namespace MirelTest
