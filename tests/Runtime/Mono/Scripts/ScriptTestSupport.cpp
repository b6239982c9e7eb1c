/*
 * Builds the engine state that script tests run on, and drives it one frame at a time.
 * SetUpScriptTestEngine registers the engine classes; SetUp then gives a test its script manager,
 * fake clock, time manager and delayed call manager, and TearDown removes them in the reverse
 * direction. Scripts report what they did to a managed recorder, whose text Drain fetches and
 * splits. Frame runs the loop's phases in order and drains after them, so an event's prefix tells
 * where in the frame it happened.
 */
#include "ScriptTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "support/TestParticleEmitter.h"

#include <algorithm>

namespace MirelTest
{

// All registrations come first, because the class-wide passes at the end work on the classes
// registered by then. A class that a test produces by its ID needs an entry here or in the test's
// own fixture.
void SetUpScriptTestEngine()
{
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
    RegisterClassStartup<ScriptTestCamera>();
    RegisterClassStartup<ScriptTestPrefabTransform>();
    RegisterClassStartup<MonoScript>();
    RegisterClassStartup<MonoManager>();
    RegisterClassStartup<TimeManager>();
    RegisterClassStartup<DelayedCallManager>();
    RegisterClassStartup<BuildSettings>();
    RegisterClassStartup<InputManager>();
    RegisterClassStartup<TextAsset>();
    RegisterClassStartup<Rigidbody>(Rigidbody::InitializeClass);
    RegisterClassStartup<Collider>(Collider::InitializeClass);
    RegisterClassStartup<BoxCollider>();
    RegisterClassStartup<Joint>();
    RegisterClassStartup<HingeJoint>();
    RegisterClassStartup<FixedJoint>();
    RegisterClassStartup<SpringJoint>();
    RegisterClassStartup<PhysicMaterial>();
    RegisterClassStartup<ConstantForce>();
    RegisterClassStartup<CharacterController>();
    RegisterClassStartup<PhysicsManager>(PhysicsManager::InitializePhysics, PhysicsManager::CleanupPhysics);
    RegisterClassStartup<ResourceManager>();
    RegisterClassStartup<Mesh>();
    RegisterClassStartup<MeshFilter>(MeshFilter::InitializeClass);
    RegisterClassStartup<Renderer>(Renderer::InitializeClass);
    RegisterClassStartup<MeshRenderer>(MeshRenderer::InitializeClass);
    RegisterClassStartup<Material>();
    // Shader has no start-up function, only a cleanup, so the first argument is null.
    RegisterClassStartup<Shader>(nullptr, Shader::CleanupShared);
    RegisterClassStartup<Texture2D>();
    RegisterClassStartup<AssetBundle>();
    RegisterClassStartup<ParticleEmitter>();
    RegisterClassStartup<TestParticleEmitter>();
    Object::InitializeAllClasses();
    GetManagerContext().InitializeClassIDs();
    GameObject::InitializeMessageIdentifiers();
    Object::CallPostInitializeForAllClasses();
    GameObject::InitializeMessageHandlers();
    OpenConsole();
}

namespace
{

// Runs when managed code calls TestHooks.StopAllCoroutines. A managed object that yields no native
// behaviour is ignored.
void StopAllCoroutinesHook(MonoObject* behaviour)
{
    if (MonoBehaviour* component = ScriptingObjectToObject<MonoBehaviour>(behaviour))
        component->StopAllCoroutines();
}

// MonoBoolean is a byte-sized integer, so it is compared with zero to get a C++ bool.
void SetEnabledHook(MonoObject* behaviour, MonoBoolean enabled)
{
    if (MonoBehaviour* component = ScriptingObjectToObject<MonoBehaviour>(behaviour))
        component->SetEnabled(enabled != 0);
}

} // namespace

void ScriptTest::SetUp()
{
    // Internal calls belong to the Mono runtime, not to a test, so the static initialiser
    // registers them once per process, before the test assemblies are loaded below.
    static const bool hooksRegistered = []
    {
        mono_add_internal_call("Behaviours.TestHooks::StopAllCoroutines",
                               reinterpret_cast<const void*>(&StopAllCoroutinesHook));
        mono_add_internal_call("Behaviours.TestHooks::SetEnabled", reinterpret_cast<const void*>(&SetEnabledHook));
        return true;
    }();
    (void)hooksRegistered;
    SetPlayerBaseFolder(BuildFolder());
    CreateManager({"MirelEngine.dll", "MirelEditor.dll", "MirelTestBehaviours.dll"});
    ASSERT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()))
        << "the engine and test behaviour assemblies load";
    // The clock exists before the time manager is made and awakened, and TearDown resets it after
    // that manager is destroyed, so the manager lives entirely on fake time.
    m_Clock.reset(new FakeClock(100.0));
    m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerInContext(kTimeManagerSlot, m_Time);
    m_Time->AwakeObject(0);
    m_Calls = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID));
    SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
    // Drops whatever was recorded up to here, so that a test's first events are its own.
    Drain();
}

