// The one table of the engine's internal calls, in registration order: the
// engine's calls class by class, then the calls added beyond them. A call is
// added here and nowhere else; the engine assembly's extern members must
// match this table exactly. A plain getter, setter or call that only
// forwards to its object (or to a global manager or function) is one entry
// of a Runtime/Export/ScriptCall.h form, made from the engine function
// itself; a call that does more is a function of its class's
// MirelEngine<Class> unit, entered with MIREL_ICALL. This folder's code is
// written by hand: its name is the engine's layout, not a sign that a tool
// made it.

#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/ScriptCall.h"
#include "Runtime/ExportGenerated/MirelEngineAnimation.h"
#include "Runtime/ExportGenerated/MirelEngineAnimationCurve.h"
#include "Runtime/ExportGenerated/MirelEngineApplication.h"
#include "Runtime/ExportGenerated/MirelEngineAssetBundleCreateRequest.h"
#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/ExportGenerated/MirelEngineAudioSource.h"
#include "Runtime/ExportGenerated/MirelEngineBitStream.h"
#include "Runtime/ExportGenerated/MirelEngineCamera.h"
#include "Runtime/ExportGenerated/MirelEngineCollider.h"
#include "Runtime/ExportGenerated/MirelEngineComponent.h"
#include "Runtime/ExportGenerated/MirelEngineDebug.h"
#include "Runtime/ExportGenerated/MirelEngineFullScreenMovie.h"
#include "Runtime/ExportGenerated/MirelEngineGUI.h"
#include "Runtime/ExportGenerated/MirelEngineGUIElement.h"
#include "Runtime/ExportGenerated/MirelEngineGameObject.h"
#include "Runtime/ExportGenerated/MirelEngineGraphics.h"
#include "Runtime/ExportGenerated/MirelEngineInput.h"
#include "Runtime/ExportGenerated/MirelEngineMaterial.h"
#include "Runtime/ExportGenerated/MirelEngineMaterialPropertyBlock.h"
#include "Runtime/ExportGenerated/MirelEngineMesh.h"
#include "Runtime/ExportGenerated/MirelEngineMonoBehaviour.h"
#include "Runtime/ExportGenerated/MirelEngineObject.h"
#include "Runtime/ExportGenerated/MirelEnginePhysics.h"
#include "Runtime/ExportGenerated/MirelEngineQuaternion.h"
#include "Runtime/ExportGenerated/MirelEngineRandom.h"
#include "Runtime/ExportGenerated/MirelEngineRenderTexture.h"
#include "Runtime/ExportGenerated/MirelEngineRenderer.h"
#include "Runtime/ExportGenerated/MirelEngineResources.h"
#include "Runtime/ExportGenerated/MirelEngineScreen.h"
#include "Runtime/ExportGenerated/MirelEngineScriptableObject.h"
#include "Runtime/ExportGenerated/MirelEngineShader.h"
#include "Runtime/ExportGenerated/MirelEngineTextAsset.h"
#include "Runtime/ExportGenerated/MirelEngineTexture2D.h"
#include "Runtime/ExportGenerated/MirelEngineTime.h"
#include "Runtime/ExportGenerated/MirelEngineTransform.h"
#include "Runtime/ExportGenerated/MirelEngineWWW.h"
#include "Runtime/ExportGenerated/MirelEngineiPhoneKeyboard.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/ScreenManager.h"

