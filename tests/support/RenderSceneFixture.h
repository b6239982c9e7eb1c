/*
 * Builds a small rendering world before each test and takes it apart afterwards, checking that no
 * visible nodes or active renderers remain. Rendering messages reach a probe component, which
 * writes them to a static list shared by all probes, while light, ambient and clear calls end up
 * in the fixture's device. The device is installed before the scene objects are made and removed
 * only after they are destroyed. The helpers then add boxes, lights and cameras to that world.
 */
#pragma once

// Renderers, lights and the scene without GL: the rendering classes
// registered once per process with their message handlers, a scene, render
// settings and a render manager in their slots for each test, a recording
// null device, and small scenes of boxes with a probe that records the
// rendering messages its game object hears.

#include "External/shaderlab/Library/BuiltinShaderParamNames.h"
#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/LogCapture.h"
#include "support/MathMatchers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// Records the rendering messages of its game object ("OnBecameVisible",
// "OnWillRenderObject", "OnPreCull", ...) with the game object's name.
class RenderMessageProbe : public Component
{
    MIREL_DECLARE_OBJECT(RenderMessageProbe, Component, 185)
    RenderMessageProbe(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    // Asks for OnWillRenderObject.
    uint32_t GetSupportedMessages() override { return 16u; }

    // Shared by all probes and kept for the whole process, so SetUp empties it. Entries read like
    // "OnPreCull Main", the message name and the game object's name with one space between, in the
    // order received.
    static std::vector<std::string>& Received()
    {
        static std::vector<std::string> received;
        return received;
    }
    // Compares whole entries, so the game object's name must be part of the argument.
    static int Count(const std::string& entry)
    {
        int count = 0;
        for (const std::string& e : Received())
            count += e == entry ? 1 : 0;
        return count;
    }

    // Runs inside the handler with the entry just recorded (a test clears it).
    static std::function<void(const std::string&)>& Hook()
    {
        static std::function<void(const std::string&)> hook;
        return hook;
    }

    // One handler serves all six messages, and messageID tells them apart. The cast holds because
    // it is registered under this class's own kClassID.
    static void Record(Object* receiver, int messageID, MessageData&)
    {
        RenderMessageProbe* probe = static_cast<RenderMessageProbe*>(receiver);
        const std::string entry =
            std::string(GetMessageHandler().GetMessageName(messageID)) + " " + probe->GetGameObject().GetName();
        // Stored before the hook runs, so a hook that looks at Received() finds its own entry
        // there.
        Received().push_back(entry);
        if (Hook())
            Hook()(entry);
    }
    // Needs the message identifiers set up first; SetUp calls it after
    // InitializeMessageIdentifiers and before InitializeMessageHandlers.
    static void InitializeClass()
    {
        for (MessageIdentifier* message :
             {&kOnBecameVisible, &kOnBecameInvisible, &kOnWillRenderObject, &kOnPreCull, &kOnPreRender, &kOnPostRender})
            GameObject::RegisterMessageHandler(kClassID, *message, Record, 0);
    }
};

// The null device, recording the light and normal calls.
class RecordingLightDevice : public GfxDeviceNull
{
public:
    // Appends, so lights set over several passes pile up in call order, and one index can occur
    // more than once. DisableLights and SetAmbient keep just their latest value.
    void SetLight(int index, const GfxLight& light) override { lights.push_back(std::make_pair(index, light)); }
    void DisableLights(int firstIndex) override { disabledFrom = firstIndex; }
    void SetAmbient(const ColorRGBAf& color) override { ambient = color; }
    void Clear(int flags, const ColorRGBAf& color, float, int) override
    {
        clears.push_back(std::make_pair(flags, color));
    }
    void SetNormalizationBackface(int mode, bool invert) override
    {
        normalization = mode;
        invertWinding = invert;
    }
    std::vector<std::pair<int, GfxLight>> lights;
    // Stays -1 until DisableLights is called, which sets it apart from a call with index 0.
    int disabledFrom = -1;
    ColorRGBAf ambient;
    std::vector<std::pair<int, ColorRGBAf>> clears;
    int normalization = -1;
    bool invertWinding = false;
};

class RenderSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The condition holds when the classes are newly registered, so the handlers and default
        // tags are set up once and not again for each test.
        if (RegisterClassesForTest<GameObject, Component, Transform, Behaviour, NamedObject, Mesh, MeshFilter, Renderer,
                                   MeshRenderer, Light, Camera, Scene, RenderSettings, RenderManager,
                                   RenderMessageProbe>(200))
        {
            GameObject::InitializeMessageIdentifiers();
            Renderer::InitializeClass();
            MeshRenderer::InitializeClass();
            MeshFilter::InitializeClass();
            Light::InitializeClass();
            Camera::InitializeClass();
            RenderMessageProbe::InitializeClass();
            GameObject::InitializeMessageHandlers();
            TagManager::RegisterDefaultTagsAndLayers();
        }
        // These statics outlive the fixture, and entries or a hook from an earlier test would
        // otherwise leak into this one.
        RenderMessageProbe::Received().clear();
        RenderMessageProbe::Hook() = nullptr;
        // Installed before anything is produced, so objects made below already find this device.
        SetGfxDevice(&m_Device);
        // Set for each test, so a limit changed by an earlier test does not carry over.
        GetGraphicsCaps().maxLights = 8;
        m_Scene = Produce<Scene>();
        SetManagerPtrInContext(kSceneSlot, m_Scene);
        m_Settings = Produce<RenderSettings>();
        SetManagerPtrInContext(kRenderSettingsSlot, m_Settings);
        m_RenderManager = Produce<RenderManager>();
        SetManagerPtrInContext(kRenderManagerSlot, m_RenderManager);
        m_Mesh = Produce<Mesh>();
        // Two opposite corners are the only vertices and no triangles are set, so the mesh has an
        // extent but nothing to draw. The bounds are given as centre and half-size: 0 plus or
        // minus 0.5 on each axis, a cube of side 1 that matches the corners.
        const Vector3f corners[2] = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
        m_Mesh->SetVertices(corners, 2);
        m_Mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    }

    // The order matters. Objects are deactivated while the scene and managers still stand, then
    // destroyed, then the manager slots are emptied, and only then are the leftovers counted and
    // the device removed.
    void TearDown() override
    {
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
        for (Object* object : gameObjects)
            if (GameObject* gameObject = static_cast<GameObject*>(object); gameObject->IsActive())
                gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
        DestroyAllObjectsForTest();
        // The managers were destroyed with the other objects, so the slots would otherwise keep
        // dangling pointers into the next test.
        for (int slot : {kSceneSlot, kRenderSettingsSlot, kRenderManagerSlot})
            SetManagerPtrInContext(slot, nullptr);
        // Checked after everything is destroyed, so a count above zero means that a node or an
        // active renderer was not given back.
        EXPECT_EQ(0, GetVisibleNodeCountForTests()) << "every visible node goes back to the pool";
        EXPECT_EQ(0, GetRenderingActiveCount());
        // The device is a member of the fixture and dies with it, so the global pointer must be
        // dropped first.
        SetGfxDevice(nullptr);
        ResetLayerStateForTests("graphics device");
        // The render settings leave their fog mode to the passes of later
        // tests in this process.
        ShaderLab::SetGlobalFogMode(kFogDisabled);
    }

    template <class T>
    static T* Produce()
    {
        // The cast relies on T::kClassID being T's own ID. A class that inherits the constant
        // without declaring its own would be produced as its base.
        T* object = static_cast<T*>(Object::Produce(T::kClassID));
        object->Reset();
        object->AwakeObject(0);
        return object;
    }

    GameObject* NewObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        // Activated before components are added, so the transform and whatever a caller adds later
        // join an active object.
        gameObject->Activate();
        Transform* transform =
            static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
        transform->SetPosition(position);
        return gameObject;
    }

    Component* Add(GameObject* gameObject, int classID)
    {
        std::string error;
        Component* component = AddComponent(*gameObject, classID, nullptr, &error);
        // A failed add marks the test as failed with the engine's reason but does not stop it, and
        // null goes back to the caller.
        EXPECT_NE(nullptr, component) << error;
        return component;
    }

    // A unit box with a mesh renderer and a probe, brought into the scene.
    GameObject* NewBox(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = NewObject(name, position);
        // The filter has its mesh before the renderer is added. All boxes share the one mesh, so
        // changing m_Mesh in a test affects each of them.
        static_cast<MeshFilter*>(Add(gameObject, MeshFilter::kClassID))->SetSharedMesh(m_Mesh);
        Add(gameObject, MeshRenderer::kClassID);
        Add(gameObject, RenderMessageProbe::kClassID);
        Renderer::UpdateAllDirtyRenderers();
        return gameObject;
    }

    Light* NewLight(const char* name, int type, const Vector3f& position)
    {
        GameObject* gameObject = NewObject(name, position);
        Light* light = static_cast<Light*>(Add(gameObject, Light::kClassID));
        light->SetType(type);
        return light;
    }

    // A camera with a probe, looking down -z from position.
    Camera* NewCamera(const char* name, const Vector3f& position, float depth = 0.0f)
    {
        GameObject* gameObject = NewObject(name, position);
        // The probe sits on the camera's own game object, which lets it record OnPreCull,
        // OnPreRender and OnPostRender under the camera's name.
        Add(gameObject, RenderMessageProbe::kClassID);
        Camera* camera = static_cast<Camera*>(Add(gameObject, Camera::kClassID));
        camera->SetDepth(depth);
        return camera;
    }

    // Meant for objects from NewBox; NewLight and NewCamera add no mesh renderer.
    static MeshRenderer* RendererOf(GameObject* gameObject) { return gameObject->QueryComponent<MeshRenderer>(); }
    static Transform* TransformOf(GameObject* gameObject) { return gameObject->QueryComponent<Transform>(); }

public:
    // A camera at the origin looking down -z: 90 degrees, near 0.3, far 100.
    static Matrix4x4f LookDownNegativeZ()
    {
        // Only a projection, with no view transform, so world positions are used directly as
        // camera space. At 90 degrees and aspect 1 the view reaches as far sideways as it is deep:
        // at z = -10 it covers x and y from -10 to 10.
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
        return projection;
    }

protected:
    LogCapture m_Log;
    RecordingLightDevice m_Device;
    // Not owned through these pointers: TearDown destroys the objects along with all others, and
    // SetUp makes new ones for the next test.
    Scene* m_Scene = nullptr;
    RenderSettings* m_Settings = nullptr;
    RenderManager* m_RenderManager = nullptr;
    Mesh* m_Mesh = nullptr;
};

} // namespace MirelTest
