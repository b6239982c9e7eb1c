/*
 * Answers the engine's questions about scripts, managed classes and script components by passing
 * them on to the script manager, the MonoScript and MonoBehaviour objects and Mono's embedding
 * interface. A single static bridge object is handed to the engine by the install function and
 * taken back by the uninstall function. Component queries first narrow the component to a
 * MonoBehaviour, and the class searches fetch the script manager anew on each call. A component of
 * another kind, a null class or an absent manager is an ordinary case here and gives null, false
 * or an empty result.
 */
#include "Runtime/Mono/MonoScriptComponentBridge.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"

namespace Mirel
{

namespace
{

// The runtime's interface flag among a class's type attributes.
const uint32_t kTypeAttributeInterface = 0x20;

// The result is null for a component of another kind, so callers test it before use.
MonoBehaviour* AsScriptComponent(Component& component)
{
    return ObjectCast<MonoBehaviour>(&component);
}

// Static storage keeps the pointer handed to SetScriptComponentBridge valid for the whole run.
MonoScriptComponentBridge gBridge;

// Both a generic definition and a constructed generic class: the embedding
// interface has no public test for either, so the type object answers.
bool IsGenericClass(MonoClass* klass)
{
    // A constructed class such as List<int> is told by its type code alone, without running
    // managed code. Others go on to the managed property.
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return true;
    // This is a reference into the domain's state, so a getter found once is reused by later
    // calls. A failed lookup leaves it null and is tried again next time.
    MonoMethod*& isGenericType = gScriptingState->domain.typeIsGenericType;
    if (!isGenericType)
    {
        MonoClass* typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
        isGenericType = typeClass ? mono_class_get_method_from_name(typeClass, "get_IsGenericType", 0) : nullptr;
        if (!isGenericType)
            return false;
    }
    MonoObject* typeObject =
        reinterpret_cast<MonoObject*>(mono_type_get_object(GetManagedDomain(), mono_class_get_type(klass)));
    // get_IsGenericType is virtual and mono_runtime_invoke does no virtual dispatch, so the
    // override for this type object's own class has to be resolved first.
    MonoMethod* method = mono_object_get_virtual_method(typeObject, isGenericType);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, typeObject, nullptr, &exception);
    // A getter that throws makes the class count as not generic.
    return !exception && IsManagedBooleanTrue(result);
}

} // namespace

// --- scripts ---

ScriptDescription MonoScriptComponentBridge::DescribeScript(Object& object)
{
    ScriptDescription description;
    MonoScript* script = ObjectCast<MonoScript>(&object);
    if (!script)
    {
        // Not a script: a type state that no script component accepts.
        description.typeState = kScriptTypeClassNotDerived;
        description.name = object.GetName();
        return description;
    }
    description.typeState = script->GetScriptType();
    description.isEditorScript = script->IsEditorScript();
    description.managedClass = script->GetClass();
    // With no class there is nothing to ask Mono about, so the interface and generic flags keep
    // their initial values.
    if (MonoClass* klass = script->GetClass())
    {
        description.isInterface = (mono_class_get_flags(klass) & kTypeAttributeInterface) != 0;
        description.isGeneric = IsGenericClass(klass);
    }
    description.name = script->GetName();
    return description;
}

Object* MonoScriptComponentBridge::FindScriptByClass(ScriptingClassPtr managedClass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // A null class must stop here: the manager's search compares pointers, so null would match the
    // first script whose own class is unresolved.
    return manager && managedClass ? manager->FindScriptByClass(managedClass) : nullptr;
}

Object* MonoScriptComponentBridge::FindScriptByClassName(const char* name)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // The manager takes a std::string, which must not be built from a null pointer.
    return manager && name ? manager->FindScriptByClassName(name) : nullptr;
}

// --- managed classes ---

