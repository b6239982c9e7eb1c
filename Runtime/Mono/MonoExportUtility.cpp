/*
 * Serves calls that managed scripts make on native objects: sending messages by method name,
 * finding and adding components, listing loaded objects, creating script objects and resolving
 * tags. Arguments arrive as managed names, type objects or wrappers, are turned into native
 * strings, classes or pointers, and results go back as wrappers or arrays of them. Component
 * queries by type first decide whether the class is an engine class, matched by class ID, or a
 * script class, matched by the managed instance of a component. The sends that take a managed name
 * share a per-thread nesting count, which bounds how deep scripts can message one another.
 */
#include "Runtime/Mono/MonoExportUtility.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <vector>

namespace Mirel
{

// Turns a wrapper into its native object, trying the pointer held in the wrapper before the slower
// route through its instance ID. Null comes back for a null wrapper and for an ID that leads to no
// object of the class.
Object* ScriptingObjectToObjectForClassID(_MonoObject* wrapper, int classID)
{
    if (!wrapper)
        return nullptr;
    if (void* cached = GetWrapperCachedPtr(wrapper))
        return static_cast<Object*>(cached);
    Object* object = PPtrToObject(GetWrapperInstanceID(wrapper));
    if (object && Object::IsClassIDDerivedFromChecked(object->GetClassIDVirtual(), classID))
        return object;
    return nullptr;
}

Object* GetScriptingObjectNative(_MonoObject* wrapper)
{
    // Asks for the root class, so the lookup by instance ID accepts whatever object the ID names.
    return ScriptingObjectToObjectForClassID(wrapper, kObjectClassID);
}

namespace
{

// Is the class, or derives from it, or implements it when it is an interface.
bool ClassIsOrDerives(MonoClass* klass, MonoClass* base)
{
    // The last argument makes Mono count implemented interfaces too. A null on either side gives
    // false, so a behaviour without an instance matches no class.
    return klass && base && mono_class_is_subclass_of(klass, base, true);
}

// Takes the class from the live instance, not from the script asset; null while the behaviour has
// no instance.
MonoClass* InstanceClass(MonoBehaviour& behaviour)
{
    MonoObject* instance = behaviour.GetInstance();
    return instance ? mono_object_get_class(instance) : nullptr;
}

// The engine class ID a managed class stands for when it is an engine class
// that is not a script base; -2 for script classes (and MonoBehaviour itself).
int EngineClassIDForQuery(MonoClass* klass)
{
    // A result of -1 means that nothing can match, which CollectComponents answers with an empty
    // list. It must stay distinct from -2, which sends the query on to the script instances.
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager)
        return -1;
    MonoImage* engineImage = manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    // Both conditions are needed: a class in the engine assembly that derives from MonoBehaviour
    // still has to be matched by its managed class, because script components share one native
    // class ID. An interface declared in a user assembly also ends at -2 and is tested against the
    // instances.
    if (mono_class_get_image(klass) == engineImage &&
        !(monoBehaviour && mono_class_is_subclass_of(klass, monoBehaviour, false)))
        return Object::CStringToClassID(mono_class_get_name(klass));
    return -2;
}

// Components of the game object matching the class, in order; the first only
// when asked.
void CollectComponents(GameObject& gameObject, MonoClass* klass, bool firstOnly, std::vector<Object*>& out)
{
    const int classID = EngineClassIDForQuery(klass);
    if (classID == -1)
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int componentClassID = gameObject.GetComponentClassIDAtIndex(i);
        bool matches;
        if (classID != -2)
        {
            matches = Object::IsClassIDDerivedFromChecked(componentClassID, classID);
        }
        else
        {
            // The class ID is tested before the pointer is fetched, which is what makes the cast
            // below valid.
            if (!Object::IsClassIDDerivedFromChecked(componentClassID, MonoBehaviour::kClassID))
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
            matches = behaviour && ClassIsOrDerives(InstanceClass(*behaviour), klass);
        }
        if (!matches)
            continue;
        // A matching slot whose pointer is null is passed over, and the search goes on even when
        // only the first match is wanted.
        if (Object* component = gameObject.GetComponentPtrAtIndex(i))
        {
            out.push_back(component);
            if (firstOnly)
                return;
        }
    }
}

