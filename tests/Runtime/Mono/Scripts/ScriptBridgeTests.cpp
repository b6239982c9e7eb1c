// The component rules, destruction and queued messages over the real
// scripting bridge, and the game-object internal calls that scripts use.

#include "ScriptTestSupport.h"

#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ScriptComponentBridge.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "support/FixtureCall.h"

#include <algorithm>

namespace MirelTest
{
namespace
{

// The tests build game objects and script components over the real bridge, act on them through
// native functions or through static methods of the managed class BridgeCalls, and compare the
// outcome as text, component lists or events. Script callbacks are recorded as events such as
// "P.Awake"; Drain() hands over those gathered so far, so a test drains after its preparation to
// see what the next step alone causes. A managed exception comes back from CallText as
// "type|message" and is compared like any other result. Destruction asked for by scripts takes
// effect in a later Frame(), and objects that vanish that way must first leave the fixture's
// clean-up list.
const int kBridgeBlockTag = 20000;

// Extends the script fixture with a test tag, the bridge pointer and helpers for calling
// BridgeCalls. Game objects listed in the inherited m_GameObjects belong to the clean-up, so Adopt
// and Forget must keep that list in step with what scripts create and destroy.
class ScriptBridgeTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        TagManager::RegisterDefaultTagsAndLayers();
        // The name must be registered before a script asks for it: a query for an unknown tag
        // raises an exception, as the NoSuchTag cases show.
        TagManager::RegisterTag(kBridgeBlockTag, "Block");
        m_Bridge = GetScriptComponentBridge();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_Bridge
        // without checking it again.
        ASSERT_NE(nullptr, m_Bridge) << "the test main installs the bridge, as the player start-up does";
    }

    // A static method of the fixture class BridgeCalls.
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        // The number of arguments takes part in finding the method, so the list needs one entry
        // per parameter, with nullptr for a null reference. Strings and objects are passed as they
        // are, while value types are passed by address, for example &now for a float.
        return CallFixture(ScriptMethod("Behaviours", "BridgeCalls", method, int(arguments.size())),
                           std::string("BridgeCalls.") + method, arguments);
    }
    std::string CallText(const char* method, std::vector<void*> arguments) { return ToStd(Call(method, arguments)); }
    // A null text stays a null managed string instead of becoming an empty one, so that the tables
    // below can include a null case.
    static MonoString* Text(const char* text) { return text ? CreateManagedString(text) : nullptr; }

    // A game object a script made, kept for the clean-up.
    GameObject* Adopt(MonoObject* wrapper)
    {
        // Gives nullptr when the wrapper has no native object behind it; nothing is recorded then,
        // and the caller asserts on the result.
        GameObject* gameObject = ScriptingObjectToObject<GameObject>(wrapper);
        if (gameObject)
            m_GameObjects.push_back(gameObject);
        return gameObject;
    }
    // The game object goes away without the test's clean-up.
    void Forget(GameObject* gameObject)
    {
        // Takes only the pointer out of the list and destroys nothing. Call it before the frame
        // that deletes the object, or the clean-up is left with a dangling pointer.
        m_GameObjects.erase(std::remove(m_GameObjects.begin(), m_GameObjects.end(), gameObject), m_GameObjects.end());
    }
    static std::vector<std::string> ComponentClasses(GameObject& gameObject)
    {
        // Descriptions are gathered in component index order, so comparing them with a Names list
        // checks the order of adding as well as the contents. A script component reads as its
        // script's name followed by "(Script)".
        std::vector<std::string> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(GetComponentDescription(*gameObject.GetComponentPtrAtIndex(i)));
        return classes;
    }
    static size_t GameObjectCount()
    {
        std::vector<Object*> all;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &all);
        return all.size();
    }

    // Set in SetUp and borrowed from the global bridge; the fixture does not free it.
    ScriptComponentBridge* m_Bridge = nullptr;
};

// Writing Names({...}) puts the list inside parentheses, which keeps its commas from splitting the
// arguments of the EXPECT_EQ macro.
typedef std::vector<std::string> Names;

// --- the bridge under the component rules ---