void ScriptTest::TearDown()
{
    // Iterates over a copy, because DestroyGameObject erases from m_GameObjects and would
    // invalidate the loop's iterators.
    for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
        DestroyGameObject(gameObject);
    // Script() keeps no list of what it makes, so the scripts are found by class. They go after
    // the game objects, whose behaviours refer to them.
    std::vector<Object*> scripts;
    Object::FindAllDerivedObjectPointers(MonoScript::kClassID, &scripts);
    for (Object* script : scripts)
        DestroySingleObject(script);
    DestroySingleObject(m_Calls);
    DestroySingleObject(m_Time);
    // A level load makes default managers for the slots it finds empty; they
    // go with the test that loaded the level.
    for (const int slot : {kBuildSettingsSlot, kInputManagerSlot})
        SetManagerInContext(slot, nullptr);
    for (const int classID : {BuildSettings::kClassID, InputManager::kClassID})
    {
        std::vector<Object*> managers;
        Object::FindAllDerivedObjectPointers(classID, &managers);
        for (Object* manager : managers)
            DestroySingleObject(manager);
    }
    m_Clock.reset();
    Drain();
    ScriptingTest::TearDown();
}

// The one name serves as both object name and managed class name. Names, assembly and execution
// order are all set before RegisterScript and AwakeObject, which need them to find and place the
// class.
MonoScript* ScriptTest::Script(const char* className, int executionOrder)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetName(className);
    script->SetClassName(className);
    script->SetNameSpace("Behaviours");
    script->SetAssemblyName("MirelTestBehaviours.dll");
    script->SetExecutionOrder(executionOrder);
    m_Manager->RegisterScript(*script);
    script->AwakeObject(kDidLoadFromDisk);
    return script;
}

// The transform is attached before activation, so the object is complete when it becomes active.
// The transform is not reset here; tests that depend on its position call Reset themselves.
// TearDown destroys the object through m_GameObjects.
GameObject* ScriptTest::NewGameObject(const char* name, bool active)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AddComponentInternal(static_cast<Component*>(Object::Produce(Transform::kClassID)));
    if (active)
        gameObject->Activate();
    m_GameObjects.push_back(gameObject);
    return gameObject;
}

// A failed add is reported with the engine's error text but does not stop the test; the caller
// then gets null.
MonoBehaviour* ScriptTest::AddScript(GameObject& gameObject, MonoScript* script)
{
    std::string error;
    Component* component = AddComponent(gameObject, MonoBehaviour::kClassID, script, &error);
    EXPECT_NE(nullptr, component) << error;
    return static_cast<MonoBehaviour*>(component);
}

// Goes past AddComponent, so the behaviour is already attached to its game object when the script
// is set, and it is awakened once, as loaded.
MonoBehaviour* ScriptTest::LoadScript(GameObject& gameObject, MonoScript* script)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    gameObject.AddComponentInternal(behaviour);
    behaviour->SetScript(PPtr<MonoScript>(script));
    behaviour->AwakeObject(kDidLoadFromDisk);
    return behaviour;
}

