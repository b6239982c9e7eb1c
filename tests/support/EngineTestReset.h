#pragma once

// Puts the process-wide engine state that a start-up or a test's classes
// change (the class registry, the runtime instance IDs, the manager slots,
// the console, each installed layer's state) back to how a fresh process
// has it. CTest runs each test in a
// process of its own; a test that needs that fresh state starts from
// FreshEngineTest, so that the whole executable passes in one process too.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LayerState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace Mirel
{

// Destroys these objects in their order. Destroying one may destroy others
// of the list on its way (what it owns), so each is looked up again by its
// instance ID first and skipped when it is already gone.
inline void DestroyStillLiveObjectsForTest(const std::vector<Object*>& objects)
{
    std::vector<int> instanceIDs;
    instanceIDs.reserve(objects.size());
    for (const Object* object : objects)
        instanceIDs.push_back(object->GetInstanceID());
    for (int instanceID : instanceIDs)
        if (Object* object = Object::LookupInstanceID(instanceID))
            DestroySingleObject(object);
}

// Destroys every live object, the managers in their slots included. Hidden
// objects go last: an object that owns a hidden one (a renderer's scaled
// mesh copy) destroys it itself, and an object already gone is skipped.
inline void DestroyAllObjectsForTest()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
    std::stable_partition(objects.begin(), objects.end(),
                          [](const Object* object) { return object->GetObjectFlags() != kHideAndDontSaveFlags; });
    DestroyStillLiveObjectsForTest(objects);
}

// Destroys the live objects of these classes and of the classes derived
// from them; an object that another one destroyed on its way is skipped.
inline void DestroyObjectsOfClassesForTest(std::initializer_list<int> classIDs)
{
    for (const int classID : classIDs)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, &objects);
        DestroyStillLiveObjectsForTest(objects);
    }
}

inline void ResetEngineGlobalsForTests()
{
    Object::ResetClassRegistryForTests();
    GameObject::ResetMessageHandlersForTests();
    // Left as it is when an earlier test leaves objects alive.
    Object::ResetRuntimeInstanceIDsForTests();
    ResetConsoleForTests();
    ResetInstalledLayerStatesForTests();
}

// A layer's state for a test of that layer's functions without the player's
// start-up: made here unless the layer is installed already (a test main
// that installs it for the whole executable), destroyed again at the end of
// the scope only when made here.
class ScopedLayerState
{
public:
    explicit ScopedLayerState(const char* layer)
        : m_Owner(LayerStateOwner::Find(layer))
    {
        // The layer's owner is linked in with the layer's sources: a test
        // that names a layer it does not link has nothing to install.
        if (m_Owner == nullptr)
        {
            ADD_FAILURE() << "no state of the layer " << layer << " is linked into this test";
            return;
        }
        if (!m_Owner->IsInstalled())
        {
            m_Owner->Install();
            m_Made = true;
        }
    }
    ~ScopedLayerState()
    {
        if (m_Made)
            m_Owner->Cleanup();
    }
    ScopedLayerState(const ScopedLayerState&) = delete;
    ScopedLayerState& operator=(const ScopedLayerState&) = delete;

private:
    LayerStateOwner* m_Owner;
    bool m_Made = false;
};

class FreshEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetEngineGlobalsForTests(); }
    // What the test registered must not stand in for another test's classes
    // under the same IDs.
    void TearDown() override { ResetEngineGlobalsForTests(); }
};

} // namespace Mirel