TEST_F(ScriptBridgeTest, AScriptsRequiredScriptIsAddedFirst)
{
    // The script names differ from the class names Helper and NeedsHelper. Component descriptions
    // show the script name, events the class name, so the two expectations below look different
    // for the same component.
    Script("Helper")->SetName("HelperScript");
    MonoScript* needs = Script("NeedsHelper");
    needs->SetName("NeedsScript");
    GameObject* p = NewGameObject("P");

    std::string error;
    ASSERT_NE(nullptr, AddComponentByClassID(*p, MonoBehaviour::kClassID, needs, &error)) << error;
    EXPECT_EQ(Names({"Transform", "HelperScript (Script)", "NeedsScript (Script)"}), ComponentClasses(*p));
    EXPECT_EQ(Events({"P.Helper.Awake", "P.NeedsHelper.Awake"}), Drain()) << "the requirement is added and awake first";

    // The second add brings the count from three to four: Transform, one Helper and two
    // NeedsHelper. The single Awake event confirms that no second Helper came along.
    ASSERT_NE(nullptr, AddComponentByClassID(*p, MonoBehaviour::kClassID, needs, &error)) << error;
    EXPECT_EQ(4, p->GetComponentCount()) << "a requirement already met is not added again";
    EXPECT_EQ(Events({"P.NeedsHelper.Awake"}), Drain());
}

TEST_F(ScriptBridgeTest, RequiredComponentsComeFromTheScriptClassesAttributes)
{
    struct Case
    {
        const char* className;
        const char* required;
    };
    // The query reports the types as the attributes declare them, even System.String, which cannot
    // be a component. Such an entry is dropped only when components are really added, which the
    // end of the test checks.
    const Case cases[] = {
        {"NeedsHelper", "Behaviours.Helper"},
        {"NeedsOtherAndHelper", "Behaviours.OtherScript Behaviours.Helper"},
        {"NeedsAString", "System.String Behaviours.Helper"},
        {"LifeCycle", ""},
    };
    for (const Case& c : cases)
    {
        std::string joined;
        for (const ScriptRequiredType& type : m_Bridge->GetRequiredComponents(ScriptClass("Behaviours", c.className)))
        {
            EXPECT_NE(nullptr, type.managedClass) << c.className << ": null entries are left out";
            // Joining into one string checks the order and the number of entries in a single
            // comparison, for example "Behaviours.OtherScript Behaviours.Helper".
            joined += (joined.empty() ? "" : " ") + type.namespaceName + "." + type.className;
        }
        EXPECT_EQ(c.required, joined) << c.className << " (own attributes first, then the bases')";
    }
    EXPECT_TRUE(m_Bridge->GetRequiredComponents(nullptr).empty());

    // A type that is no script component is skipped; the rest is added.
    Script("Helper");
    GameObject* p = NewGameObject("P");
    std::string error;
    ASSERT_NE(nullptr, AddComponentByClassID(*p, MonoBehaviour::kClassID, Script("NeedsAString"), &error)) << error;
    EXPECT_EQ(3, p->GetComponentCount()) << "Transform, Helper and the script";
}

TEST_F(ScriptBridgeTest, EditorScriptsAreRecognisedByTheirAttribute)
{
    MonoMethod* check = m_Manager->GetCommonClasses().checkIsEditorScript;
    ASSERT_NE(nullptr, check);
    // The answer is expected to hold for derived classes too: DerivedFromEditorOnly counts as an
    // editor script just as EditorOnly does.
    const std::pair<const char*, bool> cases[] = {
        {"EditorOnly", true}, {"DerivedFromEditorOnly", true}, {"LifeCycle", false}};
    for (const auto& c : cases)
    {
        MonoObject* result = InvokeMethodWithOptionalArgument(mono_method_get_class(check), nullptr, check,
                                                              ManagedType(c.first), nullptr);
        EXPECT_EQ(c.second, IsManagedBooleanTrue(result)) << c.first;
    }
}

