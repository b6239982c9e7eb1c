// Scripts: resolving and classifying their classes, and the method cache.

#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"

namespace MirelTest
{
namespace
{

// Checks how a MonoScript turns a class name, namespace, assembly name and editor flag into a
// script type and a table of methods. The first two tests build a script by hand: the setters only
// store the names, and the awake calls after them do the resolving. The other tests get theirs
// from Script() and read the table by slot: fixed slots first, then one slot per engine message,
// at kFirstMessageSlot plus the message's ID. The last test turns to the manager's set of scripts
// and to a script made from a class instead of from names.
class MethodCacheTest : public ScriptTest
{
};

TEST_F(MethodCacheTest, ClassifiesScriptClasses)
{
    struct Case
    {
        const char* className;
        bool editor;
        int type;
    };
    // The result depends on the class and the editor flag together. AnAsset is a plain scriptable
    // object with the flag off and an editor one with it on, while LifeCycle, a valid behaviour,
    // counts as not derived once the flag is set.
    const Case cases[] = {
        {"LifeCycle", false, kScriptTypeMonoBehaviourDerived},
        {"AnAsset", false, kScriptTypeScriptableObjectDerived},
        {"AnAsset", true, kScriptTypeEditorScriptableObjectDerived},
        {"LifeCycle", true, kScriptTypeClassNotDerived},
        {"NotAScript", false, kScriptTypeClassNotDerived},
        {"AbstractScript", false, kScriptTypeClassIsAbstract},
        {"NoSuchClass", false, kScriptTypeClassIsMissing},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
        EXPECT_EQ(kScriptTypeNotInitialized, script->GetScriptType()) << "unresolved after construction";
        script->SetClassName(c.className);
        script->SetNameSpace("Behaviours");
        script->SetAssemblyName("MirelTestBehaviours.dll");
        script->SetEditorScript(c.editor);
        script->AwakeObject(kDidLoadFromDisk);
        EXPECT_EQ(c.type, script->GetScriptType()) << c.className << " editor=" << c.editor;
        // Only these two types are held to an empty cache. For the classes that exist but are not
        // derived, the test leaves the cache open.
        if (c.type == kScriptTypeClassIsAbstract || c.type == kScriptTypeClassIsMissing)
        {
            EXPECT_TRUE(script->GetMethodCache().empty()) << c.className << ": no cache for an unusable class";
        }
        // The checks in the loop are EXPECTs, so a failing case still gets here and its script is
        // destroyed before the next case makes one.
        DestroySingleObject(script);
    }
}

TEST_F(MethodCacheTest, ThreadedAwakeDoesNotResolveAgain)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetClassName("LifeCycle");
    script->SetNameSpace("Behaviours");
    script->SetAssemblyName("MirelTestBehaviours.dll");
    // With kDidLoadThreaded, AwakeObject leaves resolving to AwakeOnLoadingThread. Calling them in
    // this order shows which of the two does the work: the type is still uninitialized after the
    // first and set after the second.
    script->AwakeObject(kDidLoadThreaded);
    EXPECT_EQ(kScriptTypeNotInitialized, script->GetScriptType())
        << "objects read on the loading thread were resolved there";
    script->AwakeOnLoadingThread();
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, script->GetScriptType());
    DestroySingleObject(script);
}

TEST_F(MethodCacheTest, FillsFixedSlotsAndMessageSlots)
{
    MonoScript* lifeCycle = Script("LifeCycle");
    const ScriptMethodCache& cache = lifeCycle->GetMethodCache();
    // An ASSERT, because the lines below index the cache without a bounds check.
    ASSERT_EQ(size_t(kFirstMessageSlot + GetMessageHandler().GetMessageCount()), cache.size());
    for (int slot :
         {kUpdate, kLateUpdate, kFixedUpdate, kAwake, kStart, kOnEnable, kOnDisable, kCoroutineStart, kOnDestroy})
        EXPECT_NE(nullptr, cache[size_t(slot)]) << "slot " << slot;
    for (int slot : {kMain, kCoroutineMain, kGUI, kRenderObject, kOnDisableINTERNAL})
        EXPECT_EQ(nullptr, cache[size_t(slot)]) << "slot " << slot << " has no method";
    EXPECT_EQ(cache[kStart], cache[kCoroutineStart]) << "a plain Start fills both Start slots";

    MonoScript* coroutineStart = Script("CoroutineStart");
    EXPECT_EQ(nullptr, coroutineStart->GetMethodCache()[kStart]) << "Start as a coroutine leaves slot 4 empty";
    EXPECT_NE(nullptr, coroutineStart->GetMethodCache()[kCoroutineStart]) << "and fills slot 10";

    MonoScript* receiver = Script("Receiver");
    // A message has no slot constant of its own. Its place is computed, so a messageID of 3 would
    // mean slot kFirstMessageSlot + 3.
    EXPECT_NE(nullptr, receiver->GetMethodCache()[size_t(kFirstMessageSlot + kOnLevelWasLoaded.messageID)])
        << "OnLevelWasLoaded(int) matches its int message";
    EXPECT_NE(nullptr, receiver->GetMethodCache()[size_t(kFirstMessageSlot + kOnApplicationQuit.messageID)]);
    EXPECT_NE(nullptr, receiver->FindMethod("Hello")) << "the method map holds every instance method";
    EXPECT_EQ(nullptr, receiver->FindMethod("BoxInt")) << "static methods are not in the map";
}

