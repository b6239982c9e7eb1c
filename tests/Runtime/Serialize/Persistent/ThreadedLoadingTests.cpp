/*
 * Drives loading on a second thread against integration on the main thread, which is the thread
 * the test body runs on. A loader reads objects and queues them; they stay invisible to instance
 * ID lookups until the main thread registers and wakes them, all at once, within a time budget or
 * on demand. The tests observe this through the manager's queue, the awake log, the captured log
 * messages and a hook run in each RefAsset awake. Timed integration needs a loader that is
 * waiting, so those tests keep one paused in a fake sleep and release it afterwards. Two tests
 * load a damaged object graph and check its repair.
 */
#include "PersistentTestSupport.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Threads/Thread.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSleep.h"

#include <atomic>
#include <sched.h>

namespace MirelTest
{
namespace
{

// Runs work on a real thread of its own, as the preload thread would.
class LoadingThread
{
public:
    explicit LoadingThread(std::function<void()> work)
        : m_Work(std::move(work))
    {
        // The thread starts in the constructor body, when every member is initialized, since Entry
        // uses m_Work and m_Done at once. It keeps the address of this object, which therefore has
        // to stay in place; the atomic member already rules out copies and moves.
        m_Thread.Run(&Entry, this);
    }
    // Joining here keeps the thread from outliving the members it uses and the locals its work
    // captured by reference, provided those were declared before this object.
    ~LoadingThread() { Join(); }
    // May be called again, as the destructor does after an explicit call. m_Joined is a plain
    // bool, so calls belong on the thread that owns the object.
    void Join()
    {
        if (!m_Joined)
            m_Thread.WaitForExit(false);
        m_Joined = true;
    }
    // Lets the main thread keep integrating while the work runs. A plain Join would block forever
    // if the work itself waits for integration.
    bool IsDone() const { return m_Done.load(); }

private:
    static void* Entry(void* self)
    {
        LoadingThread* thread = static_cast<LoadingThread*>(self);
        thread->m_Work();
        // Stored after the work returns, so a thread that sees true also sees everything the work
        // wrote.
        thread->m_Done.store(true);
        return nullptr;
    }