TEST_F(ScriptBridgeTest, ScriptsAndScriptComponentsAreDescribed)
{
    MonoScript* life = Script("LifeCycle");
    // The lookups by name and by class must return this same MonoScript object, and an unknown
    // name or a null class gives nullptr instead of an error.
    EXPECT_EQ(life, m_Bridge->FindScriptByClassName("LifeCycle"));
    EXPECT_EQ(nullptr, m_Bridge->FindScriptByClassName("NoSuchScript"));
    EXPECT_EQ(life, m_Bridge->FindScriptByClass(life->GetClass()));
    EXPECT_EQ(nullptr, m_Bridge->FindScriptByClass(nullptr));

    ScriptDescription description = m_Bridge->DescribeScript(*life);
    EXPECT_EQ(kScriptTypeUsable, description.typeState);
    EXPECT_EQ(life->GetClass(), description.managedClass);
    EXPECT_FALSE(description.isGeneric);
    EXPECT_FALSE(description.isInterface);
    EXPECT_EQ(kScriptTypeAbstractOrInterface, m_Bridge->DescribeScript(*Script("AbstractScript")).typeState);
    // "GenericScript`1" is the runtime's metadata name for a generic class with one type
    // parameter; without the suffix the class would not be found.
    MonoScript* generic = CreateMonoScriptForClass(ScriptClass("Behaviours", "GenericScript`1"));
    ASSERT_NE(nullptr, generic);
    EXPECT_TRUE(m_Bridge->DescribeScript(*generic).isGeneric) << "a generic script class is recognised";

    GameObject* p = NewGameObject("P");
    std::string error;
    Component* added = AddComponentByClassName(*p, "LifeCycle", &error);
    ASSERT_NE(nullptr, added) << "a script class found by name: " << error;
    EXPECT_EQ(Events({"P.Awake", "P.OnEnable"}), Drain());
    EXPECT_EQ(life, m_Bridge->GetBehaviourScript(*added));
    EXPECT_EQ(life->GetClass(), m_Bridge->GetBehaviourScriptClass(*added));
    // The class known from the script and the class of the live managed instance are separate
    // queries, which must agree for a working component.
    EXPECT_EQ(life->GetClass(), m_Bridge->GetBehaviourInstanceClass(*added));
    EXPECT_EQ("Behaviours.LifeCycle", m_Bridge->GetScriptFullName(*added));
    EXPECT_FALSE(m_Bridge->IsBehaviourBeingDestroyed(*added));
    EXPECT_EQ(nullptr, AddComponentByClassName(*p, "NoSuchScript", &error));
    EXPECT_EQ("Can't add component because class 'NoSuchScript' doesn't exist!", error);

    // The bridge queries accept components of other kinds and answer with nullptr or an empty
    // string, so callers need not check the type first.
    Component* transform = p->QueryComponent<Transform>();
    EXPECT_EQ(nullptr, m_Bridge->GetBehaviourScript(*transform)) << "other components are no script components";
    EXPECT_EQ(nullptr, m_Bridge->GetBehaviourInstanceClass(*transform));
    EXPECT_EQ("", m_Bridge->GetScriptFullName(*transform));
    EXPECT_EQ(kScriptTypeClassNotDerived, m_Bridge->DescribeScript(*transform).typeState)
        << "an object that is no script is never usable as one";
}

TEST_F(ScriptBridgeTest, QueuedMessagesReachScriptMethods)
{
    GameObject* target = NewGameObject("Target");
    AddScript(*target, Script("Receiver"));
    // Drops whatever adding the script reported, so that the later comparison sees the dispatched
    // messages alone.
    Drain();
    // Queuing delivers nothing yet; the methods run inside DispatchQueuedMessages, in the order of
    // queuing. A null text still reaches Hello, whose event carries no argument. The two messages
    // that cannot be delivered are both reported on the console, so the first failure does not
    // stop the second from being handled.
    QueueScriptMessage("Target", "HelloString", "from native");
    QueueScriptMessage("Target", "Hello", nullptr);
    QueueScriptMessage("Target", "NoSuchMethod", "x");
    QueueScriptMessage("Nobody", "Hello", "");
    // The capture has to exist before the dispatch, because the delivery errors are printed during
    // it.
    ConsoleCapture console;
    DispatchQueuedMessages(GetMessageQueue());
    EXPECT_EQ(Events({"Target.HelloString(from native)", "Target.Hello"}), Drain());
    const std::string text = console.Text();
    EXPECT_NE(std::string::npos,
              text.find("SendMessage: object Target does not have receiver for function NoSuchMethod!"))
        << text;
    EXPECT_NE(std::string::npos, text.find("SendMessage: object Nobody not found!")) << text;
}

