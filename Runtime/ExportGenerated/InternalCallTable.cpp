// The one table of the engine's internal calls: each managed class's calls,
// in registration order. A call is added here and nowhere else; the engine
// assembly's extern members must match this table exactly.

#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/ExportGenerated/MirelEngineCamera.h"
#include "Runtime/ExportGenerated/MirelEngineComponent.h"
#include "Runtime/ExportGenerated/MirelEngineDebug.h"
#include "Runtime/ExportGenerated/MirelEngineGameObject.h"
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
    MIREL_ICALL("MirelEngine.Object::Destroy", Object_CUSTOM_Destroy),
    MIREL_ICALL("MirelEngine.Object::DestroyObject", Object_CUSTOM_Destroy),
    MIREL_ICALL("MirelEngine.Object::Internal_CloneSingle", Object_CUSTOM_Internal_CloneSingle),
    MIREL_ICALL("MirelEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    MIREL_ICALL("MirelEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType),
    MIREL_ICALL("MirelEngine.Object::DontDestroyOnLoad", Object_CUSTOM_DontDestroyOnLoad),
    MIREL_ICALL("MirelEngine.MirelLogWriter::WriteStringToMirelLog", WriteStringToMirelLog),
    MIREL_ICALL("MirelEngine.MonoBehaviour::.ctor", MonoBehaviour_CUSTOM_ctor),
    MIREL_ICALL("MirelEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_CUSTOM_StartCoroutine),
    MIREL_ICALL("MirelEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    MIREL_ICALL("MirelEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine),
    MIREL_ICALL("MirelEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy),
    MIREL_ICALL("MirelEngine.GameObject::CreatePrimitive", GameObject_CUSTOM_CreatePrimitive),
    MIREL_ICALL("MirelEngine.GameObject::FindGameObjectWithTag", GameObject_CUSTOM_FindGameObjectWithTag),
    MIREL_ICALL("MirelEngine.GameObject::FindGameObjectsWithTag", GameObject_CUSTOM_FindGameObjectsWithTag),
    MIREL_ICALL("MirelEngine.GameObject::AddComponent", GameObject_CUSTOM_AddComponent),
    MIREL_ICALL("MirelEngine.GameObject::Internal_AddComponentWithType",
                GameObject_CUSTOM_Internal_AddComponentWithType),
    MIREL_ICALL("MirelEngine.GameObject::Internal_CreateGameObject", GameObject_CUSTOM_Internal_CreateGameObject),
    MIREL_ICALL("MirelEngine.Camera::get_main", Camera_Get_Custom_PropMain),

    // Components and behaviours.
    MIREL_ICALL("MirelEngine.Component::get_camera", Component_Get_Custom_PropCamera),
    MIREL_ICALL("MirelEngine.Component::get_gameObject", Component_Get_Custom_PropGameObject),
    MIREL_ICALL("MirelEngine.Component::GetComponent", Component_CUSTOM_GetComponent),
    MIREL_ICALL("MirelEngine.Behaviour::get_enabled", Behaviour_Get_Custom_PropEnabled),
    MIREL_ICALL("MirelEngine.Behaviour::set_enabled", Behaviour_Set_Custom_PropEnabled),
};

#undef MIREL_ICALL

} // namespace

const InternalCallEntry* GetInternalCallTable(size_t& count)
{
    count = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
    return kInternalCalls;
}

} // namespace Mirel
