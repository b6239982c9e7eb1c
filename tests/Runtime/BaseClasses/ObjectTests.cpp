// Producing, finding and destroying objects by instance ID.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "tests/support/TestClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Mirel;

namespace
{

// SetUp runs before each test, so tests that share a process register the classes again and again,
// and registration has to tolerate repeats.
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Counts what passes through it, so tests can see objects return their memory
// to the allocator they came from.
class CountingAllocator : public BaseAllocator
{
public:
    void* Allocate(size_t size) override
    {
        // Only the calls are counted, not the bytes, so a test expects one step here for each
        // block an object takes through this allocator.
        ++allocations;
        return malloc(size);
    }
    void Deallocate(void* p) override
    {
        ++deallocations;
        free(p);
    }
    // This allocator turns nothing away and, below, claims every block without looking it up. That
    // holds only while the blocks passed to it are ones it handed out, because Deallocate gives
    // them straight to free.
    bool ShouldFallBack(size_t, const void*) override { return false; }
    bool OwnsBlock(const void*, size_t) override { return true; }
    int allocations = 0;
    int deallocations = 0;
};

} // namespace

// Produce reports failure by returning null for an abstract class, an unregistered ID and a
// negative ID alike, so a caller must check the result before using it.
TEST_F(ObjectTest, ProduceOfAbstractOrUnknownClassIsNull)
{
    EXPECT_EQ(Object::Produce(TestComponentBase::kClassID), nullptr) << "abstract class";
    EXPECT_EQ(Object::Produce(GameManager::kClassID), nullptr) << "GameManager is abstract";
    EXPECT_EQ(Object::Produce(0), nullptr) << "Object is abstract";
    EXPECT_EQ(Object::Produce(77), nullptr) << "unregistered class";
    EXPECT_EQ(Object::Produce(-3), nullptr);
}

TEST_F(ObjectTest, RuntimeInstanceIDsCountDownAndSkipPastTenThousand)
{
    // The literal IDs below hold only from a fresh counter, so the test stops here if the reset is
    // refused. A live object blocks the reset, which is one reason why the tests destroy what they
    // produce.
    ASSERT_TRUE(Object::ResetRuntimeInstanceIDsForTests()) << "no object of an earlier test is alive";
    // Peeking consumes nothing: -12 is still the ID that the first object receives. Each
    // production then moves the counter down by two, to -14 for the second.
    EXPECT_EQ(Object::PeekNextRuntimeInstanceID(), -12);
    Object* first = Object::Produce(TestThing::kClassID);
    Object* second = Object::Produce(TestThing::kClassID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);

    // The next ID would have been -16. After the skip it is -10002, the first step of two below
    // -10000.
    Object::SkipLowRuntimeInstanceIDs();
    Object* third = Object::Produce(TestThing::kClassID);
    EXPECT_EQ(third->GetInstanceID(), -10002);
    // The counter already stands at -10004 here, so this call leaves it alone and the fourth
    // object follows the third directly.
    Object::SkipLowRuntimeInstanceIDs();
    Object* fourth = Object::Produce(TestThing::kClassID);
    EXPECT_EQ(fourth->GetInstanceID(), -10004) << "skipping again below -10000 changes nothing";

    for (Object* object : {first, second, third, fourth})
        DestroySingleObject(object);
}

