/*
 * Carries calls from the animation system into managed scripts and ties animation states to their
 * script objects. An event is matched by function name against each script on the animated object,
 * its payload is turned into the one argument the method takes, and a returned value may become a
 * coroutine. A curve's attribute path is resolved to an address inside the script instance. State
 * wrappers hold a raw native pointer and are kept through weak handles, so releasing a state has
 * to clear that pointer before the handle goes. The bridge has no state of its own and takes
 * effect once installed.
 */
#include "Runtime/Mono/MonoAnimationScriptBridge.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingHandleBridge.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <string>

namespace Mirel
{

namespace
{

// The one instance, with static lifetime; installing it hands out its address and no ownership.
MonoAnimationScriptBridge g_Bridge;

// The two placeholders take the method name and then the script class name, in that order.
const char kBadSignature[] = "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                             "parameters and the parameter can only be: string, float, int, enum, Object and "
                             "AnimationEvent.";

// Null when there is no Mono manager, in which case the callers give up without calling into
// scripts.
const EngineManagedClassTable* CommonClasses()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// The class that declares NativeReference's pointer field.
MonoClass* NativeReferenceClass(MonoClass* stateClass)
{
    // Compares bare class names while climbing from the given class, and ends with null if no
    // ancestor has the name.
    MonoClass* klass = stateClass;
    while (klass && std::string(mono_class_get_name(klass)) != "NativeReference")
        klass = mono_class_get_parent(klass);
    return klass;
}

MonoClassField* FindField(MonoClass* klass, const char* name)
{
    // The search starts at the most derived class, so a field there wins over one of the same name
    // in a base class.
    for (; klass; klass = mono_class_get_parent(klass))
        if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
            return field;
    return nullptr;
}

} // namespace

void MonoAnimationScriptBridge::FireEvent(AnimationEvent& event, AnimationState& state, Animation& animation)
{
    GameObject* gameObject = animation.GetGameObjectPtr();
    const EngineManagedClassTable* classes = CommonClasses();
    if (gameObject == nullptr || classes == nullptr)
        return;
    // Both IDs are taken before any script runs, because afterwards the pointers may refer to
    // destroyed objects and cannot be asked.
    const int animationID = animation.GetInstanceID();
    const int gameObjectID = gameObject->GetInstanceID();
    // A receiver may add, remove or destroy components (or the game object):
    // the list is read afresh each step and the walk ends with its owner.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (!Object::IsClassIDDerivedFromChecked(gameObject->GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        MonoObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr)
            continue;
        // A script without a method of that name is passed over with no message; the event simply
        // goes on to the next component.
        MonoMethod* method = behaviour->FindMethodByName(event.functionName.c_str());
        if (method == nullptr)
            continue;

        MonoMethodSignature* signature = mono_method_signature(method);
        const int parameterCount = int(mono_signature_get_param_count(signature));
        void* argument = nullptr;
        MonoObject* managedEvent = nullptr;
        // A method with no parameters is called as it is and the payload is dropped. Two or more
        // parameters leave this false and end in the error below.
        bool supported = parameterCount == 0;
        if (parameterCount == 1)
        {
            void* iterator = nullptr;
            MonoType* parameter = mono_signature_get_params(signature, &iterator);
            switch (mono_type_get_type(parameter))
            {
            // Mono takes a pointer to the value for a value type but the object itself for a
            // reference type, hence the address of the number here and the string object further
            // down.
            case MONO_TYPE_I4:
                argument = &event.intParameter;
                supported = true;
                break;
            case MONO_TYPE_R4:
                argument = &event.floatParameter;
                supported = true;
                break;
            case MONO_TYPE_STRING:
                argument = CreateManagedString(event.data);
                supported = true;
                break;
            case MONO_TYPE_VALUETYPE:
                // An enum is fed from the integer payload. Other structs stay unsupported.
                if (mono_class_is_enum(mono_class_from_mono_type(parameter)))
                {
                    argument = &event.intParameter;
                    supported = true;
                }
                break;
            case MONO_TYPE_CLASS:
            {
                MonoClass* klass = mono_class_from_mono_type(parameter);
                if (klass == classes->animationEvent)
                {
                    managedEvent = CreateManagedObject(klass);
                    // The managed event holds the address of the native one instead of a copy, so
                    // both this pointer and the firing state are good for the duration of the call
                    // and are cleared after it.
                    WriteFirstField<AnimationEvent*>(managedEvent, klass, &event);
                    event.firingState = &state;
                    argument = managedEvent;
                    supported = true;
                }
                else if (classes->engineObject && mono_class_is_subclass_of(klass, classes->engineObject, false))
                {
                    // The reference is looked up by ID when the event fires. If the object is
                    // gone, the method is still called, with null.
                    Object* target = Object::InstanceIDToObject(event.objectReferenceParameter.GetInstanceID());
                    argument = target ? GetManagedWrapper(target) : nullptr;
                    supported = true;
                }
                break;
            }
            default:
                break;
            }
        }
        // A wrong signature is reported against this script and the remaining scripts still get
        // the event.
        if (!supported)
        {
            const std::string message =
                Format(kBadSignature, mono_method_get_name(method), behaviour->GetScriptClassName().c_str());
            MIREL_LOG_REPORT(message, kLogModeError, behaviour->GetInstanceID());
            continue;
        }

        void* arguments[1] = {argument};
        MonoObject* exception = nullptr;
        // Saved before the call, since the method may destroy its own behaviour and leave the
        // pointer dangling.
        const int behaviourID = behaviour->GetInstanceID();
        MonoObject* result = mono_runtime_invoke(method, instance, parameterCount ? arguments : nullptr, &exception);
        if (managedEvent)
        {
            // A script can keep the event object after its method returns. Clearing both pointers
            // stops it from reaching a native event or state that may no longer exist.
            event.firingState = nullptr;
            WriteFirstField<AnimationEvent*>(managedEvent, classes->animationEvent, nullptr);
        }
        // Looked up again by ID: a result becomes a coroutine only if the behaviour survived its
        // own method. An exception is logged by ID, which needs no live object.
        MonoBehaviour* stillThere = static_cast<MonoBehaviour*>(Object::LookupInstanceIDNoLock(behaviourID));
        if (exception)
            LogManagedException(exception, behaviourID);
        else if (result && stillThere)
            stillThere->CreateCoroutine(result, method);
        // This must come before the loop condition reads the game object again.
        if (!Object::LookupInstanceIDNoLock(animationID) || !Object::LookupInstanceIDNoLock(gameObjectID))
            return;
    }
}

