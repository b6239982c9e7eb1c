/*
 * Starts coroutines for script components, either by method name or from an enumerator the script
 * already made, and releases the native record behind a managed Coroutine. Both start calls
 * resolve the component, raising if that fails, and return what the component hands back.
 */
#include "Runtime/ExportGenerated/MirelEngineMonoBehaviour.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"

namespace Mirel
{

void MonoBehaviour_CUSTOM_ctor(MonoObject*)
{
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    const std::string name = ConvertManagedString(methodName);
    MonoBehaviour* behaviour = ScriptingObjectToObjectOrRaise<MonoBehaviour>(self);
    if (!behaviour)
        return nullptr;
    return behaviour->StartCoroutineManaged(name.c_str(), value);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // Checked before self, so a null routine is the error reported even when the component is dead
    // too. The exception carries an empty message.
    if (!routine)
    {
        RaiseNullExceptionFormatted("%s", "");
        return nullptr;
    }
    MonoBehaviour* behaviour = ScriptingObjectToObjectOrRaise<MonoBehaviour>(self);
    if (!behaviour)
        return nullptr;
    return behaviour->StartCoroutineFromEnumerator(routine);
}

void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    // The class is sealed: the record is its own first field.
    Coroutine::ReleaseFromManaged(ReadFirstField<Coroutine*>(self, mono_object_get_class(self)));
}

} // namespace Mirel