TEST_F(ObjectTest, ProducedObjectIsFoundUntilDestroyed)
{
    // The counter is static and keeps its value between tests, so it is zeroed before the
    // destruction that is to be counted.
    TestThing::destroyed = 0;
    Object* object = Object::Produce(TestThing::kClassID);
    ASSERT_NE(object, nullptr);
    // The ID is copied out now because the object cannot be asked for it after its destruction,
    // when the map is searched for it again.
    const int id = object->GetInstanceID();
    EXPECT_EQ(object->GetClassIDVirtual(), TestThing::kClassID);
    EXPECT_EQ(Object::GetClassName(object), "TestThing");
    EXPECT_EQ(Object::InstanceIDToObject(id), object);
    EXPECT_EQ(Object::LookupInstanceID(id), object);
    EXPECT_TRUE(Object::IsInstanceIDAvailable(id));
    EXPECT_TRUE(object->IsDerivedFrom(EditorExtension::kClassID));
    EXPECT_FALSE(object->IsDerivedFrom(GameManager::kClassID));

    // A second object is in the map before the first is removed, so the removal has a neighbour
    // that it could damage.
    Object* other = Object::Produce(TestThing::kClassID);
    DestroySingleObject(object);
    EXPECT_EQ(TestThing::destroyed, 1) << "the real destructor ran";
    EXPECT_EQ(Object::InstanceIDToObject(id), nullptr);
    EXPECT_FALSE(Object::IsInstanceIDAvailable(id));
    EXPECT_EQ(Object::InstanceIDToObject(other->GetInstanceID()), other) << "other entries are undisturbed";

    // This object is inserted after a removal. Both it and the earlier survivor must be found,
    // which shows that the removed entry breaks neither insertion nor search.
    Object* later = Object::Produce(TestThing::kClassID);
    EXPECT_EQ(Object::InstanceIDToObject(later->GetInstanceID()), later);
    EXPECT_EQ(Object::InstanceIDToObject(other->GetInstanceID()), other);
    DestroySingleObject(other);
    DestroySingleObject(later);
    // Destroying null is allowed and does nothing.
    DestroySingleObject(nullptr);
}

TEST_F(ObjectTest, CreationModes)
{
    // This mode builds the object with the requested ID but does not publish it, so lookups miss
    // it until InsertInstanceID is called.
    Object* unregistered = Object::Produce(TestThing::kClassID, 4000, nullptr, kCreateObjectFromLoadingThread);
    ASSERT_NE(unregistered, nullptr);
    EXPECT_EQ(unregistered->GetInstanceID(), 4000);
    EXPECT_EQ(Object::LookupInstanceID(4000), nullptr) << "mode 1 leaves the object out of the map";
    Object::InsertInstanceID(unregistered);
    EXPECT_EQ(Object::LookupInstanceID(4000), unregistered) << "registered later by the main thread";

    // The NoLock mode leaves locking to the caller, so the map's lock is held around both
    // productions.
    Object::LockObjectMap();
    Object* noLock = Object::Produce(TestThing::kClassID, 4002, nullptr, kCreateObjectDefaultNoLock);
    // An ID of 0 asks for a fresh runtime ID, and those are negative. The object still enters the
    // map under that new ID, not under 0.
    Object* noLockRuntime = Object::Produce(TestThing::kClassID, 0, nullptr, kCreateObjectDefaultNoLock);
    Object::UnlockObjectMap();
    EXPECT_EQ(Object::LookupInstanceID(4002), noLock);
    EXPECT_LT(noLockRuntime->GetInstanceID(), 0);
    EXPECT_EQ(Object::LookupInstanceID(noLockRuntime->GetInstanceID()), noLockRuntime);

    for (Object* object : {unregistered, noLock, noLockRuntime})
        DestroySingleObject(object);
}

TEST_F(ObjectTest, ObjectsReturnToTheirAllocator)
{
    // The allocator has to outlive the object, since destruction hands the memory back to it.
    CountingAllocator allocator;
    Object* object = Object::Produce(TestAsset::kClassID, 0, &allocator);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetAllocator(), &allocator);
    // Exactly one block is expected, so the object itself comes from this allocator and nothing
    // else made during its production does.
    EXPECT_EQ(allocator.allocations, 1);
    DestroySingleObject(object);
    EXPECT_EQ(allocator.deallocations, 1);
}

TEST_F(ObjectTest, FlagsAndDefaultOperations)
{
    Object* object = Object::Produce(TestAsset::kClassID);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetObjectFlags(), 0);
    EXPECT_EQ(object->GetMarks(), 0);

    // 0x30 sets bits 4 and 5, above the four bits that are stored. They are dropped, and 13
    // (binary 1101) comes back.
    object->SetObjectFlags(kHideAndDontSaveFlags | 0x30);
    EXPECT_EQ(object->GetObjectFlags(), 13) << "only four bits are kept";
    // Marks hold eight bits: 0x1AB loses its top bit and reads back as 0xAB.
    object->SetMarks(0x1AB);
    EXPECT_EQ(object->GetMarks(), 0xAB);
    EXPECT_EQ(object->GetObjectFlags(), 13) << "marks do not touch the object flags";
    Object::SetIsPersistent(object, true);
    EXPECT_TRUE(object->IsPersistent());
    // Persistence is switched off before the object is destroyed, because destroying a persistent
    // object notifies the persistent manager and this test installs none.
    Object::SetIsPersistent(object, false);
    // This resets the object flags to 0 but leaves the marks, which still read 0xAB below.
    object->ClearFlagsAndReferences();
    EXPECT_EQ(object->GetObjectFlags(), 0);
    EXPECT_EQ(object->GetMarks(), 0xAB);

    object->SetName("crate");
    EXPECT_STREQ(object->GetName(), "crate");
    EXPECT_FALSE(object->SkipsReferenceCollection());
    EXPECT_EQ(object->GetMemoryFootprint(), 0);
    EXPECT_FALSE(object->IsPrefab());
    DestroySingleObject(object);
}