std::vector<ScriptRequiredType> MonoScriptComponentBridge::GetRequiredComponents(ScriptingClassPtr managedClass)
{
    std::vector<ScriptRequiredType> types;
    MonoManager* manager = GetMonoManagerIfExists();
    if (!managedClass || !manager)
        return types;
    MonoMethod* method = manager->GetCommonClasses().getRequiredComponents;
    if (!method)
        return types;
    // The managed method expects a System.Type object, not Mono's class pointer.
    MonoObject* typeObject =
        reinterpret_cast<MonoObject*>(mono_type_get_object(GetManagedDomain(), mono_class_get_type(managedClass)));
    MonoObject* result =
        InvokeMethodWithOptionalArgument(mono_method_get_class(method), nullptr, method, typeObject, nullptr);
    MonoArray* array = reinterpret_cast<MonoArray*>(result);
    // A null result counts as length 0, so the loop is skipped and the list stays empty.
    const int count = GetManagedArrayLength(array);
    for (int i = 0; i < count; ++i)
    {
        MonoClass* required = GetClassFromManagedType(mono_array_get(array, MonoObject*, i));
        // An entry that yields no class is skipped, so the list can be shorter than the array.
        if (!required)
            continue;
        types.push_back({required, mono_class_get_namespace(required), mono_class_get_name(required)});
    }
    return types;
}

ScriptingClassPtr MonoScriptComponentBridge::GetClassForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // With a table of 300 entries, IDs 0 to 299 pass, while -1 and 300 give null.
    if (!manager || classID < 0 || size_t(classID) >= manager->GetClassTableSize())
        return nullptr;
    return manager->GetClassForClassID(classID);
}

bool MonoScriptComponentBridge::IsSubclassOf(ScriptingClassPtr managedClass, ScriptingClassPtr parent)
{
    if (!managedClass || !parent)
        return false;
    // A class counts as a subclass of itself, and the last argument makes implemented interfaces
    // count as parents too.
    return managedClass == parent || mono_class_is_subclass_of(managedClass, parent, true);
}

std::string MonoScriptComponentBridge::GetClassName(ScriptingClassPtr managedClass)
{
    return managedClass ? mono_class_get_name(managedClass) : std::string();
}

// --- script components ---

ScriptingClassPtr MonoScriptComponentBridge::GetBehaviourScriptClass(Component& component)
{
    // The downcast holds because GetBehaviourScript returns either a MonoScript or null.
    MonoScript* script = static_cast<MonoScript*>(GetBehaviourScript(component));
    return script ? script->GetClass() : nullptr;
}

ScriptingClassPtr MonoScriptComponentBridge::GetBehaviourInstanceClass(Component& component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    // This asks the live managed object, not the script's record, so a component without an
    // instance gives null even when its script has a class.
    MonoObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
    return instance ? mono_object_get_class(instance) : nullptr;
}

Object* MonoScriptComponentBridge::GetBehaviourScript(Component& component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour ? static_cast<MonoScript*>(behaviour->GetScript()) : nullptr;
}

bool MonoScriptComponentBridge::IsBehaviourBeingDestroyed(Component& component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour && behaviour->IsBeingDestroyed();
}

std::string MonoScriptComponentBridge::GetScriptFullName(Component& component)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    return behaviour ? behaviour->GetScriptFullName() : std::string();
}

// --- messages ---

ScriptingObjectPtr MonoScriptComponentBridge::CreateManagedString(const char* text)
{
    // The Mirel:: qualifier is required: inside the class the plain name finds this method, which
    // would call itself without end.
    return reinterpret_cast<ScriptingObjectPtr>(Mirel::CreateManagedString(text ? text : ""));
}

bool MonoScriptComponentBridge::SendMessageToScripts(GameObject& gameObject, const char* methodName,
                                                     ScriptingObjectPtr argument)
{
    // Qualified for the same reason as CreateManagedString. A null method name sends nothing and
    // returns false.
    return methodName && Mirel::SendMessageToScripts(gameObject, methodName, argument);
}

void InstallScriptComponentBridge()
{
    SetScriptComponentBridge(&gBridge);
}

void UninstallScriptComponentBridge()
{
    // Cleared only while this bridge is the current one, so a different bridge set in the meantime
    // stays in place.
    if (GetScriptComponentBridge() == &gBridge)
        SetScriptComponentBridge(nullptr);
}

} // namespace Mirel
