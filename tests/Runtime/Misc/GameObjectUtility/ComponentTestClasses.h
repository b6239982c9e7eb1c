#pragma once

// Stand-ins for the engine's component classes, registered under their real
// class IDs and names so that the production rule tables apply to them.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/StringUtility.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// Every call a recording component gets, as "<class>:<call>".
std::vector<std::string>& Events();
// While set (at tear-down) the components' actions do not run.
bool& ActionsSuspended();

// Records its calls; optional actions run inside Deactivate, WillDestroyComponent
// and the "OnLevelWasLoaded" handler.
class RecordingComponent : public Component
{
    MIREL_DECLARE_ABSTRACT_OBJECT(RecordingComponent, Component, 150)
    RecordingComponent(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    void Record(const std::string& call)
    {
        // Kept for the destructor, where the class is no longer known.
        m_ClassName = Object::GetClassName(this);
        Events().push_back(m_ClassName + ":" + call);
    }
    void Reset() override { Record("Reset"); }
    void ResetFromContext() override { Record("ResetFromContext"); }
    void AwakeObject(int mode) override { Record(Format("Awake(%d)", mode)); }
    void Deactivate(int mode) override
    {
        Record(Format("Deactivate(%d)", mode));
        if (onDeactivate && !ActionsSuspended())
            onDeactivate();
    }
    void WillDestroyComponent() override
    {
        Record("WillDestroyComponent");
        if (onWillDestroy && !ActionsSuspended())
            onWillDestroy();
    }
    ~RecordingComponent() override { Events().push_back(m_ClassName + ":Destroyed"); }

    std::function<void()> onDeactivate;
    std::function<void()> onWillDestroy;
    // Runs when the component receives "OnLevelWasLoaded".
    std::function<void()> onMessage;

private:
    std::string m_ClassName;
};

#define MIREL_TEST_CLASS(Class, Base, ID)                                                                              \
    class Class : public Base                                                                                          \
    {                                                                                                                  \
        MIREL_DECLARE_OBJECT(Class, Base, ID)                                                                          \
        Class(BaseAllocator* allocator, ObjectCreationMode mode)                                                       \
            : Base(allocator, mode)                                                                                    \
        {                                                                                                              \
        }                                                                                                              \
    };
#define MIREL_TEST_ABSTRACT_CLASS(Class, Base, ID)                                                                     \
    class Class : public Base                                                                                          \
    {                                                                                                                  \
        MIREL_DECLARE_ABSTRACT_OBJECT(Class, Base, ID)                                                                 \
        Class(BaseAllocator* allocator, ObjectCreationMode mode)                                                       \
            : Base(allocator, mode)                                                                                    \
        {                                                                                                              \
        }                                                                                                              \
    };

MIREL_TEST_CLASS(Rigidbody, RecordingComponent, 54)
MIREL_TEST_ABSTRACT_CLASS(Joint, RecordingComponent, 57)
MIREL_TEST_CLASS(HingeJoint, Joint, 59)
MIREL_TEST_ABSTRACT_CLASS(Collider, RecordingComponent, 56)
MIREL_TEST_CLASS(MeshCollider, Collider, 64)
MIREL_TEST_CLASS(BoxCollider, Collider, 65)
MIREL_TEST_CLASS(SphereCollider, Collider, 135)
MIREL_TEST_CLASS(CapsuleCollider, Collider, 136)
MIREL_TEST_CLASS(Camera, RecordingComponent, 20)
MIREL_TEST_CLASS(GUILayer, RecordingComponent, 92)
MIREL_TEST_ABSTRACT_CLASS(AudioBehaviour, RecordingComponent, 180)
MIREL_TEST_CLASS(AudioSource, AudioBehaviour, 82)
MIREL_TEST_CLASS(AudioLowPassFilter, RecordingComponent, 169)
MIREL_TEST_ABSTRACT_CLASS(Renderer, RecordingComponent, 25)
MIREL_TEST_CLASS(MeshRenderer, Renderer, 23)
MIREL_TEST_CLASS(MeshFilter, RecordingComponent, 33)

// A script component (what the bridge double knows of it is kept there).
MIREL_TEST_CLASS(MonoBehaviour, RecordingComponent, 114)
// A script (what the checked add reads of it is kept in the bridge double).
MIREL_TEST_CLASS(MonoScript, NamedObject, 115)
MIREL_TEST_CLASS(Material, NamedObject, 21)
MIREL_TEST_CLASS(Mesh, NamedObject, 43)

// Registers the classes and builds the message tables once per process;
// destroys what a test made.
class GameObjectUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An inactive game object without components (active when asked).
    GameObject* NewGameObject(const char* name = "Test", bool active = false);
    // A game object with a Transform, active, below the parent when given.
    GameObject* NewHierarchyObject(const char* name, GameObject* parent = nullptr);
    // A script with its description in the bridge double.
    Object* NewScript(const char* name, const FakeManagedClass* managedClass, int typeState = kScriptTypeUsable);
    // Destroyed at tear-down when still alive.
    void Track(Object* object) { m_Tracked.push_back(object->GetInstanceID()); }
    // The class names of the game object's components, in list order.
    static std::vector<std::string> ComponentNames(GameObject& gameObject);

    LogCapture m_Log;
    RecordingScriptBridge m_Bridge;

private:
    std::vector<int> m_Tracked;
};

} // namespace MirelTest