TEST_F(ObjectTest, ManagersAreNamedAndLeaveTheirSlots)
{
    Object* object = Object::Produce(TestSettings::kClassID);
    GameManager* manager = static_cast<GameManager*>(object);
    EXPECT_STREQ(manager->GetName(), "TestSettings");
    // The same manager goes into two slots, so its destruction has to clear every slot that points
    // to it and not stop at the first match.
    SetManagerInContext(kPlayerSettingsSlot, manager);
    SetManagerInContext(kTimeManagerSlot, manager);
    // Null is a valid value to store in a slot.
    SetManagerInContext(kSceneSlot, nullptr);
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), manager);
    // Indices just outside both ends are tried: -1, and kManagerCount, which is one past the last
    // slot. Both give null instead of reading beyond the table.
    EXPECT_EQ(GetManagerFromContext(-1), nullptr);
    EXPECT_EQ(GetManagerFromContext(kManagerCount), nullptr);
    DestroySingleObject(object);
    EXPECT_EQ(GetManagerFromContext(kPlayerSettingsSlot), nullptr) << "both slots are cleared";
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), nullptr);
}

TEST_F(ObjectTest, FindAllDerivedObjects)
{
    Object* a = Object::Produce(TestThing::kClassID);
    Object* b = Object::Produce(TestThing::kClassID);
    Object* c = Object::Produce(TestAsset::kClassID);
    // Matching goes by base class: the two TestThing objects count as TestComponentBase, while
    // EditorExtension also takes in the TestAsset and gives 3. A null list asks for the count
    // alone. The exact numbers need a process in which no other object of these classes is alive.
    EXPECT_EQ(Object::FindAllDerivedObjects(TestComponentBase::kClassID, nullptr), 2);
    std::vector<int> ids;
    EXPECT_EQ(Object::FindAllDerivedObjects(EditorExtension::kClassID, &ids), 3);
    EXPECT_EQ(ids.size(), 3u);
    std::vector<Object*> pointers;
    EXPECT_EQ(Object::FindAllDerivedObjectPointers(TestAsset::kClassID, &pointers), 1);
    EXPECT_EQ(pointers, std::vector<Object*>{c});

    // The batch is edited in place: IDs of loaded objects become 0 and the rest stay, so {a,
    // 123456, c, 0} turns into {0, 123456, 0, 0}. Positions do not shift, and the 4 is the number
    // of entries.
    int batch[] = {a->GetInstanceID(), 123456, c->GetInstanceID(), 0};
    Object::ExcludeLoadedInstanceIDs(batch, 4);
    EXPECT_EQ(batch[0], 0);
    EXPECT_EQ(batch[1], 123456) << "IDs not yet loaded stay";
    EXPECT_EQ(batch[2], 0);
    for (Object* object : {a, b, c})
        DestroySingleObject(object);
}

TEST_F(ObjectTest, LookupsOfMissingIDs)
{
    EXPECT_EQ(Object::InstanceIDToObject(0), nullptr);
    EXPECT_EQ(Object::InstanceIDToObject(-1234), nullptr) << "runtime IDs are never loaded";
    // The map marks unused and deleted slots with -1 and -2, so these IDs could match a slot that
    // holds no object. The lookup has to answer null for them.
    EXPECT_EQ(Object::InstanceIDToObject(-1), nullptr) << "the map's empty key is no object";
    EXPECT_EQ(Object::InstanceIDToObject(-2), nullptr) << "the map's deleted key is no object";
    EXPECT_EQ(Object::InstanceIDToObject(2468), nullptr) << "no persistent manager: nothing loads";
}

