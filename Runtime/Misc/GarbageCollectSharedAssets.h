#pragma once

namespace Mirel
{

class GameObject;

// Unloads every loaded object that nothing in use reaches (the scene, the
// managers, objects flagged to be kept, asset bundles and what scripts
// hold), then closes files nothing loaded belongs to any more.
void GarbageCollectSharedAssets();
// Deletes the game object and its loaded components (map lock held inside).
void DeleteGameObjectAndLoadedComponents(GameObject& gameObject);

} // namespace Mirel

namespace Mirel
{

class Object;

// The script-side steps of the collection; the scripting bridge installs
// them. Without them, no managed collection runs, no script component is
// asked before unloading (it is unloaded), and none is rebuilt.
struct GarbageCollectionScriptHooks
{
    // One full collection of the managed runtime.
    void (*collectManagedGarbage)() = nullptr;
    // Whether the unreached script component may be deleted now.
    bool (*callDisableBeforeUnload)(Object& behaviour) = nullptr;
    // Gives a script component whose managed instance was collected a new one.
    void (*rebuildMonoInstance)(Object& behaviour) = nullptr;
};
void SetGarbageCollectionScriptHooks(const GarbageCollectionScriptHooks& hooks);

} // namespace Mirel