TEST_F(ScriptBridgeTest, MessagesToAllGameObjectsReachTheirScripts)
{
    GameObject* a = NewGameObject("A");
    AddScript(*a, Script("Receiver"));
    // B is created inactive but carries the same script, so a message sent to inactive objects too
    // would show up as a second event.
    GameObject* b = NewGameObject("B", false);
    AddScript(*b, Script("Receiver"));
    Drain();
    MessageData level;
    // The integer travels as the message's data and arrives as the script method's argument, hence
    // "(3)" in the event.
    level.SetInt(3);
    SendMessageToAllGameObjects(kOnLevelWasLoaded, level);
    EXPECT_EQ(Events({"A.OnLevelWasLoaded(3)"}), Drain()) << "active game objects only";
}

// --- internal calls ---

TEST_F(ScriptBridgeTest, TagQueriesFromScripts)
{
    // B1 is made before B2, and the expectations rely on that order: the single query returns B1
    // and the list reads "B1,B2". Hidden has the tag but is inactive, so it must appear in
    // neither.
    NewGameObject("B1")->SetTag(kBridgeBlockTag);
    NewGameObject("B2")->SetTag(kBridgeBlockTag);
    NewGameObject("Hidden", false)->SetTag(kBridgeBlockTag);
    NewGameObject("Plain");

    // A defined tag without a match gives null, while an undefined one raises an exception.
    // Untagged finds nothing although Plain was given no tag. A null tag is treated as an empty
    // name, which leaves two spaces in the message.
    const std::pair<const char*, const char*> single[] = {
        {"Block", "B1"},
        {"Untagged", "null"},
        {"MainCamera", "null"},
        {"NoSuchTag", "MirelEngine.MirelException|Tag: NoSuchTag is not defined!"},
        {nullptr, "MirelEngine.MirelException|Tag:  is not defined!"},
    };
    for (const auto& c : single)
        EXPECT_EQ(c.second, CallText("FindWithTag", {Text(c.first)})) << (c.first ? c.first : "null tag");

    // Here a defined tag without a match gives an empty array, not null: the text is "GameObject:"
    // with no names after it.
    const std::pair<const char*, const char*> all[] = {
        {"Block", "GameObject:B1,B2"},
        {"Untagged", "GameObject:"},
        {"NoSuchTag", "MirelEngine.MirelException|Tag: NoSuchTag is not defined!"},
    };
    for (const auto& c : all)
        EXPECT_EQ(c.second, CallText("FindAllWithTag", {Text(c.first)})) << c.first;
}

TEST_F(ScriptBridgeTest, GameObjectsMadeByScripts)
{
    // These are passed by address as managed bool arguments, so they must have Mono's one-byte
    // boolean type.
    MonoBoolean no = 0, yes = 1;
    GameObject* made = Adopt(Call("Create", {Text("Made"), &no}));
    ASSERT_NE(nullptr, made) << "the managed object is bound to a new game object";
    EXPECT_STREQ("Made", made->GetName());
    EXPECT_TRUE(made->IsActive());
    EXPECT_EQ(Names({"Transform"}), ComponentClasses(*made));

    GameObject* unnamed = Adopt(Call("Create", {nullptr, &no}));
    ASSERT_NE(nullptr, unnamed);
    EXPECT_STREQ("New Game Object", unnamed->GetName());

    // Named before the call because the flag makes Create add this script as well, and the
    // component list shows the script's name.
    Script("LifeCycle")->SetName("LifeScript");
    GameObject* scripted = Adopt(Call("Create", {Text("Scripted"), &yes}));
    ASSERT_NE(nullptr, scripted);
    EXPECT_EQ(Names({"Transform", "LifeScript (Script)"}), ComponentClasses(*scripted));
    EXPECT_EQ(Events({"Scripted.Awake", "Scripted.OnEnable"}), Drain());

    // A null result alone would not reveal a native object made and then left behind, so the count
    // is compared too. It is taken after the objects above exist.
    const size_t before = GameObjectCount();
    for (int type : {5, -1})
        EXPECT_EQ("null", CallText("Primitive", {&type})) << "primitive type " << type;
    EXPECT_EQ(before, GameObjectCount()) << "an unknown primitive type makes nothing";
}