// Walks a dotted path to a raw address in the script instance. With 16-byte headers, for
// "offset.y" with offset at 24 and y at 20 in its boxed form, the steps add 24 and then 20 - 16 =
// 4, giving instance + 28. On failure both outputs are left untouched.
bool MonoAnimationScriptBridge::ResolveScriptField(Component& behaviour, const std::string& attribute, void*& target,
                                                   int& bindingType)
{
    MonoBehaviour* script = ObjectCast<MonoBehaviour>(&behaviour);
    MonoObject* instance = script ? script->GetInstance() : nullptr;
    if (instance == nullptr)
        return false;
    // Fields of fields (of value types) by "." steps from the instance.
    char* address = reinterpret_cast<char*>(instance);
    MonoClass* klass = mono_object_get_class(instance);
    MonoType* type = nullptr;
    bool inValueType = false;
    size_t start = 0;
    while (true)
    {
        const size_t dot = attribute.find('.', start);
        const std::string name = attribute.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        MonoClassField* field = klass ? FindField(klass, name.c_str()) : nullptr;
        // A static field has no place inside the instance, so there is no address to give.
        if (field == nullptr || (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC))
            return false;
        // Offsets inside a value type count from its object header.
        address += mono_field_get_offset(field) - (inValueType ? sizeof(MonoObject) : 0);
        type = mono_field_get_type(field);
        if (dot == std::string::npos)
            break;
        // A path can step only through value types, whose bytes lie inside the instance; a
        // reference would lead to a separate object.
        if (mono_type_get_type(type) != MONO_TYPE_VALUETYPE)
            return false;
        klass = mono_class_from_mono_type(type);
        inValueType = true;
        start = dot + 1;
    }
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_R4:
        bindingType = BoundCurve::kBindFloat;
        break;
    case MONO_TYPE_BOOLEAN:
        bindingType = BoundCurve::kBindBool;
        break;
    default:
        return false;
    }
    // The address points into the managed object itself, so it holds only while that object is
    // alive and in place.
    target = address;
    return true;
}

// Called with a state's wrapper handle; zero stands for no wrapper and is ignored.
void MonoAnimationScriptBridge::ReleaseStateWrapper(uint32_t handle)
{
    ScriptingHandleBridge* handles = GetScriptingHandleBridge();
    if (handles == nullptr || handle == 0)
        return;
    // The script object may outlive the state, so its native pointer is set to null first. A
    // collected wrapper has no target, and then there is only the handle to free.
    if (MonoObject* wrapper = handles->GetHandleTarget(handle))
        if (MonoClass* klass = NativeReferenceClass(mono_object_get_class(wrapper)))
            WriteFirstField<AnimationState*>(wrapper, klass, nullptr);
    handles->FreeHandle(handle);
}

MonoObject* GetAnimationStateWrapper(AnimationState& state)
{
    ScriptingHandleBridge* handles = GetScriptingHandleBridge();
    const EngineManagedClassTable* classes = CommonClasses();
    if (handles == nullptr || classes == nullptr || classes->animationState == nullptr)
        return nullptr;
    // As long as a script holds the wrapper, the same object is returned, so comparisons by
    // reference work. Once it has been collected, the stale handle is freed and a new wrapper is
    // made.
    if (state.GetWrapperHandle() != 0)
    {
        if (MonoObject* alive = handles->GetHandleTarget(state.GetWrapperHandle()))
            return alive;
        handles->FreeHandle(state.GetWrapperHandle());
        state.SetWrapperHandle(0);
    }
    MonoObject* wrapper = CreateManagedObject(classes->animationState);
    // The pointer field belongs to the base class, so the write needs that class and not the
    // state's own.
    MonoClass* klass = NativeReferenceClass(classes->animationState);
    if (wrapper == nullptr || klass == nullptr)
        return nullptr;
    WriteFirstField<AnimationState*>(wrapper, klass, &state);
    // The weak handle lets the collector take the wrapper when no script refers to it; the state
    // does not keep it alive.
    state.SetWrapperHandle(handles->NewWeakHandle(wrapper));
    return wrapper;
}

// Until this is called, nothing here connects the animation code to the bridge object.
void InstallAnimationScriptBridge()
{
    SetAnimationScriptBridge(&g_Bridge);
}

// Takes the bridge away again by setting null; the object itself is static and is not destroyed
// here.
void UninstallAnimationScriptBridge()
{
    SetAnimationScriptBridge(nullptr);
}

} // namespace Mirel
