// The one table of the engine's internal calls: each managed class's calls,
// in registration order. A call is added here and nowhere else; the engine
// assembly's extern members must match this table exactly. This folder's
// code is written by hand: its name is the engine's layout, not a sign that a
// tool made it.

#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/ExportGenerated/MirelEngineAnimationCurve.h"
#include "Runtime/ExportGenerated/MirelEngineApplication.h"
#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/ExportGenerated/MirelEngineAudioSource.h"
#include "Runtime/ExportGenerated/MirelEngineCamera.h"
#include "Runtime/ExportGenerated/MirelEngineCollider.h"
#include "Runtime/ExportGenerated/MirelEngineComponent.h"
#include "Runtime/ExportGenerated/MirelEngineDebug.h"
#include "Runtime/ExportGenerated/MirelEngineGameObject.h"
#include "Runtime/ExportGenerated/MirelEngineInput.h"
#include "Runtime/ExportGenerated/MirelEngineJoint.h"
#include "Runtime/ExportGenerated/MirelEngineMonoBehaviour.h"
#include "Runtime/ExportGenerated/MirelEngineObject.h"
#include "Runtime/ExportGenerated/MirelEnginePhysicMaterial.h"
#include "Runtime/ExportGenerated/MirelEnginePhysics.h"
#include "Runtime/ExportGenerated/MirelEngineQuaternion.h"
#include "Runtime/ExportGenerated/MirelEngineRandom.h"
#include "Runtime/ExportGenerated/MirelEngineRenderTexture.h"
#include "Runtime/ExportGenerated/MirelEngineResources.h"
#include "Runtime/ExportGenerated/MirelEngineRigidbody.h"
#include "Runtime/ExportGenerated/MirelEngineScriptableObject.h"
#include "Runtime/ExportGenerated/MirelEngineTextAsset.h"
#include "Runtime/ExportGenerated/MirelEngineTime.h"
#include "Runtime/ExportGenerated/MirelEngineTransform.h"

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
    MIREL_ICALL("MirelEngine.Resources::UnloadUnusedAssets", Resources_CUSTOM_UnloadUnusedAssets),
    MIREL_ICALL("MirelEngine.Resources::Load", Resources_CUSTOM_Load),
    MIREL_ICALL("MirelEngine.ScriptableObject::.ctor", ScriptableObject_CUSTOM_ctor),
    MIREL_ICALL("MirelEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject_CUSTOM_CreateInstanceFromType),
    MIREL_ICALL("MirelEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine),
    MIREL_ICALL("MirelEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy),
    MIREL_ICALL("MirelEngine.GameObject::CreatePrimitive", GameObject_CUSTOM_CreatePrimitive),
    MIREL_ICALL("MirelEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent),
    MIREL_ICALL("MirelEngine.GameObject::GetComponentByName", GameObject_CUSTOM_GetComponentByName),
    MIREL_ICALL("MirelEngine.GameObject::get_isStatic", GameObject_Get_Custom_PropIsStatic),
    MIREL_ICALL("MirelEngine.GameObject::set_isStatic", GameObject_Set_Custom_PropIsStatic),
    MIREL_ICALL("MirelEngine.GameObject::GetComponents", GameObject_CUSTOM_GetComponents),
    MIREL_ICALL("MirelEngine.GameObject::GetComponentsWithCorrectReturnType",
                GameObject_CUSTOM_GetComponentsWithCorrectReturnType),
    MIREL_ICALL("MirelEngine.GameObject::get_transform", GameObject_Get_Custom_PropTransform),
    MIREL_ICALL("MirelEngine.GameObject::get_camera", GameObject_Get_Custom_PropCamera),
    MIREL_ICALL("MirelEngine.GameObject::get_rigidbody", GameObject_Get_Custom_PropRigidbody),
    MIREL_ICALL("MirelEngine.GameObject::get_constantForce", GameObject_Get_Custom_PropConstantForce),
    MIREL_ICALL("MirelEngine.GameObject::get_collider", GameObject_Get_Custom_PropCollider),
    MIREL_ICALL("MirelEngine.GameObject::get_hingeJoint", GameObject_Get_Custom_PropHingeJoint),
    MIREL_ICALL("MirelEngine.GameObject::get_layer", GameObject_Get_Custom_PropLayer),
    MIREL_ICALL("MirelEngine.GameObject::set_layer", GameObject_Set_Custom_PropLayer),
    MIREL_ICALL("MirelEngine.GameObject::get_active", GameObject_Get_Custom_PropActive),
    MIREL_ICALL("MirelEngine.GameObject::set_active", GameObject_Set_Custom_PropActive),
    MIREL_ICALL("MirelEngine.GameObject::get_tag", GameObject_Get_Custom_PropTag),
    MIREL_ICALL("MirelEngine.GameObject::set_tag", GameObject_Set_Custom_PropTag),
    MIREL_ICALL("MirelEngine.GameObject::CompareTag", GameObject_CUSTOM_CompareTag),
    MIREL_ICALL("MirelEngine.GameObject::FindGameObjectWithTag", GameObject_CUSTOM_FindGameObjectWithTag),
    MIREL_ICALL("MirelEngine.GameObject::FindGameObjectsWithTag", GameObject_CUSTOM_FindGameObjectsWithTag),
    MIREL_ICALL("MirelEngine.GameObject::SendMessageUpwards", GameObject_CUSTOM_SendMessageUpwards),
    MIREL_ICALL("MirelEngine.GameObject::SendMessage", GameObject_CUSTOM_SendMessage),
    MIREL_ICALL("MirelEngine.GameObject::BroadcastMessage", GameObject_CUSTOM_BroadcastMessage),
    MIREL_ICALL("MirelEngine.GameObject::AddComponent", GameObject_CUSTOM_AddComponent),
    MIREL_ICALL("MirelEngine.GameObject::Internal_AddComponentWithType",
                GameObject_CUSTOM_Internal_AddComponentWithType),
    MIREL_ICALL("MirelEngine.GameObject::Internal_CreateGameObject", GameObject_CUSTOM_Internal_CreateGameObject),
    MIREL_ICALL("MirelEngine.GameObject::StopAnimation", GameObject_CUSTOM_StopAnimation),
    MIREL_ICALL("MirelEngine.GameObject::Find", GameObject_CUSTOM_Find),
    MIREL_ICALL("MirelEngine.Camera::get_main", Camera_Get_Custom_PropMain),

    // Components and behaviours.
    MIREL_ICALL("MirelEngine.Component::get_transform", Component_Get_Custom_PropTransform),
    MIREL_ICALL("MirelEngine.Component::get_rigidbody", Component_Get_Custom_PropRigidbody),
    MIREL_ICALL("MirelEngine.Component::get_camera", Component_Get_Custom_PropCamera),
    MIREL_ICALL("MirelEngine.Component::get_gameObject", Component_Get_Custom_PropGameObject),
    MIREL_ICALL("MirelEngine.Component::GetComponent", Component_CUSTOM_GetComponent),
    MIREL_ICALL("MirelEngine.Behaviour::get_enabled", Behaviour_Get_Custom_PropEnabled),
    MIREL_ICALL("MirelEngine.Behaviour::set_enabled", Behaviour_Set_Custom_PropEnabled),

    // Physics: bodies, colliders, joints, materials and the scene.
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_get_velocity", Rigidbody_CUSTOM_INTERNAL_get_velocity),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_set_velocity", Rigidbody_CUSTOM_INTERNAL_set_velocity),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_get_angularVelocity", Rigidbody_CUSTOM_INTERNAL_get_angularVelocity),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_set_angularVelocity", Rigidbody_CUSTOM_INTERNAL_set_angularVelocity),
    MIREL_ICALL("MirelEngine.Rigidbody::get_drag", Rigidbody_Get_Custom_PropDrag),
    MIREL_ICALL("MirelEngine.Rigidbody::set_drag", Rigidbody_Set_Custom_PropDrag),
    MIREL_ICALL("MirelEngine.Rigidbody::get_angularDrag", Rigidbody_Get_Custom_PropAngularDrag),
    MIREL_ICALL("MirelEngine.Rigidbody::set_angularDrag", Rigidbody_Set_Custom_PropAngularDrag),
    MIREL_ICALL("MirelEngine.Rigidbody::get_mass", Rigidbody_Get_Custom_PropMass),
    MIREL_ICALL("MirelEngine.Rigidbody::set_mass", Rigidbody_Set_Custom_PropMass),
    MIREL_ICALL("MirelEngine.Rigidbody::set_useGravity", Rigidbody_Set_Custom_PropUseGravity),
    MIREL_ICALL("MirelEngine.Rigidbody::set_isKinematic", Rigidbody_Set_Custom_PropIsKinematic),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce",
                Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque",
                Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_get_centerOfMass", Rigidbody_CUSTOM_INTERNAL_get_centerOfMass),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_set_centerOfMass", Rigidbody_CUSTOM_INTERNAL_set_centerOfMass),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_set_inertiaTensor", Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor),
    MIREL_ICALL("MirelEngine.Rigidbody::set_detectCollisions", Rigidbody_Set_Custom_PropDetectCollisions),
    MIREL_ICALL("MirelEngine.Rigidbody::set_useConeFriction", Rigidbody_Set_Custom_PropUseConeFriction),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_get_position", Rigidbody_CUSTOM_INTERNAL_get_position),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_set_position", Rigidbody_CUSTOM_INTERNAL_set_position),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_get_rotation", Rigidbody_CUSTOM_INTERNAL_get_rotation),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_set_rotation", Rigidbody_CUSTOM_INTERNAL_set_rotation),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_CALL_MovePosition", Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition),
    MIREL_ICALL("MirelEngine.Rigidbody::set_interpolation", Rigidbody_Set_Custom_PropInterpolation),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_CALL_Sleep", Rigidbody_CUSTOM_INTERNAL_CALL_Sleep),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_CALL_WakeUp", Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp),
    MIREL_ICALL("MirelEngine.Rigidbody::INTERNAL_CALL_IsSleeping", Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping),
    MIREL_ICALL("MirelEngine.Rigidbody::set_solverIterationCount", Rigidbody_Set_Custom_PropSolverIterationCount),
    MIREL_ICALL("MirelEngine.Rigidbody::set_sleepVelocity", Rigidbody_Set_Custom_PropSleepVelocity),
    MIREL_ICALL("MirelEngine.Rigidbody::set_sleepAngularVelocity", Rigidbody_Set_Custom_PropSleepAngularVelocity),
    MIREL_ICALL("MirelEngine.Collider::get_attachedRigidbody", Collider_Get_Custom_PropAttachedRigidbody),
    MIREL_ICALL("MirelEngine.Collider::set_isTrigger", Collider_Set_Custom_PropIsTrigger),
    MIREL_ICALL("MirelEngine.Collider::get_material", Collider_Get_Custom_PropMaterial),
    MIREL_ICALL("MirelEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
                Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    MIREL_ICALL("MirelEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    MIREL_ICALL("MirelEngine.BoxCollider::INTERNAL_get_center", BoxCollider_CUSTOM_INTERNAL_get_center),
    MIREL_ICALL("MirelEngine.BoxCollider::INTERNAL_set_center", BoxCollider_CUSTOM_INTERNAL_set_center),
    MIREL_ICALL("MirelEngine.BoxCollider::INTERNAL_get_size", BoxCollider_CUSTOM_INTERNAL_get_size),
    MIREL_ICALL("MirelEngine.BoxCollider::INTERNAL_set_size", BoxCollider_CUSTOM_INTERNAL_set_size),
    MIREL_ICALL("MirelEngine.Joint::get_connectedBody", Joint_Get_Custom_PropConnectedBody),
    MIREL_ICALL("MirelEngine.Joint::set_connectedBody", Joint_Set_Custom_PropConnectedBody),
    MIREL_ICALL("MirelEngine.Joint::INTERNAL_set_anchor", Joint_CUSTOM_INTERNAL_set_anchor),
    MIREL_ICALL("MirelEngine.SpringJoint::set_spring", SpringJoint_Set_Custom_PropSpring),
    MIREL_ICALL("MirelEngine.SpringJoint::set_damper", SpringJoint_Set_Custom_PropDamper),
    MIREL_ICALL("MirelEngine.SpringJoint::set_maxDistance", SpringJoint_Set_Custom_PropMaxDistance),
    MIREL_ICALL("MirelEngine.PhysicMaterial::get_dynamicFriction", PhysicMaterial_Get_Custom_PropDynamicFriction),
    MIREL_ICALL("MirelEngine.PhysicMaterial::set_dynamicFriction", PhysicMaterial_Set_Custom_PropDynamicFriction),
    MIREL_ICALL("MirelEngine.PhysicMaterial::get_staticFriction", PhysicMaterial_Get_Custom_PropStaticFriction),
    MIREL_ICALL("MirelEngine.PhysicMaterial::set_staticFriction", PhysicMaterial_Set_Custom_PropStaticFriction),
    MIREL_ICALL("MirelEngine.PhysicMaterial::set_frictionCombine", PhysicMaterial_Set_Custom_PropFrictionCombine),
    MIREL_ICALL("MirelEngine.PhysicMaterial::set_bounceCombine", PhysicMaterial_Set_Custom_PropBounceCombine),
    MIREL_ICALL("MirelEngine.Physics::INTERNAL_get_gravity", Physics_CUSTOM_INTERNAL_get_gravity),
    MIREL_ICALL("MirelEngine.Physics::INTERNAL_set_gravity", Physics_CUSTOM_INTERNAL_set_gravity),
    MIREL_ICALL("MirelEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),

    // Transforms, time and random numbers.
    MIREL_ICALL("MirelEngine.Random::Range", Random_CUSTOM_Range),
    MIREL_ICALL("MirelEngine.Random::RandomRangeInt", Random_CUSTOM_RandomRangeInt),
    MIREL_ICALL("MirelEngine.Time::get_time", Time_Get_Custom_PropTime),
    MIREL_ICALL("MirelEngine.Time::get_deltaTime", Time_Get_Custom_PropDeltaTime),
    MIREL_ICALL("MirelEngine.Time::get_timeScale", Time_Get_Custom_PropTimeScale),
    MIREL_ICALL("MirelEngine.Time::set_timeScale", Time_Set_Custom_PropTimeScale),
    MIREL_ICALL("MirelEngine.Time::get_realtimeSinceStartup", Time_Get_Custom_PropRealtimeSinceStartup),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_position", Transform_CUSTOM_INTERNAL_get_position),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_position", Transform_CUSTOM_INTERNAL_set_position),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_localPosition", Transform_CUSTOM_INTERNAL_get_localPosition),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_localPosition", Transform_CUSTOM_INTERNAL_set_localPosition),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_localEulerAngles", Transform_CUSTOM_INTERNAL_get_localEulerAngles),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_localEulerAngles", Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_rotation", Transform_CUSTOM_INTERNAL_get_rotation),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_rotation", Transform_CUSTOM_INTERNAL_set_rotation),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_localRotation", Transform_CUSTOM_INTERNAL_get_localRotation),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_localRotation", Transform_CUSTOM_INTERNAL_set_localRotation),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_localScale", Transform_CUSTOM_INTERNAL_get_localScale),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_localScale", Transform_CUSTOM_INTERNAL_set_localScale),
    MIREL_ICALL("MirelEngine.Transform::get_parent", Transform_Get_Custom_PropParent),
    MIREL_ICALL("MirelEngine.Transform::set_parent", Transform_Set_Custom_PropParent),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_localToWorldMatrix",
                Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_TransformDirection",
                Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
                Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_TransformPoint", Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    MIREL_ICALL("MirelEngine.Transform::get_root", Transform_Get_Custom_PropRoot),
    MIREL_ICALL("MirelEngine.Transform::get_childCount", Transform_CUSTOM_GetChildCount),
    MIREL_ICALL("MirelEngine.Transform::DetachChildren", Transform_CUSTOM_DetachChildren),
    MIREL_ICALL("MirelEngine.Transform::Find", Transform_CUSTOM_Find),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_lossyScale", Transform_CUSTOM_INTERNAL_get_lossyScale),
    MIREL_ICALL("MirelEngine.Transform::IsChildOf", Transform_CUSTOM_IsChildOf),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_RotateAround", Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
                Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    MIREL_ICALL("MirelEngine.Transform::GetChild", Transform_CUSTOM_GetChild),
    MIREL_ICALL("MirelEngine.Transform::GetChildCount", Transform_CUSTOM_GetChildCount),
    // Rotations and matrices.
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
                Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad),
    MIREL_ICALL("MirelEngine.Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse),
    MIREL_ICALL("MirelEngine.Matrix4x4::INTERNAL_CALL_Transpose", Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose),
    MIREL_ICALL("MirelEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),

    // Animation curves.
    MIREL_ICALL("MirelEngine.AnimationCurve::Cleanup", AnimationCurve_CUSTOM_Cleanup),
    MIREL_ICALL("MirelEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate),
    MIREL_ICALL("MirelEngine.AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey),
    MIREL_ICALL("MirelEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
                AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
    MIREL_ICALL("MirelEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
    MIREL_ICALL("MirelEngine.AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey),
    MIREL_ICALL("MirelEngine.AnimationCurve::get_length", AnimationCurve_Get_Custom_PropLength),
    MIREL_ICALL("MirelEngine.AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys),
    MIREL_ICALL("MirelEngine.AnimationCurve::GetKey_Internal", AnimationCurve_CUSTOM_GetKey_Internal),
    MIREL_ICALL("MirelEngine.AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys),
    MIREL_ICALL("MirelEngine.AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents),
    MIREL_ICALL("MirelEngine.AnimationCurve::get_preWrapMode", AnimationCurve_Get_Custom_PropPreWrapMode),
    MIREL_ICALL("MirelEngine.AnimationCurve::set_preWrapMode", AnimationCurve_Set_Custom_PropPreWrapMode),
    MIREL_ICALL("MirelEngine.AnimationCurve::get_postWrapMode", AnimationCurve_Get_Custom_PropPostWrapMode),
    MIREL_ICALL("MirelEngine.AnimationCurve::set_postWrapMode", AnimationCurve_Set_Custom_PropPostWrapMode),
    MIREL_ICALL("MirelEngine.AnimationCurve::Init", AnimationCurve_CUSTOM_Init),

    // The running player, the log, touches and text assets.
    MIREL_ICALL("MirelEngine.Debug::Internal_LogException", Debug_CUSTOM_Internal_LogException),
    MIREL_ICALL("MirelEngine.Debug::INTERNAL_CALL_DrawLine", Debug_CUSTOM_INTERNAL_CALL_DrawLine),
    MIREL_ICALL("MirelEngine.Application::Quit", Application_CUSTOM_Quit),
    MIREL_ICALL("MirelEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit),
    MIREL_ICALL("MirelEngine.Application::get_loadedLevel", Application_Get_Custom_PropLoadedLevel),
    MIREL_ICALL("MirelEngine.Application::get_loadedLevelName", Application_Get_Custom_PropLoadedLevelName),
    MIREL_ICALL("MirelEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync),
    MIREL_ICALL("MirelEngine.Application::get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel),
    MIREL_ICALL("MirelEngine.Application::get_levelCount", Application_Get_Custom_PropLevelCount),
    MIREL_ICALL("MirelEngine.Application::GetStreamProgressForLevelByName",
                Application_CUSTOM_GetStreamProgressForLevelByName),
    MIREL_ICALL("MirelEngine.Application::GetStreamProgressForLevel", Application_CUSTOM_GetStreamProgressForLevel),
    MIREL_ICALL("MirelEngine.Application::get_streamedBytes", Application_Get_Custom_PropStreamedBytes),
    MIREL_ICALL("MirelEngine.Application::CanStreamedLevelBeLoadedByName",
                Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    MIREL_ICALL("MirelEngine.Application::CanStreamedLevelBeLoaded", Application_CUSTOM_CanStreamedLevelBeLoaded),
    MIREL_ICALL("MirelEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying),
    MIREL_ICALL("MirelEngine.Application::get_isEditor", Application_Get_Custom_PropIsEditor),
    MIREL_ICALL("MirelEngine.Application::get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer),
    MIREL_ICALL("MirelEngine.Application::get_platform", Application_Get_Custom_PropPlatform),
    MIREL_ICALL("MirelEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot),
    MIREL_ICALL("MirelEngine.Application::get_runInBackground", Application_Get_Custom_PropRunInBackground),
    MIREL_ICALL("MirelEngine.Application::set_runInBackground", Application_Set_Custom_PropRunInBackground),
    MIREL_ICALL("MirelEngine.Application::DontDestroyOnLoad", Object_CUSTOM_DontDestroyOnLoad),
    MIREL_ICALL("MirelEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath),
    MIREL_ICALL("MirelEngine.Application::get_persistentDataPath", Application_Get_Custom_PropPersistentDataPath),
    MIREL_ICALL("MirelEngine.Application::get_temporaryCachePath", Application_Get_Custom_PropTemporaryCachePath),
    MIREL_ICALL("MirelEngine.Application::get_srcValue", Application_Get_Custom_PropSrcValue),
    MIREL_ICALL("MirelEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL),
    MIREL_ICALL("MirelEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall),
    MIREL_ICALL("MirelEngine.Application::get_mirelVersion", Application_Get_Custom_PropMirelVersion),
    MIREL_ICALL("MirelEngine.Application::GetBuildMirelVersion", Application_CUSTOM_GetBuildMirelVersion),
    MIREL_ICALL("MirelEngine.Application::GetNumericMirelVersion", Application_CUSTOM_GetNumericMirelVersion),
    MIREL_ICALL("MirelEngine.Application::get_webSecurityEnabled", Application_Get_Custom_PropWebSecurityEnabled),
    MIREL_ICALL("MirelEngine.Application::get_webSecurityHostUrl", Application_Get_Custom_PropWebSecurityHostUrl),
    MIREL_ICALL("MirelEngine.Application::OpenURL", Application_CUSTOM_OpenURL),
    MIREL_ICALL("MirelEngine.Application::CommitSuicide", Application_CUSTOM_CommitSuicide),
    MIREL_ICALL("MirelEngine.Application::get_targetFrameRate", Application_Get_Custom_PropTargetFrameRate),
    MIREL_ICALL("MirelEngine.Application::set_targetFrameRate", Application_Set_Custom_PropTargetFrameRate),
    MIREL_ICALL("MirelEngine.Application::get_systemLanguage", Application_Get_Custom_PropSystemLanguage),
    MIREL_ICALL("MirelEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    MIREL_ICALL("MirelEngine.Application::get_backgroundLoadingPriority",
                Application_Get_Custom_PropBackgroundLoadingPriority),
    MIREL_ICALL("MirelEngine.Application::set_backgroundLoadingPriority",
                Application_Set_Custom_PropBackgroundLoadingPriority),
    MIREL_ICALL("MirelEngine.Application::get_internetReachability", Application_Get_Custom_PropInternetReachability),
    MIREL_ICALL("MirelEngine.Input::GetTouch", Input_CUSTOM_GetTouch),
    MIREL_ICALL("MirelEngine.Input::get_touchCount", Input_Get_Custom_PropTouchCount),
    MIREL_ICALL("MirelEngine.TextAsset::get_text", TextAsset_Get_Custom_PropText),
    MIREL_ICALL("MirelEngine.TextAsset::get_bytes", TextAsset_Get_Custom_PropBytes),
    // Audio sources and clips.
    MIREL_ICALL("MirelEngine.AudioSource::set_ignoreListenerVolume", AudioSource_Set_Custom_PropIgnoreListenerVolume),
    MIREL_ICALL("MirelEngine.AudioSource::set_loop", AudioSource_Set_Custom_PropLoop),
    MIREL_ICALL("MirelEngine.AudioSource::get_isPlaying", AudioSource_Get_Custom_PropIsPlaying),
    MIREL_ICALL("MirelEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_CUSTOM_INTERNAL_CALL_Pause),
    MIREL_ICALL("MirelEngine.AudioSource::INTERNAL_CALL_Stop", AudioSource_CUSTOM_INTERNAL_CALL_Stop),
    MIREL_ICALL("MirelEngine.AudioSource::Play", AudioSource_CUSTOM_Play),
    MIREL_ICALL("MirelEngine.AudioSource::set_clip", AudioSource_Set_Custom_PropClip),
    MIREL_ICALL("MirelEngine.AudioSource::set_time", AudioSource_Set_Custom_PropTime),
    MIREL_ICALL("MirelEngine.AudioSource::get_time", AudioSource_Get_Custom_PropTime),
    MIREL_ICALL("MirelEngine.AudioSource::set_pitch", AudioSource_Set_Custom_PropPitch),
    MIREL_ICALL("MirelEngine.AudioSource::set_volume", AudioSource_Set_Custom_PropVolume),
    MIREL_ICALL("MirelEngine.AudioClip::get_length", AudioClip_Get_Custom_PropLength),
    MIREL_ICALL("MirelEngine.AudioClip::get_frequency", AudioClip_Get_Custom_PropFrequency),
    MIREL_ICALL("MirelEngine.GameObject::get_audio", GameObject_Get_Custom_PropAudio),
    // Texture sizes.
    MIREL_ICALL("MirelEngine.Texture::Internal_GetWidth", Texture_CUSTOM_Internal_GetWidth),
    MIREL_ICALL("MirelEngine.Texture::Internal_GetHeight", Texture_CUSTOM_Internal_GetHeight),
    MIREL_ICALL("MirelEngine.RenderTexture::Internal_GetWidth", RenderTexture_CUSTOM_Internal_GetWidth),
    MIREL_ICALL("MirelEngine.RenderTexture::Internal_GetHeight", RenderTexture_CUSTOM_Internal_GetHeight),
};

#undef MIREL_ICALL

} // namespace

const InternalCallEntry* GetInternalCallTable(size_t& count)
{
    count = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
    return kInternalCalls;
}

} // namespace Mirel