TEST_F(ScriptBridgeTest, AddingComponentsFromScripts)
{
    Script("LifeCycle");
    Script("Helper");
    Script("NeedsHelper");
    GameObject* p = NewGameObject("P");
    MonoObject* wrapper = GetManagedWrapper(p);
    MonoBoolean no = 0;
    // Not adopted, because the native object is destroyed a few lines below. The managed object
    // outlives it, which gives the table a wrapper with nothing behind it.
    MonoObject* doomed = Call("Create", {Text("Doomed"), &no});
    GameObject* doomedObject = ScriptingObjectToObject<GameObject>(doomed);
    ASSERT_NE(nullptr, doomedObject);
    DestroyGameObject(doomedObject);

    // One capture spans all the cases, so its counts add up. Expecting exactly 1 works because the
    // logged texts in the table differ from one another.
    ScriptLogCapture log;
    struct Case
    {
        MonoObject* gameObject;
        const char* name;
        const char* outcome;
        const char* logged;
    };
    // Failures that concern the class return null and log a message, while a dead game object
    // raises an exception. The first case really adds LifeCycle to P, and the component list after
    // the loop depends on that.
    const Case cases[] = {
        {wrapper, "LifeCycle", "LifeCycle", nullptr},
        {wrapper, "MirelEngine.Transform", "null",
         "Can't add component 'Transform' to P because such a component is already added to the game object!"},
        {wrapper, "NoSuchClass", "null", "Can't add component because class 'NoSuchClass' doesn't exist!"},
        {wrapper, nullptr, "null", "Can't add component because class '' doesn't exist!"},
        {doomed, "LifeCycle", "System.NullReferenceException|", nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.outcome, CallText("AddByName", {c.gameObject, Text(c.name)})) << (c.name ? c.name : "null name");
        if (c.logged)
        {
            EXPECT_EQ(1, log.Count(c.logged)) << c.logged;
        }
    }

    EXPECT_EQ("NeedsHelper", CallText("AddByType", {wrapper, ManagedType("NeedsHelper")}));
    EXPECT_EQ(Names({"Transform", "LifeCycle (Script)", "Helper (Script)", "NeedsHelper (Script)"}),
              ComponentClasses(*p))
        << "the required script comes first";
    // A null type merely gives null, unlike the dead game object on the next call, which raises an
    // exception.
    EXPECT_EQ("null", CallText("AddByType", {wrapper, nullptr}));
    EXPECT_EQ("System.NullReferenceException|", CallText("AddByType", {doomed, ManagedType("LifeCycle")}));
}