    std::function<void()> m_Work;
    Thread m_Thread;
    std::atomic<bool> m_Done{false};
    bool m_Joined = false;
};

// Keeps only the awakes run by integration. The parenthesis in the pattern matters:
// "level1#1:Awake(3)" matches, while "level1#1:AwakeOnLoadingThread" does not.
std::vector<std::string> MainThreadAwakes()
{
    std::vector<std::string> awakes;
    for (const std::string& entry : AwakeLog::Entries())
    {
        if (entry.find(":Awake(") != std::string::npos)
            awakes.push_back(entry);
    }
    return awakes;
}

// A file whose object graph the engine cannot hold: game object 1 lists a
// component of game object 3, game object 3 lists game object 1's transform,
// transform 4 is its own father and child, transforms 7 and 9 are each
// other's father, and component 10 names game object 1, which does not list
// it (game object 1 would never destroy it).
void WriteDamagedGraph(const std::string& path)
{
    FixtureFile file;
    GameObject& a = file.Add<GameObject>(1);
    Transform& ta = file.Add<Transform>(2);
    GameObject& b = file.Add<GameObject>(3);
    Transform& tb = file.Add<Transform>(4);
    NamedComponent& c = file.Add<NamedComponent>(5);
    GameObject& d = file.Add<GameObject>(6);
    Transform& td = file.Add<Transform>(7);
    GameObject& e = file.Add<GameObject>(8);
    Transform& te = file.Add<Transform>(9);
    NamedComponent& stray = file.Add<NamedComponent>(10);
    a.SetName("A");
    b.SetName("B");
    c.m_Label = "C";
    // The sound links come first, through AddComponentInternal, which sets both directions. The
    // damage below edits the containers directly, so that only one direction changes.
    a.AddComponentInternal(&ta);
    b.AddComponentInternal(&tb);
    b.AddComponentInternal(&c);
    d.AddComponentInternal(&td);
    e.AddComponentInternal(&te);
    // Adding the component makes it name game object 1; popping the entry again takes it off the
    // list but leaves that back reference.
    a.AddComponentInternal(&stray);
    a.GetComponentContainerInternal().pop_back();
    // Component 5 still names game object 3, so two game objects now list it.
    a.GetComponentContainerInternal().push_back({NamedComponent::kClassID, LazyPtr<Component>(&c)});
    b.GetComponentContainerInternal().push_back({Transform::kClassID, LazyPtr<Component>(&ta)});
    tb.GetParentInternal() = LazyPtr<Transform>(&tb);
    tb.GetChildrenInternal().push_back(LazyPtr<Transform>(&tb));
    // Parent and child entries agree with each other here, so only a walk up the fathers can
    // reveal the loop.
    td.GetParentInternal() = LazyPtr<Transform>(&te);
    te.GetChildrenInternal().push_back(LazyPtr<Transform>(&td));
    te.GetParentInternal() = LazyPtr<Transform>(&td);
    td.GetChildrenInternal().push_back(LazyPtr<Transform>(&te));
    ASSERT_TRUE(file.Write(path));
    // The graph cannot be destroyed as it is: undo it first.
    for (GameObject* gameObject : {&a, &b, &d, &e})
        gameObject->GetComponentContainerInternal().clear();
    // The file is already written, so clearing the links no longer affects it. Both the parent and
    // the children go, as each direction was set by hand.
    for (Transform* transform : {&ta, &tb, &td, &te})
    {
        transform->GetParentInternal() = LazyPtr<Transform>();
        transform->GetChildrenInternal().clear();
    }
}

// What the repair after loading must leave of that file.
void ExpectRepairedGraph(PathNamePersistentManager& manager, const LogCapture& log)
{
    // The file name is fixed here and in the expected messages, so each caller has to write the
    // damaged graph as graph.assets.
    auto object = [&](int local)
    { return PPtrToObject(manager.GetInstanceIDForFileAndLocalID("graph.assets", local)); };
    GameObject* a = ObjectCast<GameObject>(object(1));
    GameObject* b = ObjectCast<GameObject>(object(3));
    Transform* tb = ObjectCast<Transform>(object(4));
    Transform* td = ObjectCast<Transform>(object(7));
    Transform* te = ObjectCast<Transform>(object(9));
    // The assertion leaves this function before a null pointer is used below.
    ASSERT_TRUE(a && b && tb && td && te);
    // The file listed transform 2 and component 5 here; only the transform names this game object.
    ASSERT_EQ(a->GetComponentCount(), 1) << "the component of another game object is dropped";
    EXPECT_EQ(a->GetComponentPtrAtIndex(0), object(2));
    // The file listed transform 4, component 5 and transform 2. The first two keep their places
    // and the third goes.
    ASSERT_EQ(b->GetComponentCount(), 2) << "the other game object's transform is dropped";
    EXPECT_EQ(b->GetComponentPtrAtIndex(0), tb);
    EXPECT_EQ(b->GetComponentPtrAtIndex(1), object(5));
    // Each repair names the file and the object that it repairs.
    EXPECT_EQ(log.Count("Failed to load component (NamedComponent)! Removing it! (file \"graph.assets\", object 1)"),
              1);
    EXPECT_EQ(log.Count("Failed to load component (Transform)! Removing it! (file \"graph.assets\", object 3)"), 1);

    EXPECT_EQ(tb->GetParent(), nullptr) << "a transform that is its own father loses it";
    EXPECT_EQ(tb->GetChildrenCount(), 0) << "and is no longer its own child";
    EXPECT_FALSE(td->IsOwnAncestor());
    EXPECT_FALSE(te->IsOwnAncestor());
    // The sum counts the transforms without a father. It must be 1: 0 would leave the loop, 2
    // would cut both links. Which of the two is cut is left open.
    EXPECT_EQ((td->GetParent() == nullptr) + (te->GetParent() == nullptr), 1) << "the loop of two becomes a tree";
    EXPECT_EQ(log.Count("CheckConsistency: Transform is its own ancestor. Removing its parent! (file \"graph.assets\", "
                        "object 4)"),
              1);
    // One message is for object 4, the other for object 7 or 9. A third would mean that the pair
    // was cut twice.
    EXPECT_EQ(log.CountStartingWith("CheckConsistency: Transform is its own ancestor. Removing its parent! (file "
                                    "\"graph.assets\", object "),
              2);
    // Walks of the hierarchy end.
    tb->SetLocalPosition(Vector3f(1, 2, 3));
    te->SetLocalPosition(Vector3f(1, 2, 3));
    td->SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(&td->GetRoot() == te || &te->GetRoot() == td);

    Component* stray = ObjectCast<Component>(object(10));
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->GetGameObjectPtr(), nullptr) << "a component its game object does not list is detached";
    EXPECT_EQ(log.Count("The game object of this component does not list it. Detaching it! (file \"graph.assets\", "
                        "object 10)"),
              1);
}

TEST_F(PersistentTest, GraphsTheEngineCannotHoldAreRepairedWhenReadOnDemand)
{
    WriteDamagedGraph(PathInFolder("graph.assets"));
    // All ten objects are read here, because the check below also looks at links between objects
    // that were read at different times.
    for (int local = 1; local <= 10; ++local)
        ASSERT_NE(PPtrToObject(m_Manager->GetInstanceIDForFileAndLocalID("graph.assets", local)), nullptr);
    ExpectRepairedGraph(*m_Manager, m_Log);
}

TEST_F(PersistentTest, GraphsTheEngineCannotHoldAreRepairedBeforeTheThreadedAwake)
{
    WriteDamagedGraph(PathInFolder("graph.assets"));
    std::vector<int> ids;
    for (int local = 1; local <= 10; ++local)
        ids.push_back(m_Manager->GetInstanceIDForFileAndLocalID("graph.assets", local));
    // The same ten objects go through the queue this time; the shared check demands the same graph
    // and the same messages as reading on demand.
    LoadingThread loader([&] { m_Manager->PreloadObjects(ids.data(), int(ids.size())); });
    loader.Join();
    m_Manager->IntegrateThreadedObjects();
    ExpectRepairedGraph(*m_Manager, m_Log);
}

TEST_F(PersistentTest, LoadingThreadReadsAFileWithPreallocatedIDsForTheMainThreadToIntegrate)
{
    WriteAssets("level1", {{1, 10}, {2, 20}, {5, 50}});
    // Fixes the starting point at 10000, so the IDs expected below can be worked out exactly.
    m_Manager->SkipLowInstanceIDs();
    ASSERT_EQ(m_Manager->GetRemapper().GetHighestInstanceID(), 10000);
    FakeSleep sleep;
    FakeClock clock;

    const int locals[] = {1, 2, 5};
    std::vector<int> ids;
    int result = -1;
    LoadingThread loader(
        [&]
        {
            result = m_Manager->LoadFileObjects("level1", locals, 3, ids, true);
            // The loader stays here until the main thread has emptied the queue. That is why the
            // loop below polls IsDone while integrating: joining first would leave each thread
            // waiting for the other.
            m_Manager->WaitUntilIntegrated();
        });
    while (!loader.IsDone())
    {
        m_Manager->IntegrateThreadedObjectsTimed(1.0f);
        sched_yield();
    }
    loader.Join();

    EXPECT_EQ(result, 0);
    // From 10000, object 1 gets 10000 + 2 + 2 = 10004, object 2 gets 10006 and object 5 gets
    // 10012. The numbers for the absent objects 3 and 4 stay unused.
    EXPECT_EQ(ids, (std::vector<int>{10004, 10006, 10012})) << "object l gets highest + 2 + 2 x l";
    EXPECT_EQ(m_Manager->GetRemapper().GetHighestInstanceID(), 10012);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(m_Manager->GetRemapper().FindFileAndLocalID(10004, identifier))
        << "the preallocated range is cleared afterwards";
    const int values[] = {10, 20, 50};
    for (int i = 0; i < 3; ++i)
    {
        RefAsset* asset = ObjectCast<RefAsset>(Object::LookupInstanceID(ids[i]));
        ASSERT_NE(asset, nullptr) << "integration registers object " << locals[i];
        EXPECT_EQ(asset->m_Value, values[i]);
        EXPECT_FALSE(asset->IsPersistent()) << "objects with preallocated IDs are not persistent";
    }
    // All loading thread awakes come first because integration is not allowed until the loader
    // waits, and it waits only after LoadFileObjects has returned.
    EXPECT_EQ(AwakeLog::Entries(),
              (std::vector<std::string>{"level1#1:AwakeOnLoadingThread", "level1#2:AwakeOnLoadingThread",
                                        "level1#5:AwakeOnLoadingThread", "level1#1:Awake(3)", "level1#2:Awake(3)",
                                        "level1#5:Awake(3)"}));
    EXPECT_FALSE(m_Manager->HasQueuedObjects());
    EXPECT_FALSE(m_Manager->IsIntegrationAllowed()) << "integration is allowed only while the loader waits";
    EXPECT_EQ(m_Manager->LoadFileObjects("absent", locals, 3, ids, true), 1) << "a file that does not open";
}

TEST_F(PersistentTest, WholeIntegrationAwakesInClassOrderThenByInstanceID)
{
    FixtureFile file;
    file.Add<TestMonoBehaviour>(1).m_Label = "MonoBehaviour";
    file.Add<TestRigidbody>(2).m_Label = "Rigidbody";
    file.Add<NamedComponent>(3).m_Label = "ComponentA";
    file.Add<GameObject>(4).SetName("GameObject");
    file.Add<Transform>(5).Reset();
    file.Add<TestTexture2D>(6).SetName("Texture2D");
    file.Add<NamedComponent>(7).m_Label = "ComponentB";
    ASSERT_TRUE(file.Write(PathInFolder("mixed.assets")));

    std::vector<int> ids;
    for (int local = 1; local <= 7; ++local)
        ids.push_back(m_Manager->GetInstanceIDForFileAndLocalID("mixed.assets", local));
    // Queued in the reverse of their ID order.
    const std::vector<int> reversed(ids.rbegin(), ids.rend());
    LoadingThread loader([&] { m_Manager->PreloadObjects(reversed.data(), int(reversed.size())); });
    loader.Join();
    ASSERT_TRUE(m_Manager->HasQueuedObjects());
    EXPECT_EQ(Object::LookupInstanceID(ids[0]), nullptr) << "queued objects are not visible before integration";

    m_Manager->IntegrateThreadedObjects();
    // Class comes before ID: the script has the lowest local ID and wakes last, while the texture,
    // object 6, wakes first. The game object and the transform write no entry to the awake log, so
    // the loop below checks that they are registered.
    EXPECT_EQ(MainThreadAwakes(),
              (std::vector<std::string>{"Texture2D:Awake(3)", "Rigidbody:Awake(3)", "ComponentA:Awake(3)",
                                        "ComponentB:Awake(3)", "MonoBehaviour:Awake(3)"}))
        << "assets, rigid bodies, game objects and components by ascending ID, then scripts";
    for (int id : ids)
        EXPECT_NE(Object::LookupInstanceID(id), nullptr) << "every queued object is registered";
    EXPECT_FALSE(m_Manager->HasQueuedObjects());
}

TEST_F(PersistentTest, TimedIntegrationRunsOnlyForAWaitingLoaderAndAtLeastOneObject)
{
    WriteAssets("three", {{1, 1}, {2, 2}, {3, 3}});
    std::vector<int> ids;
    for (int local = 1; local <= 3; ++local)
        ids.push_back(m_Manager->GetInstanceIDForFileAndLocalID("three", local));
    LoadingThread preload([&] { m_Manager->PreloadObjects(ids.data(), 3); });
    preload.Join();

    // The generous budget shows that the missing waiter, not the time, holds integration back.
    m_Manager->IntegrateThreadedObjectsTimed(1.0f);
    EXPECT_EQ(Object::LookupInstanceID(ids[0]), nullptr) << "nothing is integrated while no loader waits";

    // The waiter stays in its first pause until released, so that it holds
    // no lock while the main thread integrates: every try-lock succeeds.
    std::atomic<bool> release{false};
    // Stands in for the real pause: the callback spins until the test sets the flag. Both are
    // declared before the waiter, so they are still alive when its destructor joins the thread.
    FakeSleep sleep(
        [&](int)
        {
            while (!release.load())
                sched_yield();
        });
    FakeClock clock;
    // Each awake takes a millisecond of (fake) time.
    RefAsset::s_AwakeHook = [&](RefAsset&, int) { clock.Advance(0.001); };
    LoadingThread waiter([&] { m_Manager->WaitUntilIntegrated(); });
    // Once a sleep is counted, the waiter is inside WaitUntilIntegrated and has allowed
    // integration.
    while (sleep.Count() == 0)
        sched_yield();
    ASSERT_TRUE(m_Manager->IsIntegrationAllowed());

    // The budget is tested only after an object is done, so even 0 makes progress and a slow frame
    // cannot starve the loader.
    m_Manager->IntegrateThreadedObjectsTimed(0.0f);
    EXPECT_NE(Object::LookupInstanceID(ids[0]), nullptr) << "a budget of 0 still integrates one object";
    EXPECT_EQ(Object::LookupInstanceID(ids[1]), nullptr) << "and only one";
    EXPECT_TRUE(m_Manager->HasQueuedObjects());

    // Two awakes at 1 ms each come to 2 ms, which fits in the 2.5 ms.
    m_Manager->IntegrateThreadedObjectsTimed(0.0025f);
    EXPECT_NE(Object::LookupInstanceID(ids[2]), nullptr) << "a budget of 2.5 ms takes the remaining two";
    EXPECT_FALSE(m_Manager->HasQueuedObjects());
    // Lets the waiter out of its pause. It then finds the queue empty, returns, and integration is
    // no longer allowed.
    release.store(true);
    waiter.Join();
    EXPECT_FALSE(m_Manager->IsIntegrationAllowed());
    EXPECT_GE(sleep.Count(), 1) << "the loader waits in sleeps";
    EXPECT_EQ(sleep.Pauses()[0].tv_nsec, 100000000) << "of 0.1 seconds";
}

TEST_F(PersistentTest, AnEntryWhoseReadIsNotCompleteStallsIntegration)
{
    // Queues an entry by hand, without a read behind it, so that it stays incomplete until the
    // test completes it.
    ActivationEntry* entry = m_Manager->EnqueueForActivation(4242);
    std::atomic<bool> release{false};
    FakeSleep sleep(
        [&](int)
        {
            while (!release.load())
                sched_yield();
        });
    LoadingThread waiter([&] { m_Manager->WaitUntilIntegrated(); });
    // Timed integration would do nothing, and log nothing, before the waiter has allowed it.
    while (sleep.Count() == 0)
        sched_yield();

    m_Manager->IntegrateThreadedObjectsTimed(1.0f);
    EXPECT_EQ(m_Log.Count("Stalling Integration because ThreadAwake for object is not completed"), 1);
    EXPECT_TRUE(m_Manager->HasQueuedObjects()) << "the entry stays for a later attempt";
    // Asking for the object directly must not take over a half-read entry either: the call returns
    // null, logs an error and leaves the entry queued.
    EXPECT_EQ(m_Manager->ReadAndActivateObject(4242), nullptr);
    EXPECT_EQ(m_Log.Count("Internal thread activation error. Activating object that has not been fully thread "
                          "loaded."),
              1);
    EXPECT_TRUE(m_Manager->IsBeingLoadedThreaded(4242));

    // Completes the entry without an object. The waiter is still paused, so the next timed call is
    // allowed to take it.
    m_Manager->ThreadedAwake(entry, 0, false);
    m_Manager->IntegrateThreadedObjectsTimed(1.0f);
    EXPECT_FALSE(m_Manager->HasQueuedObjects()) << "once complete, the entry (without object) is integrated";
    release.store(true);
    waiter.Join();
}

TEST_F(PersistentTest, ObjectsReadOnALoadingThreadAreActivatedOnDemand)
{
    WriteAssets("demand", {{1, 8}, {2, 9}});
    const int id = m_Manager->GetInstanceIDForFileAndLocalID("demand", 1);
    Object* unregistered = nullptr;
    // The pointer is written on the loader and read only after Join, so it needs no lock.
    LoadingThread loader([&] { unregistered = Object::InstanceIDToObject(id); });
    loader.Join();
    ASSERT_NE(unregistered, nullptr) << "a lookup miss off the main thread reads the object";
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr) << "but does not publish it";
    EXPECT_TRUE(m_Manager->IsBeingLoadedThreaded(id));
    EXPECT_TRUE(m_Manager->CanLoadObject(id));

