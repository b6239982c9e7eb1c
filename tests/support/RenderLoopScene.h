#pragma once

// A scene that cameras draw through the render loop on whatever device is
// installed (the headless OpenGL ES device, or a null device that records):
// the rendering and shader classes registered once per process, a scene,
// render settings and a render manager in their slots, shaders made from
// text, and boxes, lights and cameras made as a level makes them. The
// render-loop tests and the render-loop benchmark share it. Destroying it
// destroys every object (or, for a test whose runtime owns objects made
// before the scene, every object made after it).

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/DevicePassSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/CubeMesh.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/TowerScene.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// One pass lit by the vertex lights, its material colour from _Color.
constexpr const char* kVertexLitShader = "Shader \"Test/VertexLit\" {\n"
                                         "  Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
                                         "  SubShader { Pass {\n"
                                         "    Material { Diffuse [_Color] Ambient [_Color] }\n"
                                         "    Lighting On\n"
                                         "  } }\n"
                                         "}\n";

// What a scene destroys when it goes: every object, or only those made
// after it (a test whose managed runtime and managers outlive the scene).
enum class RenderLoopSceneCleanup
{
    kEverything,
    kWhatItOutlived
};

class RenderLoopScene
{
public:
    // The device must be installed (SetGfxDevice) already.
    explicit RenderLoopScene(RenderLoopSceneCleanup cleanup = RenderLoopSceneCleanup::kEverything)
        : m_Cleanup(cleanup)
    {
        if (m_Cleanup == RenderLoopSceneCleanup::kWhatItOutlived)
        {
            std::vector<Object*> existing;
            Object::FindAllDerivedObjectPointers(Object::kClassID, &existing);
            for (const Object* object : existing)
                m_Existing.insert(object->GetInstanceID());
        }
        if (RegisterClassesForTest<GameObject, Component, Transform, Behaviour, NamedObject, Mesh, MeshFilter, Renderer,
                                   MeshRenderer, Light, Camera, Scene, RenderSettings, RenderManager, Shader, Material>(
                200))
        {
            GameObject::InitializeMessageIdentifiers();
            Renderer::InitializeClass();
            MeshRenderer::InitializeClass();
            MeshFilter::InitializeClass();
            Light::InitializeClass();
            Camera::InitializeClass();
            GameObject::InitializeMessageHandlers();
            TagManager::RegisterDefaultTagsAndLayers();
        }
        if (GetGraphicsCaps().maxLights <= 0)
            GetGraphicsCaps().maxLights = 8;
        ShaderLab::InstallShaderDeviceSupport();
        m_Scene = Produce<Scene>();
        SetManagerPtrInContext(kSceneSlot, m_Scene);
        m_Settings = Produce<RenderSettings>();
        SetManagerPtrInContext(kRenderSettingsSlot, m_Settings);
        m_RenderManager = Produce<RenderManager>();
        SetManagerPtrInContext(kRenderManagerSlot, m_RenderManager);
    }

    ~RenderLoopScene()
    {
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
        for (Object* object : gameObjects)
            if (GameObject* gameObject = static_cast<GameObject*>(object);
                gameObject->IsActive() && m_Existing.count(gameObject->GetInstanceID()) == 0)
                gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
        // Meshes give their buffers back to the device, which outlives the scene.
        if (m_Cleanup == RenderLoopSceneCleanup::kEverything)
            DestroyAllObjectsForTest();
        else
            DestroyObjectsMadeSince();
        for (int slot : {kSceneSlot, kRenderSettingsSlot, kRenderManagerSlot})
            SetManagerPtrInContext(slot, nullptr);
    }

    RenderLoopScene(const RenderLoopScene&) = delete;
    RenderLoopScene& operator=(const RenderLoopScene&) = delete;

