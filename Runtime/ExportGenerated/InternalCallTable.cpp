// The one table of the engine's internal calls: each managed class's calls,
// in registration order. A call is added here and nowhere else; the engine
// assembly's extern members must match this table exactly.

#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/ExportGenerated/MirelEngineDebug.h"
#include "Runtime/ExportGenerated/MirelEngineMonoBehaviour.h"
#include "Runtime/ExportGenerated/MirelEngineObject.h"

namespace Mirel
{

namespace
{

#define MIREL_ICALL(name, function)                                                                                    \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&function)                                                                 \
    }

const InternalCallEntry kInternalCalls[] = {
    MIREL_ICALL("MirelEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log),
    MIREL_ICALL("MirelEngine.Object::CompareBaseObjects", Object_CUSTOM_CompareBaseObjects),
    MIREL_ICALL("MirelEngine.Object::get_name", Object_Get_Custom_PropName),
    MIREL_ICALL("MirelEngine.Object::set_name", Object_Set_Custom_PropName),
    MIREL_ICALL("MirelEngine.Object::ToString", Object_CUSTOM_ToString),
    MIREL_ICALL("MirelEngine.MirelLogWriter::WriteStringToMirelLog", WriteStringToMirelLog),
    MIREL_ICALL("MirelEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_CUSTOM_StartCoroutine),
    MIREL_ICALL("MirelEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    MIREL_ICALL("MirelEngine.MonoBehaviour::StopAllCoroutines", MonoBehaviour_CUSTOM_StopAllCoroutines),
    MIREL_ICALL("MirelEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine),
};

#undef MIREL_ICALL

} // namespace

const InternalCallEntry* GetInternalCallTable(size_t& count)
{
    count = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
    return kInternalCalls;
}

} // namespace Mirel
