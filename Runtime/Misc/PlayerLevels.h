#pragma once

// Levels: which files hold a level, the process-wide level state, and the
// main-thread part of loading a level (destroying the old one, keeping what
// was marked to survive, installing the new managers and telling scripts).

#include <set>
#include <string>
#include <vector>

namespace Mirel
{

class Object;

// The parts of a level load that belong to subsystems not in every program.
// A missing hook leaves that part out.
struct LevelLoadHooks
{
    void (*flushCameraCulling)() = nullptr;
    void (*closeOnScreenKeyboard)() = nullptr;
    void (*flushTextMeshGenerator)() = nullptr;
    // Resets the active render texture and refreshes every render texture.
    void (*refreshRenderTextures)() = nullptr;
    void (*invalidateGraphicsState)() = nullptr;
    void (*collectManagedGarbage)() = nullptr;
    void (*updateAllParticleSystems)() = nullptr;
    void (*updateAllDirtyRenderers)() = nullptr;
    // Seeds the engine's four global random generators with 2, 3, 4 and 5.
    void (*reseedRandomGenerators)() = nullptr;
    // Merges the lightmaps of an additively loaded level (its loaded IDs).
    void (*mergeAdditiveLightmaps)(const std::vector<int>& loadedIDs) = nullptr;
};
void SetLevelLoadHooks(const LevelLoadHooks& hooks);

// Object flag of objects the level clean-up spares.
constexpr int kDontDestroyOnLoadObjectFlag = 4;

// --- level state ---
void ResetLevelState(int levelIndex);
int GetLoadedLevel();
// The scene name of the loaded level; empty when out of range.
std::string GetLoadedLevelName();
int GetLevelCount();
// Instance IDs marked to survive single level loads (never pruned).
const std::set<int>& GetKeptObjects();
// Null adds 0.
void DontDestroyOnLoad(Object* object);

// --- level files ---
bool IsBuildPlayerStreamLoaded(const std::string& levelName);
// levelIndex -1 looks the level up by name (ignoring case). False, with the
// error reported, when the level is not in the build.
bool GetLevelFiles(const std::string& levelName, int levelIndex, std::string& levelFile, std::string& sharedAssetsFile,
                   int& outLevelIndex);

// --- integration on the main thread ---
void DestroyLevelObjects();
void IntegrateLevel(int levelIndex, const std::string& levelFile, const std::vector<int>& managerIDs);
void IntegrateFirstLevel(const std::vector<int>& managerIDs);
void IntegrateAdditiveLevel(const std::string& levelFile, const std::vector<int>& loadedIDs);

} // namespace Mirel
