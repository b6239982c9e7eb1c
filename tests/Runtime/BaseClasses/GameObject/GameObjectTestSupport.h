#pragma once

// Classes and helpers shared by the game-object tests: recording components
// that log every call they get, log capture and a fixture that builds the class and message tables.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// Every call a recording component gets, as "name:Call(argument)".
std::vector<std::string>& Events();

// Records its calls under a label (its class name unless set).
class RecorderA : public Component
{
    MIREL_DECLARE_OBJECT(RecorderA, Component, 160)
    RecorderA(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }

    void Record(const std::string& call)
    {
        Events().push_back((label.empty() ? Object::GetClassName(this) : label) + ":" + call);
    }
    void AwakeObject(int mode) override
    {
        Component::AwakeObject(mode);
        Record(Format("Awake(%d)", mode));
    }
    void Reset() override { Record("Reset"); }
    void ResetFromContext() override { Record("ResetFromContext"); }
    void Deactivate(int mode) override { Record(Format("Deactivate(%d)", mode)); }
    void WillDestroyComponent() override
    {
        Record("WillDestroyComponent");
        if (destroyOnWillDestroy)
        {
            GameObject& gameObject = GetGameObject();
            gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(destroyOnWillDestroy));
            DestroySingleObject(destroyOnWillDestroy);
        }
    }
    uint32_t GetSupportedMessages() override { return supported; }
    void SupportedMessagesDidChange(uint32_t mask) override { Record(Format("SupportedMessagesDidChange(%x)", mask)); }

    std::string label;
    uint32_t supported = 0;
    // Removed from the game object and destroyed when this one is told.
    Component* destroyOnWillDestroy = nullptr;
};

// Inherits RecorderA's handlers.
class RecorderB : public RecorderA
{
    MIREL_DECLARE_OBJECT(RecorderB, RecorderA, 161)
    RecorderB(BaseAllocator* allocator, ObjectCreationMode mode)
        : RecorderA(allocator, mode)
    {
    }
};

// Registers its own "OnTransformChanged" handler over the inherited one.
class RecorderC : public RecorderB
{
    MIREL_DECLARE_OBJECT(RecorderC, RecorderB, 162)
    RecorderC(BaseAllocator* allocator, ObjectCreationMode mode)
        : RecorderB(allocator, mode)
    {
    }
};

// Declares "OnTransformChanged" with a float parameter: a mismatch.
class MismatchedRecorder : public RecorderA
{
    MIREL_DECLARE_OBJECT(MismatchedRecorder, RecorderA, 163)
    MismatchedRecorder(BaseAllocator* allocator, ObjectCreationMode mode)
        : RecorderA(allocator, mode)
    {
    }
};

// Has a general handler, like a script component; answers its can-handle
// check with `accepts`.
class ScriptLikeRecorder : public Component
{
    MIREL_DECLARE_OBJECT(ScriptLikeRecorder, Component, 164)
    ScriptLikeRecorder(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    bool accepts = true;
};

// Abstract, with an ID above every concrete class: the handlers it registers
// are dropped when the tables are built.
class HighAbstractComponent : public Component
{
    MIREL_DECLARE_ABSTRACT_OBJECT(HighAbstractComponent, Component, 199)
    HighAbstractComponent(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
};

class BelowHighAbstract : public HighAbstractComponent
{
    MIREL_DECLARE_OBJECT(BelowHighAbstract, HighAbstractComponent, 165)
    BelowHighAbstract(BaseAllocator* allocator, ObjectCreationMode mode)
        : HighAbstractComponent(allocator, mode)
    {
    }
};

// Registers the classes once per process, numbers the messages and builds
// the handler tables again for every test; captures the log.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The reports made since the test began (or since m_Log.Clear()).
    std::vector<CapturedLogMessage> Logs() const { return m_Log.Messages(); }
    // Registers the recording classes' handlers and builds the tables.
    static void BuildMessageTables();

    GameObject* NewGameObject(const char* name = "Test");
    template <class T>
    T* NewComponent(const char* label = nullptr)
    {
        T* component = static_cast<T*>(Object::Produce(T::kClassID));
        if constexpr (std::is_base_of<RecorderA, T>::value)
        {
            if (label)
                component->label = label;
        }
        m_Objects.push_back(component);
        return component;
    }
    // Destroyed at TearDown (components before game objects).
    void Track(Object* object) { m_Objects.push_back(object); }
    void Forget(Object* object);

    NotificationManager* CreateNotificationManager();

    LogCapture m_Log;

private:
    std::vector<Object*> m_Objects;
};

} // namespace MirelTest
