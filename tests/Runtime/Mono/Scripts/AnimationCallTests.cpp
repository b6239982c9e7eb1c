// Animations as scripts reach them: events fired into C# methods with each
// kind of argument, the state calls and their enumerator, the state wrapper's
// life, SampleAnimation and PlayAnimation, and a script field that a float
// curve drives.

#include "ScriptTestSupport.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/FixtureCall.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptLogCapture.h"

namespace MirelTest
{
namespace
{

// The %s takes the method name and the class name is fixed, so with snprintf the tests build the
// whole two-line text. A report that names any other script class does not match it.
const char kBadSignature[] = "Failed to call AnimationEvent %s of class EventReceiver.\nThe function must have either "
                             "0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and "
                             "AnimationEvent.";

// Each test starts with a "Walker" that carries an EventReceiver script and an Animation with two
// states. Tests fire events or call the script class AnimationCalls, then compare what the scripts
// recorded.
class AnimationCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The classes are registered first because Object::Produce below creates the manager, the
        // clip and the component by class ID.
        RegisterClassesForTest<Animation, AnimationClip, AnimationManager, NotificationManager>();
        ScriptTest::SetUp();
        Animation::InitializeClass();
        // The playing flag is global, so the old value is kept for TearDown to put back.
        m_WasPlaying = IsGamePlaying();
        SetIsGamePlaying(true);
        m_Manager = static_cast<AnimationManager*>(Object::Produce(AnimationManager::kClassID));
        SetManagerInContext(kAnimationManagerSlot, m_Manager);
        m_Walker = NewGameObject("Walker");
        m_Receiver = AddScript(*m_Walker, Script("EventReceiver"));
        m_Clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID));
        m_Clip->SetName("walk");
        m_Clip->SetWrapMode(kWrapModeLoop);
        // The x position goes from 0 at 0 s to 2 at 1 s and is 1 halfway.
        // SampleAnimationUsesTheClipsWrapModeAndRefusesNull relies on these numbers.
        Vector3Curve slide;
        slide.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        slide.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(2, 0, 0)));
        m_Clip->GetPositionCurves().push_back(slide);
        // The clip is awoken only after its name, wrap mode and curve are in place, as if all of
        // them had been read from disk.
        m_Clip->AwakeObject(kDidLoadFromDisk);
        // The same clip is listed twice to get two states. Fire uses state 0, and the state tests
        // rely on a count of 2 and on index 1 being valid.
        m_Animation = AddAnimation(m_Walker, {m_Clip, m_Clip});
    }

    void TearDown() override
    {
        ScriptTest::TearDown();
        // The lookup goes by ID because m_Clip would dangle if the clip had already been
        // destroyed. Only a clip that still exists is destroyed here.
        if (Object::LookupInstanceID(m_ClipID))
            DestroySingleObject(m_Clip);
        SetManagerInContext(kAnimationManagerSlot, nullptr);
        DestroySingleObject(m_Manager);
        Animation::CleanupClass();
        SetIsGamePlaying(m_WasPlaying);
    }

    // Builds the component with its clips already set, then adds it to the object and awakens it.
    // An empty list gives an Animation without states or a default clip. The ID recorded for
    // TearDown is that of m_Clip, not of the clips passed in.
    Animation* AddAnimation(GameObject* gameObject, std::vector<AnimationClip*> clips)
    {
        m_ClipID = m_Clip->GetInstanceID();
        Animation* animation = static_cast<Animation*>(Object::Produce(Animation::kClassID));
        Animation::Clips list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation->SetClips(list);
        // front() on an empty list would be undefined, so the default clip is set only when there
        // is one.
        if (!clips.empty())
            animation->SetClip(PPtr<AnimationClip>(clips.front()));
        gameObject->AddComponentInternal(animation);
        animation->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return animation;
    }

    // Fires one event of the function into the walker; what the receivers
    // recorded.
    Events Fire(AnimationEvent event, bool* delivered = nullptr)
    {
        // Records left from setup or an earlier call are thrown away, so the result holds only
        // what this event caused.
        Drain();
        const bool result = FireAnimationEvent(event, *m_Animation->GetStates()[0], *m_Animation);
        if (delivered)
            *delivered = result;
        return Drain();
    }
    // The parameters keep their defaults, so a test sets only the one it is about.
    static AnimationEvent Event(const char* function)
    {
        AnimationEvent event;
        event.functionName = function;
        return event;
    }

    // Finds the method by its name and number of arguments. Each call overwrites m_Thrown, so a
    // test must check it before calling again; it is empty when nothing was thrown.
    MonoObject* Call(const char* method, std::vector<void*> arguments)
    {
        const FixtureOutcome outcome =
            InvokeFixture(ScriptMethod("Behaviours", "AnimationCalls", method, int(arguments.size())),
                          std::string("AnimationCalls.") + method, arguments);
        m_Thrown = outcome.ExceptionClassAndMessage();
        return outcome.result;
    }
    // A call without a result also reads as false, so a test that expects false can't tell the two
    // apart without m_Thrown.
    bool CallBool(const char* method, std::vector<void*> arguments)
    {
        MonoObject* boxed = Call(method, arguments);
        return boxed && *static_cast<MonoBoolean*>(mono_object_unbox(boxed));
    }
    // The -1 marks a call without a result and so can't be taken for a real count of 0.
    int CallInt(const char* method, std::vector<void*> arguments)
    {
        MonoObject* boxed = Call(method, arguments);
        return boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }

    bool m_WasPlaying = false;
    AnimationManager* m_Manager = nullptr;
    GameObject* m_Walker = nullptr;
    MonoBehaviour* m_Receiver = nullptr;
    AnimationClip* m_Clip = nullptr;
    // Kept beside the pointer so that TearDown can ask whether the clip still exists without
    // reading through m_Clip.
    int m_ClipID = 0;
    Animation* m_Animation = nullptr;
    std::string m_Thrown;
};