    template <class T>
    static T* Produce()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID));
        object->Reset();
        object->AwakeObject(0);
        return object;
    }

    // Parsed as loading parses a shader.
    static Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
        shader->AssignScriptText(text);
        shader->AwakeObject(kDidLoadFromDisk);
        return shader;
    }

    // queue < 0 keeps the shader's queue.
    static Material* MakeMaterial(Shader* shader, int queue = -1)
    {
        Material* material = Material::CreateMaterial(*shader, 0);
        if (queue >= 0)
            material->SetCustomRenderQueue(queue);
        return material;
    }

    // The unit cube of CubeMesh.h, its sub-meshes merged into one.
    static Mesh* MakeCube()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        MakeColouredCube(*mesh);
        std::vector<uint32_t> all;
        mesh->GetTriangles(all);
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles(all.data(), int(all.size()), 0, false);
        mesh->RecalculateBounds();
        return mesh;
    }

    GameObject* NewObject(const char* name, const Vector3f& position,
                          const Quaternionf& rotation = Quaternionf::identity())
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->Activate();
        Transform* transform =
            static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        return gameObject;
    }

    // A mesh renderer drawing the mesh with the material, in the scene.
    MeshRenderer* NewBox(const char* name, Mesh* mesh, Material* material, const Vector3f& position,
                         const Quaternionf& rotation = Quaternionf::identity(),
                         const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
    {
        GameObject* gameObject = NewObject(name, position, rotation);
        gameObject->QueryComponent<Transform>()->SetLocalScale(scale);
        static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID, nullptr, nullptr))
            ->SetSharedMesh(mesh);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID, nullptr, nullptr));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        Renderer::UpdateAllDirtyRenderers();
        return renderer;
    }

    Light* NewDirectionalLight(const Quaternionf& rotation, const ColorRGBAf& color)
    {
        GameObject* gameObject = NewObject("Light", Vector3f(0, 0, 0), rotation);
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID, nullptr, nullptr));
        light->SetType(kLightDirectional);
        light->SetColor(color);
        return light;
    }

    // Looking down -z from position (turned by rotation), into a window of
    // width x height pixels.
    Camera* NewCamera(const Vector3f& position, const Quaternionf& rotation, int width, int height)
    {
        m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
        GameObject* gameObject = NewObject("Camera", position, rotation);
        return static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID, nullptr, nullptr));
    }

    // Culls and renders every camera, as the player does once a frame.
    void RenderFrame()
    {
        RenderManager::FrameInfo info = m_RenderManager->GetFrameInfo();
        ++info.frame;
        m_Scene->BeginFrame(info.frame);
        m_RenderManager->SetFrameInfo(info);
        m_RenderManager->RenderCameras();
        m_Scene->EndFrame();
    }

    Scene& GetScene() { return *m_Scene; }
    RenderSettings& GetSettings() { return *m_Settings; }
    RenderManager& GetRenderManager() { return *m_RenderManager; }

private:
    // Hidden objects last, as DestroyAllObjectsForTest does.
    void DestroyObjectsMadeSince()
    {
        for (int slot : {kSceneSlot, kRenderSettingsSlot, kRenderManagerSlot})
            SetManagerPtrInContext(slot, nullptr);
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
        std::stable_partition(objects.begin(), objects.end(),
                              [](const Object* object) { return object->GetObjectFlags() != kHideAndDontSaveFlags; });
        std::vector<int> instanceIDs;
        for (const Object* object : objects)
            if (m_Existing.count(object->GetInstanceID()) == 0)
                instanceIDs.push_back(object->GetInstanceID());
        for (int instanceID : instanceIDs)
            if (Object* object = Object::LookupInstanceID(instanceID))
                DestroySingleObject(object);
    }

    RenderLoopSceneCleanup m_Cleanup;
    std::set<int> m_Existing;
    Scene* m_Scene = nullptr;
    RenderSettings* m_Settings = nullptr;
    RenderManager* m_RenderManager = nullptr;
};

// The game's tower (TowerScene.h's layout for a seed) of 54 unit cubes
// scaled to blocks, in one wood material lit by one white directional light
// from the right front, seen from the left front by a camera that clears to
// the background colour: faces towards +z are lit, faces towards -x only by
// the ambient light. Render tests and the render-loop benchmark share it.
const ColorRGBAf kTowerBackground(0.2f, 0.3f, 0.5f, 1.0f);
const ColorRGBAf kTowerWood(0.6f, 0.4f, 0.2f, 1.0f);

struct TowerRenderScene
{
    Camera* camera;
    Mesh* cube;
    std::vector<MeshRenderer*> blocks;
};

inline TowerRenderScene BuildTowerRenderScene(RenderLoopScene& scene, int width, int height, uint32_t seed = 7)
{
    TowerRenderScene tower;
    Material* wood = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kVertexLitShader));
    wood->SetColor(GetPropertyID("_Color"), kTowerWood);
    tower.cube = RenderLoopScene::MakeCube();
    for (const TowerBlockPlacement& block : MakeTowerLayout(seed))
        tower.blocks.push_back(scene.NewBox("Block", tower.cube, wood, block.position, block.rotation,
                                            Vector3f(kTowerBlockLength, kTowerBlockHeight, kTowerBlockWidth)));
    // Travelling towards -x and -z.
    scene.NewDirectionalLight(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) * 1.25f), ColorRGBAf(1, 1, 1, 1));
    tower.camera = scene.NewCamera(Vector3f(-5.0f, 5.3f, 13.0f),
                                   AxisAngleToQuaternion(Vector3f(0, 1, 0), std::atan2(5.0f, -13.0f)), width, height);
    tower.camera->SetClearFlags(kClearSolidColor);
    tower.camera->SetBackgroundColor(kTowerBackground);
    return tower;
}

} // namespace MirelTest
