// Script components: binding, life-cycle order across frames, update lists,
// exceptions and destruction.

#include "ScriptTestSupport.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

namespace MirelTest
{
namespace
{

// Adds nothing to ScriptTest except a suite name of its own, so a failure here is listed under
// script components.
class ScriptComponentTest : public ScriptTest
{
};

// Puts each event on its own line, so a failed comparison of long frame lists prints as a readable
// timeline. An empty list gives an empty string.
std::string JoinComponentEvents(const Events& events)
{
    std::string text;
    for (const std::string& event : events)
        text += event + "\n";
    return text;
}

// Drain returns plain names such as "A.Awake", while Frames puts the pass in front, as in
// "update:A.Update", and marks each frame with its number. The Start pass shows up in frame 1
// alone; frames 2 and 3 repeat fixed, update and late in that order.
TEST_F(ScriptComponentTest, LifeCycleOrderAcrossFrames)
{
    GameObject* a = NewGameObject("A");
    LoadScript(*a, Script("LifeCycle"));
    EXPECT_EQ(Events({"A.Awake", "A.OnEnable"}), Drain())
        << "with OnEnable, Awake and OnEnable run at once while the component joins the lists";

    const Events frames = Frames(3);
    const Events expected = {
        "frame 1",           "start:A.Start", "fixed:A.FixedUpdate", "update:A.Update",
        "late:A.LateUpdate", "frame 2",       "fixed:A.FixedUpdate", "update:A.Update",
        "late:A.LateUpdate", "frame 3",       "fixed:A.FixedUpdate", "update:A.Update",
        "late:A.LateUpdate",
    };
    EXPECT_EQ(expected, frames) << JoinComponentEvents(frames);

    DestroyGameObject(a);
    EXPECT_EQ(Events({"A.OnDisable", "A.OnDestroy"}), Drain()) << "destroying the game object";
    // The frame number goes on counting within a test: three frames have run, so this one is
    // number 4. The marker standing alone proves that the destroyed component left its lists.
    EXPECT_EQ(Events({"frame 4"}), Frames(1)) << "nothing runs for a destroyed component";
}

// The load itself runs no script method here, unlike the LifeCycle script above, whose OnEnable
// makes Awake run during the load. Awake then appears under the start pass of frame 1, and frame 2
// holds Update alone.
TEST_F(ScriptComponentTest, WithoutOnEnableAwakeWaitsForTheFirstDelayedCallPoint)
{
    GameObject* b = NewGameObject("B");
    LoadScript(*b, Script("NoOnEnable"));
    EXPECT_TRUE(Drain().empty()) << "no script method runs during the load";
    const Events frames = Frames(2);
    const Events expected = {
        "frame 1", "start:B.Awake", "start:B.Main", "start:B.Start", "update:B.Update", "frame 2", "update:B.Update",
    };
    EXPECT_EQ(expected, frames) << "Awake comes ahead of the pending Start, then Main and Start before Update\n"
                                << JoinComponentEvents(frames);
}

// The script switches itself off inside Awake, so the enabled state has to be looked at again once
// Awake returns. Relying on the state from before the call would give an extra OnEnable and a
// place in the update lists.
TEST_F(ScriptComponentTest, DisabledDuringAwakeGetsNoOnEnable)
{
    GameObject* d = NewGameObject("D");
    MonoBehaviour* behaviour = LoadScript(*d, Script("DisablesInAwake"));
    EXPECT_EQ(Events({"D.Awake"}), Drain());
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(Events({"frame 1"}), Frames(1)) << "and joins no update list";
}

TEST_F(ScriptComponentTest, AThrowingConstructorIsLoggedAndTheInstanceStays)
{
    // The capture has to exist before AddScript, because the constructor runs, and throws, while
    // the component gets its instance.
    ScriptLogCapture log;
    GameObject* c = NewGameObject("C");
    MonoBehaviour* behaviour = AddScript(*c, Script("ThrowingConstructor"));
    EXPECT_TRUE(log.Contains("constructor failed on purpose"));
    EXPECT_TRUE(behaviour->IsInstanceAlive());
    // The failed constructor does not bar the instance from the update lists: its Update still
    // runs in the next frame.
    EXPECT_EQ(Events({"frame 1", "update:C.Update"}), Frames(1));
}

TEST_F(ScriptComponentTest, ChangingTheScriptRebindsInPlace)
{
    GameObject* a = NewGameObject("A");
    MonoBehaviour* behaviour = LoadScript(*a, Script("LifeCycle"));
    Frames(1);
    // Empties the record of the first script's events, so the next check sees only what SetScript
    // causes.
    Drain();
    behaviour->SetScript(Script("NoOnEnable"));
    EXPECT_EQ(Events({"A.OnDisable"}), Drain()) << "the old instance leaves its lists";
    EXPECT_EQ("Behaviours.NoOnEnable", behaviour->GetScriptFullName());
    // Built before Frames runs, since running a frame advances the counter. One frame has passed,
    // so the text is "frame 2".
    const std::string frame = "frame " + std::to_string(m_FrameNumber + 1);
    EXPECT_EQ(Events({frame, "update:A.Update"}), Frames(1))
        << "the new instance joins the lists of its own methods; Awake and Start ran once in the component's life";
}

// Here the script is added with AddScript, which calls Awake even without an OnEnable method; the
// same script brought in by LoadScript waits for the first delayed call.
TEST_F(ScriptComponentTest, AddedAtRunTimeAwakesAtOnceAndStartsBeforeItsFirstUpdate)
{
    GameObject* c = NewGameObject("C");
    AddScript(*c, Script("NoOnEnable"));
    EXPECT_EQ(Events({"C.Awake"}), Drain()) << "awake mode 4 calls Awake at once";
    // An Update pass before the delayed-call point still sees Start first.
    GetBehaviourManager().Update();
    // The events carry no "update:" prefix because the manager was called directly and not through
    // Frames. The Update pass has to run the pending Main and Start itself, or C.Update would come
    // first.
    EXPECT_EQ(Events({"C.Main", "C.Start", "C.Update"}), Drain());
    EXPECT_EQ(Events({"frame 1", "update:C.Update"}), Frames(1)) << "Start and Main run once only";
}

// Neither the load nor a whole frame wakes the script while its game object is inactive.
// Activation then runs Awake inside the call, without waiting for the next frame.
TEST_F(ScriptComponentTest, ActivatingTheGameObjectAwakesAtOnce)
{
    GameObject* d = NewGameObject("D", false);
    LoadScript(*d, Script("NoOnEnable"));
    EXPECT_TRUE(Drain().empty()) << "an inactive game object's script does not awake";
    EXPECT_EQ(Events({"frame 1"}), Frames(1)) << "nor run";
    d->Activate();
    EXPECT_EQ(Events({"D.Awake"}), Drain()) << "activation (mode 8) awakes at once";
}

// Start runs up to its first yield in the start pass of frame 1. The rest is resumed in frame 2,
// in the pass after Update, which gives "afterupdate:after null".
TEST_F(ScriptComponentTest, StartAsACoroutineResumesInLaterFrames)
{
    AddScript(*NewGameObject("S"), Script("CoroutineStart"));
    const Events frames = Frames(2);
    EXPECT_EQ(Events({"frame 1", "start:Start", "frame 2", "afterupdate:after null"}), frames)
        << JoinComponentEvents(frames);
}

// Components are added in the order 0, 100, -1, 0 and must update as -1, 0, 0, 100. Equal orders
// keep the order of adding, so Zero1 stays ahead of Zero2.
TEST_F(ScriptComponentTest, UpdateOrderFollowsExecutionOrder)
{
    GameObject* gameObject = NewGameObject("G");
    (void)gameObject;
    AddScript(*NewGameObject("Zero1"), Script("Ordered", 0));
    AddScript(*NewGameObject("Late"), Script("Ordered", 100));
    AddScript(*NewGameObject("Early"), Script("Ordered", -1));
    AddScript(*NewGameObject("Zero2"), Script("Ordered", 0));
    Drain();
    EXPECT_EQ(
        Events({"frame 1", "update:Early.Update", "update:Zero1.Update", "update:Zero2.Update", "update:Late.Update"}),
        Frames(1));
}

TEST_F(ScriptComponentTest, AThrowingScriptIsLoggedAndTheFrameGoesOn)
{
    AddScript(*NewGameObject("First"), Script("Throwing"));
    AddScript(*NewGameObject("Second"), Script("Ordered"));
    // Created after both scripts were added, so the count below covers the two frames and nothing
    // from the setup.
    ScriptLogCapture log;
    const Events frames = Frames(2);
    EXPECT_EQ(Events({"frame 1", "update:First.Update", "update:Second.Update", "frame 2", "update:First.Update",
                      "update:Second.Update"}),
              frames)
        << "the failing Update fails again every frame; the others still run";
    // One entry for each of the two frames. This is an ASSERT because the next line indexes the
    // first entry.
    ASSERT_EQ(2u, log.Entries().size());
    const ScriptLogCapture::Entry entry = log.Entries()[0];
    EXPECT_NE(std::string::npos, entry.message.find("InvalidOperationException: Update failed on purpose"))
        << entry.message;
    EXPECT_NE(std::string::npos, entry.stackTrace.find("Behaviours.Throwing.Update"))
        << "logged with its stack trace: " << entry.stackTrace;
    EXPECT_EQ(kLogTypeException, entry.logType);
}

TEST_F(ScriptComponentTest, UnusableScriptsAreReportedAndTheirComponentsStayInert)
{
    struct Case
    {
        const char* className;
        std::string message;
    };
    // Each class name goes with the whole message expected for it: no such class, an abstract
    // class, and a class of the wrong base.
    const Case cases[] = {
        {"NoSuchClass", "The class defined in script file named 'NoSuchClass' does not match the file name!"},
        {"AbstractScript", "The class in script file named 'AbstractScript' is abstract. Change script to be not "
                           "abstract!"},
        {"NotAScript", "The class defined in the script is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the messages of earlier cases out of the count of
        // exactly one.
        ScriptLogCapture log;
        GameObject* gameObject = NewGameObject(c.className);
        MonoBehaviour* behaviour = LoadScript(*gameObject, Script(c.className));
        EXPECT_EQ(1, log.Count(c.message)) << c.className;
        EXPECT_EQ(nullptr, behaviour->GetInstance()) << c.className << ": no instance";
        // A component without an instance still reads as enabled; it stays idle because there is
        // nothing to call, not because it was switched off.
        EXPECT_TRUE(behaviour->GetEnabled());
        const std::string frame = "frame " + std::to_string(m_FrameNumber + 1);
        EXPECT_EQ(Events({frame}), Frames(1)) << c.className;
        DestroyGameObject(gameObject);
    }
    ScriptLogCapture log;
    GameObject* gameObject = NewGameObject("Missing");
    LoadScript(*gameObject, nullptr);
    EXPECT_EQ(1, log.Count("The referenced script on this Behaviour is missing!"))
        << "setting a null script while playing reports the missing script";
}

// Both ways of switching off, on the component and on its game object, give OnDisable. Coming back
// gives OnEnable alone, and frame 3 has no start entry.
TEST_F(ScriptComponentTest, DisablingLeavesTheListsAndEnablingReturns)
{
    GameObject* a = NewGameObject("A");
    MonoBehaviour* behaviour = AddScript(*a, Script("LifeCycle"));
    Frames(1);
    behaviour->SetEnabled(false);
    EXPECT_EQ(Events({"A.OnDisable"}), Drain());
    EXPECT_EQ(Events({"frame 2"}), Frames(1)) << "a disabled component runs nothing";
    behaviour->SetEnabled(true);
    EXPECT_EQ(Events({"A.OnEnable"}), Drain()) << "Awake is not called twice";
    EXPECT_EQ(Events({"frame 3", "fixed:A.FixedUpdate", "update:A.Update", "late:A.LateUpdate"}), Frames(1))
        << "Start is not called twice";
    a->Deactivate();
    EXPECT_EQ(Events({"A.OnDisable"}), Drain()) << "deactivating the game object disables it too";
}

TEST_F(ScriptComponentTest, DestroyedBeforeAwakeGetsNoDisableOrDestroy)
{
    GameObject* late = NewGameObject("Late");
    MonoBehaviour* behaviour = LoadScript(*late, Script("LateAwake"));
    // This precondition gives the test its meaning: the object must be destroyed while its Awake
    // is still pending.
    EXPECT_FALSE(behaviour->GetDidAwake());
    DestroyGameObject(late);
    EXPECT_TRUE(Drain().empty()) << "OnDisable and OnDestroy depend on Awake having run";
    EXPECT_EQ(Events({"frame 1"}), Frames(1)) << "the pending Awake is dropped with its component";
}

TEST_F(ScriptComponentTest, SecondWillDestroyLogsAndCallsNothing)
{
    GameObject* gameObject = NewGameObject("Twice");
    MonoBehaviour* behaviour = AddScript(*gameObject, Script("LateAwake"));
    Drain();
    // Called directly, so the component is told of its destruction but still exists for the second
    // call.
    behaviour->WillDestroyComponent();
    EXPECT_EQ(Events({"Twice.OnDestroy"}), Drain());
    // The capture starts after the first call, so the single message counted below belongs to the
    // second.
    ScriptLogCapture log;
    behaviour->WillDestroyComponent();
    EXPECT_EQ(1, log.Count("DestroyImmediate should not be called on the same game object when destroying a "
                           "MonoBehaviour"));
    EXPECT_TRUE(Drain().empty());
}

// An object without a game object gets the reverse of the component order: OnEnable comes before
// Awake.
TEST_F(ScriptComponentTest, ScriptObjectsGetOnEnableThenAwake)
{
    MonoBehaviour* asset = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    asset->SetScript(PPtr<MonoScript>(Script("AnAsset")));
    asset->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(asset->IsScriptableObject());
    EXPECT_EQ(Events({"AnAsset.OnEnable", "AnAsset.Awake"}), Drain());
    asset->SetName("named asset");
    EXPECT_STREQ("named asset", asset->GetName()) << "without a game object the component keeps its own name";
    // No game object owns this object, so the test has to destroy it itself.
    DestroySingleObject(asset);
}

TEST_F(ScriptComponentTest, DestroyingAScriptReleasesItsComponentsInstances)
{
    GameObject* a = NewGameObject("A");
    MonoScript* script = Script("NoOnEnable");
    MonoBehaviour* behaviour = LoadScript(*a, script);
    // Without this check the null test below would also pass for a component that never had an
    // instance.
    ASSERT_NE(nullptr, behaviour->GetInstance());
    // The component outlives its script here, so everything it took from the script's class has to
    // be dropped. The local script pointer must not be used after this line.
    DestroySingleObject(script);
    EXPECT_EQ(nullptr, behaviour->GetInstance()) << "the component lets go of the script's class";
    EXPECT_EQ(nullptr, behaviour->GetCachedMethod(kUpdate)) << "and of its method cache";
    EXPECT_EQ(Events({"frame 1"}), Frames(1)) << "its pending Awake and Start were cancelled";
}

} // namespace
} // namespace MirelTest