TEST_F(AnimationCallTest, EventsPassTheirArgumentByTheReceiversParameter)
{
    GameObject* target = NewGameObject("Target");
    struct Case
    {
        const char* function;
        std::function<void(AnimationEvent&)> set;
        const char* recorded;
    };
    // The parameter type of the C# method decides which event field is passed: the enum case
    // travels in intParameter, where 4 arrives as PingPong. ObjectArgument runs twice, without and
    // with a reference.
    const Case cases[] = {
        {"NoArgument", [](AnimationEvent&) {}, "Walker none"},
        {"IntArgument", [](AnimationEvent& e) { e.intParameter = 7; }, "Walker int 7"},
        {"FloatArgument", [](AnimationEvent& e) { e.floatParameter = 2.5f; }, "Walker float 2.5"},
        {"StringArgument", [](AnimationEvent& e) { e.data = "hi"; }, "Walker string hi"},
        {"EnumArgument", [](AnimationEvent& e) { e.intParameter = 4; }, "Walker enum PingPong"},
        {"ObjectArgument", [](AnimationEvent&) {}, "Walker object null"},
        {"ObjectArgument", [target](AnimationEvent& e) { e.objectReferenceParameter = PPtr<Object>(target); },
         "Walker object Target"},
        {"EventArgument", [](AnimationEvent&) {}, "Walker event"},
    };
    for (const Case& c : cases)
    {
        // A fresh event for each case keeps one case's parameter from showing up in the next.
        AnimationEvent event = Event(c.function);
        c.set(event);
        EXPECT_EQ(Events{c.recorded}, Fire(event)) << c.function;
    }
    // The event object a receiver kept points at no native event any more.
    MonoObject* kept = Call("LastEvent", {});
    // The managed event's first field holds the native pointer. The native event lived only for
    // the duration of Fire, so the pointer must be null by now or a script that kept the object
    // would read freed memory.
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(nullptr, ReadFirstField<AnimationEvent*>(kept, mono_object_get_class(kept)));
}

TEST_F(AnimationCallTest, UnsupportedReceiversAreReportedAndSkippedAndThrowsAreLogged)
{
    AddScript(*m_Walker, Script("OtherReceiver"));
    LogCapture log;
    // Neither method takes a supported parameter list, so nothing is recorded and the report
    // appears exactly once for each.
    for (const char* function : {"BoolArgument", "TwoArguments"})
    {
        EXPECT_TRUE(Fire(Event(function)).empty()) << function;
        char expected[512];
        std::snprintf(expected, sizeof(expected), kBadSignature, function);
        EXPECT_EQ(1, log.Count(expected)) << function;
    }
    ScriptLogCapture scriptLog;
    // EventReceiver comes first and throws. Its exception goes to the script log and must not end
    // the loop over the receivers.
    EXPECT_EQ(Events{"Walker other after throw"}, Fire(Event("Throwing"))) << "the next receiver still runs";
    EXPECT_TRUE(scriptLog.Contains("thrown by Walker"));
}

TEST_F(AnimationCallTest, EveryScriptWithTheMethodReceivesInComponentOrder)
{
    AddScript(*m_Walker, Script("OtherReceiver"));
    // EventReceiver was added in SetUp and OtherReceiver just now, so their records must come in
    // that order.
    EXPECT_EQ((Events{"Walker none", "Walker other none"}), Fire(Event("NoArgument")));
}

TEST_F(AnimationCallTest, AReturnedEnumeratorRunsAsACoroutine)
{
    // The part before the first yield runs inside the event call itself; the rest waits for the
    // next frame.
    EXPECT_EQ(Events{"Walker routine start"}, Fire(Event("Routine")));
    EXPECT_EQ(Events{"afterupdate:Walker routine resumed"}, Frame());
}

TEST_F(AnimationCallTest, AnInactiveGameObjectCallsNothing)
{
    m_Walker->Deactivate();
    // Starts as true so that the false below can only come from FireAnimationEvent.
    bool delivered = true;
    EXPECT_TRUE(Fire(Event("NoArgument"), &delivered).empty());
    EXPECT_FALSE(delivered);
}

