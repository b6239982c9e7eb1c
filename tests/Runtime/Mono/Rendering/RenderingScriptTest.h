#pragma once

// Scripts that reach cameras, the screen, the render settings and one-frame
// drawing: the engine's real classes, the test behaviours' assembly, and a
// scene with a render manager whose window is 320 x 480 pixels.

#include "TestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "support/FixtureCall.h"

#include <string>
#include <vector>

namespace MirelTest
{

void SetUpRenderingScriptTestEngine();

class RenderingScriptTest : public ScriptingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A static method of the fixture class Behaviours.CameraScreenCalls. A
    // managed exception is kept in m_Thrown as "Namespace.Class|message";
    // m_Thrown is empty after a call that returned normally.
    MonoObject* Call(const char* method, std::vector<void*> arguments);
    // The same for a static method of another fixture class of Behaviours.
    MonoObject* CallIn(const char* className, const char* method, std::vector<void*> arguments);
    // The value a fixture method returned, unboxed; zeros after an exception.
    template <typename T>
    T CallValue(const char* method, std::vector<void*> arguments)
    {
        return UnboxedFixtureValue<T>(Call(method, arguments));
    }

    // An active game object with a transform at the position.
    GameObject* NewGameObject(const char* name, const Vector3f& position);
    // A camera on a new game object; tag 5 is "MainCamera".
    Camera* NewCamera(const char* name, const Vector3f& position, int tag = 0);
    void Destroy(GameObject* gameObject);

    static MonoObject* W(Object* object);

    Scene* m_Scene = nullptr;
    RenderSettings* m_Settings = nullptr;
    RenderManager* m_RenderManager = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::string m_Thrown;
};

} // namespace MirelTest
