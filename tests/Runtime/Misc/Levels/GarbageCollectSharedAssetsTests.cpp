/*
 * Runs GarbageCollectSharedAssets over small scenes built by hand and checks by instance ID what
 * is still alive, as pointers to unloaded objects can't be used. Scene game objects and objects
 * with flag 4 keep what they reference; loose assets and unreferenced game objects of a file go.
 * The printed count line is compared with LoadedCount. The heap test steps ReturnFreedHeapWhenDue
 * as a frame loop would and checks that each collection starts the delay anew.
 */
#include "LevelTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Utilities/StringUtility.h"
#include "tests/support/ConsoleCapture.h"

namespace MirelTest
{
namespace
{

using GarbageCollectTest = LevelTest;

// Object is the base class, so this counts live objects of all classes; with a null list only the
// number is returned.
int LoadedCount()
{
    return Object::FindAllDerivedObjects(Object::kClassID, nullptr);
}

// Has to match the collector's output to the letter, line breaks included, since the tests search
// for it as a whole.
std::string CountLine(int unloaded, int now)
{
    return Format("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded, now);
}

TEST_F(GarbageCollectTest, AssetsLiveWhileTheSceneUsesThem)
{
    ConsoleCapture console;
    Object* texture = Object::Produce(Texture2D::kClassID);
    Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
    material->m_Texture = PPtr<Object>(texture->GetInstanceID());
    GameObject* user = NewGameObject("User");
    // Builds the chain game object, probe, material, texture. The texture is two references away
    // from the component, so the collector has to follow references of references.
    AddProbe(*user)->m_Asset = PPtr<Object>(material->GetInstanceID());
    const int textureID = texture->GetInstanceID();
    const int materialID = material->GetInstanceID();

    const int before = LoadedCount();
    GarbageCollectSharedAssets();
    EXPECT_TRUE(Alive(textureID)) << "reached through the material the scene uses";
    EXPECT_TRUE(Alive(materialID));
    EXPECT_EQ(0u, console.Text().find(CountLine(0, before))) << "nothing to unload still prints the count";

    DestroyObjectHighLevel(user);
    // Counted again because destroying the user already removed the game object and its
    // components. Only the material and the texture are left to unload, hence afterDestroy - 2
    // below.
    const int afterDestroy = LoadedCount();
    GarbageCollectSharedAssets();
    EXPECT_FALSE(Alive(textureID)) << "nothing uses the texture any more";
    EXPECT_FALSE(Alive(materialID));
    EXPECT_NE(std::string::npos, console.Text().find(CountLine(2, afterDestroy - 2)))
        << "unloaded objects and those left, counted in the instance-ID map";
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(GarbageCollectTest, FlaggedObjectsAndManagersAreNeverUnloaded)
{
    ConsoleCapture console;
    Object* kept = Object::Produce(Texture2D::kClassID);
    kept->SetObjectFlags(4);
    Material* keptMaterial = static_cast<Material*>(Object::Produce(Material::kClassID));
    keptMaterial->SetObjectFlags(4);
    Object* reachedFromKept = Object::Produce(Texture2D::kClassID);
    keptMaterial->m_Texture = PPtr<Object>(reachedFromKept->GetInstanceID());
    Object* manager = CreateObjectWithDefaults(TimeManager::kClassID);
    SetManagerPtrInContext(kTimeManagerSlot, static_cast<GameManager*>(manager));
    Object* loose = Object::Produce(Texture2D::kClassID);
    const int looseID = loose->GetInstanceID();

    GarbageCollectSharedAssets();
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
    EXPECT_TRUE(Alive(reachedFromKept->GetInstanceID())) << "what a kept object references is in use";
    EXPECT_TRUE(Alive(manager->GetInstanceID()));
    EXPECT_FALSE(Alive(looseID));
    // Of the three textures only the loose one is unreferenced and unflagged, so the count is 1.
    EXPECT_NE(std::string::npos, console.Text().find("Unloading 1 unused Assets"));
}

TEST_F(GarbageCollectTest, TheFreedHeapGoesBackOnlyOnceTheLevelHasRunAWhile)
{
    // Uses up a return still pending from earlier collections, as that state outlives a test. The
    // bound of delay + 1 calls turns a return that never comes into a failed ASSERT and not an
    // endless loop.
    for (int frame = 0; frame <= kHeapReturnDelayFrames && IsFreedHeapReturnDue(); ++frame)
        ReturnFreedHeapWhenDue();
    ASSERT_FALSE(IsFreedHeapReturnDue());

    GarbageCollectSharedAssets();
    ASSERT_TRUE(IsFreedHeapReturnDue()) << "a collection leaves the return to a later frame";
    // Half the delay passes before the second collection. If that did not restart the count, the
    // full delay stepped next would be more than enough: with a delay of 10, 5 + 10 calls against
    // the 11 needed.
    for (int frame = 0; frame < kHeapReturnDelayFrames / 2; ++frame)
        ReturnFreedHeapWhenDue();
    GarbageCollectSharedAssets();
    for (int frame = 0; frame < kHeapReturnDelayFrames; ++frame)
        ReturnFreedHeapWhenDue();
    EXPECT_TRUE(IsFreedHeapReturnDue()) << "a second collection starts the count again";
    // Call number delay + 1 since the last collection is the one that returns the heap.
    ReturnFreedHeapWhenDue();
    EXPECT_FALSE(IsFreedHeapReturnDue()) << "returned once the delay has passed";
    ReturnFreedHeapWhenDue();
    EXPECT_FALSE(IsFreedHeapReturnDue());
}

TEST_F(GarbageCollectTest, AnUnreferencedGameObjectFromAFileGoesWithItsComponents)
{
    GameObject* prefab = NewGameObject("Prefab");
    LevelProbe* probe = AddProbe(*prefab);
    // Only the game object is marked as coming from a file, not its components; they have to go
    // because their owner goes.
    Object::SetIsPersistent(prefab, true);
    const int prefabID = prefab->GetInstanceID();
    const int probeID = probe->GetInstanceID();
    // Index 0 is the component NewGameObject put there itself; the probe was added after it.
    const int transformID = prefab->GetComponentPtrAtIndex(0)->GetInstanceID();
    GameObject* scene = NewGameObject("Scene");

    GarbageCollectSharedAssets();
    EXPECT_FALSE(Alive(prefabID)) << "a game object of a file that nothing references is unloaded";
    EXPECT_FALSE(Alive(probeID));
    EXPECT_FALSE(Alive(transformID));
    EXPECT_TRUE(Alive(scene->GetInstanceID())) << "scene game objects are roots";
    EXPECT_TRUE(m_Log.Empty());
}

} // namespace
} // namespace MirelTest
