#include "Runtime/ExportGenerated/MirelEngineMonoBehaviour.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"

#include <cstring>

namespace Mirel
{

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    const std::string name = ManagedStringToStdString(methodName);
    MonoBehaviour* behaviour = ScriptingObjectToObject<MonoBehaviour>(self);
    if (!behaviour)
    {
        RaiseNullException();
        return nullptr;
    }
    return behaviour->StartCoroutineManaged(name.c_str(), value);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    MonoBehaviour* behaviour = ScriptingObjectToObject<MonoBehaviour>(self);
    if (!behaviour)
    {
        RaiseNullException();
        return nullptr;
    }
    return behaviour->StartCoroutineFromEnumerator(routine);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    MonoBehaviour* behaviour = ScriptingObjectToObject<MonoBehaviour>(self);
    if (!behaviour)
    {
        RaiseNullException();
        return;
    }
    behaviour->StopAllCoroutines();
}

void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    // The record's address is the managed object's first field.
    MonoClass* klass = mono_object_get_class(self);
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        Coroutine* coroutine = nullptr;
        std::memcpy(&coroutine, reinterpret_cast<char*>(self) + mono_field_get_offset(field), sizeof(coroutine));
        Coroutine::ReleaseFromManaged(coroutine);
        return;
    }
}

} // namespace Mirel