void ScriptTest::DestroyGameObject(GameObject* gameObject)
{
    // Forgotten first, so that TearDown does not destroy the object a second time.
    m_GameObjects.erase(std::remove(m_GameObjects.begin(), m_GameObjects.end(), gameObject), m_GameObjects.end());
    gameObject->WillDestroyGameObject();
    // Works from the last component to the first: removal shifts no other index, and the transform
    // that NewGameObject added first goes last. An empty entry is still removed, so the loop ends.
    while (gameObject->GetComponentCount() > 0)
    {
        const int last = gameObject->GetComponentCount() - 1;
        Component* component = gameObject->GetComponentPtrAtIndex(last);
        gameObject->RemoveComponentAtIndex(last);
        if (component)
            DestroySingleObject(component);
    }
    DestroySingleObject(gameObject);
}

// Gives an empty list when the Recorder class or its Drain method is not found.
Events ScriptTest::Drain()
{
    MonoClass* recorder = ScriptClass("Behaviours", "Recorder");
    MonoMethod* drain = recorder ? mono_class_get_method_from_name(recorder, "Drain", 0) : nullptr;
    Events events;
    if (!drain)
        return events;
    const std::string joined = ToStd(mono_runtime_invoke(drain, nullptr, nullptr, nullptr));
    size_t start = 0;
    // Splits at the bars: "a|b" gives "a" up to index 1, then restarts at 2 and gives "b". Empty
    // text gives no events, while "a|" gives "a" and an empty event, because start may equal the
    // size.
    while (!joined.empty() && start <= joined.size())
    {
        const size_t bar = joined.find('|', start);
        events.push_back(joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return events;
}

void ScriptTest::Phase(Events& events, const char* phase)
{
    for (const std::string& event : Drain())
        events.push_back(std::string(phase) + ":" + event);
}

Events ScriptTest::Frame(double seconds)
{
    Events events;
    // Events raised between frames, for example by a test adding a script, are kept apart as
    // "before".
    Phase(events, "before");
    m_Clock->Advance(seconds);
    m_Time->Update();
    if (m_Preload)
    {
        m_Preload->UpdatePreloading();
        Phase(events, "preload");
    }
    m_Calls->Update(DelayedCallManager::kRunStartupFrame);
    Phase(events, "start");
    // Runs as many fixed steps as the time manager grants, possibly none, with the fixed-rate
    // delayed calls after the behaviours of the same step.
    while (m_Time->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        Phase(events, "fixed");
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        Phase(events, "afterfixed");
    }
    GetBehaviourManager().Update();
    Phase(events, "update");
    m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    Phase(events, "afterupdate");
    GetLateBehaviourManager().Update();
    Phase(events, "late");
    // Dynamic delayed calls run a second time, so one that falls due during the late update still
    // runs in this frame.
    m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    Phase(events, "afterlate");
    GetUpdateManager().Update();
    CallDelayedEndOfFrame();
    Phase(events, "endofframe");
    // Counted at the end: while a frame runs, the number is that of the frames already finished.
    ++m_FrameNumber;
    return events;
}

// The label adds one to the finished frames: after two calls of Frame, the first label here is
// "frame 3".
Events ScriptTest::Frames(int count, double seconds)
{
    Events events;
    for (int i = 0; i < count; ++i)
    {
        events.push_back("frame " + std::to_string(m_FrameNumber + 1));
        Events frame = Frame(seconds);
        events.insert(events.end(), frame.begin(), frame.end());
    }
    return events;
}

// Calls a static one-argument method of Receiver; Mono boxes a value-type result. By Mono's
// convention, value is a pointer to the data for a value type and the object itself for a
// reference type.
MonoObject* ScriptTest::Box(const char* method, void* value)
{
    MonoMethod* target = ScriptMethod("Behaviours", "Receiver", method, 1);
    void* arguments[1] = {value};
    return target ? mono_runtime_invoke(target, nullptr, arguments, nullptr) : nullptr;
}

// Looks among the test behaviours first, so a test class hides an engine class of the same name.
// The result is the System.Type object, or null if neither has the class.
MonoObject* ScriptTest::ManagedType(const char* className)
{
    MonoClass* klass = ScriptClass("Behaviours", className);
    if (!klass)
        klass = m_Manager->GetEngineClass(className, true);
    return klass ? reinterpret_cast<MonoObject*>(mono_type_get_object(GetManagedDomain(), mono_class_get_type(klass)))
                 : nullptr;
}

} // namespace MirelTest
