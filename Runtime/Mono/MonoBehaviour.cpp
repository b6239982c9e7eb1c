/*
 * Joins an engine component to a managed script object and runs that object's methods through its
 * life. Setting a script builds the instance and borrows the script's method tables, and being
 * added to the managers links the component into the lists for the methods its script has. Calls
 * collect any exception and watch for stack overflow, and most end in one shared step that logs or
 * disables. Start is run on demand before the first update, render or GUI call if its delayed call
 * has not come yet. Because a script may destroy its own object, the instance is checked again
 * after calls into it.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ManagedArgumentMatcher.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsMessageRecords.h"
#include "Runtime/Export/CollisionConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>
#include <type_traits>

namespace Mirel
{

namespace
{

constexpr int kScriptWarningLogMode = 512;
// The delayed-call modes of the start-up calls: every pass of the frame.
constexpr int kStartupCallMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                                 DelayedCallManager::kRunStartupFrame;
// Awake runs before anything due at the current time, Start 990 seconds later.
constexpr float kAwakeDelay = -1000.0f;
constexpr float kStartDelay = -10.0f;

// The delayed call hands back the object it was queued with, which is a MonoBehaviour in the one
// place that queues this, so the static cast holds.
void DelayedAwake(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallAwake();
}

// The address of this function is also the key by which a pending start is cancelled on removal
// from the managers.
void DelayedStart(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
}

void HandleMessage(Object* receiver, int messageID, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleScriptMessage(messageID, data);
}

bool CanHandle(Object* receiver, int messageID, MessageData&)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleMessage(messageID);
}

// Relies on the order of Mono's type codes, which run without a gap from boolean through char and
// the integers to double. String comes right after and is excluded.
bool IsPrimitiveElementType(int type)
{
    return type >= MONO_TYPE_BOOLEAN && type <= MONO_TYPE_R8;
}

// The class a value message's data is boxed as; null for messages that
// carry an object.
MonoClass* BoxClassForValueMessage(int parameterTag)
{
    switch (parameterTag)
    {
    case kIntMessageParameter:
        return mono_get_int32_class();
    case kBoolMessageParameter:
        return mono_get_boolean_class();
    case kFloatMessageParameter:
        return mono_get_single_class();
    default:
        return nullptr;
    }
}

} // namespace

// A new behaviour has no script and no instance. Until a script is set, the method lookups find
// null tables and the calls do nothing.
MonoBehaviour::MonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_Class(nullptr)
    , m_MethodCache(nullptr)
    , m_CodeAddresses(nullptr)
    , m_MethodMap(nullptr)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_GUINode(this)
    , m_RenderObjectNode(this)
    , m_GUIState(nullptr)
    , m_ScriptType(kScriptTypeNotInitialized)
    , m_DidAwake(false)
    , m_DidStart(false)
    , m_UseGUILayout(true)
    , m_IsDestroying(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // The object map stays locked while coroutines are stopped and the managed side is unlinked.
    // The GUI state is deleted last because releasing the instance still reads the handle stored
    // in it.
    Object::LockObjectMap();
    StopAllCoroutines();
    ReleaseMonoInstance();
    Object::UnlockObjectMap();
    delete m_GUIState;
}

// Registers one pair of functions for all messages of this class; which of them a given script
// takes is answered per object from its method table.
void MonoBehaviour::InitializeClass()
{
    GameObject::RegisterAllMessagesHandler(kClassID, HandleMessage, CanHandle);
}

void MonoBehaviour::CleanupClass()
{
}

// --- instance ---

bool MonoBehaviour::IsInstanceAlive() const
{
    return IsManagedInstanceAlive(GetCachedScriptingObject());
}

bool MonoBehaviour::IsScriptableObject() const
{
    return m_ScriptType == kScriptTypeScriptableObjectDerived ||
           m_ScriptType == kScriptTypeEditorScriptableObjectDerived;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = m_Script;
    return script ? script->GetScriptClassName() : std::string();
}

std::string MonoBehaviour::GetScriptFullName() const
{
    MonoScript* script = m_Script;
    return script ? script->GetScriptFullClassName() : std::string();
}

// Cuts the link from both sides and returns the behaviour to its scriptless condition. Calling it
// without an instance is fine, and the rebuild relies on that.
void MonoBehaviour::ReleaseMonoInstance()
{
    if (MonoObject* instance = GetCachedScriptingObject())
    {
        const int noInstanceID = 0;
        // Scripts may still hold the managed object after this. An instance ID of zero leaves it
        // without an engine object to stand for.
        std::memcpy(reinterpret_cast<char*>(instance) + GetWrapperInstanceIDOffset(), &noInstanceID,
                    sizeof(noInstanceID));
        // Clears the cached pointer and frees the handle.
        Object::SetCachedScriptingObject(this, nullptr);
    }
    ReleaseGUIIDListHandle();
    // These point into the script's own tables, so they are dropped and not freed.
    m_Class = nullptr;
    m_MethodCache = nullptr;
    m_CodeAddresses = nullptr;
    m_MethodMap = nullptr;
    m_ScriptType = kScriptTypeNotInitialized;
}

// The old instance goes first, so a behaviour has at most one. If the script has no usable class,
// the behaviour is left with no instance and null method tables.
void MonoBehaviour::RebuildMonoInstance(MonoObject* existingInstance)
{
    ReleaseMonoInstance();
    MonoScript* script = m_Script;
    MonoClass* klass = script ? script->GetClass() : nullptr;
    const int type = script ? script->GetScriptType() : kScriptTypeNotInitialized;

    // A script that cannot be used is reported during play; otherwise the rebuild stays quiet and
    // simply ends without an instance.
    if (IsGamePlaying())
    {
        std::string reason;
        if (!script)
            reason = "The referenced script on this Behaviour is missing!";
        else if (type == kScriptTypeClassIsMissing)
            reason =
                Format("The class defined in script file named '%s' does not match the file name!", script->GetName());
        else if (type == kScriptTypeClassNotDerived)
            reason = "The class defined in the script is not derived from MonoBehaviour or ScriptableObject!";
        else if (type == kScriptTypeClassIsAbstract)
            reason = Format("The class in script file named '%s' is abstract. Change script to be not abstract!",
                            script->GetScriptClassName().c_str());
        else if (type == kScriptTypeNotInitialized)
            reason = Format("The class in script file named '%s' is not yet initialized!",
                            script->GetScriptClassName().c_str());
        if (!reason.empty())
            ReportLogMessageString(reason, 0, MIREL_SOURCE_FILE, __LINE__, kScriptWarningLogMode, GetInstanceID(), 0);
    }

    // Stored before the early return, so even a failed build keeps the reason for it in the script
    // type.
    m_ScriptType = type;
    if (type != kScriptTypeMonoBehaviourDerived && type != kScriptTypeScriptableObjectDerived &&
        type != kScriptTypeEditorScriptableObjectDerived)
        return;

    if (existingInstance)
    {
        // A given object has been created elsewhere, so it is linked and no constructor is run.
        BindManagedWrapper(existingInstance, this);
    }
    else
    {
        MonoObject* instance = CreateManagedObject(klass);
        if (!instance)
            return;
        // The object is linked before its constructor runs, so code in the constructor can already
        // reach the engine object behind it.
        BindManagedWrapper(instance, this);
        MonoObject* exception = nullptr;
        InvokeDefaultConstructor(instance, &exception);
        // A constructor that throws is logged, but the instance is kept and the set-up goes on.
        if (exception)
            LogException(exception);
    }
    // The tables are set after the constructor has run, so slot and name lookups made during it
    // still find nothing.
    m_Class = klass;
    m_MethodCache = &script->GetMethodCache();
    m_CodeAddresses = &script->GetCodeAddresses();
    m_MethodMap = &script->GetMethodMap();
}

void MonoBehaviour::SetScript(PPtr<MonoScript> script, MonoObject* existingInstance)
{
    // Setting the same script keeps the present instance and its field values; nothing is rebuilt.
    if (script == m_Script)
    {
        if (IsGamePlaying() && script.GetInstanceID() == 0)
            ReportLogMessageString("The referenced script on this Behaviour is missing!", 0, MIREL_SOURCE_FILE,
                                   __LINE__, kScriptWarningLogMode, GetInstanceID(), 0);
        return;
    }
    m_Script = script;
    // Removal has to come before the rebuild, since it uses the old instance and method table to
    // call OnDisable and to find what was registered. Adding again then registers by the new
    // script's methods.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(existingInstance);
    if (wasAdded)
        AddToManager();
}

// --- engine object operations ---

const char* MonoBehaviour::GetName() const
{
    // A component shares its game object's name; the stored name serves objects without one.
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name ? name : "";
}

void MonoBehaviour::ResetFromContext()
{
    // Reset is called outside play only, and does nothing if the class has no such method.
    if (GetCachedScriptingObject() && !IsGamePlaying())
        CallMethodByName("Reset");
}

// Builds the mask from the message methods the script has: one with OnCollisionEnter and
// OnCollisionStay gives 2 | 1 = 3. Enter and exit share a bit.
uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (!GetCachedScriptingObject() || !m_MethodCache)
        return 0;
    uint32_t mask = 0;
    // A negative message ID is refused before it is added to the first slot, where it could land
    // on an unrelated method.
    auto has = [this](const MessageIdentifier& message)
    { return message.messageID >= 0 && GetCachedMethod(kFirstMessageSlot + message.messageID) != nullptr; };
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 2;
    if (has(kOnCollisionStay))
        mask |= 1;
    if (has(kOnWillRenderObject))
        mask |= 16;
    return mask;
}

void MonoBehaviour::AwakeObject(int mode)
{
    // The game object's message mask is refreshed first, because it depends on which methods this
    // script has.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
    Behaviour::AwakeObject(mode);

    if (IsInstanceAlive() && !m_DidAwake)
    {
        if (IsActive())
        {
            // Objects made from code or being activated get Awake at once, so the caller finds
            // them ready. Others are queued, which lets the rest of a load finish first.
            if (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad))
                CallAwake();
            else
                CallDelayed(DelayedAwake, PPtr<Object>(this), kAwakeDelay, nullptr, 0.0f, nullptr, kStartupCallMode);
        }
        else if (IsScriptableObject())
        {
            // An object with no game object gets OnEnable and then Awake here, as it is not active
            // in the component sense. The flag is set first so that a nested or later awake does
            // not repeat the pair.
            m_DidAwake = true;
            CallMethod(GetCachedMethod(kOnEnable));
            if (IsInstanceAlive())
                CallMethod(GetCachedMethod(kAwake));
        }
    }

    // Validation is skipped for objects just loaded from disk, and for a MonoBehaviour without a
    // game object.
    if ((mode & kDidLoadFromDisk) == 0 && IsInstanceAlive() && GetCachedMethod(kValidateProperties) &&
        (m_ScriptType != kScriptTypeMonoBehaviourDerived || GetGameObjectPtr()))
        CallMethod(GetCachedMethod(kValidateProperties));
}

void MonoBehaviour::CallAwake()
{
    // Leaving while inactive does not set the flag, so Awake is still owed and can run at a later
    // activation.
    if (m_DidAwake || !GetCachedScriptingObject() || !IsActive())
        return;
    // Set before the call, so that an Awake that leads back here does not run twice.
    m_DidAwake = true;
    CallMethodByIndex(kAwake);
}

int MonoBehaviour::GetExecutionOrderKey() const
{
    MonoScript* script = m_Script;
    return script ? script->GetExecutionOrder() : 0;
}

namespace
{

// Script filters run in the order of their components on the game object.
int ImageFilterOrder(void* behaviour)
{
    // A behaviour without a game object sorts as -1, ahead of component index 0.
    MonoBehaviour* self = static_cast<MonoBehaviour*>(behaviour);
    GameObject* gameObject = self->GetGameObjectPtr();
    return gameObject ? gameObject->GetComponentIndex(self) : -1;
}

// Adding and removing both build the filter here, so the two descriptions hold the same object and
// functions and the one can be matched with the other.
ImageFilter MakeImageFilter(MonoBehaviour* behaviour)
{
    ImageFilter filter;
    filter.object = behaviour;
    filter.render = &MonoBehaviour::RenderImageCallback;
    filter.order = &ImageFilterOrder;
    return filter;
}

} // namespace

// Registers the behaviour for the methods its script has, and then calls OnEnable. A script
// without Update, for instance, costs nothing in the update list.
void MonoBehaviour::AddToManager()
{
    if (!GetCachedScriptingObject())
        return;
    // Queues the start for scripts that have one of the two start methods. If an update, render or
    // GUI call comes first, it runs the start itself and the queued call then finds it done.
    if (GetCachedMethod(kCoroutineMain) || (IsInstanceAlive() && GetCachedMethod(kCoroutineStart)))
        CallDelayed(DelayedStart, PPtr<Object>(this), kStartDelay, nullptr, 0.0f, nullptr, kStartupCallMode);
    if (!IsInstanceAlive())
        return;
    // Scripts with a lower or higher execution order are told apart by this key, which is the same
    // for the three update lists.
    const int key = GetExecutionOrderKey();
    if (GetCachedMethod(kUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, key);
    if (GetCachedMethod(kFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, key);
    if (GetCachedMethod(kLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, key);
    if (GetCachedMethod(kRenderObject))
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->GetOnRenderObjectBehaviours().PushBack(m_RenderObjectNode);
    // Before OnEnable, so that an OnEnable that disables the component finds
    // the filter registered and takes it out again.
    if (GetCachedMethod(kRenderImageFilter))
        if (ImageFilters* filters = GetCameraImageFilters(*this))
            filters->AddImageFilter(MakeImageFilter(this));
    if (GetCachedMethod(kGUI))
        if (GUIManager* gui = GetGUIManagerPtr())
            gui->AddGUIScript(m_GUINode);
    if (GetCachedMethod(kOnEnable))
    {
        // Awake has to come before OnEnable. This does nothing if Awake has already run.
        CallAwake();
        // Awake may have destroyed the object or disabled the component, and then OnEnable is not
        // due.
        if (IsInstanceAlive() && m_Enabled)
            CallMethodByIndex(kOnEnable);
    }
}

// Takes the behaviour out of the lists before any script code runs, so OnDisable executes with the
// component already unregistered.
void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    if (GetCachedScriptingObject() && GetCachedMethod(kRenderImageFilter))
        if (ImageFilters* filters = GetCameraImageFilters(*this))
            filters->RemoveImageFilter(MakeImageFilter(this));
    if (!IsInstanceAlive())
        return;
    // OnDisable is owed only to a script that has been awakened. The second method is called if
    // the first left the instance alive.
    if (m_DidAwake)
    {
        CallMethod(GetCachedMethod(kOnDisable));
        if (IsInstanceAlive())
            CallMethod(GetCachedMethod(kOnDisableINTERNAL));
    }
    if (IsInstanceAlive() && (GetCachedMethod(kCoroutineStart) || GetCachedMethod(kCoroutineMain)))
    {
        // A start still waiting is dropped. The started flag is not touched, so adding the
        // behaviour again queues it anew.
        if (DelayedCallManager* manager = GetDelayedCallManager())
            manager->CancelCallDelayed(PPtr<Object>(this), DelayedStart, nullptr, nullptr);
    }
}

void MonoBehaviour::WillDestroyComponent()
{
    // Catches a script that destroys its object from within its own OnDisable or OnDestroy; the
    // second request is reported and ignored.
    if (m_IsDestroying)
    {
        MIREL_LOG_REPORT("DestroyImmediate should not be called on the same game object when destroying a "
                         "MonoBehaviour",
                         kLogModeError, GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    // A script that was not awakened gets no OnDestroy either.
    if (!GetCachedScriptingObject() || !m_DidAwake)
        return;
    // Components get OnDisable on removal from the managers. Scriptable objects get it here, just
    // before OnDestroy.
    if (IsScriptableObject())
    {
        CallMethod(GetCachedMethod(kOnDisable));
        if (IsInstanceAlive())
            CallMethod(GetCachedMethod(kOnDisableINTERNAL));
    }
    if (IsInstanceAlive())
        CallMethod(GetCachedMethod(kOnDestroy));
}

void MonoBehaviour::Deactivate(int mode)
{
    // Mode 1 leaves the coroutines running; with other modes they are stopped before the base
    // class deactivates.
    if (mode != 1)
        StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

// --- calls ---

MonoMethod* MonoBehaviour::GetCachedMethod(int slot) const
{
    // Covers a missing script as well as slots outside the table, so callers can pass a computed
    // slot and just test for null.
    if (!m_MethodCache || slot < 0 || size_t(slot) >= m_MethodCache->size())
        return nullptr;
    return (*m_MethodCache)[size_t(slot)];
}

// Searches the script's method map by exact name; null means either no instance or no such method.
MonoMethod* MonoBehaviour::FindMethodByName(const char* name) const
{
    if (!GetCachedScriptingObject() || !m_MethodMap)
        return nullptr;
    ScriptMethodMap::const_iterator it = m_MethodMap->find(name);
    return it == m_MethodMap->end() ? nullptr : it->second;
}

void MonoBehaviour::LogException(MonoObject* exception)
{
    LogManagedException(exception, GetInstanceID());
}

// Disables the component after the report, so that a method which overflows is not entered again
// frame after frame. The method may be null, shown as "?".
void MonoBehaviour::DisableAfterStackOverflow(MonoMethod* method)
{
    MIREL_LOG_REPORT(Format("Stack overflow in %s.%s of \"%s\": the behaviour is disabled",
                            GetScriptClassName().c_str(), method ? mono_method_get_name(method) : "?", GetName()),
                     kLogModeError, GetInstanceID());
    SetEnabled(false);
}

// Returns true when the call failed, and the caller must then ignore its result. An overflow is
// looked at first, so the exception that comes with it is not logged as well.
bool MonoBehaviour::FinishScriptCall(StackOverflowWatch& watch, MonoMethod* method, MonoObject* exception)
{
    if (watch.Overflowed())
    {
        DisableAfterStackOverflow(method);
        return true;
    }
    if (!exception)
        return false;
    LogException(exception);
    return true;
}

void MonoBehaviour::CallMethodByIndex(int slot)
{
    MonoMethod* method = GetCachedMethod(slot);
    // Slot calls need an active behaviour. CallMethod has no such test, which is what lets
    // OnDisable and OnDestroy run on one that is going inactive.
    if (!method || !IsActive())
        return;
    MonoObject* instance = GetCachedScriptingObject();
    if (!instance)
        return;
    MonoObject* exception = nullptr;
    StackOverflowWatch watch;
    // The code addresses use the same slot numbers as the method table, so a slot that gave a
    // method also picks its address.
    InvokeMethodFast(method, (*m_CodeAddresses)[size_t(slot)], instance, &exception);
    FinishScriptCall(watch, method, exception);
}

bool MonoBehaviour::CallMethod(MonoMethod* method)
{
    MonoObject* instance = GetCachedScriptingObject();
    if (!method || !instance)
        return false;
    MonoObject* exception = nullptr;
    StackOverflowWatch watch;
    mono_runtime_invoke(method, instance, nullptr, &exception);
    FinishScriptCall(watch, method, exception);
    // True means that the method was invoked, even if it threw; the exception has been dealt with
    // above.
    return true;
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    // Looks in the class itself and not in the slots, for methods such as Reset that are called by
    // name.
    MonoMethod* method = m_Class ? FindParameterlessMethod(m_Class, name) : nullptr;
    if (!method)
        return false;
    return CallMethod(method);
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (!GetCachedScriptingObject())
        return;
    // Start comes before the first update of whatever kind. It may destroy the object, and the
    // slot call that follows fetches the instance anew.
    CallStartIfNeeded();
    CallMethodByIndex(slot);
}

void MonoBehaviour::CallStartIfNeeded()
{
    if (m_DidStart || !GetCachedScriptingObject())
        return;
    // Set before the calls, so that a start method which triggers another update or render does
    // not start the script again.
    m_DidStart = true;
    if (MonoMethod* main = GetCachedMethod(kCoroutineMain))
        InvokeMethodOrCoroutineChecked(main, (*m_CodeAddresses)[kCoroutineMain], nullptr);
    // The first method may have destroyed the object, so the second is tried only on a live
    // instance.
    if (!IsInstanceAlive())
        return;
    if (MonoMethod* start = GetCachedMethod(kCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, (*m_CodeAddresses)[kCoroutineStart], nullptr);
}

void MonoBehaviour::RenderObject()
{
    CallStartIfNeeded();
    CallMethodByIndex(kRenderObject);
}

// Has the plain function form that the image filter stores, with the behaviour passed back as an
// untyped pointer.
void MonoBehaviour::RenderImageCallback(void* behaviour, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour* self = static_cast<MonoBehaviour*>(behaviour);
    MonoObject* instance = self->GetCachedScriptingObject();
    if (!instance)
        return;
    self->CallStartIfNeeded();
    MonoMethod* method = self->GetCachedMethod(kRenderImageFilter);
    // Fetched again because the start just above may have released the instance.
    instance = self->GetCachedScriptingObject();
    if (!method || !instance)
        return;
    void* arguments[2] = {GetManagedWrapper(source), GetManagedWrapper(destination)};
    MonoObject* exception = nullptr;
    StackOverflowWatch watch;
    mono_runtime_invoke(method, instance, arguments, &exception);
    self->FinishScriptCall(watch, method, exception);
}

// Gives scriptable objects their OnDisable before scripts are unloaded. The result tells the
// caller whether an instance is still there afterwards.
bool MonoBehaviour::CallDisableBeforeUnload()
{
    if (IsScriptableObject() && GetCachedScriptingObject() && m_Script.GetInstanceID() != 0)
    {
        CallMethod(GetCachedMethod(kOnDisable));
        if (IsInstanceAlive())
            CallMethod(GetCachedMethod(kOnDisableINTERNAL));
    }
    return IsInstanceAlive();
}

// Calls a method with at most one argument and turns a returned object into a coroutine. Null
// covers a failed call as well as a method that returned nothing.
Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(MonoMethod* method, void* codeAddress, MonoObject* argument)
{
    MonoObject* instance = GetCachedScriptingObject();
    if (!method || !instance)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    const int parameterCount = int(mono_signature_get_param_count(signature));
    // A method without parameters accepts a call that has an argument, which is then dropped. One
    // parameter needs an argument, and more than one is refused.
    if (parameterCount != 0 && !(parameterCount == 1 && argument))
    {
        const char* name = mono_method_get_name(method);
        std::string message = Format("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str());
        if (argument)
            message +=
                Format("Calling function %s with 1 parameter but the function requires %d.", name, parameterCount);
        else
            message +=
                Format("Calling function %s with no parameters but the function requires %d.", name, parameterCount);
        MIREL_LOG_REPORT(message, kLogModeError, GetInstanceID());
        return nullptr;
    }

    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;
    StackOverflowWatch watch;
    if (parameterCount == 0)
    {
        result = InvokeMethodFast(method, codeAddress, instance, &exception);
    }
    else
    {
        void* iterator = nullptr;
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        ConvertedArgument converted;
        void* value = nullptr;
        // Leaves the value null when the argument does not fit the parameter directly, which
        // selects the route below. The converted argument is declared outside the call because the
        // value may point into it.
        MatchArgumentToParameter(argument, parameter, kArgumentNumbersConverted, converted, value);
        if (value)
        {
            void* arguments[1] = {value};
            result = mono_runtime_invoke(method, instance, arguments, &exception);
        }
        else
        {
            MonoManager* manager = GetMonoManagerIfExists();
            // The fallback passes the target, the method name and the raw argument to a static
            // managed helper. Without that helper there is no call and the result stays null.
            MonoMethod* invokeMember = manager ? manager->GetCommonClasses().setupCoroutineInvokeMember : nullptr;
            if (invokeMember)
            {
                void* arguments[3] = {instance, CreateManagedString(mono_method_get_name(method)), argument};
                result = mono_runtime_invoke(invokeMember, nullptr, arguments, &exception);
            }
        }
    }

    if (FinishScriptCall(watch, method, exception) || !result)
        return nullptr;
    return CreateCoroutine(result, method);
}

// --- messages ---

bool MonoBehaviour::CanHandleMessage(int messageID) const
{
    // Needs both an instance and a method in the message's slot; message slots follow one another
    // from the first message slot.
    return GetCachedScriptingObject() && GetCachedMethod(kFirstMessageSlot + messageID) != nullptr;
}

// Delivers one engine message to the script, shaping the data word to fit the method's parameter.
// The cases are tried in order, from plain numbers through boxed values to objects.
void MonoBehaviour::HandleScriptMessage(int messageID, MessageData& data)
{
    MonoObject* instance = GetCachedScriptingObject();
    MonoMethod* method = GetCachedMethod(kFirstMessageSlot + messageID);
    if (!instance || !method)
        return;
    const MessageIdentifier message = GetMessageHandler().GetMessageIdentifier(messageID);
    // Disabled scripts still get messages, except those whose options exclude them.
    if (!m_Enabled && (message.options & MessageIdentifier::kDontSendToDisabled))
        return;

    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;
    StackOverflowWatch watch;
    MonoMethodSignature* signature = mono_method_signature(method);
    // A script may declare the method without its parameter, and the message data is then not
    // used.
    if (mono_signature_get_param_count(signature) == 0)
    {
        result = mono_runtime_invoke(method, instance, nullptr, &exception);
    }
    else
    {
        void* iterator = nullptr;
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        const int parameterType = mono_type_get_type(parameter);
        void* argument = nullptr;
        // Null for messages that carry an object, which keeps the boxing below from being applied
        // to an address.
        MonoClass* valueClass = BoxClassForValueMessage(data.type);
        if (IsPrimitiveElementType(parameterType) ||
            (data.type == kIntMessageParameter && parameterType == MONO_TYPE_VALUETYPE &&
             mono_class_value_size(mono_class_from_mono_type(parameter), nullptr) <= int(sizeof(int32_t))))
        {
            // The value sits in the low bytes of the data word. A value type
            // no larger than the integer (a NetworkPlayer, an enum) takes it
            // by value as well: that integer is its one field.
            argument = &data.data;
        }
        else if (valueClass)
        {
            // An object parameter gets the value boxed: the data word holds a
            // number, not the address of a managed object.
            argument = mono_value_box(GetManagedDomain(), valueClass, &data.data);
        }
        else if (data.type == kCollisionMessageParameter)
        {
            // The collision record is converted only for a method that takes it, and missing data
            // arrives as null.
            argument = data.data
                           ? ConvertCollisionToManaged(*reinterpret_cast<const CollisionRecord*>(data.GetRecord()))
                           : nullptr;
        }
        else if (data.type == kControllerColliderHitMessageParameter)
        {
            MonoObject* hit = reinterpret_cast<MonoObject*>(data.data);
            MonoClass* parameterClass = mono_class_from_mono_type(parameter);
            MonoClass* hitClass = hit ? mono_object_get_class(hit) : nullptr;
            // The hit is already a managed object, so its class is checked against the parameter:
            // it must be that class or derive from it. A null hit is let through.
            if (hitClass && !mono_class_is_subclass_of(hitClass, parameterClass, false))
            {
                MIREL_LOG_REPORT(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                        mono_method_get_name(method), mono_class_get_name(hitClass),
                                        mono_class_get_name(parameterClass)),
                                 kLogModeError, GetInstanceID());
                return;
            }
            argument = hit;
        }
        else
        {
            // The remaining messages carry an engine object, which the script sees as its managed
            // wrapper.
            argument = GetManagedWrapper(data.GetObject());
        }
        void* arguments[1] = {argument};
        result = mono_runtime_invoke(method, instance, arguments, &exception);
    }
    if (FinishScriptCall(watch, method, exception))
        return;
    // A message method may return an iterator, which then runs on as a coroutine.
    if (result)
        CreateCoroutine(result, method);
}

// The native part: the behaviour's fields, the script and the name. Gives
// back the script reference as transferred (remapped, or read).
template <class TransferFunction>
PPtr<MonoScript> MonoBehaviour::TransferBase(TransferFunction& transfer)
{
    // The order of these steps is the order of the stored data, so moving one changes the format
    // that is read and written.
    Behaviour::Transfer(transfer);
    // A copy is transferred, not the member. Read straight into the member, the new script would
    // look unchanged to SetScript and no instance would be built.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script", 0x22);
    transfer.Transfer(m_Name, "m_Name", kMarkedFieldFlag);
    transfer.Align();
    return script;
}

// The script's own fields, after the native part, when there is an instance.
template <class TransferFunction>
void MonoBehaviour::TransferScriptInstance(TransferFunction& transfer)
{
    MonoObject* instance = GetInstance();
    MonoManager* manager = GetMonoManagerIfExists();
    // Without an instance the script's own fields are left out of the transfer.
    if (!instance || !m_Class || !manager)
        return;
    // The loading thread makes managed objects while it reads.
    if ((transfer.GetOptions() & kReadOnLoadingThread) != 0)
        mono_thread_attach(mono_get_root_domain());
    const EngineManagedClassTable& table = manager->GetCommonClasses();
    const ScriptFieldContext context{instance, m_Class, ClassHasSerializePrivateVariables(m_Class, table), &table, 0};
    TransferScriptFields(context, transfer);
}

// Reading sets the script, which builds the managed instance, and then reads
// the script's fields into it. A remap that writes references back sets the
// remapped script; one that does not leaves it as it was.
template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    PPtr<MonoScript> script = TransferBase(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        SetScript(script);
        // After a failed read the script's fields are not read either; the instance keeps what its
        // constructor gave it.
        if (transfer.HasError())
            return;
    }
    else if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // The script is set only when the remap changed it, so an unchanged one keeps its
        // instance.
        if (script != m_Script)
            SetScript(script);
    }
    TransferScriptInstance(transfer);
}
MIREL_IMPLEMENT_TRANSFER(MonoBehaviour)

} // namespace Mirel

namespace Mirel
{

// --- GUI ---

namespace
{
// The managed IDList keeps its native record's address in its first field.
void SetManagedIDListRecord(MonoObject* list, IDList* record)
{
    // The address is native and not a managed reference, so a plain copy just past the object
    // header is enough and the collector need not be told.
    std::memcpy(reinterpret_cast<char*>(list) + sizeof(MonoObject), &record, sizeof(record));
}
IDList* GetManagedIDListRecord(MonoObject* list)
{
    IDList* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(list) + sizeof(MonoObject), sizeof(record));
    return record;
}
} // namespace

IDList& MonoBehaviour::GetGUIState()
{
    // Made on first use, so scripts without GUI do not carry one; the destructor frees it.
    if (!m_GUIState)
        m_GUIState = new IDList();
    return *m_GUIState;
}

void MonoBehaviour::ReleaseGUIIDListHandle()
{
    if (!m_GUIState || m_GUIState->managedHandle == 0)
        return;
    // The managed list may outlive the behaviour, so its record address is cleared before the
    // handle is freed. The record itself stays and can be given a new list later.
    if (MonoObject* list = mono_gchandle_get_target(m_GUIState->managedHandle))
        SetManagedIDListRecord(list, nullptr);
    mono_gchandle_free(m_GUIState->managedHandle);
    m_GUIState->managedHandle = 0;
}

MonoObject* MonoBehaviour::GetOrCreateGUIIDList()
{
    IDList& state = GetGUIState();
    if (state.managedHandle != 0)
    {
        MonoObject* list = mono_gchandle_get_target(state.managedHandle);
        // A list counts as usable only while it still has its native record. Otherwise the handle
        // is freed, the state is reported and a new list is made below.
        if (list && GetManagedIDListRecord(list) != nullptr)
            return list;
        mono_gchandle_free(state.managedHandle);
        state.managedHandle = 0;
        if (Object::InstanceIDToObject(GetInstanceID()) != this)
            MIREL_LOG_REPORT("dynamic_instanceID_cast<MonoBehaviour*> (GetInstanceID()) != this", kLogModeError,
                             GetInstanceID());
        MIREL_LOG_REPORT(Format("GUI ID List is invalid. Recreating GUI ID List: %s class: %s", GetName(),
                                GetScriptClassName().c_str()),
                         kLogModeError, GetInstanceID());
    }
    state.managedHandle = CreateObjectWithPointerConstructor(&state, GetMonoManager().GetCommonClasses().idList);
    // Null if the list could not be created.
    return state.managedHandle ? mono_gchandle_get_target(state.managedHandle) : nullptr;
}

// Makes a managed event filled from the native one by copying bytes, without running a
// constructor. This needs both layouts to agree field for field.
MonoObject* MonoBehaviour::CreateManagedEvent(const InputEvent& event)
{
    MonoClass* klass = GetMonoManager().GetCommonClasses().guiEvent;
    if (!klass)
        return nullptr;
    MonoObject* managed = mono_object_new(GetManagedDomain(), klass);
    if (!managed)
        return nullptr;
    // The string stays with the native record: the managed copy must not
    // alias memory that the record frees.
    char* fields = reinterpret_cast<char*>(managed) + sizeof(MonoObject);
    // Copies what lies before the string pointer; the pointer itself is then set to null.
    std::memcpy(fields, &event, offsetof(InputEvent, eventString));
    const char* noString = nullptr;
    std::memcpy(fields + offsetof(InputEvent, eventString), &noString, sizeof(noString));
    return managed;
}

// Runs one GUI event through the script between the managed begin and end calls. Returns true if
// the script used the event; false also covers a script that could not be called or failed.
bool MonoBehaviour::DoGUI(InputEvent& event, bool useLayout, int endLayout, int windows, int skinMode)
{
    MonoMethod* method = GetCachedMethod(kGUI);
    if (!GetCachedScriptingObject() || !method)
        return false;
    CallStartIfNeeded();
    MonoObject* instance = GetCachedScriptingObject();
    // Checked again because the start may have destroyed the object.
    if (!instance || !IsInstanceAlive())
        return false;
    // Refused before the GUI pass is opened, so there is nothing to close on this path.
    if (mono_signature_get_param_count(mono_method_signature(method)) != 0)
    {
        MIREL_LOG_REPORT("Trying to call input method with no parameters but method requires parameters", kLogModeError,
                         GetInstanceID());
        return false;
    }
    const EngineManagedClassTable& classes = GetMonoManager().GetCommonClasses();
    MonoObject* idList = GetOrCreateGUIIDList();
    MonoObject* managedEvent = CreateManagedEvent(event);
    if (!managedEvent || !classes.beginGUI || !classes.endGUI)
        return false;

    int instanceID = GetInstanceID();
    // Managed booleans are one byte wide, so the flags are passed as bytes and not as ints.
    uint8_t layout = useLayout ? 1 : 0;
    void* beginArguments[5] = {managedEvent, &skinMode, &instanceID, &layout, idList};
    CallStaticMethod(classes.beginGUI, beginArguments);

    MonoObject* exception = nullptr;
    StackOverflowWatch watch;
    mono_runtime_invoke(method, instance, nullptr, &exception);
    // Taken once, right after the script's method and before the closing call runs more managed
    // code.
    const bool overflowed = watch.Overflowed();
    if (exception)
    {
        // The GUI pass is closed whatever the exception.
        void* arguments[1] = {exception};
        MonoObject* handled = CallStaticMethodByName("GUIUtility", "EndGUIFromException", arguments);
        // The managed side decides whether the exception was an expected way out of the GUI. No
        // result counts as unhandled, which logs the exception and returns false.
        const bool wasHandled = handled && *static_cast<MonoBoolean*>(mono_object_unbox(handled)) != 0;
        if (overflowed)
        {
            DisableAfterStackOverflow(method);
            return false;
        }
        if (!wasHandled)
        {
            LogException(exception);
            return false;
        }
    }
    else
    {
        uint8_t endLayoutFlag = endLayout ? 1 : 0;
        uint8_t windowsFlag = windows ? 1 : 0;
        void* endArguments[3] = {&endLayoutFlag, &windowsFlag, idList};
        CallStaticMethod(classes.endGUI, endArguments);
        // An overflow that OnGUI caught itself.
        if (overflowed)
            DisableAfterStackOverflow(method);
    }
    // The script marks the managed copy as used, so the type is read back from there, as its first
    // field. The caller's native event is not changed and learns of it through the return value.
    int32_t type = 0;
    std::memcpy(&type, reinterpret_cast<char*>(managedEvent) + sizeof(MonoObject), sizeof(type));
    return type == InputEvent::kUsed;
}

} // namespace Mirel
