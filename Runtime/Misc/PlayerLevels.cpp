/*
 * Maps a level name or index to its files and does the main-thread work of a level load.
 * GetLevelFiles works out the file names; IntegrateLevel replaces the running level,
 * IntegrateFirstLevel completes the start from "mainData", and IntegrateAdditiveLevel adds to what
 * is already there. All three integrate the threaded objects before they close the level's file.
 * The level index and the kept IDs live in gPlayerRuntimeState, while work owned by other
 * subsystems goes through replaceable hooks.
 */
#include "Runtime/Misc/PlayerLevels.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

namespace
{

// Built on first use, so installing hooks does not depend on the order in which files initialise
// their statics.
LevelLoadHooks& Hooks()
{
    static LevelLoadHooks hooks;
    return hooks;
}

// Args is deduced from the hook and from the arguments alike, so both must agree exactly; a hook
// that takes a const reference does not compile here.
template <typename... Args>
void RunHook(void (*hook)(Args...), Args... args)
{
    if (hook)
        hook(args...);
}

// Delayed calls registered to run once a level has loaded.
constexpr int kAfterLevelLoadDelayedCalls = 16;

bool HasDontDestroyFlag(const Object& object)
{
    return (object.GetObjectFlags() & kDontDestroyOnLoadObjectFlag) != 0;
}

void ReawakePhysicsManager()
{
    if (GameManager* physics = GetManagerPtrFromContext(kPhysicsManagerSlot))
        physics->AwakeObject(0);
}

void RunAfterLevelLoadDelayedCalls()
{
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(kAfterLevelLoadDelayedCalls);
}

void ReapplyQualityLevel()
{
    if (QualitySettings* quality = GetQualitySettingsIfExists())
        quality->ApplySettings(quality->GetCurrentIndex(), false);
}

// A level whose stream is loaded under this name is left as it is, its objects still persistent.
// Otherwise only the objects that came from this file are detached, and the stream is unloaded
// last.
void CloseUnlessStreamed(const std::string& levelFile)
{
    PersistentManager& persistent = GetPersistentManager();
    if (persistent.IsStreamLoaded(levelFile))
        return;
    // Once its file is closed a level belongs to the running game: its objects
    // are no longer persistent and the remapper forgets their identifiers, so
    // that a destroyed scene object stays destroyed instead of being read
    // again from the file. Global managers read from "mainData" keep their
    // entries: they live for the whole run, and references from other files
    // must keep resolving to them.
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &live);
    for (Object* object : live)
    {
        if (!object->IsPersistent() || persistent.PathNameOfInstanceID(object->GetInstanceID()) != levelFile)
            continue;
        if (object->IsDerivedFrom(GlobalGameManager::kClassID))
            Object::SetIsPersistent(object, false);
        else
            persistent.MakeObjectUnpersistent(object->GetInstanceID(), 0);
    }
    persistent.UnloadStream(levelFile);
}

// Only managers derived from LevelGameManager go; other managers stay in their slots across the
// load.
void DestroyLevelManagersInSlots()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        GameManager* manager = GetManagerPtrFromContext(slot);
        if (manager && manager->IsDerivedFrom(LevelGameManager::kClassID))
            DestroyObjectHighLevel(manager);
    }
}

// Part of replacing a level only: IntegrateFirstLevel makes the last two calls itself, and an
// additive load makes none of them.
void PostLoadRefresh()
{
    LevelLoadHooks& hooks = Hooks();
    RunHook(hooks.flushTextMeshGenerator);
    RunHook(hooks.refreshRenderTextures);
    RunHook(hooks.invalidateGraphicsState);
    RunHook(hooks.collectManagedGarbage);
    RunHook(hooks.updateAllParticleSystems);
    RunHook(hooks.updateAllDirtyRenderers);
    ReawakePhysicsManager();
    RunAfterLevelLoadDelayedCalls();
}

} // namespace

void SetLevelLoadHooks(const LevelLoadHooks& hooks)
{
    Hooks() = hooks;
    SeamRegistry::Note("SetLevelLoadHooks", hooks);
}