    // Getting the same pointer back shows that the file was not read a second time. The log below
    // agrees, with one awake on each side.
    EXPECT_EQ(PPtrToObject(id), unregistered) << "the main thread takes the queued object over";
    EXPECT_EQ(Object::LookupInstanceID(id), unregistered);
    EXPECT_EQ(AwakeLog::Entries(), (std::vector<std::string>{"demand#1:AwakeOnLoadingThread", "demand#1:Awake(3)"}));
    EXPECT_FALSE(m_Manager->HasQueuedObjects());

    // Objects already in memory are not read again.
    AwakeLog::Clear();
    // Neither entry should cause a read: the first object is already registered and 0 names no
    // object.
    const int ids[] = {id, 0};
    m_Manager->PreloadObjects(ids, 2);
    EXPECT_FALSE(m_Manager->HasQueuedObjects());
    EXPECT_TRUE(AwakeLog::Entries().empty());
}

TEST_F(PersistentTest, AnAwakeDuringWholeIntegrationMayLoadWhileALoaderHoldsTheMainMutex)
{
    WriteAssets("first", {{1, 1}});
    WriteAssets("second", {{1, 2}});
    const int first = m_Manager->GetInstanceIDForFileAndLocalID("first", 1);
    const int second = m_Manager->GetInstanceIDForFileAndLocalID("second", 1);

    Object* loadedInAwake = nullptr;
    RefAsset::s_AwakeHook = [&](RefAsset& asset, int mode)
    {
        // An awake in any other mode returns at once, so that the load made below does not start
        // the scenario again.
        if (mode != kDidLoadThreaded)
            return;
        // A loader takes the main mutex, then the integration mutex. The
        // awake must not hold the integration mutex while it waits for it.
        LoadingThread loader(
            [&]
            {
                m_Manager->Lock();
                m_Manager->HasQueuedObjects();
                m_Manager->Unlock();
            });
        // If the awake were run with the integration mutex held, the loader would block in
        // HasQueuedObjects and this Join would never return; a regression shows up as a hang.
        loader.Join();
        loadedInAwake = PPtrToObject(second);
    };
    LoadingThread preload([&] { m_Manager->PreloadObjects(&first, 1); });
    preload.Join();

    m_Manager->IntegrateThreadedObjects();
    ASSERT_NE(loadedInAwake, nullptr) << "an awake may load another file's object during whole integration";
    EXPECT_EQ(ObjectCast<RefAsset>(loadedInAwake)->m_Value, 2);
    EXPECT_NE(Object::LookupInstanceID(first), nullptr);
}

