#pragma once

// What the script tests share: the engine's real classes, a script manager
// with the test behaviours loaded, game objects with script components, and
// a fake player loop that runs the frame phases in the player's order on a
// fake clock, recording what the scripts did in each phase.

#include "TestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "support/FakeClock.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirel
{
class PreloadManager;
}

namespace MirelTest
{

// A camera under the engine's class ID and name, for the main-camera lookup:
// a behaviour that joins no list.
class ScriptTestCamera : public Behaviour
{
    MIREL_TEST_OBJECT(ScriptTestCamera, "Camera", Behaviour, 20)

    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// A transform inside a prefab: its parent may not change.
class ScriptTestPrefabTransform : public Transform
{
    MIREL_TEST_OBJECT(ScriptTestPrefabTransform, "ScriptTestPrefabTransform", Transform, 210)

    bool IsPrefab() const override { return true; }
};

// Registers and initialises the classes the script tests use.
void SetUpScriptTestEngine();

typedef std::vector<std::string> Events;

class ScriptTest : public ScriptingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A script of the test behaviours' class (namespace "Behaviours"), made
    // and resolved as a loaded script would be.
    MonoScript* Script(const char* className, int executionOrder = 0);
    GameObject* NewGameObject(const char* name, bool active = true);
    // Added at run time, as AddComponent does (awake mode 4).
    MonoBehaviour* AddScript(GameObject& gameObject, MonoScript* script);
    // Read with a level: the script is set, then the awake follows (mode 1).
    MonoBehaviour* LoadScript(GameObject& gameObject, MonoScript* script);
    // Destroys a game object and its components as the engine does.
    void DestroyGameObject(GameObject* gameObject);

    // The managed recorder's events since the last drain.
    Events Drain();
    // One frame of the player loop, after the clock moved by the seconds;
    // every event is recorded as "phase:event".
    Events Frame(double seconds = 0.02);
    // The events of several frames, each frame's events after "frame N".
    Events Frames(int count, double seconds = 0.02);

    MonoObject* Box(const char* method, void* value);
    MonoObject* ManagedType(const char* className);

    std::unique_ptr<FakeClock> m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<GameObject*> m_GameObjects;
    int m_FrameNumber = 0;
    // When set, each frame updates it where the player loop does, recording
    // what ran there as "preload".
    PreloadManager* m_Preload = nullptr;

private:
    void Phase(Events& events, const char* phase);
};

} // namespace MirelTest
