#include "Classes/RegisterClasses.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderLayers/FlareLayer.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace Mirel
{

namespace
{

template <typename T>
int Register()
{
    return RegisterClassStartup<T>();
}

// Behaviours' class callbacks create the update lists; script components'
// install their message handler.
int RegisterBehaviour()
{
    return RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
}

// Texture3D is not registered: only the built-in textures make one, on
// devices with volume textures.
int RegisterTexture2D()
{
    return RegisterClassStartup<Texture2D>();
}

// Render textures bring the temporary-buffer pool with them.
int RegisterRenderTexture()
{
    return RegisterClassStartup<RenderTexture>(InitializeRenderBufferManager, CleanupRenderBufferManager);
}

// Shaders free the shared default shader and the shader language at
// shut-down.
int RegisterShader()
{
    return RegisterClassStartup<Shader>(nullptr, Shader::CleanupShared);
}

// Cameras follow their transform; lights, renderers and mesh filters
// register their message handlers.
int RegisterCamera()
{
    return RegisterClassStartup<Camera>(Camera::InitializeClass, nullptr);
}

int RegisterLight()
{
    return RegisterClassStartup<Light>(Light::InitializeClass, nullptr);
}

int RegisterRenderer()
{
    return RegisterClassStartup<Renderer>(Renderer::InitializeClass, nullptr);
}

int RegisterMeshRenderer()
{
    return RegisterClassStartup<MeshRenderer>(MeshRenderer::InitializeClass, nullptr);
}

int RegisterMeshFilter()
{
    return RegisterClassStartup<MeshFilter>(MeshFilter::InitializeClass, nullptr);
}

// The render settings' class set-up makes the built-in textures. It runs with
// the graphics start-up, once the device exists; a start-up without a device
// (the data-folder builder, tests) makes none.
void InitializeRenderSettingsClass()
{
    if (GetGfxDevicePtr())
        InitializeBuiltinTextures();
}

int RegisterRenderSettings()
{
    return RegisterClassStartup<RenderSettings>(InitializeRenderSettingsClass, nullptr);
}

// Animations install the clip-modified callback of their states and free
// the curve binder at shut-down.
int RegisterAnimation()
{
    return RegisterClassStartup<Animation>(Animation::InitializeClass, Animation::CleanupClass);
}

int RegisterMonoBehaviour()
{
    return RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
}

// The physics manager starts the physics kit and stops it at shut-down; the
// body and collider classes register their message handlers.
int RegisterPhysicsManager()
{
    return RegisterClassStartup<PhysicsManager>(PhysicsManager::InitializePhysics, PhysicsManager::CleanupPhysics);
}

int RegisterRigidbody()
{
    return RegisterClassStartup<Rigidbody>(Rigidbody::InitializeClass);
}

int RegisterCollider()
{
    return RegisterClassStartup<Collider>(Collider::InitializeClass);
}

// Fonts: the engine's clean-up frees the cached text meshes.
int RegisterFont()
{
    return RegisterClassStartup<Font>(nullptr, TextMeshGenerator2::Flush);
}

// The audio components move their filters' units when a component joins.
int RegisterAudioSource()
{
    return RegisterClassStartup<AudioSource>(AudioSource::InitializeClass);
}

int RegisterAudioListener()
{
    return RegisterClassStartup<AudioListener>(AudioListener::InitializeClass);
}

// Assets and components first, then the managers; a class is registered
// after its base by InitializeAllClasses whatever the order here. Classes of
// subsystems not built yet take their places in this order as they arrive.
const ClassRegistration kClassRegistrations[] = {
    {GameObject::kClassID, &Register<GameObject>},
    {Component::kClassID, &Register<Component>},
    {LevelGameManager::kClassID, &Register<LevelGameManager>},
    {Transform::kClassID, &Register<Transform>},
    {Behaviour::kClassID, &RegisterBehaviour},
    {GameManager::kClassID, &Register<GameManager>},
    {EditorExtension::kClassID, &Register<EditorExtension>},
    {Camera::kClassID, &RegisterCamera},
    {Material::kClassID, &Register<Material>},
    {MeshRenderer::kClassID, &RegisterMeshRenderer},
    {Renderer::kClassID, &RegisterRenderer},
    {Texture::kClassID, &Register<Texture>},
    {Texture2D::kClassID, &RegisterTexture2D},
    {Scene::kClassID, &Register<Scene>},
    {MeshFilter::kClassID, &RegisterMeshFilter},
    {Mesh::kClassID, &Register<Mesh>},
    {Shader::kClassID, &RegisterShader},
    {TextAsset::kClassID, &Register<TextAsset>},
    {Rigidbody::kClassID, &RegisterRigidbody},
    {Collider::kClassID, &RegisterCollider},
    {BoxCollider::kClassID, &Register<BoxCollider>},
    {AudioListener::kClassID, &RegisterAudioListener},
    {AudioClip::kClassID, &Register<AudioClip>},
    {GUILayer::kClassID, &Register<GUILayer>},
    {RenderSettings::kClassID, &RegisterRenderSettings},
    {Light::kClassID, &RegisterLight},
    {Animation::kClassID, &RegisterAnimation},
    {MonoBehaviour::kClassID, &RegisterMonoBehaviour},
    {MonoScript::kClassID, &Register<MonoScript>},
    // Lens flares: the asset and the camera's flare layer.
    {Flare::kClassID, &Register<Flare>},
    {FlareLayer::kClassID, &Register<FlareLayer>},
    {HaloManager::kClassID, &Register<HaloManager>},
    {Font::kClassID, &RegisterFont},
    {NamedObject::kClassID, &Register<NamedObject>},
    {GUITexture::kClassID, &Register<GUITexture>},
    {GUIText::kClassID, &Register<GUIText>},
    {GUIElement::kClassID, &Register<GUIElement>},
    {PhysicMaterial::kClassID, &Register<PhysicMaterial>},
    {LightmapSettings::kClassID, &Register<LightmapSettings>},
    {AudioBehaviour::kClassID, &Register<AudioBehaviour>},
    {PreloadData::kClassID, &Register<PreloadData>},
    {Cubemap::kClassID, &Register<Cubemap>},
    {PhysicsManager::kClassID, &RegisterPhysicsManager},
    {RenderTexture::kClassID, &RegisterRenderTexture},
    {TimeManager::kClassID, &Register<TimeManager>},
    {AudioManager::kClassID, &Register<AudioManager>},
    {InputManager::kClassID, &Register<InputManager>},
    {RenderManager::kClassID, &Register<RenderManager>},
    {QualitySettings::kClassID, &Register<QualitySettings>},
    {NotificationManager::kClassID, &Register<NotificationManager>},
    {AnimationManager::kClassID, &Register<AnimationManager>},
    {TagManager::kClassID, &Register<TagManager>},
    {ScriptMapper::kClassID, &Register<ScriptMapper>},
    {DelayedCallManager::kClassID, &Register<DelayedCallManager>},
    {MonoManager::kClassID, &Register<MonoManager>},
    {PlayerSettings::kClassID, &Register<PlayerSettings>},
    {BuildSettings::kClassID, &Register<BuildSettings>},
    {ResourceManager::kClassID, &Register<ResourceManager>},
    {MasterServerInterface::kClassID, &Register<MasterServerInterface>},
    {AnimationClip::kClassID, &Register<AnimationClip>},
    {AssetBundle::kClassID, &Register<AssetBundle>},
    {AudioSource::kClassID, &RegisterAudioSource},
    {CharacterController::kClassID, &Register<CharacterController>},
    {ConstantForce::kClassID, &Register<ConstantForce>},
    {FixedJoint::kClassID, &Register<FixedJoint>},
    {HingeJoint::kClassID, &Register<HingeJoint>},
    {Joint::kClassID, &Register<Joint>},
    {NetworkView::kClassID, &Register<NetworkView>},
    // The legacy particle emitter, abstract: its concrete shapes are not
    // part of this player.
    {ParticleEmitter::kClassID, &Register<ParticleEmitter>},
    {SpringJoint::kClassID, &Register<SpringJoint>},
    {NetworkManager::kClassID, &Register<NetworkManager>},
    // Audio filters and reverb zones.
    {AudioFilter::kClassID, &Register<AudioFilter>},
    {AudioLowPassFilter::kClassID, &Register<AudioLowPassFilter>},
    {AudioReverbZone::kClassID, &Register<AudioReverbZone>},
};

} // namespace

const ClassRegistration* GetClassRegistrations(size_t& count)
{
    count = sizeof(kClassRegistrations) / sizeof(kClassRegistrations[0]);
    return kClassRegistrations;
}

void RegisterAllClasses()
{
    Object::SetMaxClassID(200);
    for (const ClassRegistration& registration : kClassRegistrations)
        registration.registerStartup();
}

} // namespace Mirel