// Messages sent by scripts, nested in one another on this thread: each
// level holds native frames as well as managed ones, and a script that
// sends itself its own message would exhaust the native stack, which the
// managed runtime cannot turn into an exception. A send past this depth
// raises one in the sending script instead.
constexpr int kMaxNestedScriptMessages = 256;
// Kept per thread because each thread has its own native stack to exhaust. The outermost send sees
// 0, the 256th nested one sees 255 and still runs, and the 257th sees 256 and is refused.
thread_local int gNestedScriptMessages = 0;

// Runs one send under the nesting limit. The count rises once for a whole send, not for each
// object it visits, so a broadcast over a thousand children takes a single level.
template <class Send>
bool WithManagedName(MonoString* name, Send send)
{
    // Converted before the limit is tested, since the exception text needs the name as well.
    const std::string utf8 = ConvertManagedString(name);
    if (gNestedScriptMessages >= kMaxNestedScriptMessages)
    {
        RaiseSystemException("StackOverflowException",
                             "The message '%s' was not sent: messages sent from scripts are nested %d deep",
                             utf8.c_str(), gNestedScriptMessages);
        return false;
    }
    // The increment and decrement must stay paired around the send. A return added between them
    // would leave this thread one level short for good.
    ++gNestedScriptMessages;
    const bool called = send(utf8.c_str());
    --gNestedScriptMessages;
    return called;
}

} // namespace

// --- messages ---

bool SendMessageToScripts(GameObject& gameObject, const char* name, MonoObject* argument)
{
    // Only this object's own handlers are skipped. The upward and broadcast sends call this
    // function per object, so they carry on past an inactive one.
    if (!gameObject.IsActive())
        return false;
    bool called = false;
    // A script may add or remove components: the count is read each step.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (!behaviour || !behaviour->GetInstance())
            continue;
        MonoMethod* method = behaviour->FindMethodByName(name);
        if (!method)
            continue;
        // An enumerator returned by the method starts a coroutine. The result is ignored, so true
        // from this function means that a method was found and called, not that it succeeded.
        behaviour->InvokeMethodOrCoroutineChecked(method, nullptr, argument);
        called = true;
    }
    return called;
}

bool SendMessageWithManagedName(GameObject& gameObject, MonoString* name, MonoObject* argument)
{
    return WithManagedName(name, [&](const char* utf8) { return SendMessageToScripts(gameObject, utf8, argument); });
}

// Delivers to the object itself first, then to its ancestors from the nearest to the root.
bool SendMessageUpwardsToScripts(GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool called = SendMessageToScripts(gameObject, name, argument);
    Transform* transform = gameObject.QueryComponent<Transform>();
    // The next parent is read after the handlers have run, so a handler that moves an object in
    // the hierarchy changes the rest of the path.
    for (Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent())
    {
        if (GameObject* parentObject = parent->GetGameObjectPtr())
            called |= SendMessageToScripts(*parentObject, name, argument);
    }
    return called;
}

bool SendMessageUpwardsWithManagedName(GameObject& gameObject, MonoString* name, MonoObject* argument)
{
    return WithManagedName(name,
                           [&](const char* utf8) { return SendMessageUpwardsToScripts(gameObject, utf8, argument); });
}

// Visits the hierarchy depth first, parents before children: for A with children B and D, where B
// has a child C, the order is A, B, C, D.
bool BroadcastMessageToScripts(GameObject& gameObject, const char* name, MonoObject* argument)
{
    bool called = SendMessageToScripts(gameObject, name, argument);
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (!transform)
        return called;
    // The child count is read at each step, because a handler may add or remove children while the
    // broadcast runs.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        // The |= operator evaluates the call even when an earlier object has already answered. A
        // short-circuiting || would stop the delivery at the first receiver.
        if (GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
            called |= BroadcastMessageToScripts(*childObject, name, argument);
    }
    return called;
}

bool BroadcastMessageWithManagedName(GameObject& gameObject, MonoString* name, MonoObject* argument)
{
    return WithManagedName(name,
                           [&](const char* utf8) { return BroadcastMessageToScripts(gameObject, utf8, argument); });
}

// --- components ---

