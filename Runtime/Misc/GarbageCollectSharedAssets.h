#pragma once

namespace Mirel
{

class GameObject;

// Unloads every loaded object that nothing in use reaches (the scene, the
// managers, objects flagged to be kept, asset bundles and what scripts
// hold), then closes files nothing loaded belongs to any more.
void GarbageCollectSharedAssets();
// Frames a level runs after a collection before the heap it freed goes back
// to the system: long enough that the new screen's first frames and its
// pop-in are drawn, and the memory the level takes again is taken from
// what was freed instead of faulted back.
const int kHeapReturnDelayFrames = 90;
// Called once at the end of every frame: returns the heap freed by the
// last collection once kHeapReturnDelayFrames frames have passed since it
// (a collection in between starts the count again).
void ReturnFreedHeapWhenDue();
// Whether a collection's freed heap is still to be returned.
bool IsFreedHeapReturnDue();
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
