/*
 * Gives script objects their native half by two routes: the constructor call starts from a managed
 * object, while the by-type call starts from the native object and hands back its managed
 * instance.
 */
#include "Runtime/ExportGenerated/MirelEngineScriptableObject.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"

namespace Mirel
{

void ScriptableObject_CUSTOM_ctor(MonoObject* self)
{
    CreateScriptableObjectFromManaged(self);
}

MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* systemTypeInstance)
{
    // A null type goes on as a null class, which leaves the lookup's null result as the one
    // failure exit.
    MonoClass* klass = systemTypeInstance ? GetClassFromManagedType(systemTypeInstance) : nullptr;
    MonoScript* script = FindScriptForCreateInstance(klass);
    if (!script)
        return nullptr;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    // Binds the new instance before its constructor runs.
    behaviour->SetScript(PPtr<MonoScript>(script));
    InitializeCreatedScriptableObject(*behaviour);
    return behaviour->GetInstance();
}

} // namespace Mirel