MonoObject* GetComponentOfManagedType(GameObject& gameObject, MonoObject* managedType)
{
    MonoClass* klass = managedType ? GetClassFromManagedType(managedType) : nullptr;
    if (!klass)
        return nullptr;
    std::vector<Object*> found;
    CollectComponents(gameObject, klass, true, found);
    return found.empty() ? nullptr : GetManagedWrapper(found[0]);
}

MonoArray* GetComponentsOfManagedType(GameObject& gameObject, MonoObject* managedType, bool typedResult)
{
    MonoClass* klass = managedType ? GetClassFromManagedType(managedType) : nullptr;
    if (!klass)
        return nullptr;
    // An invalid type has returned null by now, whereas a valid type without matches still goes on
    // to the array creation with an empty list.
    std::vector<Object*> found;
    CollectComponents(gameObject, klass, false, found);
    MonoManager* manager = GetMonoManagerIfExists();
    // A typed result gets elements of the requested class, which may be an interface; otherwise
    // they are of the Component class. Without a manager the element class is null, but the list
    // is empty then too, since the class query gives -1.
    MonoClass* elementClass =
        typedResult ? klass : (manager ? manager->GetClassForClassID(kComponentClassID) : nullptr);
    return CreateManagedArrayOfWrappers(found, elementClass);
}

MonoObject* GetComponentByScriptName(GameObject& gameObject, const std::string& name)
{
    const int classID = Object::StringToClassID(name);
    // An engine component name wins over a script of the same name, and no script is tried
    // afterwards even if the object lacks that component. A name of an engine class that is not a
    // component falls through to the scripts.
    if (classID != -1 && Object::IsClassIDDerivedFromChecked(classID, kComponentClassID))
        return GetManagedWrapper(gameObject.QueryComponentByClassID(classID));
    MonoManager* manager = GetMonoManagerIfExists();
    MonoScript* script = manager ? manager->FindScriptByClassName(name) : nullptr;
    MonoClass* klass = script ? script->GetClass() : nullptr;
    if (!klass)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsClassIDDerivedFromChecked(gameObject.GetComponentClassIDAtIndex(i), MonoBehaviour::kClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // Instances of classes derived from the named script count as well, and the first in
        // component order is returned.
        if (behaviour && ClassIsOrDerives(InstanceClass(*behaviour), klass))
            return behaviour->GetInstance();
    }
    return nullptr;
}

MonoObject* AddComponentByManagedType(GameObject& gameObject, MonoObject* managedType)
{
    MonoClass* klass = managedType ? GetClassFromManagedType(managedType) : nullptr;
    if (!klass)
        return nullptr;
    int classID;
    Object* script = nullptr;
    // An engine class is added by its class ID with a null script. A script class is added as a
    // MonoBehaviour, and the script object tells which class it carries.
    if (IsEngineClass(klass))
    {
        classID = Object::CStringToClassID(mono_class_get_name(klass));
    }
    else
    {
        classID = MonoBehaviour::kClassID;
        MonoScript* found = GetMonoManager().FindScriptByClass(klass);
        // A class that the manager has no script for gets one made here, so the add below has a
        // script to check in either case.
        script = found ? found : CreateMonoScriptForClass(klass);
    }
    // The checked add: required components first, the script checked.
    std::string error;
    Component* component = AddComponentByClassID(gameObject, classID, script, &error);
    if (!component)
    {
        // A refused requirement was logged by the add already and leaves no text.
        if (!error.empty())
            ReportLogMessageString(error, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeInfo, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetManagedWrapper(component);
}

// --- objects ---

MonoArray* FindAllObjectsOfType(MonoObject* managedType, int mode)
{
    MonoClass* klass = managedType ? GetClassFromManagedType(managedType) : nullptr;
    if (!klass)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // The class ID only narrows the search. Scripts share the MonoBehaviour ID, so the managed
    // class is compared again further down.
    const int classID = GetClassIDOfManagedClass(klass);
    if (classID == -1)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from MirelEngine.Object. Type is ") +
                    mono_class_get_name(klass) + ".");
        return nullptr;
    }
    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs);
    // Sorting by instance ID gives the result an order that does not depend on how the search
    // walks the objects.
    std::sort(instanceIDs.begin(), instanceIDs.end());

    std::vector<Object*> kept;
    for (int instanceID : instanceIDs)
    {
        // The search yields IDs, so each one is resolved again here and those that no longer lead
        // to an object are dropped.
        Object* object = PPtrToObject(instanceID);
        if (!object)
            continue;
        bool passes;
        // Flagged objects pass in mode 2 alone. Mode 1 keeps unflagged objects that are not
        // persistent and, where activity applies, are active; other modes keep whatever is
        // unflagged.
        if (object->GetObjectFlags() & kDontUnloadUnusedAssetFlag)
            passes = mode == 2;
        else if (mode == 1)
        {
            // The order of the tests matters. Objects that are not components have no activity and
            // pass; script objects are components by native class but live without a game object,
            // so they must be let through before the final cast asks for activity.
            if (object->IsPersistent())
                passes = false;
            else if (GameObject* gameObject = ObjectCast<GameObject>(object))
                passes = gameObject->IsActive();
            else if (!object->IsDerivedFrom(Component::kClassID))
                passes = true;
            else if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object);
                     behaviour && behaviour->GetScriptType() == kScriptTypeScriptableObjectDerived)
                passes = true;
            else
                passes = static_cast<Component*>(object)->IsActive();
        }
        else
            passes = true;
        if (!passes)
            continue;
        MonoObject* wrapper = GetManagedWrapper(object);
        if (!wrapper)
            continue;
        // Components of scripts A and B both carry the MonoBehaviour ID, so a search for A finds
        // B's as well; the wrapper's class sorts them out.
        if (object->GetClassIDVirtual() == MonoBehaviour::kClassID &&
            !ClassIsOrDerives(mono_object_get_class(wrapper), klass))
            continue;
        kept.push_back(object);
    }
    return CreateManagedArrayOfWrappers(kept, klass);
}