TEST_F(MethodCacheTest, RejectsWrongSignaturesWithTheirMessages)
{
    // Has to exist before the script is fetched, so that what resolving the class logs is
    // captured.
    ScriptLogCapture log;
    MonoScript* script = Script("BadSignatures");
    const ScriptMethodCache& cache = script->GetMethodCache();
    EXPECT_EQ(nullptr, cache[kUpdate]);
    EXPECT_EQ(nullptr, cache[kLateUpdate]);
    EXPECT_EQ(nullptr, cache[kRenderImageFilter]);
    EXPECT_EQ(nullptr, cache[size_t(kFirstMessageSlot + kOnJointBreak.messageID)]);
    EXPECT_EQ(nullptr, cache[size_t(kFirstMessageSlot + kOnApplicationQuit.messageID)]);
    EXPECT_EQ(nullptr, cache[size_t(kFirstMessageSlot + kOnApplicationPause.messageID)]);
    // The same class keeps this message: a wrong signature costs only its own slot, not the whole
    // cache.
    EXPECT_NE(nullptr, cache[size_t(kFirstMessageSlot + kOnLevelWasLoaded.messageID)]);

    // One error for each empty slot checked above, in the same order. The texts end in "function"
    // for OnRenderImage, which has a fixed slot, and in "message" for the last three, which have
    // message slots.
    const char* expected[] = {
        "Script error: Update() can not take parameters.",
        "Script error: LateUpdate() can not be a coroutine.",
        "Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.",
        "Script error: OnJointBreak\nThis message parameter has to be of type: float\nThe message will be ignored.",
        "Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnApplicationPause\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
    };
    for (const char* message : expected)
        EXPECT_EQ(1, log.Count(message)) << "logged once: " << message;
}

TEST_F(MethodCacheTest, DerivedMethodHidesBaseMethodOfTheSameName)
{
    ScriptLogCapture log;
    MonoScript* script = Script("DerivedHidesUpdate");
    // The lookup goes by name and stops at the most derived match. Update(float) is found first
    // and rejected for its parameter, and the search does not go on to the base's Update, so the
    // slot stays empty and one error is logged.
    EXPECT_EQ(nullptr, script->GetMethodCache()[kUpdate]) << "Update(float) hides the base's valid Update";
    EXPECT_NE(nullptr, script->GetMethodCache()[kLateUpdate]) << "the base's LateUpdate is found";
    EXPECT_EQ(1, log.Count("Script error: Update() can not take parameters."));
}

TEST_F(MethodCacheTest, ScriptSetSearchesAndRunTimeScripts)
{
    MonoScript* lifeCycle = Script("LifeCycle");
    MonoScript* gone = Script("Receiver");
    // Read before the script is destroyed. The pointer is of no use afterwards, while the ID can
    // still be looked up in the manager's set.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    EXPECT_EQ(nullptr, m_Manager->FindScriptByClassName("Nothing"));
    EXPECT_EQ(0u, m_Manager->GetScripts().count(PPtr<MonoScript>(goneID)))
        << "a search that finds nothing still drops dead entries";
    EXPECT_EQ(lifeCycle, m_Manager->FindScriptByClassName("LifeCycle"));
    EXPECT_EQ(lifeCycle, m_Manager->FindScriptByClass(lifeCycle->GetClass()));

    MonoScript* made = CreateMonoScriptForClass(ScriptClass("Behaviours", "Ordered"));
    EXPECT_EQ("Ordered", made->GetScriptClassName());
    EXPECT_EQ("Behaviours", made->GetNameSpace());
    // A script made from a class carries the assembly's full display name, not the file name
    // "MirelTestBehaviours.dll" that the first tests set. Both forms have to resolve.
    EXPECT_EQ("MirelTestBehaviours, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", made->GetAssemblyName());
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, made->GetScriptType()) << "resolved through the display name";
    EXPECT_EQ(made, m_Manager->FindScriptByClass(made->GetClass()));
}

} // namespace
} // namespace MirelTest