// Also forgets the kept IDs, so objects marked before this call are no longer spared by the next
// IntegrateLevel.
void ResetLevelState(int levelIndex)
{
    gPlayerRuntimeState->loadedLevel = levelIndex;
    gPlayerRuntimeState->keptObjects.clear();
}

int GetLoadedLevel()
{
    return gPlayerRuntimeState->loadedLevel;
}

std::string GetLoadedLevelName()
{
    BuildSettings* settings = GetBuildSettingsIfExists();
    if (!settings)
        return std::string();
    return settings->GetLevelName(gPlayerRuntimeState->loadedLevel);
}

int GetLevelCount()
{
    BuildSettings* settings = GetBuildSettingsIfExists();
    return settings ? settings->GetLevelCount() : 0;
}

const std::set<int>& GetKeptObjects()
{
    return gPlayerRuntimeState->keptObjects;
}

void DontDestroyOnLoad(Object* object)
{
    gPlayerRuntimeState->keptObjects.insert(object ? object->GetInstanceID() : 0);
}

bool IsBuildPlayerStreamLoaded(const std::string& levelName)
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent && persistent->IsStreamLoaded("BuildPlayer-" + levelName);
}

// A "BuildPlayer-" stream wins over the build settings, but only when the caller passes -1. With
// such a stream for "Arena" the files are "BuildPlayer-Arena" and
// "BuildPlayer-Arena.sharedAssets", and outLevelIndex stays -1. A level found in the build
// settings at index 3 gets "sharedassets3.assets" and outLevelIndex 3.
bool GetLevelFiles(const std::string& levelName, int levelIndex, std::string& levelFile, std::string& sharedAssetsFile,
                   int& outLevelIndex)
{
    levelFile.clear();
    sharedAssetsFile.clear();
    outLevelIndex = -1;

    BuildSettings* settings = GetBuildSettingsIfExists();
    if (levelIndex == -1)
    {
        if (IsBuildPlayerStreamLoaded(levelName))
        {
            levelFile = "BuildPlayer-" + levelName;
            sharedAssetsFile = "BuildPlayer-" + levelName + ".sharedAssets";
            return true;
        }
        levelIndex = settings ? settings->GetLevelIndexByName(levelName) : -1;
    }

    const std::string candidate = settings ? settings->GetLevelFileName(levelIndex) : std::string();
    PersistentManager* persistent = GetPersistentManagerPtr();
    // Being listed in the build settings is not enough: the file must also exist at the path the
    // persistent manager maps it to.
    if (!candidate.empty() && persistent && IsFileCreated(persistent->RealPathOf(candidate)))
    {
        levelFile = candidate;
        sharedAssetsFile = Format("sharedassets%d.assets", levelIndex);
        outLevelIndex = levelIndex;
        return true;
    }

    // A name that was not found shows up here with index -1, because the lookup has overwritten
    // levelIndex.
    const std::string message =
        Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add "
               "a level to the build settings use the menu File->Build Settings...",
               levelName.c_str(), levelIndex);
    ReportLogMessage(message.c_str(), 0, "Runtime/Misc/Player", 238, kLogModeError, 0, 0);
    return false;
}

// Spares persistent objects and those carrying the don't-destroy flag, so IntegrateLevel must have
// flagged the kept objects before it calls this.
void DestroyLevelObjects()
{
    RunHook(Hooks().flushCameraCulling);

    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
    // Instance IDs rather than pointers, because destroying a parent also deletes children further
    // down the list; their IDs then look up to null and are skipped.
    std::vector<int> doomed;
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent() && !HasDontDestroyFlag(*object))
            doomed.push_back(object->GetInstanceID());
    }

    // Destroying one game object destroys its children too; the second pass
    // catches whatever the first left.
    for (int instanceID : doomed)
    {
        if (GameObject* gameObject = ObjectCast<GameObject>(Object::LookupInstanceID(instanceID)))
            DestroyObjectHighLevel(gameObject);
    }
    for (int instanceID : doomed)
    {
        if (Object* object = Object::LookupInstanceID(instanceID))
            DestroyObjectHighLevel(object);
    }

    DestroyLevelManagersInSlots();

    if (GameManager* physics = GetManagerPtrFromContext(kPhysicsManagerSlot))
        physics->CleanupLevel();
}

