#pragma once

// The scripting layer's process-wide state, in one record: made by
// InstallScriptingState before the managed runtime starts, destroyed by
// CleanupScriptingState after it stopped, started over by tests through
// ResetLayerStateForTests("scripting").

#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LayerState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

struct Coroutine;
class GameObject;

// Where the fields of the managed GUI style and its looks and insets lie
// (object offsets), found by name on the first style.
struct ManagedStyleLayout
{
    bool ready = false;
    int looks[GUIStyle::kStateCount] = {};
    int insets[4] = {}; // border, padding, margin, overflow
    int font = 0, imagePosition = 0, alignment = 0, wordWrap = 0, clipping = 0, contentOffset = 0, clipOffset = 0,
        fixedWidth = 0, fixedHeight = 0, fontSize = 0, fontStyle = 0;
    int lookBackground = 0, lookTextColor = 0;
    int insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;
};

// Where each field of a MirelEngine.MeshCombineItem sits inside an array
// element, read from the runtime's own layout of the value type.
struct CombineItemLayout
{
    size_t mesh = 0;
    size_t subMeshIndex = 0;
    size_t transform = 0;
    bool valid = false;
};

// What the engine looks up in the runtime's one domain, once, when it first
// needs it; the runtime starts once a process, inside the record's life.
struct ManagedDomainLookups
{
    // The wrappers' fields: until the engine assembly says otherwise, the
    // instance ID right after the object header, then the pointer, aligned
    // as a pointer.
    size_t instanceIDOffset = sizeof(MonoObject);
    size_t cachedPtrOffset = (sizeof(MonoObject) + sizeof(int32_t) + alignof(void*) - 1) & ~(alignof(void*) - 1);
    MonoClass* engineObjectClass = nullptr;
    // The managed class and allocation record of every class ID: the script
    // manager's own tables while it has them, null and 0 otherwise. Wrapper
    // creation reads them without going through the manager.
    MonoClass** classIDToManagedClass = nullptr;
    MonoVTable** classIDToManagedVTable = nullptr;
    size_t classIDToManagedTableSize = 0;
    MonoMethod* typeIsGenericType = nullptr;
    // The string "mono" the runtime asks for as its host's name, kept alive.
    uint32_t embeddingHostNameHandle = 0;
    ManagedStyleLayout styleLayout;
    bool combineItemLayoutRead = false;
    CombineItemLayout combineItemLayout;
};

struct ScriptingState
{
    // The folder the script assemblies' "Managed" lies in; the working
    // folder until one is set.
    std::string playerBaseFolder;
    bool playerBaseFolderSet = false;

    bool runtimeRunning = false;
    // The runtime's search folders, the platform assemblies' folders.
    std::vector<std::string> platformFolders;
    bool socketSecurityEnabled = true;
    ManagedDomainLookups domain;

    // Coroutine records whose managed Coroutine object was finalized: the
    // finalizer runs on the runtime's own thread, so the record is freed on
    // the main thread.
    Mutex pendingReleasesMutex;
    std::vector<Coroutine*> pendingReleases;
    std::atomic<bool> hasPendingReleases{false};

    // The scripts' random numbers, seeded when the layer is made, before
    // any script can draw from them.
    Random random{uint32_t(std::time(nullptr))};

    // The built-in GUI skin scripts load, looked up once; again when it was
    // destroyed.
    int builtinSkinInstanceID = 0;
    bool builtinSkinLookedUp = false;
    // What the GUI state calls work on outside a running engine (no GUI
    // manager), made on first use.
    std::unique_ptr<GUIManager> detachedGUI;

    // Kept between tag searches so that one allocates only when it finds
    // more than any before it; main thread only.
    std::vector<GameObject*> taggedFound;
};

extern LayerState<ScriptingState> gScriptingState;

} // namespace Mirel