TEST_F(ScriptBridgeTest, DestroyFromScriptsDisablesAtOnceAndDestroysAtTheDelayedCall)
{
    GameObject* p = NewGameObject("P");
    AddScript(*p, Script("LifeCycle"));
    GameObject* c = NewGameObject("C");
    c->QueryComponent<Transform>()->SetParent(p->QueryComponent<Transform>());
    AddScript(*c, Script("LifeCycle"));
    // Lets a frame pass before the drain, so that events from adding the scripts and from their
    // first frame do not mix with the OnDisable events expected below.
    Frame();
    Drain();
    // The IDs are kept because p and c dangle once the objects are destroyed; looking up an ID
    // stays valid and gives nullptr then.
    const int parentID = p->GetInstanceID();
    const int childID = c->GetInstanceID();

    float now = 0.0f;
    EXPECT_EQ("none", CallText("Destroy", {GetManagedWrapper(p), &now}));
    EXPECT_EQ(Events({"P.OnDisable", "C.OnDisable"}), Drain()) << "the game object's and its child's behaviours stop";
    EXPECT_NE(nullptr, Object::LookupInstanceID(parentID)) << "destruction waits for the delayed calls";
    // Both objects go in the coming frame, the child along with its parent, so both must leave the
    // clean-up list first.
    Forget(p);
    Forget(c);
    Frame();
    EXPECT_EQ(nullptr, Object::LookupInstanceID(parentID));
    EXPECT_EQ(nullptr, Object::LookupInstanceID(childID)) << "with its hierarchy";

    GameObject* q = NewGameObject("Q");
    MonoBehaviour* script = AddScript(*q, Script("LifeCycle"));
    const int scriptID = script->GetInstanceID();
    Frame();
    Drain();
    float later = 1.0f;
    EXPECT_EQ("none", CallText("Destroy", {script->GetInstance(), &later}));
    EXPECT_TRUE(Drain().empty()) << "a delay disables nothing at once";
    // Two frames of 0.3 s make 0.6 s, short of the 1.0 s delay. The next two bring it to 1.2 s,
    // and the component must be gone by then.
    Frames(2, 0.3);
    EXPECT_NE(nullptr, Object::LookupInstanceID(scriptID)) << "0.6 s of the delay";
    Frames(2, 0.3);
    EXPECT_EQ(nullptr, Object::LookupInstanceID(scriptID)) << "the delay has passed";
    EXPECT_EQ(Names({"Transform"}), ComponentClasses(*q)) << "only the component went";

    MonoObject* transformWrapper = GetManagedWrapper(q->QueryComponent<Transform>());
    EXPECT_EQ("none", CallText("DestroyObject", {transformWrapper}));
    // The call above succeeds without complaint; the refusal comes when the delayed destruction is
    // carried out, so a capture started just before the frame still catches it.
    ScriptLogCapture log;
    Frame();
    EXPECT_EQ(Names({"Transform"}), ComponentClasses(*q)) << "the destroy rules still hold for scripts";
    EXPECT_FALSE(log.Entries().empty()) << "the refusal is logged";

    EXPECT_EQ("none", CallText("Destroy", {nullptr, &now})) << "null is ignored";
    MonoBoolean no = 0;
    MonoObject* dead = Call("Create", {Text("Dead"), &no});
    DestroyGameObject(ScriptingObjectToObject<GameObject>(dead));
    EXPECT_EQ("none", CallText("Destroy", {dead, &now})) << "a dead object is ignored";
    // Runs the delayed calls once more within the test, so a destruction wrongly queued for the
    // null or dead object would be carried out here.
    Frame();
}

TEST_F(ScriptBridgeTest, MainCameraIsTheFirstEnabledTaggedCamera)
{
    EXPECT_EQ("null", CallText("MainCamera", {}));
    std::string error;
    GameObject* off = NewGameObject("Off");
    // A static_cast keeps a null pointer null, so the assertion after it still detects a failed
    // add.
    Behaviour* offCamera =
        static_cast<Behaviour*>(AddComponentByClassID(*off, ScriptTestCamera::kClassID, nullptr, &error));
    ASSERT_NE(nullptr, offCamera) << error;
    off->SetTag(kMainCameraTag);
    GameObject* on = NewGameObject("On");
    ASSERT_NE(nullptr, AddComponentByClassID(*on, ScriptTestCamera::kClassID, nullptr, &error)) << error;
    on->SetTag(kMainCameraTag);

    // Both cameras are enabled and tagged at this point; the one added first is returned.
    EXPECT_EQ("Camera of Off", CallText("MainCamera", {}));
    offCamera->SetEnabled(false);
    EXPECT_EQ("Camera of On", CallText("MainCamera", {})) << "a disabled camera is skipped";
    // The camera on On stays enabled and only its game object becomes inactive. With the camera on
    // Off already disabled, no candidate is left.
    on->Deactivate(0);
    EXPECT_EQ("null", CallText("MainCamera", {})) << "a camera of an inactive game object is not found";
}

} // namespace
} // namespace MirelTest