// Kept objects are flagged and switched off, the old level is destroyed, the new one is installed,
// and the kept objects are switched on again before scripts hear about the level. The flag is only
// borrowed for the clean-up; what lasts between loads is the ID set in gPlayerRuntimeState.
void IntegrateLevel(int levelIndex, const std::string& levelFile, const std::vector<int>& managerIDs)
{
    RunHook(Hooks().closeOnScreenKeyboard);

    // Everything the kept objects reach survives with them.
    std::set<int> closure;
    // An ID that resolves to no object, such as the 0 added for null, contributes nothing.
    for (int instanceID : gPlayerRuntimeState->keptObjects)
    {
        if (Object* object = PPtrToObject(instanceID))
            CollectDependencies(object, closure);
    }

    // Remembers only the objects flagged here, so that an object which already carried the flag
    // keeps it afterwards. Flags of 3 become 7 and return to 3; flags of 7 are not recorded and
    // stay 7.
    std::vector<Object*> newlyFlagged;
    std::vector<int> deactivated;
    for (int instanceID : closure)
    {
        Object* object = Object::LookupInstanceID(instanceID);
        if (!object)
            continue;
        if (!HasDontDestroyFlag(*object))
        {
            object->SetObjectFlags(object->GetObjectFlags() | kDontDestroyOnLoadObjectFlag);
            newlyFlagged.push_back(object);
        }
        GameObject* gameObject = ObjectCast<GameObject>(object);
        // Only active game objects are recorded, so one that a script had switched off is not
        // switched on by the load.
        if (gameObject && gameObject->IsActive())
        {
            deactivated.push_back(instanceID);
            gameObject->Deactivate(1);
        }
    }

    DestroyLevelObjects();

    // The clean-up spares kept objects, so these are all still alive.
    for (Object* object : newlyFlagged)
        object->SetObjectFlags(object->GetObjectFlags() & ~kDontDestroyOnLoadObjectFlag);

    // Set before any object is reactivated or messaged, so code run by those steps already reads
    // the new index from GetLoadedLevel.
    gPlayerRuntimeState->loadedLevel = levelIndex;

    ValidateLoadedManagers(managerIDs);
    GetPersistentManager().IntegrateThreadedObjects();
    CloseUnlessStreamed(levelFile);
    RebuildManagerSlotsFromLiveObjects();
    GarbageCollectSharedAssets();
    PostLoadRefresh();
    ReapplyQualityLevel();

    // Looked up again by ID, since an object may have gone in the meantime; one that is active
    // again already is left alone.
    for (int instanceID : deactivated)
    {
        GameObject* gameObject = ObjectCast<GameObject>(Object::LookupInstanceID(instanceID));
        if (gameObject && !gameObject->IsActive())
            gameObject->Activate();
    }

    // Sent after the reactivation, so kept objects are active again by the time the message goes
    // out.
    MessageData data;
    data.SetInt(levelIndex);
    SendMessageToAllGameObjects(kOnLevelWasLoaded, data);

    RunHook(Hooks().reseedRandomGenerators);
}

// There is no earlier level to clear away, so game objects are not destroyed, no level-loaded
// message is sent and loadedLevel is left to ResetLevelState. Level managers already in the slots
// are destroyed first, before the loaded ones are validated.
void IntegrateFirstLevel(const std::vector<int>& managerIDs)
{
    DestroyLevelManagersInSlots();
    ValidateLoadedManagers(managerIDs);
    GetPersistentManager().IntegrateThreadedObjects();
    CloseUnlessStreamed("mainData");
    ReawakePhysicsManager();
    RunAfterLevelLoadDelayedCalls();
    ReapplyQualityLevel();
}

// Destroys nothing and leaves loadedLevel, the manager slots and the quality level as they were;
// no level-loaded message is sent either.
void IntegrateAdditiveLevel(const std::string& levelFile, const std::vector<int>& loadedIDs)
{
    GetPersistentManager().IntegrateThreadedObjects();
    // Called directly because RunHook would deduce a vector from the argument but a const
    // reference from the hook.
    if (Hooks().mergeAdditiveLightmaps)
        Hooks().mergeAdditiveLightmaps(loadedIDs);
    CloseUnlessStreamed(levelFile);
}

} // namespace Mirel