namespace Mirel
{

namespace
{

// Builds one braced table entry from a script-side name and a function's address. The cast to
// const void* lets functions of different signatures share one array, but it also erases the
// signature: the compiler cannot tell whether parameters and return type agree with the extern
// member of that name, so change both sides together. The function must be a single, unambiguous
// one, since an overloaded name gives the cast nothing to choose by. Template instances such as
// Component_SiblingOfClass<kTransformClassID> work because they hold one argument; a comma between
// angle brackets would split the macro's arguments.
#define MIREL_ICALL(name, function)                                                                                    \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&function)                                                                 \
    }

// Each name reads as namespace, dot, class, two colons, member, with get_ or set_ before a
// property and .ctor for a constructor. Names are plain strings, so a misspelt one still compiles.
// One function may stand under several names: Object_CUSTOM_Destroy serves both Object::Destroy
// and Object::DestroyObject, and Object_CUSTOM_DontDestroyOnLoad serves Application and Object, so
// a change to either shows under both names. The array's size comes from its initializer, so a new
// entry needs no count adjusted elsewhere. In Mesh, vertices and tangents take the REQUIRED setter
// form, while normals, uv, uv2, boneWeights and bindposes take the plain one.
const InternalCallEntry kInternalCalls[] = {
    // The engine's calls, class by class, in the order of the scripts'
    // interface list.
    MIREL_ICALL("MirelEngine.Animation::GetStateAtIndex", Animation_CUSTOM_GetStateAtIndex),
    MIREL_ICALL("MirelEngine.Animation::GetStateCount", Animation_CUSTOM_GetStateCount),

    MIREL_ICALL("MirelEngine.AnimationCurve::Cleanup", AnimationCurve_CUSTOM_Cleanup),
    MIREL_ICALL("MirelEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate),
    MIREL_ICALL("MirelEngine.AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey),
    MIREL_ICALL("MirelEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
                AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
    MIREL_ICALL("MirelEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
    MIREL_ICALL("MirelEngine.AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey),
    MIREL_ICALL_METHOD("MirelEngine.AnimationCurve::get_length", AnimationCurve, GetKeyCount),
    MIREL_ICALL("MirelEngine.AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys),
    MIREL_ICALL("MirelEngine.AnimationCurve::GetKey_Internal", AnimationCurve_CUSTOM_GetKey_Internal),
    MIREL_ICALL("MirelEngine.AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys),
    MIREL_ICALL("MirelEngine.AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents),
    MIREL_ICALL_METHOD("MirelEngine.AnimationCurve::get_preWrapMode", AnimationCurve, GetPreInfinity),
    MIREL_ICALL_METHOD("MirelEngine.AnimationCurve::set_preWrapMode", AnimationCurve, SetPreInfinity),
    MIREL_ICALL_METHOD("MirelEngine.AnimationCurve::get_postWrapMode", AnimationCurve, GetPostInfinity),
    MIREL_ICALL_METHOD("MirelEngine.AnimationCurve::set_postWrapMode", AnimationCurve, SetPostInfinity),
    MIREL_ICALL("MirelEngine.AnimationCurve::Init", AnimationCurve_CUSTOM_Init),

    MIREL_ICALL("MirelEngine.AnimationEvent::Destroy", AnimationEvent_CUSTOM_Destroy),

    MIREL_ICALL("MirelEngine.Application::Quit", Application_CUSTOM_Quit),
    MIREL_ICALL("MirelEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_loadedLevel", GetLoadedLevel),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_loadedLevelName", GetLoadedLevelName),
    MIREL_ICALL("MirelEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync),
    MIREL_ICALL("MirelEngine.Application::get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_levelCount", GetLevelCount),
    MIREL_ICALL("MirelEngine.Application::GetStreamProgressForLevelByName",
                Application_CUSTOM_GetStreamProgressForLevelByName),
    MIREL_ICALL("MirelEngine.Application::GetStreamProgressForLevel", Application_CUSTOM_GetStreamProgressForLevel),
    MIREL_ICALL("MirelEngine.Application::get_streamedBytes", Application_Get_Custom_PropStreamedBytes),
    MIREL_ICALL("MirelEngine.Application::CanStreamedLevelBeLoadedByName",
                Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    MIREL_ICALL("MirelEngine.Application::CanStreamedLevelBeLoaded", Application_CUSTOM_CanStreamedLevelBeLoaded),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_isPlaying", IsGamePlaying),
    MIREL_ICALL("MirelEngine.Application::get_isEditor", Application_Get_Custom_PropIsEditor),
    MIREL_ICALL("MirelEngine.Application::get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer),
    MIREL_ICALL("MirelEngine.Application::get_platform", Application_Get_Custom_PropPlatform),
    MIREL_ICALL("MirelEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_runInBackground", GetRunInBackground),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::set_runInBackground", SetRunInBackground),
    MIREL_ICALL("MirelEngine.Application::DontDestroyOnLoad", Object_CUSTOM_DontDestroyOnLoad),
    MIREL_ICALL("MirelEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath),
    MIREL_ICALL("MirelEngine.Application::get_persistentDataPath", Application_Get_Custom_PropPersistentDataPath),
    MIREL_ICALL("MirelEngine.Application::get_temporaryCachePath", Application_Get_Custom_PropTemporaryCachePath),
    MIREL_ICALL("MirelEngine.Application::get_srcValue", Application_Get_Custom_PropSrcValue),
    MIREL_ICALL("MirelEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL),
    MIREL_ICALL("MirelEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall),
    MIREL_ICALL("MirelEngine.Application::get_mirelVersion", Application_Get_Custom_PropMirelVersion),
    MIREL_ICALL("MirelEngine.Application::GetBuildMirelVersion", Application_CUSTOM_GetBuildMirelVersion),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::GetNumericMirelVersion", VersionStringToNumber),
    MIREL_ICALL("MirelEngine.Application::get_webSecurityEnabled", Application_Get_Custom_PropWebSecurityEnabled),
    MIREL_ICALL("MirelEngine.Application::get_webSecurityHostUrl", Application_Get_Custom_PropWebSecurityHostUrl),
    MIREL_ICALL("MirelEngine.Application::OpenURL", Application_CUSTOM_OpenURL),
    MIREL_ICALL("MirelEngine.Application::CommitSuicide", Application_CUSTOM_CommitSuicide),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_targetFrameRate", GetApplicationTargetFrameRate),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::set_targetFrameRate", SetApplicationTargetFrameRate),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_systemLanguage", GetSystemLanguage),
    MIREL_ICALL("MirelEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    MIREL_ICALL("MirelEngine.Application::get_backgroundLoadingPriority",
                Application_Get_Custom_PropBackgroundLoadingPriority),
    MIREL_ICALL("MirelEngine.Application::set_backgroundLoadingPriority",
                Application_Set_Custom_PropBackgroundLoadingPriority),
    MIREL_ICALL_FUNCTION("MirelEngine.Application::get_internetReachability", GetInternetReachability),

    MIREL_ICALL("MirelEngine.AssetBundleCreateRequest::get_assetBundle",
                AssetBundleCreateRequest_Get_Custom_PropAssetBundle),

    MIREL_ICALL("MirelEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy),

    MIREL_ICALL_METHOD("MirelEngine.AudioSource::set_volume", AudioSource, SetVolume),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::set_pitch", AudioSource, SetPitch),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::get_time", AudioSource, GetTime),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::set_time", AudioSource, SetTime),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::set_clip", AudioSource, SetAudioClip),
    MIREL_ICALL("MirelEngine.AudioSource::Play", AudioSource_CUSTOM_Play),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::INTERNAL_CALL_Stop", AudioSource, Stop),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource, Pause),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::get_isPlaying", AudioSource, IsPlaying),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::set_loop", AudioSource, SetLoop),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::set_ignoreListenerVolume", AudioSource, SetIgnoreListenerVolume),

    MIREL_ICALL_METHOD("MirelEngine.Behaviour::get_enabled", Behaviour, GetEnabled),
    MIREL_ICALL_METHOD("MirelEngine.Behaviour::set_enabled", Behaviour, SetEnabled),

    MIREL_ICALL_GET_INTO("MirelEngine.BoxCollider::INTERNAL_get_center", BoxCollider, GetCenter),
    MIREL_ICALL_METHOD("MirelEngine.BoxCollider::INTERNAL_set_center", BoxCollider, SetCenter),
    MIREL_ICALL_GET_INTO("MirelEngine.BoxCollider::INTERNAL_get_size", BoxCollider, GetSize),
    MIREL_ICALL_METHOD("MirelEngine.BoxCollider::INTERNAL_set_size", BoxCollider, SetSize),

    MIREL_ICALL_METHOD("MirelEngine.Camera::get_aspect", Camera, GetAspect),
    MIREL_ICALL_GET_INTO("MirelEngine.Camera::INTERNAL_get_cameraToWorldMatrix", Camera, GetCameraToWorldMatrix),
    MIREL_ICALL("MirelEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint),
    MIREL_ICALL("MirelEngine.Camera::INTERNAL_CALL_ScreenPointToRay", Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
    MIREL_ICALL_FUNCTION("MirelEngine.Camera::get_main", FindMainCamera),

    MIREL_ICALL_METHOD("MirelEngine.Collider::get_attachedRigidbody", Collider, GetAttachedRigidbody),
    MIREL_ICALL_METHOD("MirelEngine.Collider::set_isTrigger", Collider, SetIsTrigger),
    MIREL_ICALL_METHOD("MirelEngine.Collider::get_material", Collider, GetMaterialInstance),
    MIREL_ICALL_METHOD("MirelEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds", Collider, ClosestPointOnBounds),
    MIREL_ICALL("MirelEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),

    MIREL_ICALL("MirelEngine.Component::get_transform", Component_SiblingOfClass<kTransformClassID>),
    MIREL_ICALL("MirelEngine.Component::get_rigidbody", Component_SiblingOfClass<kRigidbodyClassID>),
    MIREL_ICALL("MirelEngine.Component::get_camera", Component_SiblingOfClass<kCameraClassID>),
    MIREL_ICALL("MirelEngine.Component::get_renderer", Component_SiblingOfClass<kRendererClassID>),
    MIREL_ICALL_METHOD("MirelEngine.Component::get_gameObject", Component, GetGameObjectPtr),
    MIREL_ICALL("MirelEngine.Component::GetComponent", Component_CUSTOM_GetComponent),

    MIREL_ICALL("MirelEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine),

    MIREL_ICALL("MirelEngine.Debug::INTERNAL_CALL_DrawLine", Debug_CUSTOM_INTERNAL_CALL_DrawLine),
    MIREL_ICALL("MirelEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log),

    MIREL_ICALL_FUNCTION("MirelEngine.GameObject::CreatePrimitive", CreatePrimitive),
    MIREL_ICALL("MirelEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent),
    MIREL_ICALL("MirelEngine.GameObject::GetComponentByName", GameObject_CUSTOM_GetComponentByName),
    MIREL_ICALL_METHOD("MirelEngine.GameObject::get_isStatic", GameObject, GetIsStatic),
    MIREL_ICALL_METHOD("MirelEngine.GameObject::set_isStatic", GameObject, SetIsStatic),
    MIREL_ICALL("MirelEngine.GameObject::GetComponents", GameObject_CUSTOM_GetComponents),
    MIREL_ICALL("MirelEngine.GameObject::GetComponentsWithCorrectReturnType",
                GameObject_CUSTOM_GetComponentsWithCorrectReturnType),
    MIREL_ICALL("MirelEngine.GameObject::get_transform", GameObject_ComponentOfClass<kTransformClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_rigidbody", GameObject_ComponentOfClass<kRigidbodyClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_camera", GameObject_ComponentOfClass<kCameraClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_light", GameObject_ComponentOfClass<kLightClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_animation", GameObject_ComponentOfClass<kAnimationClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_constantForce", GameObject_ComponentOfClass<kConstantForceClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_renderer", GameObject_ComponentOfClass<kRendererClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_audio", GameObject_ComponentOfClass<kAudioSourceClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_guiText", GameObject_ComponentOfClass<kGUITextClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_networkView", GameObject_ComponentOfClass<kNetworkViewClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_guiElement", GameObject_ComponentOfClass<kGUIElementClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_guiTexture", GameObject_ComponentOfClass<kGUITextureClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_collider", GameObject_ComponentOfClass<kColliderClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_hingeJoint", GameObject_ComponentOfClass<kHingeJointClassID>),
    MIREL_ICALL("MirelEngine.GameObject::get_particleEmitter", GameObject_ComponentOfClass<kParticleEmitterClassID>),
    MIREL_ICALL_METHOD("MirelEngine.GameObject::get_layer", GameObject, GetLayer),
    MIREL_ICALL_METHOD("MirelEngine.GameObject::set_layer", GameObject, SetLayer),
    MIREL_ICALL_METHOD("MirelEngine.GameObject::get_active", GameObject, IsActive),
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
    MIREL_ICALL("MirelEngine.GameObject::SampleAnimation", GameObject_CUSTOM_SampleAnimation),
    MIREL_ICALL("MirelEngine.GameObject::PlayAnimation", GameObject_CUSTOM_PlayAnimation),
    MIREL_ICALL("MirelEngine.GameObject::StopAnimation", GameObject_CUSTOM_StopAnimation),
    MIREL_ICALL("MirelEngine.GameObject::Find", GameObject_CUSTOM_Find),

    MIREL_ICALL("MirelEngine.Graphics::Internal_DrawMeshTR", Graphics_CUSTOM_Internal_DrawMeshTR),
    MIREL_ICALL("MirelEngine.Graphics::Internal_DrawMeshMatrix", Graphics_CUSTOM_Internal_DrawMeshMatrix),
    MIREL_ICALL("MirelEngine.Graphics::DrawTexture", Graphics_CUSTOM_DrawTexture),
    MIREL_ICALL("MirelEngine.Graphics::KeepFrameOffScreen", Graphics_CUSTOM_KeepFrameOffScreen),

    MIREL_ICALL("MirelEngine.GUI::INTERNAL_CALL_Internal_UpdateColors", GUI_CUSTOM_INTERNAL_CALL_Internal_UpdateColors),
    MIREL_ICALL("MirelEngine.GUI::Internal_SetEnabled", GUI_CUSTOM_Internal_SetEnabled),
    MIREL_ICALL("MirelEngine.GUI::get_depth", GUI_Get_Custom_PropDepth),
    MIREL_ICALL("MirelEngine.GUI::set_depth", GUI_Set_Custom_PropDepth),
    MIREL_ICALL("MirelEngine.GUI::InitializeGUIClipTexture", GUI_CUSTOM_InitializeGUIClipTexture),
    MIREL_ICALL("MirelEngine.GUI::get_blendMaterial", GUI_Get_Custom_PropBlendMaterial),
    MIREL_ICALL("MirelEngine.GUI::get_blitMaterial", GUI_Get_Custom_PropBlitMaterial),
    MIREL_ICALL("MirelEngine.GUI::get_usePageScrollbars", GUI_Get_Custom_PropUsePageScrollbars),
    MIREL_ICALL("MirelEngine.GUI::InternalRepaintEditorWindow", GUI_CUSTOM_InternalRepaintEditorWindow),

    MIREL_ICALL("MirelEngine.GUIClip::INTERNAL_CALL_Push", GUIClip_CUSTOM_INTERNAL_CALL_Push),
    MIREL_ICALL("MirelEngine.GUIClip::Pop", GUIClip_CUSTOM_Pop),
    MIREL_ICALL("MirelEngine.GUIClip::get_enabled", GUIClip_Get_Custom_PropEnabled),
    MIREL_ICALL("MirelEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2),
    MIREL_ICALL("MirelEngine.GUIClip::INTERNAL_CALL_Unclip_Rect", GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect),
    MIREL_ICALL("MirelEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2),
    MIREL_ICALL("MirelEngine.GUIClip::GetMatrix", GUIClip_CUSTOM_GetMatrix),
    MIREL_ICALL("MirelEngine.GUIClip::INTERNAL_CALL_SetMatrix", GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix),
    MIREL_ICALL("MirelEngine.GUIClip::Begin", GUIClip_CUSTOM_Begin),
    MIREL_ICALL("MirelEngine.GUIClip::INTERNAL_GetAbsoluteMousePosition",
                GUIClip_CUSTOM_INTERNAL_GetAbsoluteMousePosition),
    MIREL_ICALL("MirelEngine.GUIClip::End", GUIClip_CUSTOM_End),
    MIREL_ICALL("MirelEngine.GUIClip::EndThroughException", GUIClip_CUSTOM_EndThroughException),

    MIREL_ICALL("MirelEngine.GUIElement::INTERNAL_CALL_HitTest", GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
    MIREL_ICALL("MirelEngine.GUIElement::GetScreenRect", GUIElement_CUSTOM_GetScreenRect),

    MIREL_ICALL("MirelEngine.GUISettings::Internal_GetCursorFlashSpeed",
                GUISettings_CUSTOM_Internal_GetCursorFlashSpeed),

    MIREL_ICALL("MirelEngine.GUIStyle::Init", GUIStyle_CUSTOM_Init),
    MIREL_ICALL("MirelEngine.GUIStyle::Cleanup", GUIStyle_CUSTOM_Cleanup),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_GetLineHeight", GUIStyle_CUSTOM_Internal_GetLineHeight),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_ApplyToCache", GUIStyle_CUSTOM_Internal_ApplyToCache),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_Draw", GUIStyle_CUSTOM_Internal_Draw),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_GetCursorFlashOffset", GUIStyle_CUSTOM_Internal_GetCursorFlashOffset),
    MIREL_ICALL("MirelEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
                GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_DrawWithTextSelection", GUIStyle_CUSTOM_Internal_DrawWithTextSelection),
    MIREL_ICALL("MirelEngine.GUIStyle::SetDefaultFont", GUIStyle_CUSTOM_SetDefaultFont),
    MIREL_ICALL("MirelEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
                GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition),
    MIREL_ICALL("MirelEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
                GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_CalcSize", GUIStyle_CUSTOM_Internal_CalcSize),
    MIREL_ICALL("MirelEngine.GUIStyle::Internal_CalcMinMaxWidth", GUIStyle_CUSTOM_Internal_CalcMinMaxWidth),

    MIREL_ICALL("MirelEngine.GUIText::get_text", GUIText_Get_Custom_PropText),
    MIREL_ICALL("MirelEngine.GUIText::set_text", GUIText_Set_Custom_PropText),
    MIREL_ICALL("MirelEngine.GUIText::get_material", GUIText_Get_Custom_PropMaterial),
    MIREL_ICALL("MirelEngine.GUIText::set_material", GUIText_Set_Custom_PropMaterial),
    MIREL_ICALL("MirelEngine.GUIText::set_font", GUIText_Set_Custom_PropFont),
    MIREL_ICALL_METHOD("MirelEngine.GUIText::set_alignment", GUIText, SetAlignment),
    MIREL_ICALL_METHOD("MirelEngine.GUIText::get_anchor", GUIText, GetAnchor),
    MIREL_ICALL_METHOD("MirelEngine.GUIText::set_anchor", GUIText, SetAnchor),

    MIREL_ICALL("MirelEngine.GUITexture::set_texture", GUITexture_Set_Custom_PropTexture),
    MIREL_ICALL_GET_INTO("MirelEngine.GUITexture::INTERNAL_get_pixelInset", GUITexture, GetPixelInset),
    MIREL_ICALL_METHOD("MirelEngine.GUITexture::INTERNAL_set_pixelInset", GUITexture, SetPixelInset),

    MIREL_ICALL("MirelEngine.GUIUtility::SetDidGUIWindowsEatLastEvent", GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent),
    MIREL_ICALL("MirelEngine.GUIUtility::get_systemCopyBuffer", GUIUtility_Get_Custom_PropSystemCopyBuffer),
    MIREL_ICALL("MirelEngine.GUIUtility::set_systemCopyBuffer", GUIUtility_Set_Custom_PropSystemCopyBuffer),
    MIREL_ICALL("MirelEngine.GUIUtility::Internal_LoadSkin", GUIUtility_CUSTOM_Internal_LoadSkin),
    MIREL_ICALL("MirelEngine.GUIUtility::Internal_ExitGUI", GUIUtility_CUSTOM_Internal_ExitGUI),
    MIREL_ICALL("MirelEngine.GUIUtility::GetInGameWindowsIDList", GUIUtility_CUSTOM_GetInGameWindowsIDList),
    MIREL_ICALL("MirelEngine.GUIUtility::SetHasKeyboardControl", GUIUtility_CUSTOM_SetHasKeyboardControl),
    MIREL_ICALL("MirelEngine.GUIUtility::SetKeyboardDirection", GUIUtility_CUSTOM_SetKeyboardDirection),
    MIREL_ICALL("MirelEngine.GUIUtility::GetKeyboardDirection", GUIUtility_CUSTOM_GetKeyboardDirection),
    MIREL_ICALL("MirelEngine.GUIUtility::CurrentScriptHasKeyboardFocus",
                GUIUtility_CUSTOM_CurrentScriptHasKeyboardFocus),
    MIREL_ICALL("MirelEngine.GUIUtility::GetMouseUsed", GUIUtility_CUSTOM_GetMouseUsed),
    MIREL_ICALL("MirelEngine.GUIUtility::SetMouseUsed", GUIUtility_CUSTOM_SetMouseUsed),
    MIREL_ICALL("MirelEngine.GUIUtility::SetKeyboardScriptInstanceID", GUIUtility_CUSTOM_SetKeyboardScriptInstanceID),
    MIREL_ICALL("MirelEngine.GUIUtility::get_textFieldInput", GUIUtility_Get_Custom_PropTextFieldInput),
    MIREL_ICALL("MirelEngine.GUIUtility::set_textFieldInput", GUIUtility_Set_Custom_PropTextFieldInput),
    MIREL_ICALL("MirelEngine.GUIUtility::get_compositionString", GUIUtility_Get_Custom_PropCompositionString),
    MIREL_ICALL("MirelEngine.GUIUtility::INTERNAL_get_textFieldCursorPos",
                GUIUtility_CUSTOM_INTERNAL_get_textFieldCursorPos),
    MIREL_ICALL("MirelEngine.GUIUtility::INTERNAL_set_textFieldCursorPos",
                GUIUtility_CUSTOM_INTERNAL_set_textFieldCursorPos),

    MIREL_ICALL("MirelEngine.IDList::Internal_SkipToControlID", IDList_CUSTOM_Internal_SkipToControlID),
    MIREL_ICALL("MirelEngine.IDList::CalculateNextFromHintList", IDList_CUSTOM_CalculateNextFromHintList),
    MIREL_ICALL("MirelEngine.IDList::ResetIdx", IDList_CUSTOM_ResetIdx),

    MIREL_ICALL("MirelEngine.Input::GetKeyString", Input_CUSTOM_GetKeyString),
    MIREL_ICALL("MirelEngine.Input::GetKeyUpInt", Input_CUSTOM_GetKeyUpInt),
    MIREL_ICALL("MirelEngine.Input::GetKeyUpString", Input_CUSTOM_GetKeyUpString),
    MIREL_ICALL("MirelEngine.Input::GetKeyDownString", Input_CUSTOM_GetKeyDownString),
    MIREL_ICALL("MirelEngine.Input::GetAxis", Input_CUSTOM_GetAxis),
    MIREL_ICALL("MirelEngine.Input::GetMouseButton", Input_CUSTOM_GetMouseButton),
    MIREL_ICALL("MirelEngine.Input::GetMouseButtonDown", Input_CUSTOM_GetMouseButtonDown),
    MIREL_ICALL("MirelEngine.Input::GetMouseButtonUp", Input_CUSTOM_GetMouseButtonUp),
    MIREL_ICALL("MirelEngine.Input::get_mousePosition", Input_Get_Custom_PropMousePosition),
    MIREL_ICALL("MirelEngine.Input::get_acceleration", Input_Get_Custom_PropAcceleration),
    MIREL_ICALL("MirelEngine.Input::GetTouch", Input_CUSTOM_GetTouch),
    MIREL_ICALL_FUNCTION("MirelEngine.Input::get_touchCount", GetTouchCount),

    MIREL_ICALL("MirelEngine.iPhoneKeyboard::Destroy", iPhoneKeyboard_CUSTOM_Destroy),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper",
                iPhoneKeyboard_CUSTOM_iPhoneKeyboard_InternalConstructorHelper),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::get_text", iPhoneKeyboard_Get_Custom_PropText),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::get_done", iPhoneKeyboard_Get_Custom_PropDone),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::set_autorotateToPortrait",
                iPhoneKeyboard_Set_Custom_PropAutorotateToPortrait),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::set_autorotateToPortraitUpsideDown",
                iPhoneKeyboard_Set_Custom_PropAutorotateToPortraitUpsideDown),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::set_autorotateToLandscapeLeft",
                iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeLeft),
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::set_autorotateToLandscapeRight",
                iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeRight),

    MIREL_ICALL_METHOD("MirelEngine.Joint::get_connectedBody", Joint, GetConnectedBody),
    MIREL_ICALL_METHOD("MirelEngine.Joint::set_connectedBody", Joint, SetConnectedBody),
    MIREL_ICALL_METHOD("MirelEngine.Joint::INTERNAL_set_anchor", Joint, SetAnchor),

    MIREL_ICALL("MirelEngine.Material::INTERNAL_CALL_SetColor", Material_CUSTOM_INTERNAL_CALL_SetColor),
    MIREL_ICALL("MirelEngine.Material::GetColor", Material_CUSTOM_GetColor),
    MIREL_ICALL("MirelEngine.Material::GetTexture", Material_CUSTOM_GetTexture),

    MIREL_ICALL("MirelEngine.MaterialPropertyBlock::InitBlock", MaterialPropertyBlock_CUSTOM_InitBlock),
    MIREL_ICALL("MirelEngine.MaterialPropertyBlock::DestroyBlock", MaterialPropertyBlock_CUSTOM_DestroyBlock),
    MIREL_ICALL("MirelEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor",
                MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor),
    MIREL_ICALL("MirelEngine.MaterialPropertyBlock::Clear", MaterialPropertyBlock_CUSTOM_Clear),

    MIREL_ICALL("MirelEngine.Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse),
    MIREL_ICALL("MirelEngine.Matrix4x4::INTERNAL_CALL_Transpose", Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose),
    MIREL_ICALL("MirelEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),

    MIREL_ICALL("MirelEngine.Mesh::Internal_Create", Mesh_CUSTOM_Internal_Create),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::INTERNAL_CALL_Clear", Mesh, Clear),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_vertices", Mesh, GetVertices),
    MIREL_ICALL_ARRAY_SET_REQUIRED("MirelEngine.Mesh::set_vertices", Mesh, SetVertices),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_normals", Mesh, GetNormals),
    MIREL_ICALL_ARRAY_SET("MirelEngine.Mesh::set_normals", Mesh, SetNormals),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_tangents", Mesh, GetTangents),
    MIREL_ICALL_ARRAY_SET_REQUIRED("MirelEngine.Mesh::set_tangents", Mesh, SetTangents),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_uv", Mesh, GetUV),
    MIREL_ICALL_ARRAY_SET("MirelEngine.Mesh::set_uv", Mesh, SetUV),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_uv2", Mesh, GetUV1),
    MIREL_ICALL_ARRAY_SET("MirelEngine.Mesh::set_uv2", Mesh, SetUV1),
    MIREL_ICALL_GET_INTO("MirelEngine.Mesh::INTERNAL_get_bounds", Mesh, GetBounds),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::INTERNAL_set_bounds", Mesh, SetBounds),
    MIREL_ICALL("MirelEngine.Mesh::get_colors", Mesh_Get_Custom_PropColors),
    MIREL_ICALL("MirelEngine.Mesh::set_colors", Mesh_Set_Custom_PropColors),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::INTERNAL_CALL_RecalculateBounds", Mesh, RecalculateBounds),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::INTERNAL_CALL_RecalculateNormals", Mesh, RecalculateNormals),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::INTERNAL_CALL_Optimize", Mesh, Optimize),
    MIREL_ICALL("MirelEngine.Mesh::get_triangles", Mesh_Get_Custom_PropTriangles),
    MIREL_ICALL("MirelEngine.Mesh::set_triangles", Mesh_Set_Custom_PropTriangles),
    MIREL_ICALL("MirelEngine.Mesh::GetTriangles", Mesh_CUSTOM_GetTriangles),
    MIREL_ICALL("MirelEngine.Mesh::SetTriangles", Mesh_CUSTOM_SetTriangles),
    MIREL_ICALL("MirelEngine.Mesh::SetTrianglesDontRebuildCollisionTriangles",
                Mesh_CUSTOM_SetTrianglesDontRebuildCollisionTriangles),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::get_vertexCount", Mesh, GetVertexCount),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::get_subMeshCount", Mesh, GetSubMeshCount),
    MIREL_ICALL_METHOD("MirelEngine.Mesh::set_subMeshCount", Mesh, SetSubMeshCount),
    MIREL_ICALL("MirelEngine.Mesh::SetTriangleStrip", Mesh_CUSTOM_SetTriangleStrip),
    MIREL_ICALL("MirelEngine.Mesh::GetTriangleStrip", Mesh_CUSTOM_GetTriangleStrip),
    MIREL_ICALL("MirelEngine.Mesh::CombineMeshes", Mesh_CUSTOM_CombineMeshes),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_boneWeights", Mesh, GetBoneWeights),
    MIREL_ICALL_ARRAY_SET("MirelEngine.Mesh::set_boneWeights", Mesh, SetBoneWeights),
    MIREL_ICALL_ARRAY_GET("MirelEngine.Mesh::get_bindposes", Mesh, GetBindposes),
    MIREL_ICALL_ARRAY_SET("MirelEngine.Mesh::set_bindposes", Mesh, SetBindposes),

    MIREL_ICALL_METHOD("MirelEngine.MeshFilter::get_sharedMesh", MeshFilter, GetSharedMeshReference),
    MIREL_ICALL_METHOD("MirelEngine.MeshFilter::set_sharedMesh", MeshFilter, SetSharedMesh),

    MIREL_ICALL("MirelEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    MIREL_ICALL("MirelEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_CUSTOM_StartCoroutine),
    MIREL_ICALL("MirelEngine.MonoBehaviour::.ctor", MonoBehaviour_CUSTOM_ctor),

    MIREL_ICALL("MirelEngine.Object::CompareBaseObjects", Object_CUSTOM_CompareBaseObjects),
    MIREL_ICALL("MirelEngine.Object::Internal_CloneSingle", Object_CUSTOM_Internal_CloneSingle),
    MIREL_ICALL("MirelEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    MIREL_ICALL("MirelEngine.Object::Destroy", Object_CUSTOM_Destroy),
    MIREL_ICALL("MirelEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType),
    MIREL_ICALL_METHOD("MirelEngine.Object::get_name", Object, GetName),
    MIREL_ICALL_METHOD("MirelEngine.Object::set_name", Object, SetName),
    MIREL_ICALL("MirelEngine.Object::DontDestroyOnLoad", Object_CUSTOM_DontDestroyOnLoad),
    MIREL_ICALL("MirelEngine.Object::DestroyObject", Object_CUSTOM_Destroy),
    MIREL_ICALL("MirelEngine.Object::ToString", Object_CUSTOM_ToString),

    MIREL_ICALL_METHOD("MirelEngine.PhysicMaterial::get_dynamicFriction", PhysicMaterial, GetDynamicFriction),
    MIREL_ICALL_METHOD("MirelEngine.PhysicMaterial::set_dynamicFriction", PhysicMaterial, SetDynamicFriction),
    MIREL_ICALL_METHOD("MirelEngine.PhysicMaterial::get_staticFriction", PhysicMaterial, GetStaticFriction),
    MIREL_ICALL_METHOD("MirelEngine.PhysicMaterial::set_staticFriction", PhysicMaterial, SetStaticFriction),
    MIREL_ICALL_METHOD("MirelEngine.PhysicMaterial::set_frictionCombine", PhysicMaterial, SetFrictionCombine),
    MIREL_ICALL_METHOD("MirelEngine.PhysicMaterial::set_bounceCombine", PhysicMaterial, SetBounceCombine),

    MIREL_ICALL_MANAGER_GET_INTO("MirelEngine.Physics::INTERNAL_get_gravity", GetPhysicsManagerPtr, PhysicsManager,
                                 GetGravity),
    MIREL_ICALL_MANAGER("MirelEngine.Physics::INTERNAL_set_gravity", GetPhysicsManagerPtr, PhysicsManager, SetGravity),
    MIREL_ICALL("MirelEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),

    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
    MIREL_ICALL_FUNCTION("MirelEngine.Quaternion::INTERNAL_CALL_FromToRotation", FromToQuaternionSafe),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
    MIREL_ICALL("MirelEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
                Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad),

    MIREL_ICALL("MirelEngine.Random::Range", Random_CUSTOM_Range),
    MIREL_ICALL("MirelEngine.Random::RandomRangeInt", Random_CUSTOM_RandomRangeInt),

    MIREL_ICALL_METHOD("MirelEngine.Renderer::set_staticBatchRootTransform", Renderer, SetStaticBatchRoot),
    MIREL_ICALL_METHOD("MirelEngine.Renderer::get_staticBatchIndex", Renderer, GetStaticBatchIndex),
    MIREL_ICALL("MirelEngine.Renderer::SetSubsetIndex", Renderer_CUSTOM_SetSubsetIndex),
    MIREL_ICALL_METHOD("MirelEngine.Renderer::get_enabled", Renderer, GetEnabled),
    MIREL_ICALL_METHOD("MirelEngine.Renderer::set_enabled", Renderer, SetEnabled),
    MIREL_ICALL("MirelEngine.Renderer::get_material", Renderer_Get_Custom_PropMaterial),
    MIREL_ICALL("MirelEngine.Renderer::set_material", Renderer_Set_Custom_PropMaterial),
    MIREL_ICALL("MirelEngine.Renderer::get_sharedMaterial", Renderer_Get_Custom_PropSharedMaterial),
    MIREL_ICALL("MirelEngine.Renderer::get_sharedMaterials", Renderer_Get_Custom_PropSharedMaterials),
    MIREL_ICALL_METHOD("MirelEngine.Renderer::get_lightmapIndex", Renderer, GetLightmapIndex),
    MIREL_ICALL_GET_INTO("MirelEngine.Renderer::INTERNAL_get_lightmapTilingOffset", Renderer, GetLightmapTilingOffset),

    MIREL_ICALL_MANAGER_GET_INTO("MirelEngine.RenderSettings::INTERNAL_get_ambientLight", GetRenderSettingsPtr,
                                 RenderSettings, GetAmbientLight),
    MIREL_ICALL_MANAGER("MirelEngine.RenderSettings::INTERNAL_set_ambientLight", GetRenderSettingsPtr, RenderSettings,
                        SetAmbientLight),

    MIREL_ICALL_METHOD("MirelEngine.RenderTexture::Internal_GetWidth", RenderTexture, GetWidth),
    MIREL_ICALL_METHOD("MirelEngine.RenderTexture::Internal_GetHeight", RenderTexture, GetHeight),
    MIREL_ICALL("MirelEngine.RenderTexture::Internal_Create", RenderTexture_CUSTOM_Internal_Create),
    MIREL_ICALL("MirelEngine.RenderTexture::GrabScreen", RenderTexture_CUSTOM_GrabScreen),

    MIREL_ICALL("MirelEngine.Resources::Load", Resources_CUSTOM_Load),
    MIREL_ICALL("MirelEngine.Resources::UnloadUnusedAssets", Resources_CUSTOM_UnloadUnusedAssets),

    MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_velocity", Rigidbody, GetVelocity),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_set_velocity", Rigidbody, SetVelocity),
    MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_angularVelocity", Rigidbody, GetAngularVelocity),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_set_angularVelocity", Rigidbody, SetAngularVelocity),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::get_drag", Rigidbody, GetDrag),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_drag", Rigidbody, SetDrag),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::get_angularDrag", Rigidbody, GetAngularDrag),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_angularDrag", Rigidbody, SetAngularDrag),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::get_mass", Rigidbody, GetMass),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_mass", Rigidbody, SetMass),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_useGravity", Rigidbody, SetUseGravity),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_isKinematic", Rigidbody, SetIsKinematic),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", Rigidbody, AddRelativeForce),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", Rigidbody, AddRelativeTorque),
    MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_centerOfMass", Rigidbody, GetCenterOfMass),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_set_centerOfMass", Rigidbody, SetCenterOfMass),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_set_inertiaTensor", Rigidbody, SetInertiaTensor),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_detectCollisions", Rigidbody, SetDetectCollisions),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_useConeFriction", Rigidbody, SetUseConeFriction),
    MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_position", Rigidbody, GetPosition),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_set_position", Rigidbody, SetPosition),
    MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_rotation", Rigidbody, GetRotation),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_set_rotation", Rigidbody, SetRotation),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_CALL_MovePosition", Rigidbody, MovePosition),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_interpolation", Rigidbody, SetInterpolation),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_CALL_Sleep", Rigidbody, Sleep),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_CALL_IsSleeping", Rigidbody, IsSleeping),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::INTERNAL_CALL_WakeUp", Rigidbody, WakeUp),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_solverIterationCount", Rigidbody, SetSolverIterationCount),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_sleepVelocity", Rigidbody, SetSleepVelocity),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_sleepAngularVelocity", Rigidbody, SetSleepAngularVelocity),

    MIREL_ICALL("MirelEngine.Screen::get_currentResolution", Screen_Get_Custom_PropCurrentResolution),
    MIREL_ICALL("MirelEngine.Screen::SetResolution", Screen_CUSTOM_SetResolution),
    MIREL_ICALL_MANAGER("MirelEngine.Screen::get_width", GetScreenManagerPtr, ScreenManager, GetWidth),
    MIREL_ICALL_MANAGER("MirelEngine.Screen::get_height", GetScreenManagerPtr, ScreenManager, GetHeight),
    MIREL_ICALL_MANAGER("MirelEngine.Screen::get_fullScreen", GetScreenManagerPtr, ScreenManager, IsFullScreen),

    MIREL_ICALL("MirelEngine.ScriptableObject::.ctor", ScriptableObject_CUSTOM_ctor),

    MIREL_ICALL("MirelEngine.Shader::PropertyToID", Shader_CUSTOM_PropertyToID),

    MIREL_ICALL_METHOD("MirelEngine.SpringJoint::set_spring", SpringJoint, SetSpring),
    MIREL_ICALL_METHOD("MirelEngine.SpringJoint::set_damper", SpringJoint, SetDamper),
    MIREL_ICALL_METHOD("MirelEngine.SpringJoint::set_maxDistance", SpringJoint, SetMaxDistance),

    MIREL_ICALL("MirelEngine.TextAsset::get_text", TextAsset_Get_Custom_PropText),
    MIREL_ICALL("MirelEngine.TextAsset::get_bytes", TextAsset_Get_Custom_PropBytes),

    MIREL_ICALL_METHOD("MirelEngine.Texture::Internal_GetWidth", Texture, GetDataWidth),
    MIREL_ICALL_METHOD("MirelEngine.Texture::Internal_GetHeight", Texture, GetDataHeight),

    MIREL_ICALL("MirelEngine.Texture2D::Internal_Create", Texture2D_CUSTOM_Internal_Create),
    MIREL_ICALL("MirelEngine.Texture2D::SetPixels", Texture2D_CUSTOM_SetPixels),
    MIREL_ICALL("MirelEngine.Texture2D::LoadImage", Texture2D_CUSTOM_LoadImage),
    MIREL_ICALL("MirelEngine.Texture2D::Apply", Texture2D_CUSTOM_Apply),
    MIREL_ICALL("MirelEngine.Texture2D::INTERNAL_CALL_Compress", Texture2D_CUSTOM_INTERNAL_CALL_Compress),

    MIREL_ICALL("MirelEngine.Time::get_time", Time_Get_Custom_PropTime),
    MIREL_ICALL_MANAGER("MirelEngine.Time::get_deltaTime", GetTimeManager, TimeManager, GetDeltaTime),
    MIREL_ICALL_MANAGER("MirelEngine.Time::get_timeScale", GetTimeManager, TimeManager, GetTimeScale),
    MIREL_ICALL_MANAGER("MirelEngine.Time::set_timeScale", GetTimeManager, TimeManager, SetTimeScale),
    MIREL_ICALL("MirelEngine.Time::get_realtimeSinceStartup", Time_Get_Custom_PropRealtimeSinceStartup),
    MIREL_ICALL_MANAGER("MirelEngine.Time::get_frameCount", GetTimeManager, TimeManager, GetFrameCount),

    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_position", Transform, GetPosition),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_set_position", Transform, SetPosition),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_localPosition", Transform, GetLocalPosition),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_set_localPosition", Transform, SetLocalPosition),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_get_localEulerAngles", Transform_CUSTOM_INTERNAL_get_localEulerAngles),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_set_localEulerAngles", Transform_CUSTOM_INTERNAL_set_localEulerAngles),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_rotation", Transform, GetRotation),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_set_rotation", Transform, SetRotation),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_localRotation", Transform, GetLocalRotation),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_set_localRotation", Transform, SetLocalRotation),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_localScale", Transform, GetLocalScale),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_set_localScale", Transform, SetLocalScale),
    MIREL_ICALL_METHOD("MirelEngine.Transform::get_parent", Transform, GetParent),
    MIREL_ICALL("MirelEngine.Transform::set_parent", Transform_Set_Custom_PropParent),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_worldToLocalMatrix", Transform, GetWorldToLocalMatrix),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_localToWorldMatrix", Transform, GetLocalToWorldMatrix),
    MIREL_ICALL("MirelEngine.Transform::INTERNAL_CALL_LookAt", Transform_CUSTOM_INTERNAL_CALL_LookAt),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_CALL_TransformDirection", Transform, TransformDirection),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_CALL_InverseTransformDirection", Transform,
                       InverseTransformDirection),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_CALL_TransformPoint", Transform, TransformPoint),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_CALL_InverseTransformPoint", Transform, InverseTransformPoint),
    MIREL_ICALL("MirelEngine.Transform::get_root", Transform_Get_Custom_PropRoot),
    MIREL_ICALL_METHOD("MirelEngine.Transform::get_childCount", Transform, GetChildrenCount),
    MIREL_ICALL("MirelEngine.Transform::DetachChildren", Transform_CUSTOM_DetachChildren),
    MIREL_ICALL("MirelEngine.Transform::Find", Transform_CUSTOM_Find),
    MIREL_ICALL_GET_INTO("MirelEngine.Transform::INTERNAL_get_lossyScale", Transform, GetWorldScaleLossy),
    MIREL_ICALL("MirelEngine.Transform::IsChildOf", Transform_CUSTOM_IsChildOf),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_CALL_RotateAround", Transform, RotateAround),
    MIREL_ICALL_METHOD("MirelEngine.Transform::INTERNAL_CALL_RotateAroundLocal", Transform, RotateAroundLocal),
    MIREL_ICALL("MirelEngine.Transform::GetChild", Transform_CUSTOM_GetChild),
    MIREL_ICALL_METHOD("MirelEngine.Transform::GetChildCount", Transform, GetChildrenCount),

    MIREL_ICALL("MirelEngine.MirelLogWriter::WriteStringToMirelLog", WriteStringToMirelLog),

    MIREL_ICALL("MirelEngine.WWW::DestroyWWW", WWW_CUSTOM_DestroyWWW),
    MIREL_ICALL("MirelEngine.WWW::InitWWW", WWW_CUSTOM_InitWWW),
    MIREL_ICALL("MirelEngine.WWW::get_responseHeadersString", WWW_Get_Custom_PropResponseHeadersString),
    MIREL_ICALL("MirelEngine.WWW::get_bytes", WWW_Get_Custom_PropBytes),
    MIREL_ICALL("MirelEngine.WWW::get_error", WWW_Get_Custom_PropError),
    MIREL_ICALL("MirelEngine.WWW::get_isDone", WWW_Get_Custom_PropIsDone),

    // Calls beyond that list, each for a need of the engine's scripts or
    // the game's.
    // Script objects made from a type (ScriptableObject.CreateInstance).
    MIREL_ICALL("MirelEngine.ScriptableObject::CreateInstanceFromType", ScriptableObject_CUSTOM_CreateInstanceFromType),
    // Seeding the scripts' random numbers, for repeatable runs of the tower.
    MIREL_ICALL("MirelEngine.Random::set_seed", Random_Set_Custom_PropSeed),
    // Reading back what the game sets on its blocks' bodies: the inertia
    // tensor and whether a body falls (the game's drag turns it off and on).
    MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_inertiaTensor", Rigidbody, GetInertiaTensor),
    MIREL_ICALL_METHOD("MirelEngine.Rigidbody::get_useGravity", Rigidbody, GetUseGravity),
    // A caught exception logged with its stack trace (Debug.LogException).
    MIREL_ICALL("MirelEngine.Debug::Internal_LogException", Debug_CUSTOM_Internal_LogException),
    // Text fields tell a keyboard closed without done from an open one.
    MIREL_ICALL("MirelEngine.iPhoneKeyboard::get_active", iPhoneKeyboard_Get_Custom_PropActive),
    // A clip's length and sample rate, and one-shots of audio sources.
    MIREL_ICALL_METHOD("MirelEngine.AudioClip::get_length", AudioClip, GetLength),
    MIREL_ICALL_METHOD("MirelEngine.AudioClip::get_frequency", AudioClip, GetFrequency),
    MIREL_ICALL_METHOD("MirelEngine.AudioSource::PlayOneShot", AudioSource, PlayOneShot),
    // A script's own network state, packed or applied in its
    // OnSerializeNetworkView through MirelEngine.BitStream.
    MIREL_ICALL("MirelEngine.BitStream::get_isReading", BitStream_Get_Custom_PropIsReading),
    MIREL_ICALL("MirelEngine.BitStream::get_isWriting", BitStream_Get_Custom_PropIsWriting),
    MIREL_ICALL("MirelEngine.BitStream::Serializeb", BitStream_CUSTOM_Serializeb),
    MIREL_ICALL("MirelEngine.BitStream::Serializei", BitStream_CUSTOM_Serializei),
    MIREL_ICALL("MirelEngine.BitStream::Serializef", BitStream_CUSTOM_Serializef),
    MIREL_ICALL("MirelEngine.BitStream::Serializev", BitStream_CUSTOM_Serializev),
    MIREL_ICALL("MirelEngine.BitStream::Serializeq", BitStream_CUSTOM_Serializeq),
    MIREL_ICALL("MirelEngine.BitStream::Serializen", BitStream_CUSTOM_Serializen),
    // A movie over the whole screen while the player waits.
    MIREL_ICALL("MirelEngine.FullScreenMovie::INTERNAL_CALL_Play", FullScreenMovie_CUSTOM_INTERNAL_CALL_Play),
    MIREL_ICALL("MirelEngine.FullScreenMovie::get_isPlaying", FullScreenMovie_Get_Custom_PropIsPlaying),
};

#undef MIREL_ICALL

} // namespace

// Hands the table to code in other units, which cannot name kInternalCalls because the unnamed
// namespace gives it internal linkage. The caller gets the address of the first entry as the
// result and the number of entries through count, whose earlier value is overwritten. The array
// has static storage, so the pointer stays valid while the program runs and must not be freed; the
// entries are const and are to be read, not changed.
const InternalCallEntry* GetInternalCallTable(size_t& count)
{
    // Divides the array's size in bytes by that of one entry, so the count follows the table when
    // entries are added or removed: three entries of 8 bytes would give 24 / 8 = 3. This works
    // because kInternalCalls is still a true array here; applied to the returned pointer, sizeof
    // would measure the pointer instead. The table has no closing null entry, so this count is
    // what tells a reader where to stop.
    count = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
    // The array decays to a pointer to its first entry, so nothing is copied and repeated calls
    // give the same address. Valid indexes run from 0 to count - 1, in the order the entries are
    // written above.
    return kInternalCalls;
}

} // namespace Mirel