namespace
{
// A stand-in persistent manager that records what the object map asks of it.
class RecordingPersistence : public ObjectPersistence
{
public:
    Object* ReadAndActivateObject(int id) override
    {
        // The request is logged and then refused with null, so the lookup that caused it still
        // ends in null.
        reads.push_back(id);
        return nullptr;
    }
    Object* ReadObjectThreaded(int id) override { return nullptr; }
    // Only ID 8 counts as loadable, which gives the availability check one ID of each kind without
    // an object behind it.
    bool CanLoadObject(int id) override { return id == 8; }
    void MakeObjectUnpersistent(int id, int mode) override { unpersisted.push_back({id, mode}); }
    // A file and path pair is packed into one number and unpacked below: 3 and 7 give 307, which
    // splits into 3 and 7 again. The two are inverses only for path IDs from 0 to 99.
    int ResolveFileAndPathID(int fileID, int pathID) override { return fileID * 100 + pathID; }
    void MakeFileAndPathID(int id, int& fileID, int& pathID) override
    {
        fileID = id / 100;
        pathID = id % 100;
    }
    std::vector<int> reads;
    std::vector<std::pair<int, int>> unpersisted;
};
} // namespace

TEST_F(ObjectTest, MissesAskThePersistentManager)
{
    RecordingPersistence persistence;
    // The manager is a local object reached through a global pointer, so it is uninstalled at the
    // end of the test while it still exists.
    SetObjectPersistence(&persistence);
    EXPECT_EQ(Object::InstanceIDToObject(2468), nullptr);
    EXPECT_EQ(Object::InstanceIDToObject(-2468), nullptr);
    EXPECT_EQ(persistence.reads, std::vector<int>{2468}) << "only positive IDs are loaded";
    // No object has ID 8, yet it is available because the manager says it can load it. ID 10 is
    // neither in the map nor loadable.
    EXPECT_TRUE(Object::IsInstanceIDAvailable(8));
    EXPECT_FALSE(Object::IsInstanceIDAvailable(10));

    // Destroying an object still marked persistent must tell the manager exactly once, with the
    // object's ID and mode 1.
    Object* object = Object::Produce(TestAsset::kClassID, 6000);
    Object::SetIsPersistent(object, true);
    DestroySingleObject(object);
    ASSERT_EQ(persistence.unpersisted.size(), 1u);
    EXPECT_EQ(persistence.unpersisted[0], std::make_pair(6000, 1));
    SetObjectPersistence(nullptr);
}

TEST_F(ObjectTest, LazyPointers)
{
    Object* object = Object::Produce(TestThing::kClassID);
    const int id = object->GetInstanceID();

    // A lazy pointer keeps a single word that holds either an ID or an object's address. Creating
    // it from an ID looks nothing up.
    LazyPtr<TestThing> lazy = LazyPtr<TestThing>::FromInstanceID(id);
    EXPECT_FALSE(lazy.IsResolved());
    EXPECT_EQ(lazy.GetInstanceID(), id);
    // The first Get searches for the object and stores its address over the ID. GetInstanceID
    // gives the same answer before and after this.
    EXPECT_EQ(lazy.Get(), object);
    EXPECT_TRUE(lazy.IsResolved()) << "the pointer replaced the word";
    EXPECT_EQ(lazy.GetInstanceID(), id);

    LazyPtr<TestThing> missing = LazyPtr<TestThing>::FromInstanceID(-998);
    // A failed Get also overwrites the word, with 0. The ID is lost, so a later Get cannot find an
    // object that appears under -998 afterwards.
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(missing.GetWord(), 0u) << "an unresolvable reference keeps null, not the ID";
    EXPECT_EQ(missing.GetInstanceID(), 0);

    // The object exists but is not a TestAsset, so the class is checked as well as the ID.
    LazyPtr<TestAsset> wrongClass = LazyPtr<TestAsset>::FromInstanceID(id);
    EXPECT_EQ(wrongClass.Get(), nullptr) << "a reference to another class resolves to null";

    PPtr<TestThing> pptr(id);
    EXPECT_EQ(static_cast<TestThing*>(pptr), object);
    EXPECT_EQ(static_cast<TestThing*>(PPtr<TestThing>()), nullptr);
    // The PPtr notices the destruction because it finds its object through the ID. The resolved
    // lazy pointer holds a bare address and is not used after this point.
    DestroySingleObject(object);
    EXPECT_TRUE(pptr.IsNull()) << "a reference to a destroyed object is null";
}
