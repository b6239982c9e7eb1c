/*
 * Implements the script calls common to all engine objects: text form, equality, destruction,
 * cloning, keeping across level loads and search by type. The calls differ in how they treat a
 * dead object, one whose managed wrapper has outlived its native side. Cloning raises, ToString
 * and DontDestroyOnLoad accept it quietly, comparison gives it rules of its own, and Destroy
 * passes its ID on.
 */
#include "Runtime/ExportGenerated/MirelEngineObject.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/CloneObject.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    // Answers with the text "null" and does not raise, so a dead object can still be printed.
    if (!object)
        return CreateManagedString("null");
    std::string classText;
    MonoObject* instance = object->GetCachedScriptingObject();
    const bool isScriptComponent = object->GetClassIDVirtual() == MonoBehaviour::kClassID;
    // The class ID alone does not prove the C++ type, so the cast is checked; when it fails, the
    // next branch takes the name from the managed instance.
    if (MonoBehaviour* behaviour = isScriptComponent ? dynamic_cast<MonoBehaviour*>(object) : nullptr)
    {
        // A script component reads as its script's class.
        classText = behaviour->GetScriptFullName();
    }
    else if (isScriptComponent && instance)
    {
        // Another class under the script component's ID: its instance's class.
        MonoClass* klass = mono_object_get_class(instance);
        const char* namespaceName = mono_class_get_namespace(klass);
        // A class outside any namespace gets no leading dot.
        if (namespaceName && *namespaceName)
            classText = std::string(namespaceName) + ".";
        classText += mono_class_get_name(klass);
    }
    else
    {
        classText = "MirelEngine." + Object::GetClassName(object);
    }
    // An object named Player whose script class is Game.Mover reads as "Player (Game.Mover)".
    return CreateManagedString(Format("%s (%s)", object->GetName(), classText.c_str()));
}

// Equality as scripts see it, which is not pointer equality: two live wrappers are equal when
// their instance IDs match.
bool CompareObjectsForScripting(MonoObject* lhs, MonoObject* rhs)
{
    const bool lhsDead = GetScriptingObjectNative(lhs) == nullptr;
    const bool rhsDead = GetScriptingObjectNative(rhs) == nullptr;
    // Two dead objects are equal even if their IDs differ, and a dead one never equals a live one.
    // This has to come before the ID test, which would tell dead objects apart.
    if (lhsDead || rhsDead)
        return lhsDead && rhsDead;
    return GetWrapperInstanceID(lhs) == GetWrapperInstanceID(rhs);
}

MonoBoolean Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareObjectsForScripting(lhs, rhs) ? 1 : 0;
}

void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    // Not resolved here: a dead object's instance ID goes on, and the
    // destroy decides what a dead object means.
    DestroyObjectFromScript(object ? GetWrapperInstanceID(object) : 0, delay);
}

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* source)
{
    Object* object = ScriptingObjectToObjectOrRaise<Object>(source);
    if (!object)
        return nullptr;
    // Clones without a placement; the script gets the clone's wrapper, not the source's.
    return GetManagedWrapper(CloneObjectNamed(*object));
}

MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* source, const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    Object* object = ScriptingObjectToObjectOrRaise<Object>(source);
    if (!object)
        return nullptr;
    // Position and rotation are read only after the source has resolved; both pointers must be
    // valid then.
    return GetManagedWrapper(InstantiateObjectAt(*object, *position, *rotation));
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* object)
{
    // Keeping nothing alive is no error: a null or dead object is ignored.
    if (Object* native = ScriptingObjectToObject<Object>(object))
        DontDestroyOnLoad(native);
}

// The mode is fixed here, so a script chooses the type but not which kind of search is run.
MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* managedType)
{
    const int kObjectsInUse = 1;
    return FindAllObjectsOfType(managedType, kObjectsInUse);
}

} // namespace Mirel
