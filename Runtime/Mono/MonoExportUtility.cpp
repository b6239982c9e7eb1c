#include "Runtime/Mono/MonoExportUtility.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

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
    return ScriptingObjectToObjectForClassID(wrapper, 0);
}

} // namespace Mirel