TEST_F(PersistentTest, LoadingAWholeFileSkipsObjectsAlreadyInMemory)
{
    WriteAssets("all", {{1, 1}, {2, 2}, {3, 3}});
    const int loadedID = m_Manager->GetInstanceIDForFileAndLocalID("all", 2);
    // Object 2 is loaded and registered beforehand, so the loader meets one object that it has to
    // leave alone.
    ASSERT_NE(PPtrToObject(loadedID), nullptr);

    std::vector<int> ids;
    // The null list with count -1 selects the whole file, and the last argument turns ID
    // preallocation off.
    LoadingThread loader([&] { m_Manager->LoadFileObjects("all", nullptr, -1, ids, false); });
    loader.Join();
    ASSERT_EQ(ids.size(), 3u) << "count -1 takes every loadable object of the file";
    // The dropped object keeps its slot as 0 instead of being removed, so the result is {ID of 1,
    // 0, ID of 3} and positions still match the file's objects.
    EXPECT_EQ(ids[1], 0) << "an object already in memory is dropped";
    EXPECT_EQ(ids[0], m_Manager->GetInstanceIDForFileAndLocalID("all", 1));
    EXPECT_EQ(ids[2], m_Manager->GetInstanceIDForFileAndLocalID("all", 3));

    m_Manager->IntegrateThreadedObjects();
    for (int id : {ids[0], ids[2]})
    {
        Object* object = Object::LookupInstanceID(id);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsPersistent()) << "without preallocation the objects stay file objects";
    }
}

TEST_F(PersistentTest, WholeIntegrationLeavesAnEntryWhoseReadIsRunning)
{
    WriteAssets("one", {{1, 1}});
    const int id = m_Manager->GetInstanceIDForFileAndLocalID("one", 1);
    // The incomplete entry is queued before the complete one. Whole integration has to pass over
    // it, whereas timed integration stalls at such an entry.
    ActivationEntry* running = m_Manager->EnqueueForActivation(4242);
    LoadingThread preload([&] { m_Manager->PreloadObjects(&id, 1); });
    preload.Join();

    m_Manager->IntegrateThreadedObjects();
    EXPECT_NE(Object::LookupInstanceID(id), nullptr);
    EXPECT_TRUE(m_Manager->IsBeingLoadedThreaded(4242)) << "the loader still owns an entry it has not completed";
    // Once the entry is completed, the next whole integration takes it and the queue is empty.
    m_Manager->ThreadedAwake(running, 0, false);
    m_Manager->IntegrateThreadedObjects();
    EXPECT_FALSE(m_Manager->HasQueuedObjects());
}

} // namespace
} // namespace MirelTest
