/*
 * Checks how references between objects are collected and rewritten, and how objects are sorted
 * for waking. One test walks a graph from a starting object, in memory and through a fixture file,
 * and compares the set of instance IDs reached. The next feeds single IDs to the remap functor,
 * then runs whole objects through RemapReferences. The last maps class IDs to the queue their
 * objects go into.
 */
#include "PersistentTestSupport.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/RemapFunctorVectorMap.h"

namespace MirelTest
{
namespace
{

RefAsset* NewAsset()
{
    return static_cast<RefAsset*>(Object::Produce(RefAsset::kClassID));
}

TEST_F(PersistentTest, CollectDependenciesFollowsFlaggedReferencesOnceEach)
{
    RefAsset* a = NewAsset();
    RefAsset* b = NewAsset();
    RefAsset* unfollowed = NewAsset();
    a->m_Ref = b;
    b->m_Ref = a;
    a->m_Other = unfollowed;
    std::set<int> collected;
    CollectDependencies(a, collected);
    EXPECT_EQ(collected, (std::set<int>{a->GetInstanceID(), b->GetInstanceID()}))
        << "a cycle ends; a reference without the follow flag is not collected";

    std::set<int> alone;
    CollectDependencies(unfollowed, alone);
    EXPECT_EQ(alone, std::set<int>{unfollowed->GetInstanceID()}) << "the object itself is always a member";

    // File objects are loaded to be followed.
    FixtureFile file;
    // File index 0 stands for the file itself, so objects 1 and 2 point at each other inside
    // cycle.assets.
    file.Add<RefAsset>(1).m_Ref = PPtr<Object>(FileRef(0, 2));
    file.Add<RefAsset>(2).m_Ref = PPtr<Object>(FileRef(0, 1));
    ASSERT_TRUE(file.Write(PathInFolder("cycle.assets")));
    const int first = m_Manager->GetInstanceIDForFileAndLocalID("cycle.assets", 1);
    std::set<int> fromFile;
    // Only object 1 is asked for here; the collection itself has to load object 2 to reach it.
    CollectDependencies(PPtrToObject(first), fromFile);
    EXPECT_EQ(fromFile, (std::set<int>{first, m_Manager->GetInstanceIDForFileAndLocalID("cycle.assets", 2)}));
}

TEST_F(PersistentTest, RemapFunctorAppliesItsRulesInOrder)
{
    WriteAssets("file.assets", {{1, 1}});
    const int fileObject = m_Manager->GetInstanceIDForFileAndLocalID("file.assets", 1);
    const RemapTable table = {{10, 20}, {30, 40}};
    struct Case
    {
        int id;
        int metaFlags;
        uint32_t options;
        int expected;
        const char* why;
    };
    // The rows pin the order clear, keep, table, then the fallbacks. ID 10 gives 0 when flag and
    // option allow clearing, 10 when only keeping applies and 20 when neither does, so swapping
    // two of these steps changes a row.
    const Case cases[] = {
        {10, 0, 0, 20, "in the table"},
        {10, kKeepReferenceFlag, 0, 10, "kept even when the table has it"},
        {10, kKeepReferenceFlag | kClearReferenceFlag, kClearFlaggedReferences, 0, "clearing comes before keeping"},
        {10, kClearReferenceFlag, 0, 20, "the clear flag needs the clear option"},
        {11, kNullOutsideTableFlag, 0, 0, "outside the table with 0x80"},
        {30, kNullOutsideTableFlag, 0, 40, "inside the table with 0x80"},
        {11, 0, 0, 11, "outside the table without options"},
        {-40, 0, kClearNonPersistentReferences, 0, "a runtime object under option 0x1"},
        {fileObject, 0, kClearNonPersistentReferences, fileObject, "a file object under option 0x1"},
        {0, 0, 0, 0, "0 is looked up like any ID"},
    };
    for (const Case& c : cases)
    {
        RemapFunctorVectorMap functor(table, c.options);
        EXPECT_EQ(functor.GenerateInstanceID(c.id, c.metaFlags), c.expected) << c.why;
    }

    RefAsset* asset = NewAsset();
    asset->m_Ref = PPtr<Object>(10);
    asset->m_Other = PPtr<Object>(12);
    RemapReferences(*asset, table, 0);
    EXPECT_EQ(asset->m_Ref.GetInstanceID(), 20);
    EXPECT_EQ(asset->m_Other.GetInstanceID(), 12);
    // This pass starts from the 20 that the first pass wrote. With an empty table, only the option
    // can change it.
    RemapReferences(*asset, RemapTable(), kClearNonPersistentReferences);
    EXPECT_EQ(asset->m_Ref.GetInstanceID(), 0) << "20 names no file object";
}

TEST_F(PersistentTest, AwakeQueueChoosesTheQueueByClass)
{
    // The queue number is not the waking order: rigid bodies are in queue 4, yet whole integration
    // wakes them before the components of queue 1.
    const std::pair<int, int> cases[] = {
        {RefAsset::kClassID, 0},
        {TestTexture2D::kClassID, 0},
        {TestRigidbody::kClassID, 4},
        {GameObject::kClassID, 1},
        {Transform::kClassID, 1},
        {NamedComponent::kClassID, 1},
        {156, 2},
        {TestMonoBehaviour::kClassID, 3},
    };
    for (auto& c : cases)
        EXPECT_EQ(AwakeQueue::QueueForClassID(c.first), c.second) << "class " << c.first;
}

} // namespace
} // namespace MirelTest