// Returns a script only if it is known to the manager, derives from ScriptableObject and has a
// loaded class. Each other outcome logs its own error and gives null.
MonoScript* FindScriptForCreateInstance(MonoClass* klass)
{
    if (!klass)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* script = GetMonoManager().FindScriptByClass(klass);
    const char* name = mono_class_get_name(klass);
    if (!script)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", name));
        return nullptr;
    }
    const int type = script->GetScriptType();
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived)
    {
        // The script can be known while its class is not available, which is reported as a compile
        // problem.
        if (script->GetClass())
            return script;
        ErrorString(
            Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
        return nullptr;
    }
    ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                       "ScriptableObject.",
                       name));
    return nullptr;
}

void InitializeCreatedScriptableObject(Object& object)
{
    object.Reset();
    object.ResetFromContext();
    // Comes last, so that the object wakes with the state the two resets have set.
    object.AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void CreateScriptableObjectFromManaged(MonoObject* object)
{
    // A nonzero instance ID means the object already has a native side, and making a second one
    // would leave two behaviours claiming one instance.
    if (!object || GetWrapperInstanceID(object) != 0)
        return;
    MonoClass* klass = mono_object_get_class(object);
    const char* namespaceName = mono_class_get_namespace(klass);
    const char* className = mono_class_get_name(klass);
    const bool hasNamespace = namespaceName && *namespaceName;
    // The full name is built with a dot only when there is a namespace: class Data in Game reads
    // "Game.Data must be instantiated" and ends with "instead of new Data". This is a warning
    // only, and the creation still goes ahead.
    ReportLogMessageString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method "
                                  "instead of new %s.",
                                  hasNamespace ? namespaceName : "", hasNamespace ? "." : "", className, className),
                           0, MIREL_SOURCE_FILE, __LINE__, kLogModeWarning, 0, 0);
    MonoScript* script = FindScriptForCreateInstance(klass);
    if (!script)
        return;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    // Passing the existing object makes the behaviour take it as its instance. The script is set
    // before the initialization, whose resets and awake work on a behaviour that has its script.
    behaviour->SetScript(PPtr<MonoScript>(script), object);
    InitializeCreatedScriptableObject(*behaviour);
}

int TagNameToID(MonoString* name)
{
    const std::string tagName = ConvertManagedString(name);
    const int tag = StringToTag(tagName);
    // An unknown tag raises an exception in the calling script that names the tag.
    if (tag == -1)
        RaiseMirelException("Tag: %s is not defined!", tagName.c_str());
    return tag;
}

void RaiseNullReferenceForDeadWrapper()
{
    RaiseNullException();
}

} // namespace Mirel