TEST_F(AnimationCallTest, StateCallsCheckTheirIndexAndKeepOneWrapperPerState)
{
    MonoObject* walker = GetManagedWrapper(m_Walker);
    EXPECT_EQ(2, CallInt("StateCount", {walker}));
    EXPECT_TRUE(CallBool("SameWrapperTwice", {walker}));
    EXPECT_EQ("", m_Thrown);

    // With no step the enumerator still stands before the first state, at -1. Three steps lead
    // over 0 and 1 to 2, which equals the count of two states.
    int steps = 0;
    Call("CurrentAt", {walker, &steps});
    EXPECT_EQ("MirelEngine.MirelException|Animation State out of bounds!", m_Thrown) << "index -1";
    steps = 3;
    Call("CurrentAt", {walker, &steps});
    EXPECT_EQ("MirelEngine.MirelException|Animation State out of bounds!", m_Thrown) << "index = count";

    // The wrapper of a state that has gone equals null.
    int index = 1;
    MonoObject* state = Call("StateAt", {GetManagedWrapper(m_Animation), &index});
    ASSERT_NE(nullptr, state);
    EXPECT_FALSE(CallBool("IsNullState", {state}));
    // The states go with their component. The managed wrapper lives on, and its comparison with
    // null has to notice that.
    DestroyObjectHighLevel(m_Animation);
    EXPECT_TRUE(CallBool("IsNullState", {state}));
}

TEST_F(AnimationCallTest, AnAnimationWithoutStatesEnumeratesNothing)
{
    GameObject* idle = NewGameObject("Idle");
    AddAnimation(idle, {});
    EXPECT_FALSE(CallBool("FirstMoveNext", {GetManagedWrapper(idle)}));
    EXPECT_EQ(0, CallInt("StateCount", {GetManagedWrapper(idle)}));
}

TEST_F(AnimationCallTest, SampleAnimationUsesTheClipsWrapModeAndRefusesNull)
{
    GameObject* pose = NewGameObject("Pose");
    float time = 1.5f;
    Call("Sample", {GetManagedWrapper(pose), GetManagedWrapper(m_Clip), &time});
    EXPECT_EQ("", m_Thrown);
    // The clip loops, so 1.5 s wraps to 0.5 s, where x is halfway between 0 and 2. Clamping to the
    // end would give 2.
    EXPECT_FLOAT_EQ(1.0f, pose->QueryComponent<Transform>()->GetLocalPosition().x) << "looped to 0.5";
    Call("Sample", {GetManagedWrapper(pose), nullptr, &time});
    // The first 30 characters are the class name and the separator, so the wording of the message
    // doesn't matter.
    EXPECT_EQ("System.NullReferenceException|", m_Thrown.substr(0, 30));

    LogCapture log;
    Call("Play", {GetManagedWrapper(pose), GetManagedWrapper(m_Clip)});
    EXPECT_EQ("", m_Thrown);
    EXPECT_EQ(1, log.Count("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();"));
    // The position is still the one left by the sample above, which shows that Play moved nothing.
    EXPECT_EQ(1.0f, pose->QueryComponent<Transform>()->GetLocalPosition().x) << "it only logs";
}

TEST_F(AnimationCallTest, AFloatCurveDrivesAScriptField)
{
    AnimationClip* drive = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID));
    FloatCurve field;
    // The class ID, the script and the attribute name together pick the target: the field "driven"
    // of an EventReceiver.
    field.classID = kMonoBehaviourClassID;
    field.attribute = "driven";
    field.script = m_Receiver->GetScript();
    // Both keys have slope 4, the slope of the line from 0 to 4 over one second, so the curve is
    // straight and gives exactly 1 at 0.25 s.
    field.curve.AddKey(KeyframeTpl<float>(0.0f, 0.0f, 4.0f, 4.0f));
    field.curve.AddKey(KeyframeTpl<float>(1.0f, 4.0f, 4.0f, 4.0f));
    drive->GetFloatCurves().push_back(field);
    drive->AwakeObject(kDidLoadFromDisk);
    GameObject* driver = NewGameObject("Driver");
    MonoBehaviour* receiver = AddScript(*driver, Script("EventReceiver"));
    // AddAnimation records the ID of m_Clip, so the new clip stands in for the call. Afterwards
    // both members are put back, or TearDown would check the wrong clip and leave "walk" alive.
    AnimationClip* saved = m_Clip;
    m_Clip = drive;
    Animation* animation = AddAnimation(driver, {drive});
    m_Clip = saved;
    m_ClipID = saved->GetInstanceID();
    animation->UpdateAnimation(0.25);
    MonoClassField* driven = mono_class_get_field_from_name(receiver->GetClass(), "driven");
    ASSERT_NE(nullptr, driven);
    float value = 0.0f;
    mono_field_get_value(receiver->GetInstance(), driven, &value);
    EXPECT_FLOAT_EQ(1.0f, value);
    // TearDown knows only the walker's clip, so this one is destroyed here.
    DestroySingleObject(drive);
}

} // namespace
} // namespace MirelTest
