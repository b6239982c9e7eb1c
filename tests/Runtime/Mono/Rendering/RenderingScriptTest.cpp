/*
 * Brings up the engine classes that script rendering tests need, and gives each test a loaded
 * script domain, three managers and helpers for making objects and calling scripts. Class
 * registration has to be done before a fixture's SetUp, which produces managers by class ID and
 * places them in the global manager context. Game objects made through the helpers are recorded in
 * m_GameObjects until Destroy removes them. TearDown empties that list first, then the manager
 * slots, and then lets the base class finish. Script calls funnel through CallIn, which leaves the
 * latest exception in m_Thrown.
 */
#include "RenderingScriptTest.h"

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "support/FixtureCall.h"

#include <algorithm>
#include <cstring>

namespace MirelTest
{

// Registration comes first, because the initialisation calls at the end work on the classes
// registered by then. A test that produces an object of a further class needs that class added to
// this list.
void SetUpRenderingScriptTestEngine()
{
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
    RegisterClassStartup<MonoScript>();
    RegisterClassStartup<MonoManager>();
    RegisterClassStartup<Camera>(Camera::InitializeClass);
    RegisterClassStartup<Light>(Light::InitializeClass);
    RegisterClassStartup<Scene>();
    RegisterClassStartup<RenderSettings>();
    RegisterClassStartup<RenderManager>();
    RegisterClassStartup<Mesh>();
    RegisterClassStartup<MeshFilter>(MeshFilter::InitializeClass);
    RegisterClassStartup<Renderer>(Renderer::InitializeClass);
    RegisterClassStartup<MeshRenderer>(MeshRenderer::InitializeClass);
    RegisterClassStartup<Shader>();
    RegisterClassStartup<Material>();
    RegisterClassStartup<Texture2D>();
    // The render buffer manager has no class entry of its own here; its start and cleanup hang on
    // the registration of RenderTexture.
    RegisterClassStartup<RenderTexture>(InitializeRenderBufferManager, CleanupRenderBufferManager);
    RegisterClassStartup<BuildSettings>();
    RegisterClassStartup<GUIElement>();
    RegisterClassStartup<GUILayer>();
    RegisterClassStartup<GUIText>();
    RegisterClassStartup<GUITexture>();
    RegisterClassStartup<Font>();
    // The input method's composition text, read by text editors.
    RegisterClassStartup<InputManager>();
    Object::InitializeAllClasses();
    GetManagerContext().InitializeClassIDs();
    // Message identifiers are set up before the post-initialise callbacks run, and the handlers
    // after them.
    GameObject::InitializeMessageIdentifiers();
    Object::CallPostInitializeForAllClasses();
    GameObject::InitializeMessageHandlers();
    // Gives tests the built-in tags, among them tag 5, which NewCamera callers pass for the main
    // camera.
    TagManager::RegisterDefaultTagsAndLayers();
}

// Resets and awakens the manager before publishing it in its slot, so code that looks it up finds
// it ready. The returned pointer is a plain alias: TearDown destroys the manager through the slot.
template <typename T>
static T* ProduceManager(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::kClassID));
    manager->Reset();
    manager->AwakeObject(0);
    SetManagerPtrInContext(slot, manager);
    return manager;
}

void RenderingScriptTest::SetUp()
{
    SetPlayerBaseFolder(BuildFolder());
    CreateManager({"MirelEngine.dll", "MirelEditor.dll", "MirelTestBehaviours.dll"});
    // A failed load leaves SetUp here, before the three managers exist; TearDown still runs and
    // copes with their empty slots.
    ASSERT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()))
        << "the engine and test behaviour assemblies load";
    m_Scene = ProduceManager<Scene>(kSceneSlot);
    m_Settings = ProduceManager<RenderSettings>(kRenderSettingsSlot);
    m_RenderManager = ProduceManager<RenderManager>(kRenderManagerSlot);
    m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
}

// Game objects go first, while the scene and render manager they may be registered with still
// exist; the script side goes last.
void RenderingScriptTest::TearDown()
{
    // Walks a copy of the list, because Destroy erases from m_GameObjects and would invalidate the
    // iterators of a loop over the list itself.
    for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
        Destroy(gameObject);
    for (int slot : {kSceneSlot, kRenderSettingsSlot, kRenderManagerSlot})
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            DestroySingleObject(manager);
        // Clears the slot so that nothing later finds the destroyed manager through the context.
        SetManagerPtrInContext(slot, nullptr);
    }
    EXPECT_EQ(0, GetIntermediateRendererCountForTests()) << "every one-frame renderer went back to its pool";
    ScriptingTest::TearDown();
}

MonoObject* RenderingScriptTest::Call(const char* method, std::vector<void*> arguments)
{
    return CallIn("CameraScreenCalls", method, std::move(arguments));
}

MonoObject* RenderingScriptTest::CallIn(const char* className, const char* method, std::vector<void*> arguments)
{
    // The method is looked up by name and argument count, so the vector needs one entry for each
    // parameter, null ones included: HitTest without a camera still passes three.
    const FixtureOutcome outcome = InvokeFixture(ScriptMethod("Behaviours", className, method, int(arguments.size())),
                                                 std::string(className) + "." + method, arguments);
    // Overwritten by each call, with the empty string after a normal return, so a test must look
    // at it before calling again.
    m_Thrown = outcome.ExceptionClassAndMessage();
    return outcome.result;
}

GameObject* RenderingScriptTest::NewGameObject(const char* name, const Vector3f& position)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    // The transform is added and placed while the object is inactive; activating it last means it
    // comes alive already at its position.
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
    transform->Reset();
    transform->SetPosition(position);
    gameObject->Activate();
    m_GameObjects.push_back(gameObject);
    return gameObject;
}

Camera* RenderingScriptTest::NewCamera(const char* name, const Vector3f& position, int tag)
{
    GameObject* gameObject = NewGameObject(name, position);
    // Tagged objects join the end of the active tagged list.
    gameObject->SetTag(uint16_t(tag));
    std::string error;
    Camera* camera = static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID, nullptr, &error));
    // Reports a failure without stopping, since a fatal assertion cannot be used in a function
    // that returns a value. The caller then receives null.
    EXPECT_NE(nullptr, camera) << error;
    return camera;
}

// Forgets the object before destroying it, so TearDown does not destroy it a second time. An
// object missing from the list is simply destroyed.
void RenderingScriptTest::Destroy(GameObject* gameObject)
{
    m_GameObjects.erase(std::remove(m_GameObjects.begin(), m_GameObjects.end(), gameObject), m_GameObjects.end());
    DestroyObjectHighLevel(gameObject);
}

MonoObject* RenderingScriptTest::W(Object* object)
{
    return GetManagedWrapper(object);
}

} // namespace MirelTest
